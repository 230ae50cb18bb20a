/*
 * Implements what card charges and card credits have in common, on top of BankingTxn. The account
 * name is stored unchecked and its type is tested at Validate; reading tries the card figures
 * before the common fields. Transactions can be added and shown as query output but not modified.
 * The two concrete classes differ here only in their member tables' names.
 */
#include "tandrel/banking/CreditCardTxn.h"

#include "com/dispatch.h"
#include "MemberSubset.h"
#include "tandrel/Conversions.h"
#include "tandrel/Gates.h"
#include "tandrel/LibraryState.h"
#include "tandrel/accounts/Account.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

namespace {
constexpr std::int32_t kCreditCard = 5;
constexpr std::int32_t kErrNotCreditCard = static_cast<std::int32_t>(0x800407DBu);

bool UKOrAustralian() { return State().session.isUK || State().session.isAustralian; }
}  // namespace

CreditCardTxn::CreditCardTxn(std::int32_t ownerType) {
  HeldItemLines().SetOwnerType(ownerType);
  HeldExpenseLines().SetOwnerType(ownerType);
}

// Unlike a check's, this setter does no lookup, so a wrong or empty name raises nothing here.
void CreditCardTxn::SetAccount(const std::string& name) {
  CheckFieldChange(true);
  AccountRef().SetFullName(name);
}

void CreditCardTxn::CheckAccount(qcErrors& errors) {
  // found must stay alive while account is used, since account is a plain pointer into it. An
  // empty name, a failed lookup and a wrong type all end in the same error.
  auto found = AccountRef().FullName().empty() ? com::ComPtr<qcListObject>() : AccountRef().Object();
  auto* account = dynamic_cast<tandrel::Account*>(found.get());
  if (!account || account->AccountType() != kCreditCard)
    errors.Add(kErrNotCreditCard, Traits().kind, "Account type must be Credit Card");
}

bool CreditCardTxn::ReadField(const std::string& name, const xml::Node& field) {
  // Returning true marks the field as handled while its value is dropped.
  if (name == "IsToBePrinted") return true;  // not a card's
  return ReadCardFigures(name, field) || BankingTxn::ReadField(name, field);
}

// TxnDate comes before RefNumber here, the reverse of a check's body. As with a check, Amount is
// not sent.
std::int32_t CreditCardTxn::XMLInsert(xmlBldr& b) {
  WriteAccountAndPayee(b);
  b.CreateElement("TxnDate", DateToXml(TxnDate()));
  if (RefNumberGiven()) b.CreateElement("RefNumber", RefNumber());
  b.CreateElement("Memo", Memo());
  WriteLines(b, false, false);
  WriteTaxTotals(b);
  // FlagInAdd decides where the tax flag goes: when true it is written with the add, when false
  // with the query output below.
  if (FlagInAdd() && UKOrAustralian()) AddTaxIncludedElement(b, AmountIncludesVAT());
  return 0;
}

// Raises before touching the builder, naming the concrete kind in the error.
std::int32_t CreditCardTxn::XMLModify(xmlBldr&) { RaiseLibraryError(Traits().kind, "ModRq not supported"); }

std::int32_t CreditCardTxn::XMLQueryRs(xmlBldr& b) {
  WriteRetHead(b);
  b.CreateElement("TxnDate", DateToXml(TxnDate()));
  b.CreateElement("Amount", AmountToXml(Amount()));
  b.CreateElement("RefNumber", RefNumber());
  b.CreateElement("Memo", Memo());
  WriteLines(b, true, false);
  WriteUserData(b);
  if (!FlagInAdd() && UKOrAustralian()) AddTaxIncludedElement(b, AmountIncludesVAT());
  return 0;
}

namespace {
// A card charge's and a card credit's interface: a check's without the printing flag and the amount
// in words.
constexpr std::string_view kCardTxnOrder[] = {
    "AmountIncludesVAT", "ExchangeRate", "Tax1TotalTotal", "Tax2TotalTotal", "ApplicationFields",
    "SaveDataExtensions", "CollectionKey", "ObjectState", "ObjectType", "Errors", "UserData", "TxnId",
    "TimeCreated", "TimeModified", "EditSequence", "TxnDate", "ItemLines", "ExpenseLines", "Account",
    "PayeeEntity", "Address", "RefNumber", "Amount", "Memo", "Validate"};
}  // namespace

const com::DispatchTable& CreditCardCharge::Table() const {
  // Neither card class adds members of its own, so the shared table is only renamed and put in
  // order.
  static const auto table = MembersInOrder("CreditCardCharge", Members(), kCardTxnOrder);
  return table;
}

const com::DispatchTable& CreditCardCredit::Table() const {
  static const auto table = MembersInOrder("CreditCardCredit", Members(), kCardTxnOrder);
  return table;
}

}  // namespace tandrel
