// `ItemNonInventory`: goods bought or sold without being tracked in stock. Its active flag
// and sales tax code change from qbXML 2.0 (0x800403ED below it); its answer form names the
// sales tax code by full name.
#pragma once

#include "tandrel/items/BlockItem.h"

namespace tandrel {

inline constexpr ListTraits kItemNonInventoryTraits{"ItemNonInventory", 4, 5, true, true};

class ItemNonInventory : public BlockItem {
 public:
  const ListTraits& Traits() const override { return kItemNonInventoryTraits; }
  std::int32_t ItemType() const override { return 3; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ItemNonInventory"; }

 protected:
  void GuardIsActive() override { MarkModified(20000); }
  void GuardSalesTaxCode() override { MarkModified(20000); }
  RetTaxCodes RetTaxCodeForm() const override { return RetTaxCodes::SalesTaxCodeByName; }
};

}  // namespace tandrel
