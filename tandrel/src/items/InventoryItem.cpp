#include "tandrel/items/InventoryItem.h"

#include "com/dispatch.h"
#include "tandrel/Conversions.h"
#include "tandrel/Gates.h"
#include "tandrel/LibraryState.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

namespace {
constexpr std::int32_t kListAccounts = 1;
constexpr std::int32_t kListVendors = 3;
constexpr std::int32_t kListItems = 4;
constexpr std::int32_t kErrBadAccount = static_cast<std::int32_t>(0x800403F6u);
constexpr std::int32_t kErrBadVendor = static_cast<std::int32_t>(0x800403F8u);

com::ComPtr<qcListObjectRef> RefOfList(std::int32_t list) {
  auto ref = com::MakeObject<qcListObjectRef>();
  ref->SetList(list);
  return ref;
}
}  // namespace

InventoryItem::InventoryItem()
    : income_(RefOfList(kListAccounts)),
      cogs_(RefOfList(kListAccounts)),
      asset_(RefOfList(kListAccounts)),
      vendor_(RefOfList(kListVendors)) {
  ParentRef()->SetList(kListItems);
  if (!State().session.isUSProduct) {
    taxCodeForPurchase_ = com::MakeObject<qcListObjectRef>();
    taxCodeForSale_ = com::MakeObject<qcListObjectRef>();
  }
}

InventoryItem::~InventoryItem() = default;

void InventoryItem::SetIsActive(bool value) {
  Guard(Setter::Common);
  SetIsActiveUnguarded(value);
}
void InventoryItem::SetSalesTaxCode(const std::string& name) {
  Guard(Setter::Common);
  SalesTaxCodeRef().SetFullName(name);
}
void InventoryItem::SetIncomeAccount(const std::string& name) {
  Guard(Setter::IncomeAccount);
  income_->SetFullName(name);
}
void InventoryItem::SetCOGSAccount(const std::string& name) { Set(cogs_, name); }
void InventoryItem::SetAssetAccount(const std::string& name) { Set(asset_, name); }
void InventoryItem::SetVendor(const std::string& name) { Set(vendor_, name); }
void InventoryItem::SetSalesDescription(const std::string& value) { Set(salesDescription_, value); }
void InventoryItem::SetSalesPrice(float value) { Set(salesPrice_, value); }
void InventoryItem::SetPurchaseDescription(const std::string& value) { Set(purchaseDescription_, value); }
void InventoryItem::SetPurchaseCost(float value) { Set(purchaseCost_, value); }

void InventoryItem::SetNonUSRef(com::ComPtr<qcListObjectRef>& ref, const std::string& name) {
  CheckNonUSProperty(true);
  Guard(Setter::TaxCode);
  if (!ref) ref = com::MakeObject<qcListObjectRef>();
  ref->SetFullName(name);
}
void InventoryItem::SetTaxCodeForSale(const std::string& name) { SetNonUSRef(taxCodeForSale_, name); }
void InventoryItem::SetTaxCodeForPurchase(const std::string& name) { SetNonUSRef(taxCodeForPurchase_, name); }

double InventoryItem::QuantityOnSalesOrder() const { return QuantityOnSalesOrderSingle(); }

float InventoryItem::QuantityOnSalesOrderSingle() const {
  RequireVersion(20000);
  return quantityOnSalesOrder_;
}

// ---- reading ----

bool InventoryItem::ReadField(const std::string& name, const xml::Node& field) {
  std::string text = field.text();
  // The figures read invariantly; an empty text is 0, but for the average cost and the
  // inventory date, which take a plain conversion and refuse it.
  if (name == "AverageCost") averageCost_ = TextToSingle(text);
  else if (name == "InventoryDate") inventoryDate_ = TextToDate(text);
  else if (name == "PurchaseCost") purchaseCost_ = XmlToSingle(text);
  else if (name == "PurchaseDesc") purchaseDescription_ = text;
  else if (name == "QuantityOnHand") quantityOnHand_ = XmlToSingle(text);
  else if (name == "QuantityOnOrder") quantityOnOrder_ = XmlToSingle(text);
  else if (name == "QuantityOnSalesOrder") quantityOnSalesOrder_ = XmlToSingle(text);
  else if (name == "IncomeAccountRef") income_->FromDom(field);
  else if (name == "COGSAccountRef") cogs_->FromDom(field);
  else if (name == "PrefVendorRef") vendor_->FromDom(field);
  else if (name == "AssetAccountRef") asset_->FromDom(field);
  else if (name == "SalesDesc") salesDescription_ = text;
  else if (name == "SalesPrice") salesPrice_ = XmlToSingle(text);
  else if (name == "TotalValue") totalValue_ = XmlToCurrency(text);
  else if (ReadNonUSTaxCode(name, field, taxCodeForSale_, taxCodeForPurchase_)) {
  } else {
    return qcItem::ReadField(name, field);
  }
  return true;
}

// ---- checks ----

void InventoryItem::CheckFields() {
  // The three accounts are required: an empty one fails as an unknown one does.
  CheckName(31);
  CheckSalesTaxCode();
  if (!RefExists(*cogs_)) Errors()->Add(kErrBadAccount, "COGSAccount", "Invalid account specified");
  if (!RefExists(*income_)) Errors()->Add(kErrBadAccount, "Income", "Invalid account specified");
  if (!RefExists(*asset_)) Errors()->Add(kErrBadAccount, "AssetAccount", "Invalid account specified");
  CheckParentInPlace();
  if (!IsRefValid(*vendor_)) Errors()->Add(kErrBadVendor, "Vendor", "Invalid vendor specified");
}

// ---- writers ----

void InventoryItem::WriteTaxCodes(xmlBldr& b) const {
  WriteEditionTaxCodes(b, taxCodeForSale_.get(), taxCodeForPurchase_.get());
}

void InventoryItem::WritePricesAndAccounts(xmlBldr& b, bool withIncomeAccount) const {
  b.CreateElement("SalesDesc", salesDescription_);
  b.CreateElement("SalesPrice", PriceToXml(salesPrice_));
  if (withIncomeAccount) AddRefElement(*income_, b, "IncomeAccountRef", false, 0);
  b.CreateElement("PurchaseDesc", purchaseDescription_);
  b.CreateElement("PurchaseCost", PriceToXml(purchaseCost_));
  AddRefElement(*cogs_, b, "COGSAccountRef", false, 0);
  AddRefElement(*vendor_, b, "PrefVendorRef", false, 0);
  AddRefElement(*asset_, b, "AssetAccountRef", false, 0);
}

void InventoryItem::WriteStock(xmlBldr& b) const {
  b.CreateElement("QuantityOnHand", QuantityToXml(quantityOnHand_));
  b.CreateElement("TotalValue", AmountToXml(totalValue_));
  if (inventoryDate_.days != 0) b.CreateElement("InventoryDate", DateToXml(inventoryDate_));
}

std::int32_t InventoryItem::XMLInsert(xmlBldr& b) {
  b.CreateElement("Name", Name());
  b.CreateElement("IsActive", BoolToXml(IsActive()));
  AddRefElement(*ParentRef(), b, "ParentRef", false, 0);
  WriteTaxCodes(b);
  WritePricesAndAccounts(b, true);
  WriteAddTail(b);
  return 0;
}

std::int32_t InventoryItem::XMLModify(xmlBldr& b) {
  RequireVersion(20000);
  WriteIdentity(b);
  WriteHead(b);
  WriteTaxCodes(b);
  WritePricesAndAccounts(b, ModWritesIncomeAccount());
  WriteModTail(b);
  return 0;
}

std::int32_t InventoryItem::XMLQueryRs(xmlBldr& b) {
  WriteRetHead(b, RetTaxCodes::SalesTaxCodeByName);
  WritePricesAndAccounts(b, true);
  WriteRetPoint(b);
  b.CreateElement("QuantityOnHand", QuantityToXml(quantityOnHand_));
  b.CreateElement("AverageCost", PriceToXml(averageCost_));
  b.CreateElement("QuantityOnOrder", QuantityToXml(quantityOnOrder_));
  WriteUserData(b);
  return 0;
}

const com::DispatchTable& InventoryItem::Members() {
  using S = InventoryItem;
  static const auto table = com::DispatchTable::Build<S>("InventoryItem")
                                .Property("TaxCodeForSale", &S::TaxCodeForSale, &S::SetTaxCodeForSale)
                                .Property("TaxCodeForPurchase", &S::TaxCodeForPurchase, &S::SetTaxCodeForPurchase)
                                .Property("IsActive", &S::IsActive, &S::SetIsActive)
                                .Property("SalesTaxCode", &S::SalesTaxCode, &S::SetSalesTaxCode)
                                .Property("IncomeAccount", &S::IncomeAccount, &S::SetIncomeAccount)
                                .Property("COGSAccount", &S::COGSAccount, &S::SetCOGSAccount)
                                .Property("AssetAccount", &S::AssetAccount, &S::SetAssetAccount)
                                .Property("Vendor", &S::Vendor, &S::SetVendor)
                                .Property("SalesDescription", &S::SalesDescription, &S::SetSalesDescription)
                                .Property("SalesPrice", &S::SalesPrice, &S::SetSalesPrice)
                                .Property("PurchaseDescription", &S::PurchaseDescription, &S::SetPurchaseDescription)
                                .Property("PurchaseCost", &S::PurchaseCost, &S::SetPurchaseCost)
                                .Get("QuantityOnHand", &S::QuantityOnHandSingle)
                                .Get("QuantityOnSalesOrder", &S::QuantityOnSalesOrderSingle)
                                .Get("AverageCost", &S::AverageCost)
                                .Get("QuantityOnOrder", &S::QuantityOnOrder)
                                .Inherit(TreeMembers())
                                .Done();
  return table;
}

}  // namespace tandrel
