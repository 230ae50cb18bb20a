// `BlockItem`: an item whose description, price and account are in one of two blocks, chosen
// by `HasSalesAndPurchase` — the service and non-inventory items. A change inside the block
// shows as Dirty on the item. Non-US editions give it tax codes for sale and purchase. A kind
// says how its active flag and sales tax code are guarded and how its answer form names the
// sales tax code.
#pragma once

#include <cstdint>
#include <string>

#include "tandrel/items/ItemBlocks.h"
#include "tandrel/items/qcItem.h"

namespace tandrel {

class BlockItem : public qcItem {
 public:
  BlockItem();
  ~BlockItem() override;

  // The item's own state, or while it is Clean the active block's.
  std::int32_t ObjectState() const override;
  void SetIsActive(bool value);
  void SetSalesTaxCode(const std::string& name);
  // Non-US editions only (0x80040408), changeable from qbXML 3.0. Empty on a US edition.
  std::string TaxCodeForSale() const override { return taxCodeForSale_ ? taxCodeForSale_->FullName() : std::string(); }
  void SetTaxCodeForSale(const std::string& name);
  std::string TaxCodeForPurchase() const override { return taxCodeForPurchase_ ? taxCodeForPurchase_->FullName() : std::string(); }
  void SetTaxCodeForPurchase(const std::string& name);
  bool HasSalesAndPurchase() const override { return hasSalesAndPurchase_; }
  // The active block; null for the other.
  com::ComPtr<itemSalesOrPurchase> SalesOrPurchase() const { return salesOrPurchase_; }
  com::ComPtr<itemSalesAndPurchase> SalesAndPurchase() const { return salesAndPurchase_; }

  // The figures transaction lines read of any item.
  std::string SalesDescription() const override;
  std::string PurchaseDescription() const override;
  float SalesCost() const override;
  float PurchaseCost() const override;
  bool SalesCostIsPercent() const override { return !hasSalesAndPurchase_ && salesOrPurchase_->AmountIsPercent(); }
  bool PurchaseCostIsPercent() const override { return SalesCostIsPercent(); }
  // A sales-or-purchase block whose account is an expense or other-expense account.
  bool ContainsExpenseAccount() const override;

  // ---- library-internal ----
  // A fresh, empty block of the kind asked for; the other is dropped.
  void SetHasSalesAndPurchase(bool value);
  std::int32_t XMLInsert(xmlBldr& b) override;
  std::int32_t XMLModify(xmlBldr& b) override;  // qbXML 2.0
  std::int32_t XMLQueryRs(xmlBldr& b) override;
  // A record without a block leaves the item's block as the package has it: Clean.
  void FromDom(const xml::Node& obj) override;

  // The members every block item answers; a kind's table inherits them.
  static const com::DispatchTable& Members();

 protected:
  bool ReadField(const std::string& name, const xml::Node& field) override;
  void CheckFields() override;
  // The guards of the active flag and the sales tax code.
  virtual void GuardIsActive() = 0;
  virtual void GuardSalesTaxCode() = 0;
  // How the answer form names the tax codes.
  virtual RetTaxCodes RetTaxCodeForm() const { return RetTaxCodes::SalesTaxCodeByListID; }
  // The version the Mod form needs, and its tax codes (by default as the Add form's).
  virtual std::int64_t ModMinimum() const { return 20000; }
  virtual void WriteModTaxCodes(xmlBldr& b) const { WriteTaxCodes(b); }
  void WriteTaxCodes(xmlBldr& b) const;

 private:
  ItemBlock& Block() const;
  void SetNonUSRef(com::ComPtr<qcListObjectRef>& ref, const std::string& name);

  bool hasSalesAndPurchase_ = false;
  com::ComPtr<itemSalesOrPurchase> salesOrPurchase_;
  com::ComPtr<itemSalesAndPurchase> salesAndPurchase_;
  com::ComPtr<qcListObjectRef> taxCodeForSale_, taxCodeForPurchase_;
};

}  // namespace tandrel
