/*
 * Keeps the expense lines of a transaction, each with an account, customer, class, memo, amount
 * and billable status, and the ordered list that owns them. Setters fall into two groups: most
 * refuse any change once a line has been loaded, while tax code and billable status accept it and
 * mark the line dirty. The list has its own state and lets loaded content change only from a
 * certain version on. Loading bypasses the setters, and writing picks an add, modify or returned
 * form. Amount changes made through SetAmount, Add and Remove are reported to the event sink.
 */
#include "tandrel/base/txnExpenseLine.h"

#include "com/convert.h"
#include "com/dispatch.h"
#include "com/enum.h"
#include "com/error.h"
#include "KeyedLookup.h"
#include "tandrel/KeyedLines.h"
#include "tandrel/Conversions.h"
#include "tandrel/EnumerationType.h"
#include "tandrel/Errors.h"
#include "tandrel/Gates.h"
#include "tandrel/LibraryState.h"
#include "tandrel/accounts/Account.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/names/Customer.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

namespace {

// Each number selects the list in which a reference looks up its name, so a reference made with
// the wrong one would search among other kinds of object.
constexpr std::int32_t kListAccounts = 1;
constexpr std::int32_t kListCustomers = 5;
constexpr std::int32_t kListClasses = 10;
constexpr std::int32_t kListTaxCodes = 54;
constexpr std::int32_t kNonPosting = 16;
constexpr std::int32_t kErrNonPosting = static_cast<std::int32_t>(0x8004070Fu);
constexpr std::int32_t kErrCustomerMissing = static_cast<std::int32_t>(0x800407DCu);
constexpr std::int32_t kErrInvalidCharacter = static_cast<std::int32_t>(0x80040404u);

// An empty name leaves the reference without a SetFullName call, which gives a blank reference
// tied to its list.
com::ComPtr<qcListObjectRef> NewRef(std::int32_t list, const std::string& fullName = {}) {
  auto ref = com::MakeObject<qcListObjectRef>();
  ref->SetList(list);
  if (!fullName.empty()) ref->SetFullName(fullName);
  return ref;
}

}  // namespace

// Account, customer and class references exist from the start because FromDom and XMLInsert
// dereference them without a null test. The tax code reference depends on the session's product,
// so the session must be set up before a line is made.
txnExpenseLine::txnExpenseLine()
    : account_(NewRef(kListAccounts)),
      customer_(NewRef(kListCustomers)),
      class_(NewRef(kListClasses)),
      state_(qoObjectStateNew) {
  if (!State().session.isUSProduct) taxCode_ = NewRef(kListTaxCodes);
}

txnExpenseLine::~txnExpenseLine() = default;

void txnExpenseLine::Fail(std::int32_t number, const std::string& description) const {
  com::Raise(number, "Tandrel:txnExpenseLine", description);
}

// For fields that are fixed once loaded: any state but new raises.
void txnExpenseLine::StrictGuard() const {
  if (state_ != qoObjectStateNew) com::Raise(kErrFieldNotModifiable, "txnExpenseLine", "Field cannot be modified");
}

// For fields that may change after loading. A new line stays new, while a clean one becomes dirty;
// it never raises.
void txnExpenseLine::LenientGuard() {
  if (state_ != qoObjectStateNew) state_ = qoObjectStateDirty;
}

com::ComPtr<qcErrors> txnExpenseLine::Errors() {
  if (!errors_) errors_ = com::MakeObject<qcErrors>();
  return errors_;
}

// The product check comes before the guard, so a call it refuses does not mark the line dirty. The
// reference is made here if the constructor left it out.
void txnExpenseLine::SetTaxCode(const std::string& name) {
  CheckNonUSProperty(true);
  LenientGuard();
  if (!taxCode_) taxCode_ = NewRef(kListTaxCodes);
  taxCode_->SetFullName(name);
}

std::int32_t txnExpenseLine::BillableStatus() const {
  RequireVersion(20000);
  return billableStatus_;
}

// The version check comes first for the same reason: a refused call leaves both the state and the
// value alone.
void txnExpenseLine::SetBillableStatus(std::int32_t value) {
  RequireVersion(20000);
  LenientGuard();
  billableStatus_ = value;
}

// Checks a new reference and swaps it in only at the end, so a refused name leaves the old account
// in place. An empty name skips the lookup and replaces the account with a blank reference.
void txnExpenseLine::SetAccount(const std::string& name) {
  StrictGuard();
  auto ref = NewRef(kListAccounts, name);
  if (!name.empty()) {
    auto found = ref->Object();
    auto* account = dynamic_cast<tandrel::Account*>(found.get());
    // Fail has to leave by exception here, since the next line dereferences account. The found
    // pointer keeps the object alive for that read.
    if (!account) Fail(qErrorBadAccount, "Invalid account specified");
    if (account->AccountType() == kNonPosting) Fail(kErrNonPosting, "Non-posting accounts cannot be used");
  }
  account_ = ref;
}

// An empty name blanks the existing reference, and any other name must resolve to a customer
// before it replaces the old one.
void txnExpenseLine::SetCustomer(const std::string& name) {
  StrictGuard();
  if (name.empty()) {
    customer_->SetFullName("");
    return;
  }
  auto ref = NewRef(kListCustomers, name);
  auto found = ref->Object();
  if (!dynamic_cast<tandrel::Customer*>(found.get())) Fail(kErrCustomerMissing, "Customer code does not exist");
  customer_ = ref;
}

// Stores the name without resolving it, so unlike SetAccount and SetCustomer this raises no error
// of its own for an unknown name.
void txnExpenseLine::SetClass(const std::string& name) {
  StrictGuard();
  class_->SetFullName(name);
}

void txnExpenseLine::SetMemo(const std::string& text) {
  StrictGuard();
  memo_ = text;
}

void txnExpenseLine::SetAmount(com::Currency value) {
  // An unchanged amount returns before the guard, so writing back the same value is accepted even
  // on a loaded line.
  if (value == amount_) return;
  StrictGuard();
  amount_ = value;
  if (sink_) sink_->Notify(qoEventAmountChange);
}

// Zero is shown as empty text, and SetAmountAsString turns empty text back into zero, so the pair
// agree on a blank field.
std::string txnExpenseLine::AmountAsString() const { return amount_.scaled == 0 ? std::string() : AmountToDisplay(amount_); }

// The text form stores the amount as it is: it runs no guard, keeps the state and tells no one.
void txnExpenseLine::SetAmountAsString(const std::string& text) {
  if (text.empty()) {
    amount_ = {};
    return;
  }
  const com::Variant value(text);
  // Checked before the conversion, so text that is not a number raises and the old amount stays.
  if (!com::IsNumeric(value)) Fail(kErrInvalidCharacter, "This field cantains an invalid character.");
  amount_ = value.ToCurrency();
}

// Writes the fields directly, so a load passes the guards and sends no event. The three references
// are filled in place and keep the list numbers given by the constructor. Elements that are absent
// leave their fields unchanged.
com::Variant txnExpenseLine::FromDom(const xml::Node& obj) {
  for (auto c = obj.firstChild(); c; c = c->nextSibling()) {
    if (c->Type() != xml::NodeType::Element) continue;
    const std::string name = c->baseName();
    std::string text = c->text();
    if (name == "TxnLineID") txnLineId_ = text;
    else if (name == "Amount") amount_ = XmlToCurrency(text);
    else if (name == "Memo") memo_ = text;
    else if (name == "AccountRef") account_->FromDom(*c);
    else if (name == "CustomerRef") customer_->FromDom(*c);
    else if (name == "ClassRef") class_->FromDom(*c);
    else if (name == "BillableStatus") billableStatus_ = XmlToEnum(text, qoeBillableStatus);
    else TraceUnknownField("txnExpenseLine", "Unknown Field: " + name);
  }
  state_ = qoObjectStateClean;
  return {};
}

com::Variant txnExpenseLine::FromDomMember(com::Variant& obj) {
  auto* node = dynamic_cast<xml::Node*>(obj.ToDispatch().get());
  if (!node) com::RaiseObjectRequired("Tandrel50");
  return FromDom(*node);
}

void txnExpenseLine::XMLInsert(xmlBldr& b, bool isRet, bool isMod) {
  // isRet wins over isMod when the tag is chosen. The same tag must close the aggregate at the
  // end.
  const char* tag = isRet ? "ExpenseLineRet" : isMod ? "ExpenseLineMod" : "ExpenseLineAdd";
  b.OpenAggregateOnly(tag);
  if (isMod) {
    // The placeholder is stored in the line, not just written, so a second modify request carries
    // the same id.
    if (txnLineId_.empty()) txnLineId_ = "-1";
    b.CreateElement("TxnLineID", txnLineId_);
  }
  AddRefElement(*account_, b, "AccountRef", false, 0);
  // A zero amount is left out altogether, as is a billable status of 0 further down.
  if (amount_.scaled != 0) b.CreateElement("Amount", AmountToXml(amount_));
  b.CreateElement("Memo", memo_);
  AddRefElement(*customer_, b, "CustomerRef", false, 0);
  AddRefElement(*class_, b, "ClassRef", false, 0);
  if (billableStatus_ != 0) b.CreateElement("BillableStatus", EnumToXml(billableStatus_, qoeBillableStatus));
  // Both tests are needed: the reference can be null, and the product setting is read again at
  // write time.
  if (!State().session.isUSProduct && taxCode_) AddRefElement(*taxCode_, b, "TaxCodeRef", false, 0);
  b.EndAggregate(tag);
}

bool txnExpenseLine::Validate() {
  Errors()->Clear();
  return true;
}

const com::DispatchTable& txnExpenseLine::Table() const {
  using L = txnExpenseLine;
  static const auto table = com::DispatchTable::Build<L>("txnExpenseLine")
                                .Property("TaxCode", &L::TaxCode, &L::SetTaxCode)
                                .Get("TxnLineId", &L::TxnLineId)
                                .Property("BillableStatus", &L::BillableStatus, &L::SetBillableStatus)
                                .Property("UserData", &L::UserData, &L::SetUserData)
                                .Get("ObjectState", &L::ObjectState)
                                .Get("Errors", &L::Errors)
                                .Property("Account", &L::Account, &L::SetAccount)
                                .Property("Customer", &L::Customer, &L::SetCustomer)
                                .Property("Class", &L::Class, &L::SetClass)
                                .Property("Amount", &L::Amount, &L::SetAmount)
                                .Property("AmountAsString", &L::AmountAsString, &L::SetAmountAsString)
                                .Property("Memo", &L::Memo, &L::SetMemo)
                                .Method("FromDom", &L::FromDomMember)
                                .Done();
  return table;
}

// ---- the lines ----

txnExpenseLines::txnExpenseLines() : state_(qoObjectStateNew) {}
txnExpenseLines::~txnExpenseLines() = default;

com::ComPtr<qcErrors> txnExpenseLines::Errors() {
  if (!errors_) errors_ = com::MakeObject<qcErrors>();
  return errors_;
}

// Passes the lines along with the list's own state, because a lenient setter marks only its line
// dirty and does not tell the list.
std::int32_t txnExpenseLines::ObjectState() const { return StateOfLines(state_, lines_); }

// A new list passes untouched. A loaded one raises below version 20001; from 20001 on it becomes
// dirty and the change goes ahead.
void txnExpenseLines::Guard() {
  if (state_ == qoObjectStateNew) return;
  if (!VersionAtLeast(20001)) com::Raise(kErrFieldNotModifiable, "txnExpenseLines", "Field cannot be modified");
  state_ = qoObjectStateDirty;
}

void txnExpenseLines::RaiseAmountChange() {
  if (sink_) sink_->Notify(qoEventAmountChange);
}

// The new line accepts every setter because its own state is new, even when the list was loaded.
// The sink is attached after the amount is set, so one addition sends one notice.
com::ComPtr<txnExpenseLine> txnExpenseLines::Add(const std::string& Account, com::Currency Amount,
                                                 const std::string& Memo, const std::string& Class,
                                                 const std::string& Customer, std::int32_t Before) {
  Guard();
  auto line = com::MakeObject<txnExpenseLine>();
  line->SetOwnerType(ownerType_);
  line->SetAccount(Account);
  line->SetAmount(Amount);
  line->SetClass(Class);
  line->SetCustomer(Customer);
  line->SetMemo(Memo);
  line->SetEventSink(sink_);
  // Zero means append. Any other value is resolved against the current lines, and the new line
  // goes directly in front of the one found, moving it and the later ones back by one place.
  if (Before != 0) {
    const std::size_t at = LocatePosition(com::Variant(Before), lines_.size());
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), line);
  } else {
    lines_.push_back(line);
  }
  RaiseAmountChange();
  return line;
}

bool txnExpenseLines::ItemExists(const com::Variant& vntIndexKey) const {
  return HasPosition(vntIndexKey, lines_.size());
}

com::ComPtr<txnExpenseLine> txnExpenseLines::Item(const com::Variant& vntIndexKey) const {
  return lines_[LocatePosition(vntIndexKey, lines_.size())];
}

void txnExpenseLines::Clear() {
  Guard();
  lines_.clear();
}

com::ComPtr<com::IEnumVARIANT> txnExpenseLines::NewEnum() const { return EnumOfLines(lines_); }

com::Currency txnExpenseLines::Total() const {
  return SumOfLines(lines_, [](txnExpenseLine& line) { return line.Amount(); }, "txnExpenseLines");
}

// The guard runs before the key is resolved, so a locked list reports that it cannot be modified
// even when the key is bad too.
void txnExpenseLines::Remove(const com::Variant& vntIndexKey) {
  Guard();
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(LocatePosition(vntIndexKey, lines_.size())));
  RaiseAmountChange();
}

// The callback tests the version first because Guard would raise on a loaded list below 20001.
// There it does nothing and the list's state stays as it is.
bool txnExpenseLines::DropFromEnd(std::size_t count) {
  return DropLinesFromEnd(lines_, count, [this] {
    if (VersionAtLeast(20001)) Guard();
  });
}

// Skips the guard, which would otherwise mark the list dirty or raise from the second loaded line
// on.
void txnExpenseLines::AddFromDom(const xml::Node& node) {
  auto line = com::MakeObject<txnExpenseLine>();
  line->SetOwnerType(ownerType_);
  line->FromDom(node);
  state_ = qoObjectStateClean;
  lines_.push_back(line);
}

void txnExpenseLines::XMLInsert(xmlBldr& b, bool isRet, bool isMod) {
  for (auto& line : lines_) line->XMLInsert(b, isRet, isMod);
}

bool txnExpenseLines::Validate() {
  bool valid = true;
  // Validate stands to the left of && so that it runs for every line. With the operands swapped,
  // the first failure would stop the later lines from being checked and their old errors from
  // being cleared.
  for (auto& line : lines_) valid = line->Validate() && valid;
  return valid;
}

// Built once on first use and shared by all lists. Item is the default member and NewEnum carries
// the id that For Each loops look for.
const com::DispatchTable& txnExpenseLines::Table() const {
  using L = txnExpenseLines;
  static const auto table = com::DispatchTable::Build<L>("txnExpenseLines")
                                .Get("ObjectState", &L::ObjectState)
                                .Get("Errors", &L::Errors)
                                .Method("Add", &L::AddMember)
                                .Get("ItemExists", &L::ItemExists)
                                .Method("Item", &L::Item, com::DISPID_VALUE)
                                .Method("Clear", &L::Clear)
                                .Get("Count", &L::Count)
                                .Get("NewEnum", &L::NewEnum, com::DISPID_NEWENUM)
                                .Get("Total", &L::Total)
                                .Method("Remove", &L::Remove)
                                .Done();
  return table;
}

}  // namespace tandrel
