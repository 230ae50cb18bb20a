/*
 * Keeps the amounts a payment applies to other transactions: a single line with its discount and
 * credits, and an ordered list of such lines. A line starts in the new state and takes edits;
 * loading it from XML marks it clean, after which guarded setters refuse changes. The list follows
 * the same two states on its own, so adding and removing also stop after a load. Amount changes
 * are reported to an event sink once the new value is in place, and the totals are summed afresh
 * from the lines on each call. XML is written as an add request or a returned record.
 */
#include "tandrel/base/txnAppliedTo.h"

#include "com/dispatch.h"
#include "com/enum.h"
#include "com/error.h"
#include "KeyedLookup.h"
#include "tandrel/KeyedLines.h"
#include "tandrel/Conversions.h"
#include "tandrel/EnumerationType.h"
#include "tandrel/Errors.h"
#include "tandrel/Gates.h"
#include "tandrel/accounts/Account.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

namespace {

constexpr std::int32_t kListAccounts = 1;
// These codes have the top bit set, which a signed 32-bit literal cannot hold, so they are written
// unsigned and cast. The results are negative, as COM failure codes are.
constexpr std::int32_t kErrDiscountAccountMissing = static_cast<std::int32_t>(0x800407E3u);
constexpr std::int32_t kErrDiscountAccountType = static_cast<std::int32_t>(0x800407EDu);
constexpr std::int32_t kErrRepeatedCredit = static_cast<std::int32_t>(0x800407F0u);

// Passes just these four account type codes; SetDiscountAccount refuses every other one. For
// example, 7 and 15 pass while 8 does not.
bool TakesDiscounts(std::int32_t accountType) {
  return accountType == 7 || accountType == 9 || accountType == 14 || accountType == 15;
}

}  // namespace

txnAppliedTo::txnAppliedTo() : state_(qoObjectStateNew) {}
txnAppliedTo::~txnAppliedTo() = default;

com::ComPtr<qcErrors> txnAppliedTo::Errors() {
  if (!errors_) errors_ = com::MakeObject<qcErrors>();
  return errors_;
}

// The list is made on the first call, so a line without credits behaves like one with an empty
// list. XMLInsert, Validate and the TotalCredits sum call through the result without a null test
// and depend on this.
com::ComPtr<txnDetailLines> txnAppliedTo::Credits() {
  if (!credits_) credits_ = com::MakeObject<txnDetailLines>();
  return credits_;
}

// Only the new state passes. No method here leads back to it, so a line filled by FromDom stays
// closed to the guarded setters.
void txnAppliedTo::Guard() const {
  if (state_ != qoObjectStateNew) com::Raise(kErrFieldNotModifiable, "txnAppliedTo", "Field cannot be modified");
}

void txnAppliedTo::SetAmount(com::Currency value) {
  // Setting the value already held returns before the guard, so it neither raises on a loaded line
  // nor sends an event.
  if (value == amount_) return;
  Guard();
  amount_ = value;
  if (sink_) sink_->Notify(qoEventAmountChange);
}

// Looks the name up through a scratch reference, so a name that is missing or of the wrong type
// raises before discountAccount_ is touched. The guard comes last: on a loaded line an unknown
// name reports the missing account, not the locked field.
void txnAppliedTo::SetDiscountAccount(const std::string& name) {
  auto ref = com::MakeObject<qcListObjectRef>();
  ref->SetList(kListAccounts);
  ref->SetFullName(name);
  // The raw account pointer below borrows from found, which has to stay in scope until the type
  // has been read.
  auto found = name.empty() ? com::ComPtr<qcListObject>() : ref->Object();
  auto* account = dynamic_cast<tandrel::Account*>(found.get());
  if (!account) {
    // An empty name is accepted in any state and leaves the current reference as it is.
    if (name.empty()) return;
    com::Raise(kErrDiscountAccountMissing, "Tandrel:txnAppliedTo", "Invalid account specified");
  }
  if (!TakesDiscounts(account->AccountType()))
    com::Raise(kErrDiscountAccountType, "Tandrel:txnAppliedTo",
               "Invalid DiscountAccount specified. DiscountAccount should be of type Expense, Income, OtherExpense or "
               "OtherIncome.");
  Guard();
  if (!discountAccount_) {
    discountAccount_ = com::MakeObject<qcListObjectRef>();
    discountAccount_->SetList(kListAccounts);
  }
  discountAccount_->SetFullName(name);
}

// Fills the fields directly, past the setters, so no guard runs and no event is sent. Nodes other
// than elements, such as whitespace text, are skipped. A field whose element is absent keeps its
// earlier value, and an unknown element is traced without stopping the load.
com::Variant txnAppliedTo::FromDom(const xml::Node& obj) {
  for (auto c = obj.firstChild(); c; c = c->nextSibling()) {
    if (c->Type() != xml::NodeType::Element) continue;
    const std::string name = c->baseName();
    std::string text = c->text();
    if (name == "TxnID") {
      txnId_ = text;
    } else if (name == "TxnType") {
      txnType_ = XmlToEnum(text, qoeObjectType);
    } else if (name == "TxnDate") {
      txnDate_ = XmlToDate(text);
    } else if (name == "RefNumber") {
      refNumber_ = text;
    } else if (name == "BalanceRemaining") {
      balanceRemaining_ = XmlToCurrency(text);
    } else if (name == "DiscountAmount") {
      discountAmount_ = XmlToCurrency(text);
    } else if (name == "DiscountAccountRef") {
      // The discount reference is optional, so it is made only when its element turns up. Its list
      // has to be set before it is used, as in SetDiscountAccount.
      if (!discountAccount_) {
        discountAccount_ = com::MakeObject<qcListObjectRef>();
        discountAccount_->SetList(kListAccounts);
      }
      discountAccount_->FromDom(*c);
    } else if (name == "Amount") {
      amount_ = XmlToCurrency(text);
    } else {
      TraceUnknownField("txnAppliedTo", "Unknown Field: " + name);
    }
  }
  // Set after the loop, so a conversion that throws halfway leaves the state as it was, though
  // fields already read stay changed.
  state_ = qoObjectStateClean;
  return {};
}

// Entry point for late-bound callers, who pass the node inside a variant. Anything that is not an
// XML node raises the object-required error instead of reaching FromDom.
com::Variant txnAppliedTo::FromDomMember(com::Variant& obj) {
  auto* node = dynamic_cast<xml::Node*>(obj.ToDispatch().get());
  if (!node) com::RaiseObjectRequired("Tandrel50");
  return FromDom(*node);
}

// The add form carries only what the caller chose, while the returned form also writes the details
// loaded with the transaction, such as its type, date and balance.
void txnAppliedTo::XMLInsert(xmlBldr& b, bool isRet) {
  if (!isRet) {
    b.OpenAggregateOnly("AppliedToTxnAdd");
    b.CreateElement("TxnID", txnId_);
    b.CreateElement("PaymentAmount", AmountToXml(amount_));
    Credits()->XMLInsert(b);
    // The discount account is written only beside a nonzero discount amount. An account set with
    // an amount of 0 is left out of the add form, while the returned form writes it regardless.
    if (discountAmount_.scaled != 0) {
      b.CreateElement("DiscountAmount", AmountToXml(discountAmount_));
      if (discountAccount_) AddRefElement(*discountAccount_, b, "DiscountAccountRef", false, 0);
    }
    b.EndAggregate("AppliedToTxnAdd");
    return;
  }
  b.OpenAggregateOnly("AppliedToTxnRet");
  b.CreateElement("TxnID", txnId_);
  b.CreateElement("TxnType", EnumToDescription(txnType_, qoeObjectType));
  b.CreateElement("TxnDate", DateToXml(txnDate_));
  b.CreateElement("RefNumber", refNumber_);
  b.CreateElement("BalanceRemaining", AmountToXml(balanceRemaining_));
  b.CreateElement("Amount", AmountToXml(amount_));
  b.CreateElement("DiscountAmount", AmountToXml(discountAmount_));
  if (discountAccount_) AddRefElement(*discountAccount_, b, "DiscountAccountRef", false, 0);
  b.EndAggregate("AppliedToTxnRet");
}

// The first call creates the error object and drops old entries, which is why errors_ can be used
// directly below. A loaded line skips the credit checks and passes. Errors are filed under the
// credit's position, counted from 1.
bool txnAppliedTo::Validate() {
  Errors()->Clear();
  if (state_ != qoObjectStateClean) {
    std::string previous;
    std::int32_t position = 0;
    for (const auto& credit : Credits()->Lines()) {
      ++position;
      const std::string field = std::to_string(position);
      // Each credit is compared with the one directly before it: ids A, A, B give one error, under
      // position "2".
      if (credit->CreditTxnID() == previous) errors_->Add(kErrRepeatedCredit, field, "");
      if (!credit->Validate()) errors_->Add(qErrorValidateFailed, field, kValidateFailedText);
      previous = credit->CreditTxnID();
    }
  }
  return errors_->Count() == 0;
}

// Maps the names used by late-bound callers to members. The static local is built on the first
// call and then shared by all instances.
const com::DispatchTable& txnAppliedTo::Table() const {
  using L = txnAppliedTo;
  static const auto table = com::DispatchTable::Build<L>("txnAppliedTo")
                                .Property("UserData", &L::UserData, &L::SetUserData)
                                .Get("Errors", &L::Errors)
                                .Property("TxnId", &L::TxnId, &L::SetTxnId)
                                .Property("TxnType", &L::TxnType, &L::SetTxnType)
                                .Property("TxnDate", &L::TxnDate, &L::SetTxnDate)
                                .Property("RefNumber", &L::RefNumber, &L::SetRefNumber)
                                .Property("BalanceRemaining", &L::BalanceRemaining, &L::SetBalanceRemaining)
                                .Property("DiscountAmount", &L::DiscountAmount, &L::SetDiscountAmount)
                                .Property("DiscountAccount", &L::DiscountAccount, &L::SetDiscountAccount)
                                .Property("Amount", &L::Amount, &L::SetAmount)
                                .Get("Credits", &L::Credits)
                                .Method("FromDom", &L::FromDomMember)
                                .Done();
  return table;
}

// ---- the lines ----

txnAppliedTos::txnAppliedTos() : state_(qoObjectStateNew) {}
txnAppliedTos::~txnAppliedTos() = default;

com::ComPtr<qcErrors> txnAppliedTos::Errors() {
  if (!errors_) errors_ = com::MakeObject<qcErrors>();
  return errors_;
}

// Tests the list's own state, which is separate from the state of each line in it.
void txnAppliedTos::Guard() const {
  if (state_ != qoObjectStateNew) com::Raise(kErrFieldNotModifiable, "txnAppliedTos", "Field cannot be modified");
}

// Builds the line completely before storing it, so a setter that raises leaves the list unchanged.
com::ComPtr<txnAppliedTo> txnAppliedTos::Add(const std::string& TxnId, com::Currency PaymentAmount,
                                             com::Currency DiscountAmount, const std::string& DiscountAccount) {
  Guard();
  Errors()->Clear();
  auto line = com::MakeObject<txnAppliedTo>();
  line->SetOwnerType(ownerType_);
  line->SetTxnId(TxnId);
  line->SetAmount(PaymentAmount);
  line->SetDiscountAmount(DiscountAmount);
  line->SetDiscountAccount(DiscountAccount);
  // A line that fails its check is not kept; its reasons stay on the line.
  if (!line->Validate()) return {};
  lines_.push_back(line);
  // The sink is attached only now, so setting the amount above sent nothing. The single notice
  // below goes out when Total already includes the line.
  line->SetEventSink(sink_);
  if (sink_) sink_->Notify(qoEventAmountChange);
  return line;
}

bool txnAppliedTos::ItemExists(const com::Variant& vntIndexKey) const {
  return HasPosition(vntIndexKey, lines_.size());
}

// The vector does no range check of its own, so the index from LocatePosition must be below the
// size passed to it.
com::ComPtr<txnAppliedTo> txnAppliedTos::Item(const com::Variant& vntIndexKey) const {
  return lines_[LocatePosition(vntIndexKey, lines_.size())];
}

com::ComPtr<com::IEnumVARIANT> txnAppliedTos::NewEnum() const { return EnumOfLines(lines_); }

com::Currency txnAppliedTos::TotalDiscounts() const {
  return SumOfLines(lines_, [](txnAppliedTo& line) { return line.DiscountAmount(); }, "txnAppliedTos");
}

// Each line's credits are summed first, then the lines' sums; either sum may overflow.
com::Currency txnAppliedTos::TotalCredits() const {
  return SumOfLines(lines_, [](txnAppliedTo& line) { return line.Credits()->Total(); }, "txnAppliedTos");
}

com::Currency txnAppliedTos::Total() const {
  return SumOfLines(lines_, [](txnAppliedTo& line) { return line.Amount(); }, "txnAppliedTos");
}

// The line is erased before the notice, so a listener that asks for Total gets the reduced sum.
void txnAppliedTos::Remove(const com::Variant& vntIndexKey) {
  Guard();
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(LocatePosition(vntIndexKey, lines_.size())));
  if (sink_) sink_->Notify(qoEventAmountChange);
}

// Runs no guard, because the first loaded line turns the list clean and a guard would then refuse
// the second. Afterwards Add and Remove raise.
void txnAppliedTos::AddFromDom(const xml::Node& node) {
  auto line = com::MakeObject<txnAppliedTo>();
  line->SetOwnerType(ownerType_);
  line->SetEventSink(sink_);
  line->FromDom(node);
  state_ = qoObjectStateClean;
  lines_.push_back(line);
}

void txnAppliedTos::XMLInsert(xmlBldr& b, bool isRet) {
  for (auto& line : lines_) line->XMLInsert(b, isRet);
}

// DISPID_NEWENUM is the fixed COM id through which For Each loops find the enumerator, so that
// entry cannot take an ordinary id.
const com::DispatchTable& txnAppliedTos::Table() const {
  using L = txnAppliedTos;
  static const auto table = com::DispatchTable::Build<L>("txnAppliedTos")
                                .Get("ObjectState", &L::ObjectState)
                                .Get("Errors", &L::Errors)
                                .Method("Add", &L::AddMember)
                                .Get("ItemExists", &L::ItemExists)
                                .Method("Item", &L::Item)
                                .Get("Count", &L::Count)
                                .Get("NewEnum", &L::NewEnum, com::DISPID_NEWENUM)
                                .Method("Clear", &L::Clear)
                                .Get("TotalDiscounts", &L::TotalDiscounts)
                                .Get("TotalCredits", &L::TotalCredits)
                                .Get("Total", &L::Total)
                                .Method("Remove", &L::Remove)
                                .Done();
  return table;
}

}  // namespace tandrel
