/*
 * Adds a reorder point to the shared inventory item: reading it, writing it as qbXML and exposing
 * it to automation. A point read from a record is stored without raising the set flag, so the add
 * and modify forms carry it only after a caller's own assignment.
 */
#include "tandrel/items/ItemInventory.h"

#include "com/dispatch.h"
#include "tandrel/Conversions.h"
#include "tandrel/xmlBldr.h"
#include "MemberSubset.h"
#include "items/ItemOrders.h"

namespace tandrel {

void ItemInventory::SetReOrderPoint(float value) {
  Guard(Setter::Common);
  reorderPoint_ = value;
  reorderPointSet_ = true;
}

// The flag falls before the base reads, so a point assigned earlier is not sent back over the
// fresh record.
void ItemInventory::FromDom(const xml::Node& obj) {
  reorderPointSet_ = false;
  InventoryItem::FromDom(obj);
}

bool ItemInventory::ReadField(const std::string& name, const xml::Node& field) {
  if (name != "ReorderPoint") return InventoryItem::ReadField(name, field);
  std::string text = field.text();
  reorderPoint_ = XmlToSingle(text);
  return true;
}

void ItemInventory::WriteAddTail(xmlBldr& b) const {
  if (reorderPointSet_) b.CreateElement("ReorderPoint", QuantityToXml(reorderPoint_));
  WriteStock(b);
}

void ItemInventory::WriteModTail(xmlBldr& b) const {
  if (reorderPointSet_) b.CreateElement("ReorderPoint", QuantityToXml(reorderPoint_));
}

// Ignores the flag, unlike the add and modify tails: an answer shows the point in either case.
void ItemInventory::WriteRetPoint(xmlBldr& b) const { b.CreateElement("ReorderPoint", QuantityToXml(reorderPoint_)); }

const com::DispatchTable& ItemInventory::Table() const {
  using S = ItemInventory;
  static const auto table = MembersInOrder(
      "ItemInventory",
      com::DispatchTable::Build<S>("ItemInventory")
          .Get("Name", &S::Name, com::DISPID_VALUE)  // the default member
          .Property("ReOrderPoint", &S::ReOrderPoint, &S::SetReOrderPoint)
          .Inherit(Members())
          .Done(),
      item_orders::kInventory);
  return table;
}

}  // namespace tandrel
