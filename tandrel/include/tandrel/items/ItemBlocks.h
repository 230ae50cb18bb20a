// The two blocks a service, non-inventory or other-charge item keeps its description, price
// and accounts in: `itemSalesOrPurchase` (one description, price or percentage and account)
// and `itemSalesAndPurchase` (sales and purchase each with their own, and a preferred
// vendor). A block's accounts are fixed once the package holds the item; its other fields
// can change and make it Dirty.
#pragma once

#include <cstdint>
#include <string>

#include "com/object.h"
#include "com/variant.h"
#include "tandrel/EnumerationType.h"
#include "tandrel/qcErrors.h"
#include "tandrel/qcListObjectRef.h"
#include "xml/node.h"

namespace tandrel {

class xmlBldr;

// What both blocks share: the state, the guard, the errors and the caller's value.
class ItemBlock : public com::Object {
 public:
  std::int32_t ObjectState() const { return state_; }
  com::ComPtr<qcErrors> Errors();
  com::Variant UserData() const { return userData_; }
  void SetUserData(const com::Variant& v) { userData_ = v; }

  // ---- library-internal ----
  void SetObjectState(std::int32_t state) { state_ = state; }
  virtual void FromDom(const xml::Node& obj) = 0;
  // The Add form, which is also the answer form.
  virtual void WriteAdd(xmlBldr& b) const = 0;
  virtual void WriteMod(xmlBldr& b) const = 0;
  // Fills `Errors`; true when none. A Clean block is valid.
  virtual bool Validate() = 0;

 protected:
  // A saved block refuses a fixed field (0x800403EA) and becomes Dirty for any other.
  void Guard(bool fixed);
  virtual const char* BlockName() const = 0;
  // An aggregate with the reference's ListID, else its full name, else nothing.
  static void WriteRef(xmlBldr& b, const char* tag, const qcListObjectRef& ref);
  static com::ComPtr<qcListObjectRef> NewRef(std::int32_t listType);

  std::int32_t state_ = qoObjectStateNew;

 private:
  com::ComPtr<qcErrors> errors_;
  com::Variant userData_;
};

class itemSalesOrPurchase : public ItemBlock {
 public:
  itemSalesOrPurchase();

  std::string Account() const { return account_->FullName(); }
  void SetAccount(const std::string& v);
  std::string Description() const { return description_; }
  void SetDescription(const std::string& v);
  float Amount() const { return amount_; }
  void SetAmount(float v);
  bool AmountIsPercent() const { return amountIsPercent_; }
  void SetAmountIsPercent(bool v);
  qcListObjectRef& AccountRef() const { return *account_; }

  void FromDom(const xml::Node& obj) override;
  void WriteAdd(xmlBldr& b) const override;
  void WriteMod(xmlBldr& b) const override;
  bool Validate() override;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "itemSalesOrPurchase"; }

 protected:
  const char* BlockName() const override { return "itemSalesOrPurchase"; }

 private:
  void WritePrice(xmlBldr& b) const;
  std::string description_;
  float amount_ = 0;
  bool amountIsPercent_ = false;
  com::ComPtr<qcListObjectRef> account_;
};

class itemSalesAndPurchase : public ItemBlock {
 public:
  itemSalesAndPurchase();

  std::string IncomeAccount() const { return income_->FullName(); }
  void SetIncomeAccount(const std::string& v);
  std::string ExpenseAccount() const { return expense_->FullName(); }
  void SetExpenseAccount(const std::string& v);
  std::string Vendor() const { return vendor_->FullName(); }
  void SetVendor(const std::string& v);
  std::string SalesDescription() const { return salesDescription_; }
  void SetSalesDescription(const std::string& v);
  float SalesPrice() const { return salesPrice_; }
  void SetSalesPrice(float v);
  std::string PurchaseDescription() const { return purchaseDescription_; }
  void SetPurchaseDescription(const std::string& v);
  float PurchaseCost() const { return purchaseCost_; }
  void SetPurchaseCost(float v);

  void FromDom(const xml::Node& obj) override;
  void WriteAdd(xmlBldr& b) const override;
  void WriteMod(xmlBldr& b) const override;
  bool Validate() override;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "itemSalesAndPurchase"; }

 protected:
  const char* BlockName() const override { return "itemSalesAndPurchase"; }

 private:
  std::string salesDescription_, purchaseDescription_;
  float salesPrice_ = 0, purchaseCost_ = 0;
  com::ComPtr<qcListObjectRef> income_, expense_, vendor_;
};

}  // namespace tandrel
