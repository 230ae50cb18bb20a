// `qcItem`: what every item kind holds besides its own fields — the active flag, the sales tax
// code, the name the package answered, the custom and application fields — and the frame of
// its readers, writers and checks. A kind derives from it with its traits and its item type.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/variant.h"
#include "tandrel/DataExtensions.h"
#include "tandrel/qcBase.h"
#include "tandrel/qcListObjectRef.h"

namespace tandrel {

// How an answer form names an item's tax codes.
enum class RetTaxCodes {
  SalesTaxCodeByListID,    // `SalesTaxCodeRef`, its ListID first
  SalesTaxCodeByName,      // `SalesTaxCodeRef`, its full name first
  ByEdition,               // as the Add form: the kind writes them after the head
};

// One member of a group item: the member item's full name and its quantity per group.
struct ItemGroupMember {
  std::string item;
  double quantity = 0;
};

// What the sales tax item and the sales tax group answer a transaction computing its tax.
class qcItemTax {
 public:
  virtual ~qcItemTax() = default;
  virtual bool IsGroup() const = 0;
  virtual com::Currency CalculateTax(com::Currency amount) = 0;
  virtual bool ContainsTax(const std::string& taxCode) = 0;
  virtual com::Currency TaxRate() const = 0;
};

class qcItem : public qcListObject {
 public:
  qcItem();
  ~qcItem() override;

  virtual std::int32_t ItemType() const = 0;
  qcItem* AsItem() override { return this; }
  // What a late binder's `FromDom` answers once the record is read, by kind: Empty for the
  // inventory, assembly, fixed-asset and group kinds, the number 0 for the others.
  com::Variant FromDomAnswer() const override;
  // What a transaction line reads of any kind; a kind answers what it holds, the rest is
  // empty, 0 or false.
  virtual std::string SalesDescription() const { return {}; }
  virtual std::string PurchaseDescription() const { return {}; }
  virtual float SalesCost() const { return 0; }
  virtual float PurchaseCost() const { return 0; }
  virtual bool SalesCostIsPercent() const { return false; }
  virtual bool PurchaseCostIsPercent() const { return false; }
  virtual bool HasSalesAndPurchase() const { return false; }
  virtual bool ContainsExpenseAccount() const { return false; }
  virtual std::string TaxCodeForSale() const { return {}; }
  virtual std::string TaxCodeForPurchase() const { return {}; }
  // A group's members in order; none for the other kinds.
  virtual std::vector<ItemGroupMember> GroupMembers() const { return {}; }
  // Stock of an inventory kind; 0 for the others.
  virtual double QuantityOnHand() const { return 0; }
  virtual double QuantityOnSalesOrder() const { return 0; }
  bool IsActive() const { return isActive_; }
  std::string SalesTaxCode() const { return salesTaxCode_->FullName(); }
  com::ComPtr<DataExtensions> CustomFields();
  com::ComPtr<DataExtensions> ApplicationFields();
  // The application fields, then from qbXML 3.0 the custom fields; true when the last commit
  // recorded an error.
  bool SaveDataExtensions(const std::string& ListOrTxnId);

  // The state the item keeps itself, without a changed price block showing through; what the
  // item interface answers. Sets it without any test; the items collection marks a renamed
  // item Dirty with it.
  std::int32_t ItemObjectState() const { return state_; }
  void SetItemObjectState(std::int32_t state) { SetObjectState(state); }

  // ---- library-internal ----
  // The list-element face's modify writer refuses in every kind (0x800403EB, "Modify not
  // supported"); a commit writes a kind's modify through `XMLModify`.
  std::int32_t ListObjectXMLModify(xmlBldr& b) override;
  void SetIsActiveUnguarded(bool value) { isActive_ = value; }
  qcListObjectRef& SalesTaxCodeRef() const { return *salesTaxCode_; }
  const std::string& ReplyFullName() const { return replyFullName_; }

 protected:
  // False for the kinds whose custom fields are never committed with the item.
  virtual bool CommitsCustomFields() const { return true; }
  // The version guard: a saved item refuses below `minimum` (0x800403EA) and becomes Dirty
  // at or above it; a New one passes.
  void VersionGuard(std::int64_t minimum);
  // The children every kind reads; false for a name that is the kind's own.
  bool ReadField(const std::string& name, const xml::Node& field) override;
  // The name's checks, the parent's and the sales tax code (0x800403F7 for one that names
  // nothing), in that order.
  void CheckCommon();
  void CheckSalesTaxCode();
  // Every kind places the parent's check among its own.
  bool ChecksParentInPlace() const override { return true; }
  // A parent of another kind: 0x80040450.
  void CheckParent(const qcListObject& parent) override;
  // `Name`, `IsActive`, `ParentRef`: how every Add and Mod body begins.
  void WriteHead(xmlBldr& b) const;
  // The answer form up to the kind's own elements: identity, times, name, the full name the
  // package gave, the flag, parent, depth and the sales tax code as `codes` says.
  void WriteRetHead(xmlBldr& b, RetTaxCodes codes = RetTaxCodes::SalesTaxCodeByListID) const;
  // The tax codes as the Add and Mod forms of a kind with non-US codes write them: on a non-US
  // edition the purchase code, then the sale code; on the US edition the sales tax code.
  void WriteEditionTaxCodes(xmlBldr& b, const qcListObjectRef* sale, const qcListObjectRef* purchase) const;
  // Reads `TaxCodeForSaleRef` or `TaxCodeForPurchaseRef` into its reference (made when none is
  // held); false for another name.
  static bool ReadNonUSTaxCode(const std::string& name, const xml::Node& field, com::ComPtr<qcListObjectRef>& sale,
                               com::ComPtr<qcListObjectRef>& purchase);
  // The caller's value, last in the answer form, unless it is empty or an object.
  void WriteUserData(xmlBldr& b) const;
  // The items of the kinds without a parent pass these reply elements over.
  static bool IsHierarchyField(const std::string& name) {
    return name == "FullName" || name == "ParentRef" || name == "Sublevel" || name == "SalesTaxCodeRef";
  }
  // The members every kind answers by name, and with them those of the kinds that have a
  // place in the item tree (`Parent`, `Children`, `Sublevel`).
  static const com::DispatchTable& Members();
  static const com::DispatchTable& TreeMembers();

 public:
  // What a late binder reaches through the item interface, in its slot order; every kind
  // answers these besides its own.
  static const com::DispatchTable& InterfaceMembers();
  // The same for the sales tax item and the sales tax group.
  template <class Tax>
  static const com::DispatchTable& TaxMembers() {
    static const auto table = com::DispatchTable::Build<Tax>("qcItemTax")
                                  .Get("IsGroup", &Tax::IsGroup)
                                  .Method("CalculateTax", &Tax::CalculateTax)
                                  .Method("ContainsTax", &Tax::ContainsTax)
                                  .Get("TaxRate", &Tax::TaxRate)
                                  .Done();
    return table;
  }

 private:
  bool isActive_ = true;
  std::string replyFullName_;
  com::ComPtr<qcListObjectRef> salesTaxCode_;
  com::ComPtr<DataExtensions> customFields_, applicationFields_;
};

}  // namespace tandrel
