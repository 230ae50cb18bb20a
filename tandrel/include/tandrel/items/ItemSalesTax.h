// `ItemSalesTax`: a named tax rate (a percentage: 8.25 is 8.25 %) with an optional tax
// vendor. Its description, rate and vendor change from qbXML 3.0; it has no parent.
#pragma once

#include "tandrel/items/qcItem.h"

namespace tandrel {

inline constexpr ListTraits kItemSalesTaxTraits{"ItemSalesTax", 4, 11, false, true};

// The rate as qbXML text: at least two decimals, up to the four a rate keeps ("8.25",
// "8.375", "0.00").
std::string TaxRateToXml(com::Currency rate);

// A tax worked out in double precision, as currency (four decimals, half to even); a tax
// beyond the currency range is an overflow raised from `source`.
com::Currency TaxAsCurrency(double tax, const char* source);

class ItemSalesTax : public qcItem, public qcItemTax {
 public:
  ItemSalesTax();
  const ListTraits& Traits() const override { return kItemSalesTaxTraits; }
  std::int32_t ItemType() const override { return 9; }

  std::string Description() const { return description_; }
  void SetDescription(const std::string& value);
  com::Currency TaxRate() const override { return rate_; }
  void SetTaxRate(com::Currency value);
  std::string Vendor() const { return vendor_->FullName(); }
  void SetVendor(const std::string& name);
  // -1 when valid, 0 when not.
  std::int32_t ValidateItem() { return Validate() ? -1 : 0; }

  // qcItemTax
  bool IsGroup() const override { return false; }
  // Amount × rate as currency (four decimals, half to even; an overflow raises), a hundredth
  // of that in double precision, then currency again; not rounded to cents.
  com::Currency CalculateTax(com::Currency amount) override;
  bool ContainsTax(const std::string& taxCode) override { return Name() == taxCode; }

  std::string SalesDescription() const override { return description_; }
  std::string PurchaseDescription() const override { return description_; }
  float SalesCost() const override { return static_cast<float>(static_cast<double>(rate_.scaled) / 10000.0); }
  bool SalesCostIsPercent() const override { return true; }

  // ---- library-internal ----
  std::int32_t XMLInsert(xmlBldr& b) override;
  std::int32_t XMLModify(xmlBldr& b) override;  // qbXML 3.0
  std::int32_t XMLQueryRs(xmlBldr& b) override;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ItemSalesTax"; }

 protected:
  bool ReadField(const std::string& name, const xml::Node& field) override;
  void CheckFields() override;
  bool CommitsCustomFields() const override { return false; }

 private:
  void WriteBody(xmlBldr& b, const char* isActive) const;
  std::string description_;
  com::Currency rate_{};
  com::ComPtr<qcListObjectRef> vendor_;
};

}  // namespace tandrel
