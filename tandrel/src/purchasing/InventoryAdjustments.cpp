/*
 * Models inventory adjustments: the transaction, its lines and the list that adds and queries
 * them. A line looks up its item when the item is set and keeps the quantity on hand and average
 * cost found then; on insert it uses those figures to choose between a quantity adjustment and a
 * value adjustment. Lines can be added or removed while their collection is new, and reading one
 * from the package closes it to such changes. The adjustment writes its own fields first and then
 * its lines, numbering them as it goes. Late-bound calls pass through small adapters that fill in
 * omitted arguments and put the rest in the order the C++ methods take.
 */
#include "tandrel/purchasing/InventoryAdjustments.h"

#include <cmath>

#include "KeyedLookup.h"
#include "com/convert.h"
#include "com/dispatch.h"
#include "com/error.h"
#include "tandrel/Conversions.h"
#include "tandrel/Errors.h"
#include "tandrel/Gates.h"
#include "tandrel/KeyedLines.h"
#include "tandrel/LibraryState.h"
#include "tandrel/items/InventoryItem.h"
#include "tandrel/items/Items.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/names/Customer.h"
#include "tandrel/xmlBldr.h"
#include "MemberSubset.h"

namespace tandrel {

namespace {
using F = TxnField;

constexpr std::int32_t kListItems = 4;
constexpr std::int32_t kItemInventory = 2, kItemAssembly = 11;
// Each kind of failed look-up has its own code, so a caller can tell an unknown item from one of
// an unsupported type, and both from a bad account, customer or class.
constexpr std::int32_t kErrInvalidItem = static_cast<std::int32_t>(0x800407D1u);
constexpr std::int32_t kErrUnsupportedItem = static_cast<std::int32_t>(0x800407D2u);
constexpr std::int32_t kErrInvalidAccount = static_cast<std::int32_t>(0x800407E3u);
constexpr std::int32_t kErrInvalidCustomer = static_cast<std::int32_t>(0x800407E2u);
constexpr std::int32_t kErrNoClass = static_cast<std::int32_t>(0x800407DDu);
constexpr std::int32_t kErrNoLines = static_cast<std::int32_t>(0x800407E6u);

// A null pointer, or an object that is not an `InventoryItem`, yields the default figures instead
// of an error.
StockFigures FiguresOf(const qcListObject* item) {
  StockFigures f;
  if (auto* stock = dynamic_cast<const InventoryItem*>(item)) {
    f.quantityOnHand = stock->QuantityOnHand();
    f.averageCost = stock->AverageCost();
  }
  return f;
}

// Builds the reference without looking anything up. The field's enumeration value indexes the row
// table for the list type, so the table's order must match the enumeration.
com::ComPtr<qcListObjectRef> NewRef(TxnField field, const std::string& name) {
  auto ref = com::MakeObject<qcListObjectRef>();
  ref->SetList(FieldRows()[static_cast<std::size_t>(field)].listType);
  ref->SetFullName(name);
  return ref;
}
// Null means either an empty name or a name that was not found. Callers that treat the two
// differently must test the name themselves.
com::ComPtr<qcListObject> Resolve(const com::ComPtr<qcListObjectRef>& ref) {
  return ref->FullName().empty() ? nullptr : ref->Object();
}

const TxnDescriptor& AdjustmentRow() {
  // Starts from the common traits and switches on one more flag. The lambda lets this be done at
  // compile time, so the copy can stay constant.
  static constexpr TxnTraits traits = [] {
    TxnTraits t = DescribedTraits("InventoryAdjustment", 50, nullptr, false);
    t.validationNamesPositions = true;
    return t;
  }();
  // The element list names header fields alone; the lines are not in it, and
  // `InventoryAdjustment::XMLInsert` writes them afterwards.
  static const TxnDescriptor row{traits,
                                 "InventoryAdjustments",
                                 FieldSet({F::RefNumber, F::Memo, F::Account, F::Customer, F::Class}),
                                 "AccountRef TxnDate RefNumber? CustomerRef ClassRef Memo",
                                 "",
                                 "",
                                 false,
                                 -1,
                                 false};
  return row;
}
const TxnListRules kAdjustmentRules{.dateQueriesTakeEntity = false, .linkedOption = false, .paidStatus = false};
// The orders of the interfaces, for late binders that cache member numbers.
constexpr std::string_view kInventoryAdjustmentOrder[] = {
    "ApplicationFields", "SaveDataExtensions", "CollectionKey", "ObjectState", "ObjectType", "Errors",
    "UserData", "TxnId", "TimeCreated", "TimeModified", "EditSequence", "TxnDate", "TxnNumber", "Customer",
    "RefNumber", "Account", "Class", "Memo", "Lines", "Validate"};
constexpr std::string_view kInventoryAdjustmentsOrder[] = {
    "IncludeDataExtensions", "Errors", "ItemExists", "Item", "Count", "NewEnum", "Remove", "Clear", "Add",
    "Delete", "GetByDateMacro", "GetByDateSpan", "GetByEntity", "GetByAccount", "GetAll", "GetMultiple",
    "GetByTxnID", "GetBySingleEntity", "GetBySingleAccount", "Commit2", "Commit", "Validate"};
}  // namespace

// ---- the lines ----

invAdjLine::invAdjLine() : item_(com::MakeObject<qcListObjectRef>()) { item_->SetList(kListItems); }
invAdjLine::~invAdjLine() = default;

com::ComPtr<qcErrors> invAdjLine::Errors() {
  // Made on first use and then kept, so callers share one error list per line.
  if (!errors_) errors_ = com::MakeObject<qcErrors>();
  return errors_;
}

// The checks run in a fixed order: item found, line still new, item type supported. On a line read
// from the package, an unknown name thus reports an invalid item, and a known one reports that the
// field cannot be modified. The line's item and figures change after all three pass.
void invAdjLine::SetItem(const std::string& name) {
  auto ref = com::MakeObject<qcListObjectRef>();
  ref->SetList(kListItems);
  ref->SetFullName(name);
  // Asked afresh, so the line takes the item's figures as they are now.
  auto item = name.empty() ? nullptr : com::MakeObject<Items>()->GetByFullName(name);
  // Casting a null pointer gives null, so an empty name, a failed look-up and an object that is
  // not an item meet in the one test below.
  auto* found = dynamic_cast<qcItem*>(item.get());
  const std::string source = "Tandrel:InventoryAdjustmentLine";
  if (!found) com::Raise(kErrInvalidItem, source, "Invalid item specified");
  if (state_ != qoObjectStateNew)
    com::Raise(kErrFieldNotModifiable, "InventoryAdjustmentLine", "Field cannot be modified");
  // Inventory items (2) and assemblies (11) are accepted; every other type is refused.
  if (found->ItemType() != kItemInventory && found->ItemType() != kItemAssembly)
    com::Raise(kErrUnsupportedItem, source, "Unsupported item type for this transaction");
  item_ = ref;
  // These figures are a snapshot for `XMLInsert`. Stock that moves afterwards is not noticed until
  // the item is set again.
  stock_ = FiguresOf(found);
}

// Fills the line from the package's answer. The stock figures are not touched, as the XML fields
// read here do not include them.
void invAdjLine::FromDom(const xml::Node& node) {
  for (auto child = node.firstChild(); child; child = child->nextSibling()) {
    // Text and other nodes between the elements carry no field and are skipped.
    if (child->Type() != xml::NodeType::Element) continue;
    const std::string name = child->baseName();
    std::string text = child->text();
    if (name == "TxnLineID") txnLineId_ = text;
    else if (name == "ItemRef") item_->FromDom(*child);
    else if (name == "QuantityDifference") quantityDifference_ = XmlToSingle(text);
    else if (name == "ValueDifference") valueDifference_ = XmlToCurrency(text);
    else TraceUnknownField("InventoryAdjustmentLine", "Unknown Field: " + name);
  }
  // From here on `SetItem` refuses changes, because the line now stands for something the package
  // already holds.
  state_ = qoObjectStateClean;
}

// Writes one of two forms. Take 10 on hand at an average cost of 2.00 and a quantity difference of
// 5, which is worth 10.00 at cost. A value difference of 0 or 10.00 goes as a quantity adjustment
// of 5. A value difference of 12.00 goes as a value adjustment with a new quantity of 15 and a new
// value of 32.00.
void invAdjLine::XMLInsert(xmlBldr& b) const {
  const StockFigures& stock = stock_;
  b.OpenAggregateOnly("InventoryAdjustmentLineAdd");
  std::string tag;  // the items' own: "ItemRef", with the ListID when the line holds one
  item_->XMLInsert(b, tag);
  // The value against the quantity at the average cost, the product unrounded: a value the
  // product does not hit exactly goes as a value adjustment.
  const double atCost = static_cast<double>(quantityDifference_) * static_cast<double>(stock.averageCost);
  // The comparison is exact and has no tolerance. A quantity of 3 at 0.3333 comes to 0.9999, so a
  // value of 1.00 takes the value branch. A zero value counts as not given and takes the quantity
  // branch.
  if (valueDifference_.scaled != 0 && CurrencyToDouble(valueDifference_) != atCost) {
    // From 10.0 the package's value adjustment takes no value: the change cannot be sent.
    if (VersionAtLeast(100000))
      com::Raise(kErrVersion, "Tandrel", "The version of QuickBooks you are running does not support this feature.");
    // The value on hand is rounded to currency once, and the difference is then added as scaled
    // integers, which brings in no further rounding. At a scale of 10000, 20.00 and 12.00 are
    // 200000 + 120000 = 320000, or 32.00.
    const com::Currency onHand = ToCurrency(stock.quantityOnHand * stock.averageCost);
    b.OpenAggregateOnly("ValueAdjustment");
    // This form states the totals after the change, not the differences, so it depends on the
    // quantity on hand taken when the item was set.
    b.CreateElement("NewQuantity", QuantityToXml(static_cast<float>(stock.quantityOnHand + quantityDifference_)));
    b.CreateElement("NewValue", AmountToXml(com::Currency{onHand.scaled + valueDifference_.scaled}));
    b.EndAggregate("ValueAdjustment");
  } else {
    b.OpenAggregateOnly("QuantityAdjustment");
    // The difference goes out as it stands, and the line's value difference is not written in this
    // form.
    b.CreateElement("QuantityDifference", QuantityToXml(quantityDifference_));
    b.EndAggregate("QuantityAdjustment");
  }
  b.EndAggregate("InventoryAdjustmentLineAdd");
}

// A line has no checks of its own: this clears its errors and answers true.
bool invAdjLine::Validate() {
  Errors()->Clear();
  return true;
}

// An argument that is not an XML node is ignored without an error, and the line stays as it was.
// The result is an empty variant either way.
com::Variant invAdjLine::FromDomMember(const com::Variant& node) {
  if (auto* element = dynamic_cast<xml::Node*>(node.IsObject() ? node.ToDispatch().get() : nullptr)) FromDom(*element);
  return {};
}

const com::DispatchTable& invAdjLine::Table() const {
  using L = invAdjLine;
  static const auto table = com::DispatchTable::Build<L>("invAdjLine")
                                .Property("UserData", &L::UserData, &L::SetUserData)
                                .Get("Errors", &L::Errors)
                                .Get("TxnLineId", &L::TxnLineId)
                                .Property("Item", &L::Item, &L::SetItem)
                                .Property("QuantityDifference", &L::QuantityDifference, &L::SetQuantityDifference)
                                .Property("ValueDifference", &L::ValueDifference, &L::SetValueDifference)
                                .Method("FromDom", &L::FromDomMember)
                                .Done();
  return table;
}

// The collection's errors are kept apart from those of its lines and of the adjustment.
com::ComPtr<qcErrors> invAdjLines::Errors() {
  if (!errors_) errors_ = com::MakeObject<qcErrors>();
  return errors_;
}

// Lets changes through while the collection is new. Both `Add` and `Remove` call it before they
// touch anything.
void invAdjLines::Guard() const {
  if (state_ != qoObjectStateNew) com::Raise(kErrFieldNotModifiable, "invAdjLines", "Field cannot be modified");
}

com::ComPtr<invAdjLine> invAdjLines::Add(const std::string& Item, float QuantityDifference,
                                         com::Currency ValueDifference) {
  // Comes before the errors are cleared, so a refused call leaves the earlier ones readable.
  Guard();
  Errors()->Clear();
  auto line = com::MakeObject<invAdjLine>();
  // Raises when the item is unknown or unsupported. The line joins the collection at the end, so a
  // failure here adds nothing.
  line->SetItem(Item);
  line->SetQuantityDifference(QuantityDifference);
  line->SetValueDifference(ValueDifference);
  lines_.push_back(line);
  return line;
}

bool invAdjLines::ItemExists(const com::Variant& vntIndexKey) const { return HasPosition(vntIndexKey, lines_.size()); }
com::ComPtr<invAdjLine> invAdjLines::Item(const com::Variant& vntIndexKey) const {
  // `LocatePosition` turns the caller's key into a zero-based index into the vector. Lines are
  // addressed by position, not by their item.
  return lines_[LocatePosition(vntIndexKey, lines_.size())];
}
com::ComPtr<com::IEnumVARIANT> invAdjLines::NewEnum() const { return EnumOfLines(lines_); }

void invAdjLines::Remove(const com::Variant& vntIndexKey) {
  Guard();
  // The lines behind the removed one move up a place, so a caller that removes several by position
  // should work from the last to the first.
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(LocatePosition(vntIndexKey, lines_.size())));
}

// Does not call `Guard`, since a second line must still load after the first has marked the
// collection clean.
void invAdjLines::AddFromDom(const xml::Node& node) {
  auto line = com::MakeObject<invAdjLine>();
  line->FromDom(node);
  // One line read is enough to make later calls of `Add` and `Remove` raise.
  state_ = qoObjectStateClean;
  lines_.push_back(line);
}

const com::DispatchTable& invAdjLines::Table() const {
  using L = invAdjLines;
  // `Item` is the default member and `NewEnum` serves for-each. `AddFromDom` is not listed, so
  // late-bound callers cannot load lines through it.
  static const auto table = com::DispatchTable::Build<L>("invAdjLines")
                                .Get("ObjectState", &L::ObjectState)
                                .Get("Errors", &L::Errors)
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

// ---- the adjustment ----

InventoryAdjustment::InventoryAdjustment() : DescribedTxn(AdjustmentRow()), lines_(com::MakeObject<invAdjLines>()) {}

// An account is required: `Resolve` answers null for an empty name too, so it raises the same
// error as an unknown account.
void InventoryAdjustment::SetAccount(const std::string& name) {
  Guarded(Guard::Restricted);
  auto ref = NewRef(F::Account, name);
  if (!Resolve(ref)) com::Raise(kErrInvalidAccount, "Tandrel:InventoryAdjustment", "Invalid account specified");
  ReplaceRef(F::Account, ref);
}

// An empty name returns before the guard and changes nothing, so it neither raises on a saved
// adjustment nor removes a customer set earlier. An unknown name raises, also before the guard.
void InventoryAdjustment::SetCustomer(const std::string& name) {
  auto ref = NewRef(F::Customer, name);
  if (!Resolve(ref)) {
    if (!name.empty()) com::Raise(kErrInvalidCustomer, "Tandrel:InventoryAdjustment", "Invalid customer specified");
    return;
  }
  Guarded(Guard::Restricted);
  ReplaceRef(F::Customer, ref);
}

// Unlike the customer, an empty class is stored: the old reference gives way to one with an empty
// name. The guard runs first, so even that is refused when the field may not change.
void InventoryAdjustment::SetClass(const std::string& name) {
  Guarded(Guard::Restricted);
  auto ref = NewRef(F::Class, name);
  if (!name.empty() && !Resolve(ref)) com::Raise(kErrNoClass, "Tandrel:InventoryAdjustment", "Class code does not exist");
  ReplaceRef(F::Class, ref);
}

// The outcome rests on the adjustment's own errors, and an absence of lines is the one fault
// looked for. The lines' answers are not used; calling them clears the errors they hold.
bool InventoryAdjustment::Validate() {
  qcErrors& errors = *Errors();
  errors.Clear();
  if (lines_->Count() == 0) errors.Add(kErrNoLines, "Lines", "Transactions must have at least one line item");
  for (const auto& line : lines_->Lines()) line->Validate();
  return errors.Count() == 0;
}

// The header must be written before the lines. Keys are dealt out afresh at each write as "1", "2"
// and so on, so they match the current places even after a line was removed.
std::int32_t InventoryAdjustment::XMLInsert(xmlBldr& b) {
  WriteBody(b, false);
  std::int32_t position = 0;
  for (const auto& line : lines_->Lines()) {
    line->SetLineKey(std::to_string(++position));
    line->XMLInsert(b);
  }
  return 0;
}

// Nothing is written for the answer form, and the zero return reports no error.
std::int32_t InventoryAdjustment::XMLQueryRs(xmlBldr&) { return 0; }

void InventoryAdjustment::BeginRead() {
  DescribedTxn::BeginRead();
  // Without this, reading the same adjustment again would append its lines to those of the
  // previous reading.
  lines_->Clear();
}

bool InventoryAdjustment::ReadField(const std::string& name, const xml::Node& field) {
  // The TxnID read becomes the key too, over the place number a commit gave the adjustment;
  // the id itself is read as every transaction reads it.
  if (name == "TxnID") SetCollectionKey(field.text());
  // Line aggregates are consumed here, one line per call and in document order. Other names, the
  // TxnID among them, go on to the base class, whose answer is returned.
  if (name == "InventoryAdjustmentLineRet") {
    lines_->AddFromDom(field);
    return true;
  }
  return DescribedTxn::ReadField(name, field);
}

const com::DispatchTable& InventoryAdjustment::Table() const {
  using T = InventoryAdjustment;
  // The memo's setter has no guard, while the reference number, account, class and customer are
  // restricted. `InventoryAdjustments::Add` uses the same setters, so keep the two in step.
  static const auto table = MembersOnlyInOrder(
      "InventoryAdjustment",
      com::DispatchTable::Build<T>("InventoryAdjustment")
          .Property("TxnDate", &T::TxnDate, &T::SetTxnDate)
          .Property("TxnNumber", &T::TxnNumber, &T::SetTxnNumberValue)
          .Property("Customer", &T::RefName<F::Customer>, &T::SetCustomer)
          .Property("RefNumber", &T::Text<F::RefNumber>, &T::SetText<F::RefNumber, Guard::Restricted>)
          .Property("Account", &T::RefName<F::Account>, &T::SetAccount)
          .Property("Class", &T::RefName<F::Class>, &T::SetClass)
          .Property("Memo", &T::Text<F::Memo>, &T::SetText<F::Memo, Guard::None>)
          .Get("Lines", &T::Lines)
          .Method("Validate", &T::Validate)
          .Method("SaveDataExtensions", &T::SaveDataExtensions)
          .Inherit(DescribedTxn::Members())
          .Done(),
      kInventoryAdjustmentOrder);
  return table;
}

// ---- the collection ----

InventoryAdjustments::InventoryAdjustments() : DescribedTxnList(AdjustmentRow().traits, kAdjustmentRules) {}

// The order of the setters decides which error a caller sees first: account, then class, then
// customer. The account must be given, while an empty class or customer is accepted.
com::ComPtr<InventoryAdjustment> InventoryAdjustments::Add(const std::string& Account, const std::string& Class,
                                                           const std::string& Customer, const std::string& Memo,
                                                           const std::string& RefNumber, com::Date TxnDate,
                                                           std::optional<std::int32_t> TxnNumber) {
  Errors()->Clear();
  auto adjustment = com::MakeObject<InventoryAdjustment>();
  RequireMaster();
  adjustment->SetAccount(Account);
  adjustment->SetClass(Class);
  adjustment->SetCustomer(Customer);
  adjustment->SetText<F::Memo, Guard::None>(Memo);
  adjustment->SetText<F::RefNumber, Guard::Restricted>(RefNumber);
  // A zero date means none was given, and the adjustment then keeps the date it was made with.
  if (TxnDate.days != 0) adjustment->SetTxnDate(TxnDate);
  // The number is optional, not zero by default, so a caller can pass 0 and have it set.
  if (TxnNumber) adjustment->SetTxnNumber(*TxnNumber);
  // Comes last, so an adjustment whose account, class or customer was refused does not reach the
  // list.
  AddLoaded(adjustment);
  return adjustment;
}

// Turns omitted arguments into the plain values `Add` expects. An omitted account becomes an empty
// name, which `SetAccount` then refuses; the other texts may be left out.
com::ComPtr<InventoryAdjustment> InventoryAdjustments::AddMember(std::optional<std::string> account,
                                                                 std::optional<std::string> klass,
                                                                 std::optional<std::string> customer,
                                                                 std::optional<std::string> memo,
                                                                 std::optional<std::string> ref,
                                                                 std::optional<com::Date> date,
                                                                 const com::Variant& number) {
  std::optional<std::int32_t> txnNumber;
  // Both a missing and an empty variant mean no number. Anything else is converted, so a number
  // passed as 0 is still set.
  if (!number.IsMissing() && !number.IsEmpty()) txnNumber = number.ToInt32();
  return Add(account.value_or(""), klass.value_or(""), customer.value_or(""), memo.value_or(""), ref.value_or(""),
             date.value_or(com::Date{}), txnNumber);
}

// Late-bound callers give the limit before the line flag, while the C++ method takes them the
// other way round. Omitted arguments mean lines included, no limit and an empty path.
std::int32_t InventoryAdjustments::GetByDateMacroInOrder(std::int32_t macro, std::optional<std::int32_t> max,
                                                        std::optional<bool> lines, std::optional<std::string> path) {
  return GetByDateMacro(macro, lines.value_or(true), max.value_or(0), 1, path.value_or(""));
}
std::int32_t InventoryAdjustments::GetByDateSpanInOrder(com::Date from, com::Date to, std::optional<bool> modified,
                                                       std::optional<std::int32_t> max, std::optional<bool> lines,
                                                       std::optional<std::string> path) {
  // Limit and line flag change places here as well. If `modified` is omitted, the span is not
  // asked for by modified date.
  return GetByDateSpan(from, to, modified.value_or(false), lines.value_or(true), max.value_or(0), 1,
                       path.value_or(""));
}
// `MaxReturned` of the list queries is taken and not sent.
std::int32_t InventoryAdjustments::GetByEntityInOrder(const com::Variant& list, std::optional<bool> children,
                                                     std::optional<std::int32_t>, std::optional<bool> lines,
                                                     std::optional<std::string> path) {
  // The list arrives as a variant and is unpacked into texts first. Children are left out unless
  // asked for, while lines are included unless refused.
  return GetByEntity(ArrayTexts(list), children.value_or(false), lines.value_or(true), 1, path.value_or(""));
}
std::int32_t InventoryAdjustments::GetByAccountInOrder(const com::Variant& list, std::optional<bool> children,
                                                      std::optional<std::int32_t>, std::optional<bool> lines,
                                                      std::optional<std::string> path) {
  // Uses the same defaults as the entity query.
  return GetByAccount(ArrayTexts(list), children.value_or(false), lines.value_or(true), 1, path.value_or(""));
}
std::int32_t InventoryAdjustments::GetAllInOrder(std::optional<std::int32_t> max, std::optional<bool> lines,
                                                std::optional<std::string> path) {
  return GetAll(lines.value_or(true), max.value_or(0), 1, path.value_or(""));
}

const com::DispatchTable& InventoryAdjustments::Table() const {
  using L = InventoryAdjustments;
  // The adapters stand in for the inherited queries of the same names, so callers get the argument
  // order shown above. The inherited names removed here are also absent from
  // `kInventoryAdjustmentsOrder`; a member to be brought back must leave the one list and join the
  // other.
  static const auto table = MembersInOrder(
      "InventoryAdjustments",
      com::DispatchTable::Build<L>("InventoryAdjustments")
          .Method("Add", &L::AddMember)
          .Method("GetByDateMacro", &L::GetByDateMacroInOrder)
          .Method("GetByDateSpan", &L::GetByDateSpanInOrder)
          .Method("GetByEntity", &L::GetByEntityInOrder)
          .Method("GetByAccount", &L::GetByAccountInOrder)
          .Method("GetAll", &L::GetAllInOrder)
          .Inherit(MembersLess("InventoryAdjustments", MembersByRules(kAdjustmentRules, DescribedTxnList::Members()),
          {"AutoGenerateInvoiceNumbers", "AutoGenerateSONumbers",
          "AutoGeneratePONumbers", "IncludeLinkedTxns", "GetByEntityV",
          "GetByRefNumber", "GetByRefNumberMatch", "Void", "CommitAll", "GetByAccountAndEntity"}))
          .Done(),
      kInventoryAdjustmentsOrder);
  return table;
}

}  // namespace tandrel
