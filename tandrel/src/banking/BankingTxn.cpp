/*
 * Holds what checks and card transactions share: account, payee, address, tax figures and two line
 * collections. A line change travels through the shared event sink to the relay, which has the
 * owner total its lines again. Reading a record empties the lines and marks them pending, and the
 * first access through ItemLines or ExpenseLines asks the master collection for them. Derived
 * classes supply the account check and the request layouts, and call the read and write helpers
 * here for the common fields.
 */
#include "tandrel/banking/BankingTxn.h"

#include <cmath>

#include "com/convert.h"
#include "com/dispatch.h"
#include "com/error.h"
#include "MemberSubset.h"
#include "tandrel/Company.h"
#include "tandrel/Conversions.h"
#include "tandrel/Gates.h"
#include "tandrel/LibraryState.h"
#include "tandrel/QBConnection.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/qcTxnList.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

namespace {
constexpr std::int32_t kListAccounts = 1;
constexpr std::int32_t kListEntity = 13;
constexpr std::int32_t kErrNoLines = static_cast<std::int32_t>(0x800407E6u);

com::ComPtr<qcListObjectRef> NewRef(std::int32_t list) {
  auto ref = com::MakeObject<qcListObjectRef>();
  ref->SetList(list);
  return ref;
}
}  // namespace

// The lines tell their owner of a change through the shared relay; this handler passes an
// amount change on to the element without the relay holding the element itself.
class BankingTxn::AmountRelay : public com::Object {
 public:
  // A plain pointer, so the transaction can own the relay without a reference cycle. It is valid
  // from the constructor until the destructor nulls it, and qoEvent tests it for that reason.
  BankingTxn* owner = nullptr;
  void qoEvent(com::Variant& id, com::Variant&) {
    if (owner && id.ToInt32() == qoEventAmountChange) owner->RecomputeAmount();
  }
  const com::DispatchTable& Table() const override {
    static const auto table =
        com::DispatchTable::Build<AmountRelay>("AmountRelay").Method("qoEvent", &AmountRelay::qoEvent).Done();
    return table;
  }
};

BankingTxn::BankingTxn()
    : account_(NewRef(kListAccounts)),
      payee_(NewRef(kListEntity)),
      address_(com::MakeObject<tandrel::Address>()),
      sink_(com::MakeObject<qcEventSink>()),
      relay_(com::MakeObject<AmountRelay>()),
      itemLines_(com::MakeObject<txnItemLines>()),
      expenseLines_(com::MakeObject<txnExpenseLines>()) {
  // The owner is set and the relay advised before the line collections get the sink, so no line
  // event can come before its handler is ready.
  relay_->owner = this;
  sink_->Events().Advise(relay_.get(), cookie_);
  itemLines_->SetEventSink(sink_);
  expenseLines_->SetEventSink(sink_);
  // Today, without a time.
  SetTxnDate(com::Date{std::floor(com::Now())});
}

BankingTxn::~BankingTxn() {
  // Cleared before the sink is unadvised: the sink and the lines are reference counted and may
  // outlive this object, and an event arriving then must find no owner.
  relay_->owner = nullptr;
  sink_->Events().Unadvise(cookie_);
}

void BankingTxn::SetAmountIncludesVAT(bool value) {
  CheckFieldChange(false);
  amountIncludesVAT_ = value;
}

com::Currency BankingTxn::Tax1TotalTotal() const {
  CheckNonUSProperty(true);
  return tax1_;
}

// The given flag is set apart from the value, so a tax total explicitly set to zero is still
// written by WriteTaxTotals, while one that was merely read back is not marked as given.
void BankingTxn::SetTax1TotalTotal(com::Currency value) {
  CheckNonUSProperty(true);
  CheckFieldChange(false);
  tax1_ = value;
  tax1Given_ = true;
}

com::Currency BankingTxn::Tax2TotalTotal() const {
  CheckNonUSProperty(true);
  return tax2_;
}

void BankingTxn::SetTax2TotalTotal(com::Currency value) {
  CheckNonUSProperty(true);
  CheckFieldChange(false);
  tax2_ = value;
  tax2Given_ = true;
}

void BankingTxn::LoadLinesOnce() {
  if (!linesPending_) return;
  // The reload clears the flag once its reply brings a line; without one the next read asks again.
  auto* company = dynamic_cast<Company*>(State().session.company.get());
  // RequireSession raises when there is no usable session. If the company is there but its
  // collection is not a qcTxnList, nothing is loaded and the caller gets the lines as they are
  // held.
  if (!company) RequireSession();
  if (auto* master = company ? dynamic_cast<qcTxnList*>(company->Collection(MasterName()).get()) : nullptr)
    master->LoadLines(*this);
}

com::ComPtr<txnItemLines> BankingTxn::ItemLines() {
  LoadLinesOnce();
  return itemLines_;
}

com::ComPtr<txnExpenseLines> BankingTxn::ExpenseLines() {
  LoadLinesOnce();
  return expenseLines_;
}

void BankingTxn::SetPayeeEntity(const std::string& name) {
  CheckFieldChange(true);
  payee_->SetFullName(name);
}

// Marks the number as given even when the value is empty; the request writers test this mark, not
// the text. ReadField fills refNumber_ without setting it.
void BankingTxn::SetRefNumber(const std::string& value) {
  CheckFieldChange(true);
  refNumberGiven_ = true;
  refNumber_ = value;
}

// The value lasts until a line event, or a Validate that drops lines, replaces it with the sum of
// the lines.
void BankingTxn::SetAmount(com::Currency value) {
  CheckFieldChange(true);
  amount_ = value;
}

void BankingTxn::SetMemo(const std::string& value) {
  CheckFieldChange(true);
  memo_ = value;
}

// Adds the scaled integers, ten thousand to the unit, so no fraction is rounded: item lines of
// 12.50 (125000) and an expense of 3.25 (32500) give 157500, which is 15.75.
void BankingTxn::RecomputeAmount() {
  std::int64_t total = itemLines_->Total().scaled;
  for (const auto& line : expenseLines_->Lines()) total += line->Amount().scaled;
  amount_ = com::Currency{total};
}

// The account is checked whatever the state, but the lines of a Clean transaction are left alone.
// This call can change the object, since it drops trailing blank lines and may recompute the
// amount.
bool BankingTxn::Validate() {
  qcErrors& errors = *Errors();
  errors.Clear();
  CheckAccount(errors);
  if (state_ != qoObjectStateClean) {
    // Trailing blank lines go as their removal would, so a saved collection that loses some
    // turns Dirty and a modify sends it without them; a blank line between filled ones stays.
    std::int32_t kept = 0, position = 0;
    for (const auto& line : itemLines_->Lines()) {
      ++position;
      const bool valid = line->Validate();
      if (!valid) errors.Add(qErrorValidateFailed, std::to_string(position), kValidateFailedText);
      // kept ends as the position of the last line worth keeping. With filled, blank, filled,
      // blank, blank it stops at 3 and the last two go. A blank line that fails its own check also
      // counts, so the line its error points to stays in place.
      if (!valid || !line->Item().empty()) kept = position;
    }
    const bool droppedItems = itemLines_->DropFromEnd(static_cast<std::size_t>(kept));
    std::int32_t keptExpenses = 0, examined = 0;
    for (const auto& line : expenseLines_->Lines()) {
      ++examined;
      if (!line->Validate() || !line->Account().empty()) keptExpenses = examined;
    }
    // Dropping lines changes the total as removing them would; a check that keeps all its lines
    // keeps the amount it holds.
    const bool droppedExpenses = expenseLines_->DropFromEnd(static_cast<std::size_t>(keptExpenses));
    if (droppedItems || droppedExpenses) RecomputeAmount();
    // Counted after the dropping, so a transaction holding nothing but valid blank lines is
    // reported as having none.
    if (itemLines_->Count() == 0 && expenseLines_->Count() == 0)
      errors.Add(kErrNoLines, std::to_string(examined), "Transactions must have at least one line item");
  }
  return errors.Count() == 0;
}

// ---- reading ----

void BankingTxn::BeginRead() {
  // Old lines are emptied before a reply is read, so a second read does not append to them. The
  // pending flag stays set unless ReadField meets a line.
  itemLines_->Reset();
  expenseLines_->Reset();
  linesPending_ = true;
}

// Returns false for a name it does not know, which lets a derived reader try its own names first
// and pass on the rest. Values go straight into the fields, past the setters and their change
// checks.
bool BankingTxn::ReadField(const std::string& name, const xml::Node& field) {
  std::string text = field.text();
  if (name == "Amount") {
    amount_ = XmlToCurrency(text);
  } else if (name == "RefNumber") {
    refNumber_ = text;
  } else if (name == "Memo") {
    memo_ = text;
  } else if (name == "AccountRef") {
    account_->FromDom(field);
  } else if (name == "PayeeEntityRef") {
    payee_->FromDom(field);
  } else if (name == "Address") {
    address_->FromDom(field);
  } else if (name == "ExpenseLineRet") {
    expenseLines_->AddFromDom(field);
    linesPending_ = false;
  } else if (name == "ItemLineRet" || name == "ItemGroupLineRet") {
    itemLines_->AddFromDom(field, name == "ItemGroupLineRet");
    linesPending_ = false;
  } else {
    return false;
  }
  return true;
}

// Kept apart from ReadField because these figures are read for card transactions;
// CreditCardTxn::ReadField tries them before the common fields.
bool BankingTxn::ReadCardFigures(const std::string& name, const xml::Node& field) {
  std::string text = field.text();
  if (name == "Tax1Total") tax1_ = XmlToCurrency(text);
  else if (name == "Tax2Total") tax2_ = XmlToCurrency(text);
  else if (name == "ExchangeRate") exchangeRate_ = XmlToExchangeRate(text);
  else return false;
  return true;
}

// ---- writing ----

void BankingTxn::WriteAccountAndPayee(xmlBldr& b) const {
  AddRefElement(*account_, b, "AccountRef", false, 0);
  AddRefElement(*payee_, b, "PayeeEntityRef", false, 0);
}

// Expense lines go out ahead of item lines, for requests and for query output alike.
void BankingTxn::WriteLines(xmlBldr& b, bool isRet, bool isMod) const {
  expenseLines_->XMLInsert(b, isRet, isMod);
  itemLines_->XMLInsert(b, isRet, isMod);
}

// On the US edition nothing is written, in keeping with the setters, which run CheckNonUSProperty
// first.
void BankingTxn::WriteTaxTotals(xmlBldr& b) const {
  if (State().session.isUSProduct) return;
  if (tax1Given_) b.CreateElement("Tax1Total", AmountToXml(tax1_));
  if (tax2Given_) b.CreateElement("Tax2Total", AmountToXml(tax2_));
}

void BankingTxn::WriteRetHead(xmlBldr& b) const {
  b.CreateElement("TxnID", TxnId());
  b.CreateElement("TimeCreated", DateToXml(TimeCreatedValue()));
  b.CreateElement("TimeModified", DateToXml(TimeModifiedValue()));
  b.CreateElement("EditSequence", EditSequence());
  b.CreateElement("TxnNumber", std::to_string(TxnNumber()));
  WriteAccountAndPayee(b);
}

void BankingTxn::WriteUserData(xmlBldr& b) const {
  const com::Variant user = UserData();
  // An object has no text form to put in an element, so it is skipped just as an empty value is.
  if (!user.IsEmpty() && !user.IsObject()) b.CreateElement("UserData", user.ToDisplayString());
}

const com::DispatchTable& BankingTxn::Members() {
  using T = BankingTxn;
  // Built once, on the first call, and shared by the derived classes, which inherit it into their
  // own tables or reorder it.
  static const auto table =
      com::DispatchTable::Build<T>("BankingTxn")
          .Property("AmountIncludesVAT", &T::AmountIncludesVAT, &T::SetAmountIncludesVAT)
          .Get("ExchangeRate", &T::ExchangeRate)
          .Property("Tax1TotalTotal", &T::Tax1TotalTotal, &T::SetTax1TotalTotal)
          .Property("Tax2TotalTotal", &T::Tax2TotalTotal, &T::SetTax2TotalTotal)
          .Property("CollectionKey", &T::CollectionKey, &T::SetCollectionKey)
          .Get("TimeCreated", &T::TimeCreated)
          .Get("TimeModified", &T::TimeModified)
          .Get("ItemLines", &T::ItemLines)
          .Get("ExpenseLines", &T::ExpenseLines)
          .Property("Account", &T::Account, &T::SetAccount)
          .Property("PayeeEntity", &T::PayeeEntity, &T::SetPayeeEntity)
          .Get("Address", &T::Address)
          .Property("RefNumber", &T::RefNumber, &T::SetRefNumber)
          .Property("Amount", &T::Amount, &T::SetAmount)
          .Property("Memo", &T::Memo, &T::SetMemo)
          .Method("Validate", &T::Validate)
          // The package's transaction number is kept, but no banking element answers it.
          .Inherit(MembersLess("qcTxnObject", qcTxnObject::Members(), {"TxnNumber"}))
          .Done();
  return table;
}

}  // namespace tandrel
