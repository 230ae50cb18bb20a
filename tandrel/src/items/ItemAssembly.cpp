/*
 * Reads, edits and writes an assembly item: a build point and component lines on top of what
 * InventoryItem handles. Reading keeps the lines twice, as the live components_ and as a snapshot
 * in readLines_. CommitState later compares the two, together with buildPointChanged_, so an edit
 * to a component makes a clean item count as dirty without a setter of this class being called.
 * FromDom must empty both lists before fields are read, or the comparison loses its base.
 */
#include "tandrel/items/ItemAssembly.h"

#include "com/dispatch.h"
#include "tandrel/Conversions.h"
#include "tandrel/Gates.h"
#include "tandrel/LibraryState.h"
#include "tandrel/xmlBldr.h"
#include "MemberSubset.h"
#include "items/ItemOrders.h"

namespace tandrel {

ItemAssembly::ItemAssembly() : components_(com::MakeObject<itemGroupLines>()) {}

com::Currency ItemAssembly::BuildPoint() const { return ToCurrency(buildPoint_); }

// No guard and no change of state; the commit still sends the new build point.
void ItemAssembly::SetBuildPoint(com::Currency value) {
  // A new item needs no flag, as CommitState returns its state before the flag is looked at.
  if (state_ != qoObjectStateNew) buildPointChanged_ = true;
  buildPoint_ = static_cast<float>(CurrencyToDouble(value));
}

void ItemAssembly::Guard(Setter which) {
  if (which == Setter::Common) MarkModified(20000);
  else VersionGuard(40000);
}

// Of the published schemas only 13.0's assembly modify takes the income account.
bool ItemAssembly::ModWritesIncomeAccount() const { return VersionAtLeast(130000); }

std::int32_t ItemAssembly::CommitState() const {
  if (state_ != qoObjectStateClean || !VersionAtLeast(20000)) return state_;
  if (buildPointChanged_) return qoObjectStateDirty;
  const auto& lines = components_->Lines();
  if (lines.size() != readLines_.size()) return qoObjectStateDirty;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const ReadComponent& read = readLines_[i];
    // Quantity and item were copied at read time because the line object itself can be edited: a
    // line read with quantity 2 and then set to 3 is still the same object, but 3 differs from 2
    // and the item is dirty. Lines are matched by position, so a swapped pair counts as a change
    // too.
    if (lines[i] != read.line || lines[i]->Quantity() != read.quantity || lines[i]->Item() != read.item)
      return qoObjectStateDirty;
  }
  return state_;
}

std::vector<ItemGroupMember> ItemAssembly::GroupMembers() const {
  std::vector<ItemGroupMember> members;
  for (const auto& line : components_->Lines()) members.push_back({line->Item(), line->Quantity()});
  return members;
}

void ItemAssembly::FromDom(const xml::Node& obj) {
  components_->Clear();
  readLines_.clear();
  buildPointChanged_ = false;
  InventoryItem::FromDom(obj);
}

bool ItemAssembly::ReadField(const std::string& name, const xml::Node& field) {
  if (name == "BuildPoint") {
    std::string text = field.text();
    buildPoint_ = static_cast<float>(CurrencyToDouble(XmlToCurrency(text)));
  } else if (name == "ItemInventoryAssemblyLine") {
    auto line = itemGroupLines::ReadLine(field);
    // Both lists grow in step, which the comparison by index in CommitState needs.
    readLines_.push_back({line, line->Quantity(), line->Item()});
    components_->Append(line);
  } else {  // a reorder point among them: an assembly has a build point instead
    return InventoryItem::ReadField(name, field);
  }
  return true;
}

void ItemAssembly::WriteComponents(xmlBldr& b) const {
  for (const auto& line : components_->Lines()) itemGroupLines::WriteLine(*line, b, ItemType());
}

void ItemAssembly::WriteAddTail(xmlBldr& b) const {
  b.CreateElement("BuildPoint", QuantityToXml(buildPoint_));
  WriteStock(b);
  WriteComponents(b);
}

void ItemAssembly::WriteModTail(xmlBldr& b) const {
  b.CreateElement("BuildPoint", QuantityToXml(buildPoint_));
  WriteComponents(b);
}

const com::DispatchTable& ItemAssembly::Table() const {
  using S = ItemAssembly;
  static const auto table = MembersInOrder(
      "ItemAssembly",
      com::DispatchTable::Build<S>("ItemAssembly")
          .Property("BuildPoint", &S::BuildPoint, &S::SetBuildPoint)
          .Get("Components", &S::Components)
          .Inherit(Members())
          .Done(),
      item_orders::kAssembly);
  return table;
}

}  // namespace tandrel
