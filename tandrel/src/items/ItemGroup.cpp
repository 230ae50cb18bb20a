/*
 * Handles a group item, a named set of lines that pair an item with a quantity. Reading empties
 * the line list and refills it through ReadField. CheckFields and the two summary methods look up
 * the member items through the lines but treat a missing one differently: the check lets it pass,
 * the summaries raise. A group can be added and written into a query answer, while XMLModify
 * raises.
 */
#include "tandrel/items/ItemGroup.h"

#include "com/dispatch.h"
#include "com/error.h"
#include "tandrel/Conversions.h"
#include "tandrel/Errors.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/xmlBldr.h"
#include "MemberSubset.h"
#include "items/ItemOrders.h"

namespace tandrel {

namespace {
constexpr std::int32_t kDiscount = 7;
constexpr std::int32_t kErrQuantityOnDiscount = static_cast<std::int32_t>(0x80040451u);

com::ComPtr<qcItem> MemberItem(const itemGroupLine& line) {
  // Null comes back for a line without an item, for a reference that yields no object and, through
  // dynamic_cast, for an object that is not a qcItem, so callers must test the result.
  if (line.Item().empty()) return {};
  auto found = line.ItemRef()->Object();
  return com::ComPtr<qcItem>(dynamic_cast<qcItem*>(found.get()));
}
// A member whose item nothing answers to stops the summary, as any unset object would.
com::ComPtr<qcItem> SummedItem(const itemGroupLine& line) {
  auto item = MemberItem(line);
  if (!item) com::Raise(91, "ItemGroup", "Object variable or With block variable not set");
  return item;
}
}  // namespace

ItemGroup::ItemGroup() : lines_(com::MakeObject<itemGroupLines>()) {}

void ItemGroup::RefuseSaved() const {
  if (state_ != qoObjectStateNew) com::Raise(kErrFieldNotModifiable, "ItemGroup", "Field cannot be modified");
}

void ItemGroup::SetPrintItemsInGroup(bool value) {
  // The print flag and the description are fixed once the group is not new, in line with
  // XMLModify, which can send no change.
  RefuseSaved();
  printItemsInGroup_ = value;
}

void ItemGroup::SetDescription(const std::string& value) {
  RefuseSaved();
  description_ = value;
}

bool ItemGroup::HasSalesAndPurchase() const {
  // Stops at the first member that answers no, so an unresolved line after it is not reached and
  // does not raise. With no lines the result is true, while ContainsExpenseAccount then gives
  // false.
  for (const auto& line : lines_->Lines())
    if (!SummedItem(*line)->HasSalesAndPurchase()) return false;
  return true;
}

bool ItemGroup::ContainsExpenseAccount() const {
  for (const auto& line : lines_->Lines())
    if (SummedItem(*line)->ContainsExpenseAccount()) return true;
  return false;
}

std::vector<ItemGroupMember> ItemGroup::GroupMembers() const {
  std::vector<ItemGroupMember> members;
  for (const auto& line : lines_->Lines()) members.push_back({line->Item(), line->Quantity()});
  return members;
}

void ItemGroup::FromDom(const xml::Node& obj) {
  // ReadField appends, so without this a second read would double the lines.
  lines_->Clear();
  qcItem::FromDom(obj);
}

bool ItemGroup::ReadField(const std::string& name, const xml::Node& field) {
  if (name == "ItemDesc") description_ = field.text();
  else if (name == "IsPrintItemsInGroup") printItemsInGroup_ = XmlToBool(field.text());
  else if (name == "ItemGroupLine") lines_->Append(itemGroupLines::ReadLine(field));
  else if (IsHierarchyField(name)) return true;  // a group has none
  else return qcItem::ReadField(name, field);
  return true;
}

void ItemGroup::CheckFields() {
  CheckName(31);
  for (const auto& line : lines_->Lines()) {
    // A discount with quantity 0 is allowed, and a line without an item has nothing to look up, so
    // both are skipped. Two discount lines with quantity 1 give two errors.
    if (line->Quantity() == 0 || line->Item().empty()) continue;
    if (auto item = MemberItem(*line); item && item->ItemType() == kDiscount)
      Errors()->Add(kErrQuantityOnDiscount, "GroupLine", "Cannot specify Quanity if Item is of type Discount.");
  }
}

std::int32_t ItemGroup::XMLInsert(xmlBldr& b) {
  b.CreateElement("Name", Name());
  b.CreateElement("IsActive", BoolToXml(IsActive()));
  b.CreateElement("ItemDesc", description_);
  b.CreateElement("IsPrintItemsInGroup", BoolToXml(printItemsInGroup_));
  for (const auto& line : lines_->Lines()) itemGroupLines::WriteLine(*line, b, ItemType());
  return 0;
}

std::int32_t ItemGroup::XMLModify(xmlBldr&) { RaiseLibraryError("ItemGroup", "modify not supported"); }

std::int32_t ItemGroup::XMLQueryRs(xmlBldr& b) {
  WriteAnswerIdentity(b);
  b.CreateElement("Name", Name());
  b.CreateElement("IsActive", IsActive() ? "true" : "false");
  b.CreateElement("ItemDesc", description_);
  b.CreateElement("IsPrintItemsInGroup", printItemsInGroup_ ? "true" : "false");
  for (const auto& line : lines_->Lines()) itemGroupLines::WriteLine(*line, b, ItemType());
  qcItem::WriteUserData(b);
  return 0;
}

const com::DispatchTable& ItemGroup::Table() const {
  using S = ItemGroup;
  // Inherits Members() and not the TreeMembers() that the discount uses, in keeping with a group
  // having no hierarchy.
  static const auto table = MembersInOrder(
      "ItemGroup",
      com::DispatchTable::Build<S>("ItemGroup")
          .Get("Name", &S::Name, com::DISPID_VALUE)  // the default member
          .Property("PrintItemsInGroup", &S::PrintItemsInGroup, &S::SetPrintItemsInGroup)
          .Get("GroupLines", &S::GroupLines)
          .Property("Description", &S::Description, &S::SetDescription)
          .Inherit(Members())
          .Done(),
      item_orders::kGroup);
  return table;
}

}  // namespace tandrel
