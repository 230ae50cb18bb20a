// `ItemDiscount`: an amount or a percentage off a sales form, posted to an account. It is
// only ever added: once the package holds it its account and sales tax code refuse a change
// (0x800403EA); its description and amount change here alone, leaving it as it is.
#pragma once

#include "tandrel/items/qcItem.h"

namespace tandrel {

inline constexpr ListTraits kItemDiscountTraits{"ItemDiscount", 4, 9, true, false};

class ItemDiscount : public qcItem {
 public:
  ItemDiscount();
  const ListTraits& Traits() const override { return kItemDiscountTraits; }
  std::int32_t ItemType() const override { return 7; }

  // Non-US editions; read from replies only.
  std::string TaxCode() const { return taxCode_ ? taxCode_->FullName() : std::string(); }
  std::string Description() const { return description_; }
  void SetDescription(const std::string& value);
  // Kept in single precision: 12345.67 reads back as 12345.6699.
  com::Currency Amount() const;
  void SetAmount(com::Currency value);
  bool AmountIsPercent() const { return amountIsPercent_; }
  void SetAmountIsPercent(bool value);
  std::string Account() const { return account_->FullName(); }
  void SetAccount(const std::string& name);
  void SetSalesTaxCode(const std::string& name);

  std::string SalesDescription() const override { return description_; }
  std::string PurchaseDescription() const override { return description_; }
  float SalesCost() const override { return amount_; }
  bool SalesCostIsPercent() const override { return amountIsPercent_; }

  // ---- library-internal ----
  std::int32_t XMLInsert(xmlBldr& b) override;
  std::int32_t XMLModify(xmlBldr& b) override;
  std::int32_t XMLQueryRs(xmlBldr& b) override;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ItemDiscount"; }

 protected:
  bool ReadField(const std::string& name, const xml::Node& field) override;
  void CheckFields() override;

 private:
  void RefuseSaved() const;
  void WriteRate(xmlBldr& b) const;
  std::string description_;
  float amount_ = 0;
  bool amountIsPercent_ = true;
  com::ComPtr<qcListObjectRef> account_, taxCode_;
};

}  // namespace tandrel
