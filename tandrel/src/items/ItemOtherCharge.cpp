#include "tandrel/items/ItemOtherCharge.h"

#include "com/dispatch.h"

namespace tandrel {

void ItemOtherCharge::WriteModTaxCodes(xmlBldr& b) const {
  std::string tag;  // "SalesTaxCodeRef", its ListID first
  SalesTaxCodeRef().XMLInsert(b, tag);
}

const com::DispatchTable& ItemOtherCharge::Table() const {
  using O = ItemOtherCharge;
  static const auto table = com::DispatchTable::Build<O>("ItemOtherCharge")
                                .Property("HasSalesAndPurchase", &O::HasSalesAndPurchase, &O::SetHasSalesAndPurchaseGuarded)
                                .Inherit(Members())
                                .Done();
  return table;
}

}  // namespace tandrel
