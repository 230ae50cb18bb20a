// `InventoryItem`: what inventory parts and assemblies share — goods kept in stock with an
// income, a cost-of-goods-sold and an asset account, a preferred vendor, prices and
// descriptions of their own (no block), and the stock figures the package reports. Non-US
// editions give them tax codes for sale and purchase. A kind says how each group of setters
// is guarded and what it writes after the asset account.
#pragma once

#include <cstdint>
#include <string>

#include "tandrel/items/qcItem.h"

namespace tandrel {

class InventoryItem : public qcItem {
 public:
  InventoryItem();
  ~InventoryItem() override;

  void SetIsActive(bool value);
  void SetSalesTaxCode(const std::string& name);
  std::string IncomeAccount() const { return income_->FullName(); }
  void SetIncomeAccount(const std::string& name);
  std::string COGSAccount() const { return cogs_->FullName(); }
  void SetCOGSAccount(const std::string& name);
  std::string AssetAccount() const { return asset_->FullName(); }
  void SetAssetAccount(const std::string& name);
  std::string Vendor() const { return vendor_->FullName(); }
  void SetVendor(const std::string& name);
  // Non-US editions only (0x80040408). Empty on a US edition.
  std::string TaxCodeForSale() const override { return taxCodeForSale_ ? taxCodeForSale_->FullName() : std::string(); }
  void SetTaxCodeForSale(const std::string& name);
  std::string TaxCodeForPurchase() const override { return taxCodeForPurchase_ ? taxCodeForPurchase_->FullName() : std::string(); }
  void SetTaxCodeForPurchase(const std::string& name);
  std::string SalesDescription() const override { return salesDescription_; }
  void SetSalesDescription(const std::string& value);
  float SalesPrice() const { return salesPrice_; }
  void SetSalesPrice(float value);
  std::string PurchaseDescription() const override { return purchaseDescription_; }
  void SetPurchaseDescription(const std::string& value);
  float PurchaseCost() const override { return purchaseCost_; }
  void SetPurchaseCost(float value);
  double QuantityOnHand() const override { return quantityOnHand_; }
  // From qbXML 2.0 (0x800403ED below it).
  double QuantityOnSalesOrder() const override;
  // The stock figures as automation answers them: in single precision, as they are kept.
  float QuantityOnHandSingle() const { return quantityOnHand_; }
  float QuantityOnSalesOrderSingle() const;
  float AverageCost() const { return averageCost_; }
  float QuantityOnOrder() const { return quantityOnOrder_; }
  com::Currency TotalValue() const { return totalValue_; }
  com::Date InventoryDate() const { return inventoryDate_; }

  float SalesCost() const override { return salesPrice_; }
  bool HasSalesAndPurchase() const override { return true; }

  // ---- library-internal ----
  std::int32_t XMLInsert(xmlBldr& b) override;
  std::int32_t XMLModify(xmlBldr& b) override;  // qbXML 2.0
  std::int32_t XMLQueryRs(xmlBldr& b) override;

  // The members both kinds answer; a kind's table inherits them.
  static const com::DispatchTable& Members();

 protected:
  // Fields of a reply that neither kind reads are traced under this name.
  std::string ClassName() const override { return "ItemInventories"; }
  // The setters' groups, each guarded as the kind says before it stores.
  enum class Setter { Common, IncomeAccount, TaxCode };
  virtual void Guard(Setter which) = 0;
  bool ReadField(const std::string& name, const xml::Node& field) override;
  void CheckFields() override;
  // What the kind writes after the asset account in the Add form, and in the Mod form.
  virtual void WriteAddTail(xmlBldr& b) const = 0;
  virtual void WriteModTail(xmlBldr& b) const = 0;
  // Whether the Mod form sends the income account (between the sales price and the purchase
  // description, as the other forms place it).
  virtual bool ModWritesIncomeAccount() const = 0;
  // The answer form's figures after the asset account: the inventory part writes its reorder
  // point first.
  virtual void WriteRetPoint(xmlBldr& b) const { (void)b; }
  // The stock figures an Add carries: on hand, total value and the date when there is one.
  void WriteStock(xmlBldr& b) const;

 private:
  void WriteTaxCodes(xmlBldr& b) const;
  // The part every form shares: descriptions, prices and the accounts and vendor.
  void WritePricesAndAccounts(xmlBldr& b, bool withIncomeAccount) const;
  // A common setter: the guard, then the value.
  template <class T>
  void Set(T& field, const T& value) {
    Guard(Setter::Common);
    field = value;
  }
  void Set(com::ComPtr<qcListObjectRef>& ref, const std::string& name) {
    Guard(Setter::Common);
    ref->SetFullName(name);
  }
  void SetNonUSRef(com::ComPtr<qcListObjectRef>& ref, const std::string& name);

  com::ComPtr<qcListObjectRef> income_, cogs_, asset_, vendor_, taxCodeForSale_, taxCodeForPurchase_;
  std::string salesDescription_, purchaseDescription_;
  float salesPrice_ = 0, purchaseCost_ = 0;
  float quantityOnHand_ = 0, averageCost_ = 0, quantityOnOrder_ = 0, quantityOnSalesOrder_ = 0;
  com::Currency totalValue_{};
  com::Date inventoryDate_{};
};

}  // namespace tandrel
