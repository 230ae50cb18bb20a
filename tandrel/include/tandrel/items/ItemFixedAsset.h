// `ItemFixedAsset`: an asset the company owns — how, when and for how much it was acquired,
// where it is, its numbers, warranty, cost basis and year-end values, and once sold the sale.
// It has no parent, sub-items or sales tax code, though it answers that it supports children. Its active flag and account change a saved
// asset from qbXML 2.0 (0x800403ED below it), every other field at any version; most
// elements are written from qbXML 3.0. It has no answer form of its own.
#pragma once

#include "tandrel/items/qcItem.h"

namespace tandrel {

inline constexpr ListTraits kItemFixedAssetTraits{"ItemFixedAsset", 4, 61, true, true};

class ItemFixedAsset : public qcItem {
 public:
  ItemFixedAsset();
  const ListTraits& Traits() const override { return kItemFixedAssetTraits; }
  std::int32_t ItemType() const override { return 12; }

  void SetIsActive(bool value);
  std::string AssetAccount() const { return account_->FullName(); }
  void SetAssetAccount(const std::string& name);
  bool AcquiredAsNew() const { return acquiredAsNew_; }
  void SetAcquiredAsNew(bool value);
  std::string PurchaseDesc() const { return purchaseDesc_; }
  void SetPurchaseDesc(const std::string& value);
  com::Date PurchaseDate() const { return purchaseDate_; }
  void SetPurchaseDate(com::Date value);
  float PurchaseCostValue() const { return purchaseCost_; }
  void SetPurchaseCost(float value);
  std::string VendorOrPayeeName() const { return vendorOrPayeeName_; }
  void SetVendorOrPayeeName(const std::string& value);
  std::string SalesDesc() const { return salesDesc_; }
  void SetSalesDesc(const std::string& value);
  com::Date SalesDate() const { return salesDate_; }
  void SetSalesDate(com::Date value);
  float SalesPrice() const { return salesPrice_; }
  void SetSalesPrice(float value);
  float SalesExpense() const { return salesExpense_; }
  void SetSalesExpense(float value);
  std::string AssetDesc() const { return assetDesc_; }
  void SetAssetDesc(const std::string& value);
  std::string Location() const { return location_; }
  void SetLocation(const std::string& value);
  std::string PONumber() const { return poNumber_; }
  void SetPONumber(const std::string& value);
  std::string SerialNumber() const { return serialNumber_; }
  void SetSerialNumber(const std::string& value);
  com::Date WarrantyExpDate() const { return warrantyExpDate_; }
  void SetWarrantyExpDate(com::Date value);
  std::string Notes() const { return notes_; }
  void SetNotes(const std::string& value);
  std::string AssetNumber() const { return assetNumber_; }
  void SetAssetNumber(const std::string& value);
  float CostBasis() const { return costBasis_; }
  void SetCostBasis(float value);
  com::Currency YearEndAccumulatedDepreciation() const { return yearEndDepreciation_; }
  void SetYearEndAccumulatedDepreciation(com::Currency value);
  com::Currency YearEndBookValue() const { return yearEndBookValue_; }
  void SetYearEndBookValue(com::Currency value);

  std::string SalesDescription() const override { return salesDesc_; }
  std::string PurchaseDescription() const override { return purchaseDesc_; }
  float SalesCost() const override { return salesPrice_; }
  float PurchaseCost() const override { return purchaseCost_; }
  bool HasSalesAndPurchase() const override { return true; }

  // ---- library-internal ----
  std::int32_t XMLInsert(xmlBldr& b) override;
  std::int32_t XMLModify(xmlBldr& b) override;
  std::int32_t XMLQueryRs(xmlBldr& b) override { (void)b; return 0; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ItemFixedAsset"; }

 protected:
  bool ReadField(const std::string& name, const xml::Node& field) override;
  void CheckFields() override;

 private:
  // Any field but the flag and the account: a saved asset becomes Dirty, at any version.
  void Touch();
  void ReadSale(const xml::Node& sale);
  // The body both forms share; `modify` writes the clearable texts even when empty.
  void WriteBody(xmlBldr& b, bool modify) const;

  com::ComPtr<qcListObjectRef> account_;
  bool acquiredAsNew_ = false;
  std::string purchaseDesc_, vendorOrPayeeName_, salesDesc_, assetDesc_, location_, poNumber_, serialNumber_, notes_,
      assetNumber_;
  com::Date purchaseDate_{}, salesDate_{}, warrantyExpDate_{};
  float purchaseCost_ = 0, salesPrice_ = 0, salesExpense_ = 0, costBasis_ = 0;
  com::Currency yearEndDepreciation_{}, yearEndBookValue_{};
};

}  // namespace tandrel
