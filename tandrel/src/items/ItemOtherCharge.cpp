#include "tandrel/items/ItemOtherCharge.h"

#include "com/dispatch.h"
#include "MemberSubset.h"
#include "items/ItemOrders.h"

namespace tandrel {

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
