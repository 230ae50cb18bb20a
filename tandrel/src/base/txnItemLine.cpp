/*
 * Holds one item line of a sales or purchase transaction, together with the ordered collection of
 * such lines, and takes both from editing to qbXML and back. Setters mark the line modified and
 * store the value; those that bear on money also rework the amount and report through a sink
 * shared with the owner. A group item's line keeps its members in a nested collection of the same
 * class, so adding, totalling and writing go through the same code again. The owner type decides
 * which properties are allowed, how the amount is formed and which elements are written, so it has
 * to be set before other properties. Subtotals, percentages, discounts and taxes depend on the
 * lines before them and get their amounts when the collection is totalled.
 */
#include "tandrel/base/txnItemLine.h"

#include <cfenv>
#include <cmath>
#include <cstdio>

#include "com/convert.h"
#include "com/dispatch.h"
#include "com/enum.h"
#include "com/error.h"
#include "KeyedLookup.h"
#include "tandrel/KeyedLines.h"
#include "tandrel/Company.h"
#include "tandrel/Conversions.h"
#include "tandrel/EnumerationType.h"
#include "tandrel/Errors.h"
#include "tandrel/Gates.h"
#include "tandrel/LibraryState.h"
#include "tandrel/accounts/Account.h"
#include "tandrel/items/qcItem.h"
#include "tandrel/Preferences.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/names/Customer.h"
#include "tandrel/taxes/SalesTaxCodes.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

namespace {

constexpr std::int32_t kListSalesTaxCodes = 2;
constexpr std::int32_t kListItems = 4;
constexpr std::int32_t kListCustomers = 5;
constexpr std::int32_t kListClasses = 10;
constexpr std::int32_t kListAccounts = 1;
constexpr std::int32_t kListTaxCodes = 54;
// An account type, compared with AccountType() in SetOverrideAccount, and not a list number like
// the constants above it.
constexpr std::int32_t kNonPosting = 16;

// Failure codes with the high bit set. The hex literals are unsigned because they exceed the
// positive range of int32; the cast makes them negative numbers.
constexpr std::int32_t kErrNotForTxnType = static_cast<std::int32_t>(0x800407D8u);
constexpr std::int32_t kErrAmountFixed = static_cast<std::int32_t>(0x800407D6u);
constexpr std::int32_t kErrCustomerMissing = static_cast<std::int32_t>(0x800407DCu);
constexpr std::int32_t kErrTaxCodeMissing = static_cast<std::int32_t>(0x800407DFu);
constexpr std::int32_t kErrMarkupOnlyEstimates = static_cast<std::int32_t>(0x800407E7u);
constexpr std::int32_t kErrNonPosting = static_cast<std::int32_t>(0x8004070Fu);
constexpr std::int32_t kErrLineNeedsItem = static_cast<std::int32_t>(0x800407E5u);
constexpr std::int32_t kErrInvalidItem = static_cast<std::int32_t>(0x800407D1u);
constexpr std::int32_t kErrUnsupportedItem = static_cast<std::int32_t>(0x800407D2u);
constexpr std::int32_t kErrPercentOnPurchase = static_cast<std::int32_t>(0x800407D5u);
constexpr std::int32_t kErrTaxItemInHeader = static_cast<std::int32_t>(0x800407E0u);
constexpr std::int32_t kErrGroupMembersFixed = static_cast<std::int32_t>(0x800407D0u);
constexpr std::int32_t kErrInvalidDate = static_cast<std::int32_t>(0x800403FCu);

// Values are compared with qcItem::ItemType(), so the numbering 1 to 12 must not shift.
// GroupAmounts also tests the range kService to kOtherCharge, which needs those four to stay
// adjacent. kNoItem lies outside the range and marks a line whose item is unnamed or not found.
enum ItemKind : std::int32_t {
  kService = 1, kInventory, kNonInventory, kOtherCharge, kSubtotal, kGroup, kDiscount, kPayment,
  kSalesTax, kSalesTaxGroup, kAssembly, kFixedAsset, kNoItem = 99,
};

// A rate, cost or quantity of a reply line: the text must be a number, so an empty text or one
// with a percent sign is a type mismatch (the percent form has its own element).
float LineNumber(std::string& text) {
  // The empty test has to come first, as back() on an empty string is undefined.
  if (text.empty() || text.back() == '%') com::RaiseTypeMismatch("Tandrel");
  return XmlToSingle(text);
}

// A product or quotient formed in double from singles, stored as a single.
float Single(double value) { return static_cast<float>(value); }

// An empty name leaves the reference unnamed, the form this code uses for "nothing chosen"; the
// list is set either way, so a name can be given later.
com::ComPtr<qcListObjectRef> NewRef(std::int32_t list, const std::string& fullName = {}) {
  auto ref = com::MakeObject<qcListObjectRef>();
  ref->SetList(list);
  if (!fullName.empty()) ref->SetFullName(fullName);
  return ref;
}

// Null when the reference finds nothing. SetItem turns that into the invalid item error;
// ItemObject hands it on to callers, who test for it.
com::ComPtr<qcItem> AsItem(qcListObjectRef& ref) {
  auto found = ref.Object();
  return com::ComPtr<qcItem>(found ? found->AsItem() : nullptr);
}

// The qbXML version is "above 2.0".
bool AboveTwo() { return State().session.versionNumber > 20000; }

// A null sink is allowed: a line that has no owner listening changes without reporting.
void RaiseEvent(qcEventSink* sink, std::int32_t id, const std::string& param = {}) {
  if (sink) sink->Notify(id, param);
}

// A number with digit grouping ("," and "." as in the United States) and at most `decimals`
// places; trailing zeros kept only when `fixed`.
std::string Grouped(double value, int decimals, bool fixed) {
  // The digits are made from the absolute value and the sign is put back last, so the grouping
  // need not step over a minus. The search for "." relies on the C numeric locale being the one
  // snprintf uses.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, std::fabs(value));
  std::string text(buffer);
  std::string whole = text.substr(0, text.find('.'));
  std::string fraction = text.find('.') == std::string::npos ? std::string() : text.substr(text.find('.') + 1);
  if (!fixed)
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  // Works from the right so that an insertion does not move the places still to come: "1234567"
  // gets a comma at 4, then at 1, and ends as "1,234,567".
  for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3) whole.insert(static_cast<std::size_t>(i), ",");
  // A value that rounds to zero loses its sign: -0.004 with two fixed decimals gives "0.00" and
  // not "-0.00".
  const bool negative = value < 0 && (whole != "0" || fraction.find_first_not_of('0') != std::string::npos);
  return (negative ? "-" : "") + whole + (fraction.empty() ? "" : "." + fraction);
}

// A number of the grid as the regional settings write it: the "," and "." of the form made
// above become their thousands and decimal separators, so that a text shown reads back.
std::string Regionally(std::string_view text) {
  // Both separators are exchanged in a single pass, since two replacements in a row would change
  // the first one's output again. With "." for thousands and "," for decimals, "1,234.50" becomes
  // "1.234,50".
  const com::RegionalSettings& regional = com::Regional();
  std::string out;
  for (char c : text) {
    if (c == ',') out += regional.thousandsSeparator;
    else if (c == '.') out += regional.decimalSeparator;
    else out += c;
  }
  return out;
}

// Unlike Grouped, this puts in no thousands separators: 1234.5 gives "1234.50" before the regional
// decimal separator is applied.
std::string TwoDecimals(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  return Regionally(buffer);
}

}  // namespace

// A type on neither side raises an error, so false means a known sales document and not "anything
// else". TagsOf calls this for that check alone.
bool IsPurchaseOwner(std::int32_t ownerType, const char* source) {
  switch (ownerType) {
    case qoOwnerBill: case qoOwnerCheck: case qoOwnerPurchaseOrder: case qoOwnerVendorCredit:
    case qoOwnerCreditCardCharge: case qoOwnerCreditCardCredit: case qoOwnerItemReceipt:
      return true;
    case qoOwnerInvoice: case qoOwnerSalesReceipt: case qoOwnerCreditMemo: case qoOwnerEstimate:
    case qoOwnerSalesOrder:
      return false;
    default:
      RaiseLibraryError(source, "Unknown Transaction Type");
  }
}

// Mutes the owner's relay for the steps of an assignment that must not report, and unmutes it
// however they end.
class txnItemLine::Mute {
 public:
  explicit Mute(qcEventSink* sink) : sink_(sink) { Set(true); }
  // Enables the sink whatever its state was before the constructor ran, so two of these on one
  // sink do not nest: the end of the inner one ends the muting for both.
  ~Mute() { Set(false); }
  void Set(bool disabled) {
    if (sink_) sink_->SetDisabled(disabled);
  }
  // A copy would unmute the same sink a second time, at the end of its own life.
  Mute(const Mute&) = delete;
  Mute& operator=(const Mute&) = delete;

 private:
  // Borrowed, not counted: the line's own sink_ keeps the sink alive for as long as the guard
  // exists.
  qcEventSink* sink_;
};

// ---- the line ----

txnItemLine::txnItemLine() : state_(qoObjectStateNew), salesTaxCode_(NewRef(kListSalesTaxCodes)) {
  // The item and tax code references are plain members and the sales tax code is made at once, so
  // they are used without a null test. Class, customer and override account stay null until
  // something is put in them.
  item_.SetList(kListItems);
  taxCode_.SetList(kListTaxCodes);
}

// Makes the member collection at first need, so an ordinary line carries none. Being const, it can
// do so only because groupLines_ is mutable. The owner type is copied at this moment; SetOwnerType
// passes on later changes.
txnItemLines& txnItemLine::Members() const {
  if (!groupLines_) {
    groupLines_ = com::MakeObject<txnItemLines>();
    groupLines_->SetIsGroupLines(true);
    groupLines_->SetOwnerType(ownerType_);
  }
  return *groupLines_;
}

txnItemLine::~txnItemLine() = default;

// Must not return normally: callers go on to use a pointer right after the check that calls this
// for null.
void txnItemLine::Fail(std::int32_t number, const std::string& description) const {
  com::Raise(number, "Tandrel:txnItemLine", description);
}

// A new line stays new however often it is changed; any other becomes dirty. With strict, an
// existing line can be changed only above version 20000, and since the error is raised before the
// caller stores its value, the field keeps what it had.
void txnItemLine::MarkModified(bool strict) {
  if (state_ == qoObjectStateNew) return;
  if (strict && !AboveTwo()) com::Raise(kErrFieldNotModifiable, "txnItemLine", "Field cannot be modified");
  state_ = qoObjectStateDirty;
}

// An owner type of 0 means that none was set, and is reported as a library error apart from the
// ordinary "wrong transaction type", which callers can meet through normal use.
void txnItemLine::RequireOwnerType(std::initializer_list<std::int32_t> owners) const {
  if (ownerType_ == 0) RaiseLibraryError("txnItemLine", "Unknown owner transaction type");
  for (auto owner : owners)
    if (owner == ownerType_) return;
  Fail(kErrNotForTxnType, "This property is not valid for current transaction type");
}

void txnItemLine::RaiseAmountChange() { RaiseEvent(sink_.get(), qoEventAmountChange); }

com::ComPtr<qcErrors> txnItemLine::Errors() {
  if (!errors_) errors_ = com::MakeObject<qcErrors>();
  return errors_;
}

// Owner id "0" is the same value FromDom accepts as public. Both settings are renewed at each
// call, so the collection handed out matches the line's present owner type.
com::ComPtr<DataExtensions> txnItemLine::CustomFields() {
  if (!customFields_) customFields_ = com::MakeObject<DataExtensions>();
  customFields_->SetOwnerId("0");
  customFields_->SetOwnerType(ownerType_);
  return customFields_;
}

// An empty name gives null without a lookup. The null has to be tested by each caller, since a
// named item may not be found either.
com::ComPtr<qcItem> txnItemLine::ItemObject() const {
  if (item_.FullName().empty()) return {};
  // Resolving caches the element in the reference; the line's state is unchanged.
  return AsItem(const_cast<qcListObjectRef&>(item_));
}

std::int32_t txnItemLine::ItemTypeOrNone() const {
  auto item = ItemObject();
  return item ? item->ItemType() : kNoItem;
}

// Only collections that already exist are told; those made later take the type from ownerType_
// when they are created.
void txnItemLine::SetOwnerType(std::int32_t type) {
  ownerType_ = type;
  if (groupLines_) groupLines_->SetOwnerType(type);
  if (customFields_) customFields_->SetOwnerType(type);
}

void txnItemLine::SetIsGroup(bool value) {
  isGroup_ = value;
  // Members never made need no clearing.
  if (!value && groupLines_) groupLines_->Clear();
}

// The name is stored without a lookup and nothing is recomputed: amounts and taxable totals rest
// on isTaxable_, which SetSalesTaxCode sets, and not on this code.
void txnItemLine::SetTaxCode(const std::string& name) {
  CheckNonUSProperty(true);
  MarkModified(false);
  taxCode_.SetFullName(name);
}

void txnItemLine::SetLinkedTxnId(const std::string& value) {
  MarkModified(false);
  linkedTxnId_ = value;
}

void txnItemLine::SetLinkedTxnLineId(const std::string& value) {
  MarkModified(false);
  linkedTxnLineId_ = value;
}

void txnItemLine::SetOther1(const std::string& value) {
  // The same 60000 is the threshold with which the writers put out Other1 and Other2.
  RequireVersion(60000);
  MarkModified(false);
  other1_ = value;
}

void txnItemLine::SetOther2(const std::string& value) {
  RequireVersion(60000);
  MarkModified(false);
  other2_ = value;
}

std::int32_t txnItemLine::BillableStatus() const {
  RequireVersion(20000);
  return billableStatus_;
}

void txnItemLine::SetBillableStatus(std::int32_t value) {
  RequireVersion(20000);
  MarkModified(true);
  // These owners are the purchase side less the purchase order, whose written form has no billable
  // status.
  RequireOwnerType({qoOwnerBill, qoOwnerCheck, qoOwnerVendorCredit, qoOwnerCreditCardCharge, qoOwnerCreditCardCredit,
                    qoOwnerItemReceipt});
  billableStatus_ = value;
}

// Only true is checked against the owner. FieldUpdate passes false for each cost typed without a
// percent sign, and that has to work on owners that take no percentages, such as bills. The amount
// is left alone here; SetCost follows and reworks it.
void txnItemLine::SetCostIsPercent(bool value) {
  if (value) RequireOwnerType({qoOwnerPurchaseOrder, qoOwnerInvoice, qoOwnerSalesReceipt, qoOwnerCreditMemo, qoOwnerEstimate});
  MarkModified(true);
  costIsPercent_ = value;
}

void txnItemLine::SetDescription(const std::string& value) {
  MarkModified(true);
  description_ = value;
}

// The cost is stored first because ComputeAmount reads it. With a quantity of 0 and a positive
// amount, it is the quantity that follows from the new cost, not the amount.
void txnItemLine::SetCost(float value) {
  MarkModified(true);
  cost_ = value;
  ComputeAmount();
  RaiseAmountChange();
}

// The name is not looked up here, in contrast to a customer or sales tax code, so an unknown class
// is accepted at this point.
void txnItemLine::SetClass(const std::string& name) {
  MarkModified(true);
  if (!class_) class_ = NewRef(kListClasses);
  class_->SetFullName(name);
}

// Sets the customer a purchase line is for; the overload taking a reference receives a sales tax
// code instead. The new reference replaces the old one only after the lookup, so an unknown name
// leaves the former customer in place. An empty name clears it.
void txnItemLine::SetCustomer(const std::string& name) {
  MarkModified(true);
  if (!IsPurchase()) Fail(kErrNotForTxnType, "This property is not valid for current transaction type");
  if (name.empty()) {
    if (customer_) customer_->SetFullName("");
    return;
  }
  auto ref = NewRef(kListCustomers, name);
  auto found = ref->Object();
  // The cast gives null both for a name not found and for an object of another kind, so one test
  // covers both. The namespace is spelled out because the member function Customer hides the class
  // name.
  if (!dynamic_cast<tandrel::Customer*>(found.get())) Fail(kErrCustomerMissing, "Customer code does not exist");
  customer_ = ref;
}

// A date whose days are 0 means "no date": the writers leave the element out and the grid shows an
// empty cell.
void txnItemLine::SetServiceDate(com::Date value) {
  RequireOwnerType({qoOwnerPurchaseOrder, qoOwnerInvoice, qoOwnerSalesReceipt, qoOwnerCreditMemo});
  MarkModified(true);
  serviceDate_ = value;
}

// Does not recompute. FieldUpdate sets this flag first and then calls SetMarkup, which works out
// the amount with both values in place.
void txnItemLine::SetMarkupIsPercent(bool value) {
  if (ownerType_ != qoOwnerEstimate) Fail(kErrMarkupOnlyEstimates, "Markup property is only valid for estimates");
  MarkModified(true);
  markupIsPercent_ = value;
}

void txnItemLine::SetMarkup(float value) {
  if (ownerType_ != qoOwnerEstimate) Fail(kErrMarkupOnlyEstimates, "Markup property is only valid for estimates");
  MarkModified(true);
  markup_ = value;
  ComputeAmount();
  RaiseAmountChange();
}

void txnItemLine::SetInvoiced(com::Currency value) {
  if (ownerType_ != qoOwnerSalesOrder) Fail(kErrNotForTxnType, "This property is not valid for current transaction type");
  MarkModified(true);
  invoiced_ = value;
}

// A boolean carried as Currency. The scaled value counts ten-thousandths, so -10000 is -1, the COM
// form of True. The setter takes any value other than zero as true.
com::Currency txnItemLine::IsManuallyClosed() const { return com::Currency{isManuallyClosed_ ? -10000 : 0}; }

void txnItemLine::SetIsManuallyClosed(com::Currency value) {
  if (ownerType_ != qoOwnerSalesOrder) Fail(kErrNotForTxnType, "This property is not valid for current transaction type");
  MarkModified(true);
  isManuallyClosed_ = value.scaled != 0;
}

// No company, no preferences and an empty preference all count as "not set", and WriteSalesForm
// then leaves out the sales tax code.
bool DefaultItemSalesTaxSet() {
  auto* company = dynamic_cast<Company*>(State().session.company.get());
  auto prefs = company ? company->GetPreferences() : nullptr;
  return prefs && !prefs->Value("DefaultItemSalesTax").ToDisplayString().empty();
}

// isGroup_ is true both for the line that names a group and for the lines inside it, so the item's
// type is needed to tell the two apart.
bool txnItemLine::IsGroupMemberLine() const {
  if (ItemTypeOrNone() == kGroup) return false;
  return isGroup_;
}

// Works back from an amount to a unit cost, and turns percentage pricing off because the amount is
// now given outright. An amount of 10 at quantity 4 gives a cost of 2.5, and ComputeAmount then
// forms the amount anew from cost and quantity.
void txnItemLine::SetAmount(com::Currency value) {
  auto item = ItemObject();
  MarkModified(true);
  // A subtotal's amount belongs to the collection: Total writes it from the lines above, so a
  // value set here could not last.
  if (item && item->ItemType() == kSubtotal) Fail(kErrAmountFixed, "Amount cannot be modified");
  amount_ = value;
  costIsPercent_ = false;
  const bool single = quantity_ == 0 || quantity_ == 1;
  if (single) {
    // One unit: the cost is the amount as a single; the amount itself stays exactly as set,
    // which a single's seven digits would change (1234567.89 would go out as 1234567.88).
    cost_ = Single(CurrencyToDouble(value));
    // Has to happen before ComputeAmount: with the quantity still 0, an amount of -5 would be
    // multiplied out to 0. quantityIsSet_ stays as it was, so the 1 does not count as a quantity
    // somebody entered.
    if (quantity_ == 0) quantity_ = 1;
  } else {
    cost_ = Single(CurrencyToDouble(value) / quantity_);
  }
  ComputeAmount();
  // ComputeAmount has just rebuilt the amount from the single-precision cost, so the exact value
  // is put back. Groups and estimates are left out because their amount comes from the members or
  // includes the markup.
  if (single && !isGroup_ && ownerType_ != qoOwnerEstimate) amount_ = value;
  RaiseAmountChange();
}

// The new quantity is stored before anything else reads it. On a group line the members have to
// follow before ComputeAmount adds them up; on other lines the stock check compares against it.
// The flag records that the quantity was given, which several writers need before they send one.
void txnItemLine::SetQuantity(float value) {
  MarkModified(true);
  quantity_ = value;
  quantityIsSet_ = true;
  if (isGroup_) {
    for (auto& member : Members().Lines()) member->ScaleQuantity(value);
  } else {
    CheckInventory();
  }
  ComputeAmount();
  RaiseAmountChange();
}

// isTaxable_ is taken from the code here and is what Total and GroupAmounts read, so the code
// itself is not looked up again while totalling. An empty name means not taxable. A fresh
// reference is stored, as the present one may be shared with the owner and must not be renamed.
void txnItemLine::SetSalesTaxCode(const std::string& name) {
  RequireOwnerType({qoOwnerInvoice, qoOwnerSalesReceipt, qoOwnerCreditMemo, qoOwnerEstimate, qoOwnerSalesOrder});
  MarkModified(true);
  auto ref = NewRef(kListSalesTaxCodes, name);
  if (!name.empty()) {
    auto found = ref->Object();
    auto* code = dynamic_cast<tandrel::SalesTaxCode*>(found.get());
    if (!code) Fail(kErrTaxCodeMissing, "Sales tax code does not exits");
    isTaxable_ = code->IsTaxable();
  } else {
    isTaxable_ = false;
  }
  salesTaxCode_ = ref;
  ComputeAmount();
  RaiseAmountChange();
}

// Both checks come before the line is touched, so a refused account changes nothing. An empty name
// stores an unnamed reference rather than null, which is why WriteSalesForm tests the name as well
// as the pointer.
void txnItemLine::SetOverrideAccount(const std::string& name) {
  RequireOwnerType({qoOwnerInvoice, qoOwnerSalesReceipt});
  auto ref = NewRef(kListAccounts, name);
  if (!name.empty()) {
    auto found = ref->Object();
    auto* account = dynamic_cast<tandrel::Account*>(found.get());
    if (!account) Fail(qErrorBadAccount, "Invalid account specified");
    if (account->AccountType() == kNonPosting) Fail(kErrNonPosting, "Non-posting accounts cannot be used");
  }
  MarkModified(false);
  overrideAccount_ = ref;
}

// Three rules, tried in order: a group adds up its members, an estimate adds its markup, and other
// lines relate amount, cost and quantity, filling in whichever one is missing. It raises no event;
// the callers do so afterwards.
void txnItemLine::ComputeAmount() {
  if (isGroup_) {
    // The group rule of the totals: a member's own amount counts for nothing until its group
    // works it out from its cost and quantity.
    std::int64_t taxable = 0, taxBase = 0;
    // The two tax figures matter to Total alone and are dropped here; this call is for the sum and
    // for the amounts it stores in the members.
    amount_ = com::Currency{Members().GroupAmounts(taxable, taxBase)};
    return;
  }
  if (ownerType_ == qoOwnerEstimate) {
    // With cost 5, quantity 2 and a markup of 10, a percentage gives 5 * 2 * 1.1 = 11, while a
    // plain amount gives 5 * 2 + 10 = 20.
    const double cost = cost_, quantity = quantity_, markup = markup_;
    amount_ = markupIsPercent_ ? ToCurrency(cost * quantity * (markup / 100 + 1)) : ToCurrency(cost * quantity + markup);
    return;
  }
  // A positive amount wins over a missing factor: amount 50 with quantity 4 and cost 0 gives a
  // cost of 12.5, and with cost 5 and quantity 0 a quantity of 10. To make a cost of 0 stick,
  // amount_ has to be cleared first, as FieldUpdate does.
  if (amount_.scaled > 0 && cost_ == 0 && quantity_ > 0) {
    cost_ = Single(CurrencyToDouble(amount_) / quantity_);
  } else if (amount_.scaled > 0 && cost_ > 0 && quantity_ == 0) {
    quantity_ = Single(CurrencyToDouble(amount_) / cost_);
  } else {
    amount_ = ToCurrency(static_cast<double>(quantity_) * cost_);
  }
}

// The one rule checked is that an amount needs an item or an override account behind it. Earlier
// errors are cleared first, so repeated checks do not pile up.
bool txnItemLine::Validate() {
  // The record is made only when there is something to record.
  if (errors_) errors_->Clear();
  if (amount_.scaled != 0 && !overrideAccount_ && item_.FullName().empty()) {
    Errors()->Add(kErrLineNeedsItem, "Item", "Transaction lines with amounts must have items");
    return false;
  }
  return true;
}

// ---- assigning an item ----

void txnItemLine::SetItem(const std::string& name) {
  // The item is looked up before anything on the line changes, so an empty or unknown name fails
  // with the old item and its members intact.
  auto ref = NewRef(kListItems, name);
  com::ComPtr<qcItem> item = name.empty() ? com::ComPtr<qcItem>() : AsItem(*ref);
  if (!item) Fail(kErrInvalidItem, "Invalid item specified");
  MarkModified(true);
  // Members of a former group item go before the new item is known to be a group or not; otherwise
  // they would remain under it.
  if (groupLines_) groupLines_->Clear();
  if (item->ItemType() == kGroup) {
    ExpandGroup(*item, *ref);
  } else {
    // A line being added by ExpandGroup was already marked as a group's line by Add and keeps that
    // mark; one that leaves a group item for an ordinary one loses it.
    if (!expandingGroup_) isGroup_ = false;
    // SetQuantity and SetSalesTaxCode each report an amount change. The sink is muted in this
    // block so that the owner hears one change, raised at the end with all values settled.
    Mute mute(sink_.get());
    CopyFromItem(*item, *ref);
    // Applies to a fresh line and also to subtotals and discounts, whose quantity CopyFromItem
    // sets to 0. Going through SetQuantity marks the quantity as given.
    if (quantity_ == 0) SetQuantity(1);
    // Has to come after CopyFromItem, since it finds the item through item_.
    DeriveSalesTaxCode();
  }
  if (!IsPurchase() && !item->HasSalesAndPurchase() && item->ContainsExpenseAccount())
    RaiseEvent(sink_.get(), qoEventWarning, "1");
  ComputeAmount();
  RaiseAmountChange();
}

// Takes over price and description by writing the fields directly, as SetItem has already done the
// modification check and will recompute at the end. Each kind refuses a wrong owner before it
// copies the reference, so item_ never names an item that was turned down.
void txnItemLine::CopyFromItem(qcItem& item, const qcListObjectRef& ref) {
  const bool purchase = IsPurchase();
  const bool us = State().session.isUSProduct;
  switch (item.ItemType()) {
    case kService: case kInventory: case kNonInventory: case kOtherCharge: case kAssembly: case kFixedAsset:
      if (purchase) {
        if (item.PurchaseCostIsPercent())
          Fail(kErrPercentOnPurchase, "AP Transactions don't support percentage priced items");
        item_.CopyFrom(ref);
        cost_ = item.PurchaseCost();
        // False after the check above, and still needed: it clears a percentage flag left by the
        // former item.
        costIsPercent_ = item.PurchaseCostIsPercent();
        description_ = item.PurchaseDescription();
        if (!us) SetTaxCode(item.TaxCodeForPurchase());
      } else {
        item_.CopyFrom(ref);
        cost_ = item.SalesCost();
        costIsPercent_ = item.SalesCostIsPercent();
        description_ = item.SalesDescription();
        if (us) SetSalesTaxCode(item.SalesTaxCode());
        // Needs item_ to be set already, because the stock check finds its item there.
        CheckInventory();
        if (!us) SetTaxCode(item.TaxCodeForSale());
      }
      break;
    case kSubtotal:
      item_.CopyFrom(ref);
      description_ = item.SalesDescription();
      quantity_ = 0;
      cost_ = 0;
      break;
    case kDiscount:
      if (purchase) Fail(kErrUnsupportedItem, "Unsupported item type for this transaction");
      cost_ = item.SalesCost();
      costIsPercent_ = item.SalesCostIsPercent();
      description_ = item.SalesDescription();
      quantity_ = 0;
      item_.CopyFrom(ref);
      SetSalesTaxCode(item.SalesTaxCode());
      break;
    case kPayment:
      // Only the reference is taken over; cost, description and quantity stay as they were on the
      // line.
      if (purchase || ownerType_ == qoOwnerEstimate) Fail(kErrUnsupportedItem, "Unsupported item type for this transaction");
      item_.CopyFrom(ref);
      break;
    case kSalesTax: case kSalesTaxGroup: {
      if (purchase) Fail(kErrUnsupportedItem, "Unsupported item type for this transaction");
      // SetItem has muted the sink, but the question asked by ConfirmTaxItem must reach the owner.
      // It is muted again at the end of the case; if an error leaves early, the guard in SetItem
      // has the sink enabled anyway.
      if (sink_) sink_->SetDisabled(false);
      if (!ConfirmTaxItem(item.FullName()))
        Fail(kErrTaxItemInHeader, "Tax item is already included in the transaction header");
      item_.CopyFrom(ref);
      description_ = item.SalesDescription();
      // An item that does not offer the tax interface gives null here and a rate of 0.
      auto* tax = dynamic_cast<qcItemTax*>(&item);
      cost_ = tax ? Single(CurrencyToDouble(tax->TaxRate())) : 0;
      costIsPercent_ = true;
      quantity_ = 1;
      if (sink_) sink_->SetDisabled(true);
      break;
    }
    default:
      // A kind this library does not know: the line keeps no item.
      break;
  }
}

// Turns the line into a group and fills its member collection from the item's definition. The
// group's own quantity is set to 1 before the loop, which multiplies by it, and the amount starts
// from nothing, to be summed once all members exist.
void txnItemLine::ExpandGroup(qcItem& group, const qcListObjectRef& ref) {
  item_.CopyFrom(ref);
  quantity_ = 1;
  isGroup_ = true;
  // The group forms write neither class nor customer, so values left from a former item are
  // emptied.
  if (class_) class_->SetFullName("");
  if (customer_) customer_->SetFullName("");
  markupIsPercent_ = true;
  markup_ = 0;
  amount_ = {};
  txnItemLines& members = Members();
  // The members report through the owner's relay and take its customer's sales tax code, as
  // every line the owner's collection adds does.
  members.SetEventSink(sink_);
  members.SetCustomer(customerTaxCode_);
  // While this is on, Add gets past RequireEditable, which otherwise refuses changes to a group's
  // members, and does not raise its own amount change. SetItem raises one for the whole group.
  members.SetExpandingGroup(true);
  // Ends the expansion on every way out: an error from Add must not leave the members open to
  // editing.
  struct Done {
    txnItemLines& lines;
    ~Done() { lines.SetExpandingGroup(false); }
  } done{members};
  for (const auto& member : group.GroupMembers()) {
    description_ = IsPurchase() ? group.PurchaseDescription() : group.SalesDescription();
    // The quantity in one group, kept on the member apart from its actual quantity. With 3 in the
    // definition and a group quantity of 1, both start at 3.
    const float base = Single(member.quantity);
    auto line = members.Add(member.item, Single(static_cast<double>(base) * quantity_));
    line->SetBaseQuantity(base);
  }
}

// The reference holds the sales tax code of the owner's customer and is shared, not copied. A
// group passes it to its members, so that they derive their codes from the same one.
void txnItemLine::SetCustomer(const com::ComPtr<qcListObjectRef>& ref) {
  customerTaxCode_ = ref;
  DeriveSalesTaxCode();
  if (isGroup_ && groupLines_ && groupLines_->Count() > 0) groupLines_->SetCustomer(ref);
}

// Chooses between the item's code and the customer's. A taxable item takes the customer's code if
// there is one, otherwise its own. A non-taxable item keeps its own unless the customer's is
// non-taxable too. An item without a code takes the customer's. So a non-taxable item sold to a
// taxable customer stays non-taxable.
void txnItemLine::DeriveSalesTaxCode() {
  if (!State().session.isUSProduct) return;
  auto item = ItemObject();
  if (!item) return;
  switch (item->ItemType()) {
    // These kinds carry no sales tax code. The name is emptied in a reference of the line's own,
    // so that a shared customer code is not wiped.
    case kSalesTaxGroup: case kSalesTax: case kPayment: case kSubtotal: case kGroup: case kFixedAsset:
      OwnSalesTaxCode().SetFullName("");
      return;
    default:
      break;
  }
  // Made if absent, so that the choices below can read its name and store it in salesTaxCode_
  // without leaving a null there.
  if (!customerTaxCode_) customerTaxCode_ = NewRef(kListSalesTaxCodes);
  auto itemCodeRef = NewRef(kListSalesTaxCodes, item->SalesTaxCode());
  auto itemFound = item->SalesTaxCode().empty() ? com::ComPtr<qcListObject>() : itemCodeRef->Object();
  auto* itemCode = dynamic_cast<tandrel::SalesTaxCode*>(itemFound.get());
  auto customerFound = customerTaxCode_->FullName().empty() ? com::ComPtr<qcListObject>() : customerTaxCode_->Object();
  auto* customerCode = dynamic_cast<tandrel::SalesTaxCode*>(customerFound.get());
  if (itemCode && itemCode->IsTaxable()) {
    if (!customerTaxCode_->FullName().empty()) {
      salesTaxCode_ = customerTaxCode_;
    } else {
      OwnSalesTaxCode().SetFullName(itemCode->Name());
    }
  } else if (itemCode) {
    salesTaxCode_ = customerCode && !customerCode->IsTaxable() ? customerTaxCode_ : itemCodeRef;
  } else {
    salesTaxCode_ = customerTaxCode_;
  }
}

// The line's code may be the very reference its owner holds for the customer: a name given to
// the line alone goes into a reference of the line's own, so the owner's code never changes.
qcListObjectRef& txnItemLine::OwnSalesTaxCode() {
  // Compares the references themselves, not their names: two separate references to the same code
  // can be renamed independently, so no new one is needed.
  if (salesTaxCode_ == customerTaxCode_) salesTaxCode_ = NewRef(kListSalesTaxCodes);
  return *salesTaxCode_;
}

// The event's parameter goes out holding the item's name and comes back as the answer: a listener
// that empties it says no. Without a name or a sink there is nobody to ask, which counts as yes.
bool txnItemLine::ConfirmTaxItem(const std::string& name) {
  if (name.empty() || !sink_) return true;
  com::Variant eventId(qoEventItemTaxCodeQuery), eventParam(name);
  sink_->Raise(eventId, eventParam);
  return !eventParam.ToString().empty();
}

// Only reports a shortage; the quantity is kept whatever the answer. Applies to inventory items on
// sales documents above version 20000.
void txnItemLine::CheckInventory() {
  if (IsPurchase() || item_.FullName().empty()) return;
  auto item = ItemObject();
  if (!item || item->ItemType() != kInventory) return;
  if (!AboveTwo()) return;
  // With 10 on hand and 4 on sales orders, 6 are available: a quantity of 6 passes and 7 is
  // reported. The cast brings the figure to the same precision as quantity_.
  const float available = static_cast<float>(item->QuantityOnHand() - item->QuantityOnSalesOrder());
  if (available >= quantity_) return;
  events_.Fire("InsuficientQuantity", com::Variant(item));
  if (sink_) {
    // The previous state is restored rather than simply enabled, because this runs both from
    // SetQuantity with the sink open and from within SetItem, where the muting has to continue
    // afterwards.
    const bool was = sink_->Disabled();
    sink_->SetDisabled(false);
    RaiseEvent(sink_.get(), qoEventNoQuantity, item->FullName());
    sink_->SetDisabled(was);
  }
}

// ---- reading and writing qbXML ----

void txnItemLine::FromDom(const xml::Node& node) {
  // Fields are filled directly, without the setters: a reply is taken as it stands, with no checks
  // of owner or version, no recomputed amount and no event. The quantity starts at 1 for a line
  // that comes without a Quantity element.
  quantity_ = 1;
  for (auto c = node.firstChild(); c; c = c->nextSibling()) {
    if (c->Type() != xml::NodeType::Element) continue;
    const std::string name = c->baseName();
    std::string text = c->text();
    if (name == "Amount" || name == "TotalAmount") {
      amount_ = XmlToCurrency(text);
    } else if (name == "RatePercent") {
      cost_ = LineNumber(text);
      costIsPercent_ = true;
    } else if (name == "Cost" || name == "Rate") {
      cost_ = LineNumber(text);
    } else if (name == "Desc") {
      description_ = text;
    } else if (name == "Quantity") {
      quantity_ = LineNumber(text);
    } else if (name == "TxnLineID") {
      txnLineId_ = text;
    } else if (name == "ItemRef" || name == "ItemGroupRef") {
      item_.FromDom(*c);
    } else if (name == "CustomerRef") {
      if (!customer_) customer_ = NewRef(kListCustomers);
      customer_->FromDom(*c);
    } else if (name == "ClassRef") {
      if (!class_) class_ = NewRef(kListClasses);
      class_->FromDom(*c);
    } else if (name == "ItemLineRet" || name == "PurchaseOrderLineRet" || name == "InvoiceLineRet" ||
               name == "SalesReceiptLineRet" || name == "CreditMemoLineRet" || name == "EstimateLineRet" ||
               name == "SalesOrderLineRet") {
      // Line elements nested in a line are a group's members. AddFromDom takes them in without the
      // check that Add makes, which refuses to add to a group.
      Members().AddFromDom(*c, true);
    } else if (name == "IsPrintItemsInGroup") {
      printItemsInGroup_ = XmlToBool(text);
    } else if (name == "ReceivedQuantity") {
      receivedQuantity_ = XmlToSingle(text);
    } else if (name == "ServiceDate") {
      serviceDate_ = XmlToDate(text);
    } else if (name == "SalesTaxCodeRef") {
      // Read into the line's own reference, as the current one may be the customer's code that
      // other lines share.
      OwnSalesTaxCode().FromDom(*c);
    } else if (name == "MarkupRate" || name == "MarkupRatePercent") {
      markup_ = XmlToSingle(text);
      // The element's name is what tells a percentage from an amount; the text is a bare number in
      // both cases.
      markupIsPercent_ = name == "MarkupRatePercent";
    } else if (name == "BillableStatus") {
      billableStatus_ = XmlToEnum(text, qoeBillableStatus);
    } else if (name == "IsManuallyClosed") {
      isManuallyClosed_ = XmlToBool(text);
    } else if (name == "Invoiced") {
      invoiced_ = XmlToCurrency(text);
    } else if (name == "TaxCodeRef") {
      taxCode_.FromDom(*c);
    } else if (name == "Other1") {
      other1_ = text;
    } else if (name == "Other2") {
      other2_ = text;
    } else if (name == "DataExtRet") {
      // Only the public custom fields have a place on a line.
      auto owner = c->firstChild();
      bool isPublic = false;
      for (auto f = owner; f; f = f->nextSibling())
        if (f->Type() == xml::NodeType::Element && f->baseName() == "OwnerID") isPublic = f->text() == "0";
      if (isPublic) DataExtFromDom(*this, *c);
    } else {
      // An element this code does not know is traced and passed over, so a reply with additional
      // elements can still be read.
      TraceUnknownField("txnItemLine", "Unknown Field: " + name);
    }
  }
  // Set last: from here on a setter makes the line dirty, whereas a new line would have stayed
  // new.
  state_ = qoObjectStateClean;
}

// A link takes both the transaction and its line; with one of them missing nothing is written.
void txnItemLine::WriteLink(xmlBldr& b) const {
  if (linkedTxnId_.empty() || linkedTxnLineId_.empty()) return;
  b.OpenAggregateOnly("LinkToTxn");
  b.CreateElement("TxnID", linkedTxnId_);
  b.CreateElement("TxnLineID", linkedTxnLineId_);
  b.EndAggregate("LinkToTxn");
}

namespace {

// A line aggregate's names by form (add, modify, answer), plain and group, made once per owner.
struct LineTags {
  // Positions 0, 1 and 2 hold the Add, Mod and Ret names; XMLInsert picks by that number, so the
  // order is fixed.
  ElementName plain[3], group[3];
  LineTags(const std::string& p, const std::string& g)
      : plain{ElementName(p + "Add"), ElementName(p + "Mod"), ElementName(p + "Ret")},
        group{ElementName(g + "Add"), ElementName(g + "Mod"), ElementName(g + "Ret")} {}
};

// The elements of a purchase order's line, whose tags every line writes.
struct PurchaseOrderLineNames {
  ElementName itemRef{"ItemRef"}, desc{"Desc"}, quantity{"Quantity"}, rate{"Rate"}, ratePercent{"RatePercent"},
      classRef{"ClassRef"}, amount{"Amount"}, customerRef{"CustomerRef"}, serviceDate{"ServiceDate"},
      taxCodeRef{"TaxCodeRef"}, other1{"Other1"}, other2{"Other2"}, receivedQuantity{"ReceivedQuantity"};
};
const PurchaseOrderLineNames& PurchaseOrderNames() {
  // Built at the first call and then shared, so the names are not made again for each line
  // written.
  static const PurchaseOrderLineNames names;
  return names;
}

// Plain and group names are both spelled out because they do not follow one pattern: the item
// line's group is "ItemGroupLine", while the others put "Group" at the end.
const LineTags& TagsOf(std::int32_t ownerType) {
  static const LineTags purchaseOrder("PurchaseOrderLine", "PurchaseOrderLineGroup"),
      invoice("InvoiceLine", "InvoiceLineGroup"), salesReceipt("SalesReceiptLine", "SalesReceiptLineGroup"),
      creditMemo("CreditMemoLine", "CreditMemoLineGroup"), salesOrder("SalesOrderLine", "SalesOrderLineGroup"),
      estimate("EstimateLine", "EstimateLineGroup"), item("ItemLine", "ItemGroupLine");
  switch (ownerType) {
    case qoOwnerPurchaseOrder: return purchaseOrder;
    case qoOwnerInvoice: return invoice;
    case qoOwnerSalesReceipt: return salesReceipt;
    case qoOwnerCreditMemo: return creditMemo;
    case qoOwnerSalesOrder: return salesOrder;
    case qoOwnerEstimate: return estimate;
    default:
      // Called for its error on an unknown owner type; the answer is not used. The sales documents
      // and the purchase order have cases above, so what returns from here is one of the other
      // purchase documents.
      IsPurchaseOwner(ownerType, "txnItemLine");
      return item;
  }
}

}  // namespace

// What lines of one owner type have in common while being written, looked up once for a run of
// lines. It holds pointers, not copies: the tags are static, and the session belongs to the
// library state.
struct ItemLineForm {
  explicit ItemLineForm(std::int32_t owner) : ownerType(owner), tags(&TagsOf(owner)), session(&State().session) {}
  std::int32_t ownerType;
  const LineTags* tags;
  const SessionState* session;
};

void txnItemLine::XMLInsert(xmlBldr& b, bool isRet, bool isMod) { XMLInsert(b, isRet, isMod, ItemLineForm(ownerType_)); }

// The form must have been made for this line's owner type, since the tag comes from the form while
// the choice of writer goes by ownerType_.
void txnItemLine::XMLInsert(xmlBldr& b, bool isRet, bool isMod, const ItemLineForm& form) {
  const LineTags& tags = *form.tags;
  // A purchase order's form wants the item's type only to tell a group line; resolving the
  // item for every line would read the item for nothing.
  const bool needsType = isGroup_ || ownerType_ != qoOwnerPurchaseOrder;
  const std::int32_t type = needsType ? ItemTypeOrNone() : kNoItem;
  // Both tests are needed: a group's member also has isGroup_ set, but its item is of another kind
  // and it is written as a plain line.
  const bool group = isGroup_ && type == kGroup;
  const ElementName& tag = (group ? tags.group : tags.plain)[isRet ? 2 : isMod ? 1 : 0];
  b.OpenAggregateOnly(tag);
  if (isMod) {
    // In a qbXML modify request a line id of -1 stands for a line to be added. It is stored in the
    // line, so TxnLineId reads -1 afterwards.
    if (txnLineId_.empty()) txnLineId_ = "-1";
    b.CreateElement("TxnLineID", txnLineId_);
  }
  switch (ownerType_) {
    case qoOwnerPurchaseOrder: WritePurchaseOrderForm(b, isRet, isMod, group, *form.session); break;
    case qoOwnerInvoice: case qoOwnerSalesReceipt: case qoOwnerCreditMemo: case qoOwnerSalesOrder:
      WriteSalesForm(b, isRet, group, type);
      break;
    case qoOwnerEstimate: WriteEstimateForm(b, isRet, group, type); break;
    default: WriteItemForm(b, isRet, isMod, group, type); break;
  }
  b.EndAggregate(tag);
}

// Writes the line of the purchase documents other than the purchase order. Here and in the other
// forms the order of the calls matters, because qbXML expects the elements of an aggregate in a
// fixed sequence.
void txnItemLine::WriteItemForm(xmlBldr& b, bool isRet, bool isMod, bool group, std::int32_t type) {
  const bool us = State().session.isUSProduct;
  if (group) {
    AddRefElement(item_, b, "ItemGroupRef", false, 0);
    if (!isMod) b.CreateElement("Desc", description_);
    b.CreateElement("Quantity", QuantityToXml(quantity_));
    // Members go into an answer only; a request names the group and its quantity and leaves the
    // members out.
    if (isRet) Members().XMLInsert(b, true, false);
    // A group line's aggregates have no billable status: QuickBooks refuses one there.
    return;
  }
  // A line linked to another transaction's line takes its item from there, so a link replaces the
  // item reference.
  if (linkedTxnId_.empty() && linkedTxnLineId_.empty()) AddRefElement(item_, b, "ItemRef", false, 0);
  b.CreateElement("Desc", description_);
  // A subtotal has no price of its own, so none of the three figures is sent for it.
  if (type != kSubtotal) {
    b.CreateElement("Quantity", QuantityToXml(quantity_));
    b.CreateElement("Cost", PriceToXml(cost_));
    b.CreateElement("Amount", AmountToXml(amount_));
  }
  if (customer_) AddRefElement(*customer_, b, "CustomerRef", false, 0);
  if (class_) AddRefElement(*class_, b, "ClassRef", false, 0);
  if (billableStatus_ != 0) b.CreateElement("BillableStatus", EnumToXml(billableStatus_, qoeBillableStatus));
  if (!us) AddRefElement(taxCode_, b, "TaxCodeRef", false, 0);
  WriteLink(b);
}

void txnItemLine::WritePurchaseOrderForm(xmlBldr& b, bool isRet, bool isMod, bool group,
                                         const SessionState& session) {
  const bool us = session.isUSProduct;
  if (group) {
    AddRefElement(item_, b, "ItemGroupRef", false, 0);
    if (!isMod) b.CreateElement("Desc", description_);
    b.CreateElement("Quantity", QuantityToXml(quantity_));
    if (!isMod && serviceDate_.days != 0) b.CreateElement("ServiceDate", DateToXml(serviceDate_));
    if (isRet) Members().XMLInsert(b, true, false);
    return;
  }
  // Numbers and dates are digits: written without escaping.
  const PurchaseOrderLineNames& n = PurchaseOrderNames();
  AddRefElement(item_, b, n.itemRef);
  b.CreateElement(n.desc, description_);
  // Sent only if a quantity was given through SetQuantity, so a quantity nobody entered does not
  // go out as if it had been.
  if (quantityIsSet_) b.CreatePlainElement(n.quantity, DoubleXmlText(quantity_).View());
  b.CreatePlainElement(costIsPercent_ ? n.ratePercent : n.rate, DoubleXmlText(cost_).View());
  if (class_) AddRefElement(*class_, b, n.classRef);
  b.CreatePlainElement(n.amount, AmountXmlText(amount_).View());
  if (customer_) AddRefElement(*customer_, b, n.customerRef);
  if (serviceDate_.days != 0) b.CreatePlainElement(n.serviceDate, DateToXml(serviceDate_));
  if (!us) AddRefElement(taxCode_, b, n.taxCodeRef);
  // This form tests the version itself; the sales and estimate forms pass the same 60000 to
  // CreateElement along with the value.
  if (session.versionNumber >= 60000) {
    b.CreateElement(n.other1, other1_);
    b.CreateElement(n.other2, other2_);
  }
  if (isRet) b.CreatePlainElement(n.receivedQuantity, DoubleXmlText(receivedQuantity_).View());
}

// Distinguishes a line with an item, a line that has only an override account, and a line with
// neither, which goes out with its description but no price or amount.
void txnItemLine::WriteSalesForm(xmlBldr& b, bool isRet, bool group, std::int32_t type) {
  const bool us = State().session.isUSProduct;
  if (group) {
    AddRefElement(item_, b, "ItemGroupRef", false, 0);
    // Left out when it is 1, the quantity a group starts with.
    if (quantity_ != 1) b.CreateElement("Quantity", QuantityToXml(quantity_));
    if (isRet) Members().XMLInsert(b, true, false);
    return;
  }
  if (linkedTxnId_.empty() && linkedTxnLineId_.empty()) AddRefElement(item_, b, "ItemRef", false, 0);
  b.CreateElement("Desc", description_);
  if (!item_.FullName().empty()) {
    // Kinds for which no quantity is written, even if one was set: SetItem gives discounts and
    // subtotals a quantity of 1 that must not go out.
    const bool noQuantity = type == kPayment || type == kDiscount || type == kSalesTax || type == kSalesTaxGroup ||
                            type == kSubtotal || type == kFixedAsset;
    if (quantityIsSet_ && !noQuantity) b.CreateElement("Quantity", QuantityToXml(quantity_));
    if (type != kSalesTax && type != kSubtotal && type != kSalesTaxGroup)
      b.CreateElement(costIsPercent_ ? "RatePercent" : "Rate", PriceToXml(cost_));
    if (type != kSubtotal && class_) AddRefElement(*class_, b, "ClassRef", false, 0);
    // A percentage price has no amount to send, since that depends on the line before it.
    if (type != kSubtotal && !costIsPercent_) b.CreateElement("Amount", AmountToXml(amount_));
  } else if (overrideAccount_ && !overrideAccount_->FullName().empty()) {
    if (quantityIsSet_) b.CreateElement("Quantity", QuantityToXml(quantity_));
    b.CreateElement("Rate", PriceToXml(cost_));
    if (class_) AddRefElement(*class_, b, "ClassRef", false, 0);
    b.CreateElement("Amount", AmountToXml(amount_));
  }
  if (serviceDate_.days != 0) b.CreateElement("ServiceDate", DateToXml(serviceDate_));
  if (us && DefaultItemSalesTaxSet()) AddRefElement(*salesTaxCode_, b, "SalesTaxCodeRef", false, 0);
  if (!us) AddRefElement(taxCode_, b, "TaxCodeRef", false, 0);
  if (overrideAccount_) AddRefElement(*overrideAccount_, b, "OverrideItemAccountRef", false, 0);
  if (ownerType_ == qoOwnerSalesOrder) b.CreateElement("IsManuallyClosed", BoolToXml(isManuallyClosed_));
  b.CreateElement("Other1", other1_, 60000);
  b.CreateElement("Other2", other2_, 60000);
  WriteLink(b);
}

void txnItemLine::WriteEstimateForm(xmlBldr& b, bool isRet, bool group, std::int32_t type) {
  const bool us = State().session.isUSProduct;
  if (group) {
    AddRefElement(item_, b, "ItemGroupRef", false, 0);
    if (quantity_ != 1) b.CreateElement("Quantity", QuantityToXml(quantity_));
    if (isRet) Members().XMLInsert(b, true, false);
    return;
  }
  const bool named = !item_.FullName().empty();
  AddRefElement(item_, b, "ItemRef", false, 0);
  b.CreateElement("Desc", description_);
  if (named) {
    if (quantityIsSet_) b.CreateElement("Quantity", QuantityToXml(quantity_));
    b.CreateElement(costIsPercent_ ? "RatePercent" : "Rate", PriceToXml(cost_));
  }
  if (class_) AddRefElement(*class_, b, "ClassRef", false, 0);
  // The same test as above, split in two because the class stands between the price and the amount
  // and is written for lines without an item as well.
  if (named) {
    if (type != kSubtotal) b.CreateElement("Amount", AmountToXml(amount_));
    if (us) AddRefElement(*salesTaxCode_, b, "SalesTaxCodeRef", false, 0);
    else AddRefElement(taxCode_, b, "TaxCodeRef", false, 0);
    if (quantity_ != 0) b.CreateElement(markupIsPercent_ ? "MarkupRatePercent" : "MarkupRate", PriceToXml(markup_));
  }
  b.CreateElement("Other1", other1_, 60000);
  b.CreateElement("Other2", other2_, 60000);
}

// ---- editing in a grid ----

std::string txnItemLine::FormatQuantity() const {
  if (quantity_ == 0) return {};
  // The picture "#,###,###.#####" writes no digit before the point: 0.5 shows as ".5", and a
  // quantity that rounds to no decimal shows nothing at all.
  std::string text = Grouped(quantity_, 5, false);
  // Skips a minus so that "-0.5" becomes "-.5". A quantity such as 0.000001 arrives as plain "0"
  // and ends up empty. Grouped gives at least one digit, so front() has something to read.
  const std::size_t whole = text.front() == '-' ? 1 : 0;
  if (text.compare(whole, std::string::npos, "0") == 0 || text.compare(whole, 2, "0.") == 0) text.erase(whole, 1);
  return Regionally(text);
}

// Tells a grid whether a cell may be edited. Below version 21000 an existing line is closed
// altogether; a line without an item is otherwise open in every column. The rest goes by column
// and kind of item.
bool txnItemLine::FieldCanBeUpdated(std::int32_t iFld) const {
  if (State().session.versionNumber < 21000 && state_ != qoObjectStateNew) return false;
  auto item = ItemObject();
  if (!item) return true;
  const std::int32_t t = item->ItemType();
  switch (iFld) {
    case qoFldTxnItem: case qoFldTxnDescription: return !IsGroupMemberLine();
    case qoFldTxnQuantity:
      // An item priced by percentage takes its amount from the line before it, so a quantity would
      // have no meaning.
      if (t == kService || t == kNonInventory || t == kOtherCharge) return !item->SalesCostIsPercent();
      return t == kInventory || t == kGroup || t == kAssembly;
    case qoFldTxnCost:
      return t == kService || t == kInventory || t == kNonInventory || t == kOtherCharge || t == kDiscount ||
             t == kAssembly;
    case qoFldTxnServiceDate: case qoFldTxnClass: return !(IsGroupMemberLine() || t == kSubtotal);
    case qoFldTxnAmount: return !(isGroup_ || t == kSubtotal);
    case qoFldTxnTax:
      return !(t == kSubtotal || t == kGroup || t == kPayment || t == kSalesTax || t == kSalesTaxGroup);
    case qoFldTxnMarkup:
      return ownerType_ == qoOwnerEstimate &&
             (t == kService || t == kInventory || t == kNonInventory || t == kOtherCharge || t == kAssembly);
    case qoFldTxnCustomer: return IsPurchase();
    default: return true;
  }
}

// Gives the text of a grid cell. FieldUpdate compares against it to see whether a cell was
// changed, so a change of format here also alters which edits are noticed.
std::string txnItemLine::FieldDisplayString(std::int32_t iFld) const {
  const std::int32_t t = ItemTypeOrNone();
  switch (iFld) {
    case qoFldTxnItem: return item_.FullName();
    case qoFldTxnQuantity:
      switch (t) {
        case kService: case kNonInventory: case kOtherCharge:
          return costIsPercent_ || !quantityIsSet_ ? std::string() : FormatQuantity();
        case kInventory: case kGroup: case kAssembly:
          return quantityIsSet_ ? FormatQuantity() : std::string();
        case kNoItem:
          if (quantity_ == 1) return quantityIsSet_ ? "1" : "";
          return quantityIsSet_ ? FormatQuantity() : std::string();
        default:
          if (quantityIsSet_) return com::Variant(quantity_).ToString();
          // A quantity that was not given through SetQuantity is still shown when it differs from
          // 0 and 1, for instance one read from a reply.
          return quantity_ != 0 && quantity_ != 1 ? FormatQuantity() : std::string();
      }
    case qoFldTxnDescription: return description_;
    case qoFldTxnCost:
      if (costIsPercent_) return TwoDecimals(cost_) + "%";
      if (t == kSubtotal || t == kGroup || t == kPayment || (cost_ == 0 && t == kNoItem)) return {};
      return Regionally(Grouped(cost_, 2, true));
    case qoFldTxnServiceDate: {
      if (t == kSubtotal || serviceDate_.days == 0) return {};
      // "mm/dd/yyyy", its "/" the regional date separator.
      const std::string iso = DateToXml(serviceDate_);  // yyyy-mm-dd
      const std::string& separator = com::Regional().dateSeparator;
      // The regional settings supply the separator alone; month, day and year keep this order
      // everywhere.
      return iso.substr(5, 2) + separator + iso.substr(8, 2) + separator + iso.substr(0, 4);
    }
    case qoFldTxnClass: return t == kSubtotal || t == kGroup ? std::string() : Class();
    case qoFldTxnAmount:
      if (amount_.scaled == 0 && t == kNoItem) return {};
      return Regionally(AmountToDisplay(amount_));
    case qoFldTxnTax:
      if (t == kSubtotal || t == kPayment || t == kSalesTax || t == kSalesTaxGroup || t == kNoItem) return {};
      return salesTaxCode_->FullName();
    case qoFldTxnMarkup:
      if (markupIsPercent_) return TwoDecimals(markup_) + "%";
      if (t == kSubtotal || t == kGroup || t == kSalesTax || t == kSalesTaxGroup || (cost_ == 0 && t == kNoItem))
        return {};
      return TwoDecimals(markup_);
    case qoFldTxnCustomer: return Customer();
    default: return {};
  }
}

// Text equal to what the cell shows is not stored, so leaving a cell unedited cannot round the
// value: a cost of 3.333333 shown as "3.33" keeps its decimals. Otherwise the text goes through
// the ordinary setter, with its checks and events. The caller's string may be altered on the way.
bool txnItemLine::FieldUpdate(std::int32_t iFld, std::string& sData) {
  if (sData == FieldDisplayString(iFld)) return false;
  switch (iFld) {
    case qoFldTxnItem: SetItem(sData); break;
    case qoFldTxnQuantity:
      if (sData.empty()) {
        SetQuantity(1);
        // An emptied cell means one unit that nobody entered. SetQuantity has just set the flag,
        // so it has to be cleared after that call.
        quantityIsSet_ = false;
      } else {
        SetQuantity(Single(com::Variant(sData).ToDouble()));
      }
      break;
    case qoFldTxnDescription: SetDescription(sData); break;
    case qoFldTxnCost: {
      const bool percent = !sData.empty() && sData.back() == '%';
      // The sign is taken off before the conversion, which expects a bare number; SetCostIsPercent
      // then runs ahead of SetCost.
      if (percent) sData.pop_back();
      SetCostIsPercent(percent);
      std::string text = sData;
      // A typed 0 has to clear the amount first. With amount 50 and quantity 2, ComputeAmount
      // would otherwise see a missing cost and put 25 back.
      if (!text.empty() && com::IsNumeric(com::Variant(text)) && com::Variant(text).ToCurrency().scaled == 0)
        amount_ = {};
      if (text.empty()) com::RaiseTypeMismatch("Tandrel");
      SetCost(XmlToSingle(text));
      break;
    }
    case qoFldTxnServiceDate:
      if (sData.empty()) {
        SetServiceDate(com::Date{});
      } else {
        double days = 0;
        if (!com::ParseDate(sData, days)) Fail(kErrInvalidDate, "Invalid date format");
        SetServiceDate(com::Date{days});
      }
      break;
    case qoFldTxnClass: SetClass(sData); break;
    case qoFldTxnAmount: {
      auto item = ItemObject();
      if (item && item->ItemType() == kDiscount) {
        std::string text = sData;
        cost_ = std::fabs(XmlToSingle(text));
        costIsPercent_ = false;
      }
      if ((sData.empty() || !com::IsNumeric(com::Variant(sData))) && quantity_ != 0) cost_ = 0;
      SetAmount(ToCurrency(LeadingValue(sData)));
      break;
    }
    case qoFldTxnTax: SetSalesTaxCode(sData); break;
    case qoFldTxnMarkup:
      // The flag comes first because SetMarkup recomputes with it. "10%" sets the flag and a
      // markup of 10, while "10" means an amount of 10.
      SetMarkupIsPercent(!sData.empty() && sData.back() == '%');
      SetMarkup(Single(LeadingValue(sData)));
      break;
    case qoFldTxnCustomer: SetCustomer(sData); break;
    default: break;
  }
  return true;
}

// The names by which the line's members are reached through COM dispatch, built once and shared by
// all lines. A change of spelling here changes the outside interface. The cast on SetCustomer
// picks the overload that takes a name, since the plain name would be ambiguous.
const com::DispatchTable& txnItemLine::Table() const {
  using L = txnItemLine;
  static const auto table =
      com::DispatchTable::Build<L>("txnItemLine")
          .Property("TaxCode", &L::TaxCode, &L::SetTaxCode)
          .Get("CustomFields", &L::CustomFields)
          .Property("LinkedTxnId", &L::LinkedTxnId, &L::SetLinkedTxnId)
          .Property("LinkedTxnLineId", &L::LinkedTxnLineId, &L::SetLinkedTxnLineId)
          .Property("Other1", &L::Other1, &L::SetOther1)
          .Property("Other2", &L::Other2, &L::SetOther2)
          .Property("BillableStatus", &L::BillableStatus, &L::SetBillableStatus)
          .Get("TxnLineId", &L::TxnLineId)
          .Property("UserData", &L::UserData, &L::SetUserData)
          .Get("ObjectState", &L::ObjectState)
          .Get("ItemObject", &L::ItemObject)
          .Get("Errors", &L::Errors)
          .Get("IsGroup", &L::IsGroup)
          .Property("CostIsPercent", &L::CostIsPercent, &L::SetCostIsPercent)
          .Property("Amount", &L::Amount, &L::SetAmount)
          .Property("Description", &L::Description, &L::SetDescription)
          .Property("Quantity", &L::Quantity, &L::SetQuantity)
          .Property("Cost", &L::Cost, &L::SetCost)
          .Property("Class", &L::Class, &L::SetClass)
          .Property("Customer", &L::Customer, static_cast<void (L::*)(const std::string&)>(&L::SetCustomer))
          .Property("Item", &L::Item, &L::SetItem)
          .Property("ServiceDate", &L::ServiceDate, &L::SetServiceDate)
          .Get("ReceivedQuantity", &L::ReceivedQuantity)
          .Property("SalesTaxCode", &L::SalesTaxCode, &L::SetSalesTaxCode)
          .Property("MarkupIsPercent", &L::MarkupIsPercent, &L::SetMarkupIsPercent)
          .Property("Markup", &L::Markup, &L::SetMarkup)
          .Get("PrintItemsInGroup", &L::PrintItemsInGroup)
          .Get("GroupLines", &L::GroupLines)
          .Get("IsTaxable", &L::IsTaxable)
          .Property("Invoiced", &L::Invoiced, &L::SetInvoiced)
          .Property("IsManuallyClosed", &L::IsManuallyClosed, &L::SetIsManuallyClosed)
          .Method("IsGroupMemberLine", &L::IsGroupMemberLine)
          .Method("FieldCanBeUpdated", &L::FieldCanBeUpdated)
          .Method("FieldDisplayString", &L::FieldDisplayString)
          .Method("FieldUpdate", &L::FieldUpdateMember)
          .Method("Refresh", &L::Refresh)
          .Property("OverrideAccount", &L::OverrideAccount, &L::SetOverrideAccount)
          .Done();
  return table;
}

// ---- the lines ----

txnItemLines::txnItemLines() : state_(qoObjectStateNew) {}
txnItemLines::~txnItemLines() = default;

com::ComPtr<qcErrors> txnItemLines::Errors() {
  if (!errors_) errors_ = com::MakeObject<qcErrors>();
  return errors_;
}

// Takes the lines' states into account as well as the collection's own, because a changed line
// does not mark its collection.
std::int32_t txnItemLines::ObjectState() const { return StateOfLines(state_, lines_); }

void txnItemLines::MarkModified(bool strict) {
  if (state_ == qoObjectStateNew) return;
  if (strict && !AboveTwo()) com::Raise(kErrFieldNotModifiable, "txnItemLines", "Field cannot be modified");
  state_ = qoObjectStateDirty;
}

bool txnItemLines::DropFromEnd(std::size_t count) {
  return DropLinesFromEnd(lines_, count, [this] {
    // Below that version the collection is left unmarked rather than raising an error, as a strict
    // check would.
    if (AboveTwo()) MarkModified(false);
  });
}

// What a group contains is fixed by its item, so its members cannot be added or removed one at a
// time; ExpandGroup opens the collection for its own use.
void txnItemLines::RequireEditable() const {
  if (isGroupLines_ && !expandingGroup_)
    com::Raise(kErrGroupMembersFixed, "Tandrel:txnItemLines", "Line items within item groups cannot be changed");
}

void txnItemLines::RaiseAmountChange() { RaiseEvent(sink_.get(), qoEventAmountChange); }

// The line is set up completely before it joins the collection, so a setter that fails leaves the
// list of lines as it was.
com::ComPtr<txnItemLine> txnItemLines::Add(const std::string& Item, float Quantity, const std::string& Description,
                                           const std::string& Class, const std::string& Customer,
                                           com::Date ServiceDate, std::int32_t BeforeIndex) {
  RequireEditable();
  MarkModified(false);
  Errors()->Clear();
  auto line = com::MakeObject<txnItemLine>();
  // The owner type has to be in place before the setters below, which check against it.
  // SetCustomer finds no item at this stage and just keeps the tax code; SetItem derives from it
  // later.
  line->SetOwnerType(ownerType_);
  line->SetIsGroup(isGroupLines_);
  line->SetCustomer(customerTaxCode_);
  line->SetEventSink(sink_);
  line->SetExpandingGroup(expandingGroup_);
  if (!Class.empty()) line->SetClass(Class);
  if (!Customer.empty()) line->SetCustomer(Customer);
  // Given ahead of the item, so that for an ordinary priced item the stock check sees the real
  // quantity and SetItem does not fill in 1. A Quantity of 0 means none was given.
  if (Quantity != 0) line->SetQuantity(Quantity);
  if (!Item.empty()) line->SetItem(Item);
  if (ServiceDate.days != 0) line->SetServiceDate(ServiceDate);
  // Has to follow SetItem, which overwrites the description with the item's own.
  if (!Description.empty()) line->SetDescription(Description);
  line->SetExpandingGroup(false);
  // 0 means append at the end; any other value must name an existing position, in front of which
  // the line is put.
  if (BeforeIndex != 0) {
    const std::size_t at = LocatePosition(com::Variant(BeforeIndex), lines_.size());
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), line);
  } else {
    lines_.push_back(line);
  }
  if (!expandingGroup_) RaiseAmountChange();
  return line;
}

bool txnItemLines::ItemExists(const com::Variant& vntIndexKey) const {
  return HasPosition(vntIndexKey, lines_.size());
}

com::ComPtr<txnItemLine> txnItemLines::Item(const com::Variant& vntIndexKey) const {
  return lines_[LocatePosition(vntIndexKey, lines_.size())];
}

com::ComPtr<com::IEnumVARIANT> txnItemLines::NewEnum() const { return EnumOfLines(lines_); }

// Does not call RequireEditable, because a line empties its group members this way when it gets
// another item. It reports no amount change either; SetItem does that when it is finished.
void txnItemLines::Clear() {
  MarkModified(true);
  lines_.clear();
}

void txnItemLines::Remove(const com::Variant& vntIndexKey) {
  MarkModified(true);
  RequireEditable();
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(LocatePosition(vntIndexKey, lines_.size())));
  // Raised after the line is gone, so a listener that asks for the total gets the new one.
  RaiseAmountChange();
}

// Kept for lines added later and shared with the present ones, all holding the same reference.
void txnItemLines::SetCustomer(const com::ComPtr<qcListObjectRef>& ref) {
  customerTaxCode_ = ref;
  for (auto& line : lines_) line->SetCustomer(ref);
}

// Reading a reply is not an edit, so neither the modification mark nor the rule against changing
// group members applies. Owner type and group flag are set before FromDom, since members created
// there copy the owner type.
void txnItemLines::AddFromDom(const xml::Node& node, bool isGroup) {
  auto line = com::MakeObject<txnItemLine>();
  line->SetOwnerType(ownerType_);
  line->SetIsGroup(isGroup);
  if (!isGroup) line->SetEventSink(sink_);
  line->FromDom(node);
  state_ = qoObjectStateClean;
  lines_.push_back(line);
}

void txnItemLines::XMLInsert(xmlBldr& b, bool isRet, bool isMod) {
  // No prefetch here: a request is written after its element's validation has read the lines.
  // The lines take their owner's type from the collection: the form is looked up once, and
  // again only for a line of another type.
  std::optional<ItemLineForm> form;
  for (const auto& line : lines_) {
    if (!form || form->ownerType != line->OwnerType()) form.emplace(line->OwnerType());
    line->XMLInsert(b, isRet, isMod, *form);
  }
}

bool txnItemLines::Validate() {
  bool valid = true;
  // The line's check stands on the left of && on purpose: every line is validated and records its
  // own errors, even after an earlier one has failed.
  for (auto& line : lines_) valid = line->Validate() && valid;
  return valid;
}

// Walks the lines in order and writes amounts back into them, since subtotals, percentages and
// taxes depend on what came before. Sums are kept as integers in ten-thousandths. Lines of 100 and
// 50, a subtotal and a 10 percent discount give 150 for the subtotal, -15 for the discount and 135
// in all.
com::Currency txnItemLines::Total() {
  // The total, the taxable total, the base a following percentage line applies to and the
  // base a following percentage tax line applies to.
  std::int64_t t = 0, x = 0, p = 0, s = 0;
  const auto percentOf = [](std::int64_t base, double percent) {
    // Converts the scaled base to currency units and the result back again: a base of 1000000,
    // which is 100.00, at 8.25 percent gives 82500, which is 8.25.
    return ToCurrency(static_cast<double>(base) / 10000.0 * percent / 100).scaled;
  };
  for (auto& line : lines_) {
    auto item = line->ItemObject();
    if (!item) continue;
    const std::int32_t type = item->ItemType();
    switch (type) {
      case kService: case kNonInventory: case kOtherCharge: case kInventory: case kAssembly: case kFixedAsset: {
        // Such an item on a sales document costs a share of the line before it: 10 percent after a
        // line of 200 becomes 20, stored before the amount is read below.
        const bool percentPriced = type == kService || type == kNonInventory || type == kOtherCharge;
        // The owner's side is asked only here: lines of other kinds total on any owner.
        if (percentPriced && !IsPurchase() && item->SalesCostIsPercent())
          line->StoreAmount(com::Currency{percentOf(p, line->Cost())});
        const std::int64_t amount = line->Amount().scaled;
        t += amount;
        // The bases hold the latest line, not a running sum, so a percentage that is to cover
        // several lines needs a subtotal before it.
        p = amount;
        if (line->IsTaxable()) {
          x += amount;
          s = amount;
        } else {
          s = 0;
        }
        break;
      }
      case kSubtotal:
        // Holds everything from the first line on, not just since the last subtotal, and becomes
        // the base for a percentage or tax line that follows. The total itself does not change.
        line->StoreAmount(com::Currency{t});
        p = s = t;
        break;
      case kGroup: {
        // Adds the members' taxable amounts to x and, if the group has members with items,
        // replaces s.
        const std::int64_t g = line->GroupLines()->GroupAmounts(x, s);
        line->StoreAmount(com::Currency{g});
        t += g;
        p = g;
        break;
      }
      case kDiscount: {
        // The cost of a discount is positive and its amount negative: a cost of 5 gives -5, and 10
        // percent after a line of 150 gives -15. A taxable discount also lowers the taxable total
        // and the tax base.
        const std::int64_t d = line->CostIsPercent() ? -percentOf(p, line->Cost()) : ToCurrency(-line->Cost()).scaled;
        line->StoreAmount(com::Currency{d});
        p = d;
        if (line->IsTaxable()) {
          x += d;
          s += d;
        }
        t += d;
        break;
      }
      case kPayment:
        // A payment's amount is held as a positive number and subtracted. The taxable total and
        // the tax base are not affected.
        t -= line->Amount().scaled;
        p = -line->Amount().scaled;
        break;
      case kSalesTax: case kSalesTaxGroup: {
        auto* tax = dynamic_cast<qcItemTax*>(item.get());
        // A tax group works out its own tax from the base, while a single tax uses the rate of its
        // item. If SetAmount has cleared the percentage flag, a single tax keeps the amount that
        // was entered.
        if (type == kSalesTaxGroup)
          line->StoreAmount(tax ? tax->CalculateTax(com::Currency{s}) : com::Currency{});
        else if (line->CostIsPercent())
          line->StoreAmount(com::Currency{tax ? percentOf(s, CurrencyToDouble(tax->TaxRate())) : 0});
        p = line->Amount().scaled;
        t += p;
        break;
      }
      default:
        RaiseLibraryError("txnItemLines", "Unknown item type");
    }
  }
  // Stored after the whole walk, so an error on the way leaves the previous pair of totals
  // standing.
  lastTotal_ = com::Currency{t};
  lastTaxableTotal_ = com::Currency{x};
  return lastTotal_;
}

// Works out the members' amounts and returns their sum. taxable is added to, so Total can carry
// its own figure through; taxBase is overwritten by each member and ends with the last one's. A
// group without members leaves both as they came.
std::int64_t txnItemLines::GroupAmounts(std::int64_t& taxable, std::int64_t& taxBase) {
  std::int64_t g = 0;
  for (auto& member : lines_) {
    auto memberItem = member->ItemObject();
    if (!memberItem) continue;
    const std::int32_t memberType = memberItem->ItemType();
    // Relies on the order of ItemKind: values 1 to 4 are the service, inventory, non-inventory and
    // other charge items.
    if (memberType >= kService && memberType <= kOtherCharge) {
      // The amount has to be formed here, because ComputeAmount on a member takes the group path
      // and finds no members of its own. A cost of 2.5 at quantity 4 gives 10.
      member->StoreAmount(ToCurrency(static_cast<double>(member->Cost()) * member->Quantity()));
      g += member->Amount().scaled;
      if (member->IsTaxable()) taxable += member->Amount().scaled;
    } else if (memberType == kSubtotal) {
      // Shows the sum of the members so far and is not added to it, which would count them twice.
      member->StoreAmount(com::Currency{g});
    }
    taxBase = member->IsTaxable() ? member->Amount().scaled : 0;
  }
  return g;
}

// DISPID_VALUE makes Item the default member, so a COM client can index the collection directly,
// and DISPID_NEWENUM is the id that a For Each loop asks for.
const com::DispatchTable& txnItemLines::Table() const {
  using L = txnItemLines;
  static const auto table = com::DispatchTable::Build<L>("txnItemLines")
                                .Get("ObjectState", &L::ObjectState)
                                .Get("Errors", &L::Errors)
                                .Get("Total", &L::Total)
                                .Get("TaxableTotal", &L::TaxableTotal)
                                .Method("Add", &L::AddMember)
                                .Get("ItemExists", &L::ItemExists)
                                .Method("Item", &L::Item, com::DISPID_VALUE)
                                .Get("Count", &L::Count)
                                .Get("NewEnum", &L::NewEnum, com::DISPID_NEWENUM)
                                .Method("Clear", &L::Clear)
                                .Method("Remove", &L::Remove)
                                .Done();
  return table;
}

}  // namespace tandrel
