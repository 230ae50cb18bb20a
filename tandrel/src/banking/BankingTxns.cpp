/*
 * Creates checks and card transactions inside their collections and builds the member tables
 * through which callers reach those collections. Each Add clears the old errors, makes an element,
 * requires a master, fills the element through its own setters and appends it last, so a setter
 * that raises leaves the collection without a half-filled element. The tables join the
 * collection's own Item and Add with the query members and the shared ones, then put them in one
 * common order.
 */
#include "tandrel/banking/BankingTxns.h"

#include <cmath>

#include "com/convert.h"
#include "com/dispatch.h"
#include "MemberSubset.h"

namespace tandrel {

namespace {
// A day count of zero stands for an omitted date, so that day itself cannot be passed in. The
// current time of day is kept here, while the BankingTxn constructor cuts it off.
com::Date NowIfNone(com::Date d) { return d.days == 0 ? com::Date{com::Now()} : d; }

// The shared collection members (`base`, the same table at every call) but the journal's own
// combined query and whole commit.
const com::DispatchTable& SharedMembers(const com::DispatchTable& base) {
  // The static is filled from the first base passed in; a later call with a different table would
  // still get the first result.
  static const com::DispatchTable table = MembersLess("qcTxnList", base, {"CommitAll", "GetByAccountAndEntity"});
  return table;
}

// The checks' and the card lists' interface.
constexpr std::string_view kBankingTxnsOrder[] = {
    "IncludeDataExtensions", "Errors", "ItemExists", "Item", "Count", "NewEnum", "Remove", "Clear", "Add",
    "Delete", "Void", "GetByDateMacro", "GetByDateSpan", "GetByEntity", "GetByAccount", "GetByRefNumber",
    "GetByRefNumberMatch", "GetAll", "GetByTxnID", "GetBySingleEntity", "GetBySingleAccount", "Commit2",
    "Commit", "Validate"};
}  // namespace

com::ComPtr<Check> Checks::Add(const std::string& Account, const std::string& PayeeEntity, com::Date TxnDate,
                               const std::string& RefNumber, bool IsToBePrinted, const std::string& Memo,
                               const std::string& AddressLine1, const std::string& AddressLine2,
                               const std::string& AddressLine3, const std::string& AddressCity,
                               const std::string& AddressState, const std::string& AddressPostalCode,
                               const std::string& AddressCountry) {
  Errors()->Clear();
  auto check = com::MakeObject<Check>();
  RequireMaster();
  // Check::SetAccount raises for a name that finds no bank account, an empty one included, so an
  // omitted account is skipped here and left for Validate to report.
  if (!Account.empty()) check->SetAccount(Account);
  // Skipping an empty number keeps it from being marked as given, so the request carries no
  // RefNumber element at all rather than an empty one.
  if (!RefNumber.empty()) check->SetRefNumber(RefNumber);
  check->SetIsToBePrinted(IsToBePrinted);
  check->SetMemo(Memo);
  check->SetPayeeEntity(PayeeEntity);
  check->SetTxnDate(NowIfNone(TxnDate));
  auto& address = *check->Address();
  address.SetLine1(AddressLine1);
  address.SetLine2(AddressLine2);
  address.SetLine3(AddressLine3);
  address.SetCity(AddressCity);
  address.SetState(AddressState);
  address.SetPostalCode(AddressPostalCode);
  address.SetCountry(AddressCountry);
  Append(check);
  return check;
}

com::ComPtr<Check> Checks::AddMember(std::optional<std::string> account, std::optional<std::string> payee,
                                     std::optional<com::Date> date, std::optional<std::string> ref,
                                     std::optional<bool> print, std::optional<std::string> memo,
                                     std::optional<std::string> line1, std::optional<std::string> line2,
                                     std::optional<std::string> line3, std::optional<std::string> city,
                                     std::optional<std::string> state, std::optional<std::string> postal,
                                     std::optional<std::string> country) {
  // Printing defaults to true. A caller who gives a RefNumber must therefore pass false for print,
  // or Validate reports that a check to be printed cannot have a number.
  return Add(account.value_or(""), payee.value_or(""), date.value_or(com::Date{}), ref.value_or(""),
             print.value_or(true), memo.value_or(""), line1.value_or(""), line2.value_or(""), line3.value_or(""),
             city.value_or(""), state.value_or(""), postal.value_or(""), country.value_or(""));
}

const com::DispatchTable& Checks::Table() const {
  using T = Checks;
  static const auto table = [] {
    auto builder = com::DispatchTable::Build<T>("Checks");
    // DISPID_VALUE makes Item the default member, so a script can index the collection directly.
    builder.Method("Item", &T::Item, com::DISPID_VALUE).Method("Add", &T::AddMember);
    AddQueries(builder);
    return MembersInOrder("Checks", builder.Inherit(SharedMembers(Members())).Done(), kBankingTxnsOrder);
  }();
  return table;
}

template <class E>
com::ComPtr<E> CardTxns<E>::Add(const std::string& Account, const std::string& PayeeEntity, com::Date TxnDate,
                                const std::string& RefNumber, const std::string& Memo) {
  this->Errors()->Clear();
  auto element = com::MakeObject<E>();
  this->RequireMaster();
  // No test for an empty name is needed, because CreditCardTxn::SetAccount stores the name without
  // looking it up; a bad account shows at Validate.
  element->SetAccount(Account);
  if (!RefNumber.empty()) element->SetRefNumber(RefNumber);
  element->SetMemo(Memo);
  element->SetPayeeEntity(PayeeEntity);
  element->SetTxnDate(NowIfNone(TxnDate));
  this->Append(element);
  return element;
}

template <class E>
const com::DispatchTable& CardTxns<E>::Table() const {
  using T = CardTxns<E>;
  static const auto table = [] {
    // The collection's name is the element's kind with an "s" added, so one template serves both
    // card kinds without a name of its own.
    const std::string name = std::string(E::TraitsOfKind().kind) + "s";
    auto builder = com::DispatchTable::Build<T>(name);
    builder.Method("Item", &T::Item, com::DISPID_VALUE).Method("Add", &T::AddMember);
    T::AddQueries(builder);
    return MembersInOrder(name, builder.Inherit(SharedMembers(T::Members())).Done(), kBankingTxnsOrder);
  }();
  return table;
}

// The template bodies live in this source file, so a further card kind needs its own instantiation
// here or its users will not link.
template class CardTxns<CreditCardCharge>;
template class CardTxns<CreditCardCredit>;

}  // namespace tandrel
