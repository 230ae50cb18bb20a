#include "tandrel/items/ItemOtherCharge.h"

#include "com/dispatch.h"
#include "MemberSubset.h"
#include "items/ItemOrders.h"

namespace tandrel {

bool ItemOtherCharge::ReadField(const std::string& name, const xml::Node& field) {
  // The item is New while its block is chosen (the switch's guard lets a New item through);
  // a reply that fails after the block leaves it New.
  if (name == "SalesOrPurchase" || name == "SalesAndPurchase") state_ = qoObjectStateNew;
  return BlockItem::ReadField(name, field);
}

void ItemOtherCharge::WriteModTaxCodes(xmlBldr& b) const {
  std::string tag;  // "SalesTaxCodeRef", its ListID first
  SalesTaxCodeRef().XMLInsert(b, tag);
}

const com::DispatchTable& ItemOtherCharge::Table() const {
  using O = ItemOtherCharge;
  static const auto table = MembersInOrder(
      "ItemOtherCharge",
      com::DispatchTable::Build<O>("ItemOtherCharge")
          .Property("HasSalesAndPurchase", &O::HasSalesAndPurchase, &O::SetHasSalesAndPurchaseGuarded)
          .Inherit(Members())
          .Done(),
      item_orders::kBlockKind);
  return table;
}

}  // namespace tandrel
