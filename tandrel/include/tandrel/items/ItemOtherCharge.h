// `ItemOtherCharge`: a charge on a sale or a purchase (a fee, freight, a percentage). Callers
// choose its block themselves (`HasSalesAndPurchase` is public, changeable from qbXML 1.0,
// as are its flag and sales tax code); its Mod form needs qbXML 3.0 and names the sales tax
// code on every edition, its answer form names the tax codes by edition.
#pragma once

#include "tandrel/items/BlockItem.h"

namespace tandrel {

inline constexpr ListTraits kItemOtherChargeTraits{"ItemOtherCharge", 4, 6, true, true};

class ItemOtherCharge : public BlockItem {
 public:
  const ListTraits& Traits() const override { return kItemOtherChargeTraits; }
  std::int32_t ItemType() const override { return 4; }
  // A fresh block of the kind asked for (the other's data is dropped).
  void SetHasSalesAndPurchaseGuarded(bool value) {
    VersionGuard(10000);
    SetHasSalesAndPurchase(value);
  }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ItemOtherCharge"; }

 protected:
  // A block in a reply starts the item over as New before the block is chosen and read.
  bool ReadField(const std::string& name, const xml::Node& field) override;
  void GuardIsActive() override { VersionGuard(10000); }
  void GuardSalesTaxCode() override { VersionGuard(10000); }
  RetTaxCodes RetTaxCodeForm() const override { return RetTaxCodes::ByEdition; }
  std::int64_t ModMinimum() const override { return 30000; }
  void WriteModTaxCodes(xmlBldr& b) const override;
};

}  // namespace tandrel
