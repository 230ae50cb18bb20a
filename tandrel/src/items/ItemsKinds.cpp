// `Items`' constructors of the kinds without blocks, `AddExisting`, `CastObject` and
// `CustomFieldNames`.
#include <algorithm>

#include "com/error.h"
#include "com/safearray.h"
#include "tandrel/Company.h"
#include "tandrel/DataExtensionDefinitions.h"
#include "tandrel/Errors.h"
#include "tandrel/LibraryState.h"
#include "tandrel/QBConnection.h"
#include "tandrel/Conversions.h"
#include "tandrel/items/Items.h"

namespace tandrel {

// Clears before it checks, so a call that the master check stops has already lost the errors of
// the call before. AddDiscount and AddExisting use other orders and do not go through here.
void Items::StartConstructor() {
  Errors()->Clear();
  RequireMaster();
}

// The pattern of the constructors below: prepare the collection, fill a fresh item through its
// setters, then let AddItem take it together with its name and parent. The caller gets the same
// object that AddItem was given, not a copy. The empty braces are an empty parent, for kinds that
// take none.
com::ComPtr<ItemSubtotal> Items::AddSubTotal(const std::string& Name, const std::string& Description, bool IsActive) {
  StartConstructor();
  auto item = com::MakeObject<ItemSubtotal>();
  item->SetDescription(Description);
  // The plain kinds set the flag through the unguarded setter, whereas FillStock uses SetIsActive
  // for the stock kinds. Keep the two apart when moving code between them.
  item->SetIsActiveUnguarded(IsActive);
  AddItem(item, Name, {});
  return item;
}

// With the check ahead of the clear, a call stopped by RequireMaster leaves the earlier entries in
// Errors. Calling StartConstructor here would change that.
com::ComPtr<ItemDiscount> Items::AddDiscount(const std::string& Name, const std::string& Parent,
                                             const std::string& Account, const std::string& Description,
                                             com::Currency Amount, bool AmountIsPercent,
                                             const std::string& SalesTaxCode, bool IsActive) {
  RequireMaster();  // the discount checks before it clears
  Errors()->Clear();
  auto item = com::MakeObject<ItemDiscount>();
  item->SetAccount(Account);
  item->SetDescription(Description);
  item->SetAmount(Amount);
  item->SetAmountIsPercent(AmountIsPercent);
  item->SetSalesTaxCode(SalesTaxCode);
  item->SetIsActiveUnguarded(IsActive);
  AddItem(item, Name, Parent);
  return item;
}

com::ComPtr<ItemPayment> Items::AddPayment(const std::string& Name, const std::string& Description,
                                           const std::string& PaymentMethod, const std::string& DepositToAccount,
                                           bool IsActive) {
  StartConstructor();
  auto item = com::MakeObject<ItemPayment>();
  item->SetDescription(Description);
  item->SetPaymentMethod(PaymentMethod);
  item->SetDepositToAccount(DepositToAccount);
  item->SetIsActiveUnguarded(IsActive);
  AddItem(item, Name, {});
  return item;
}

com::ComPtr<ItemSalesTax> Items::AddSalesTax(const std::string& Name, const std::string& Description,
                                             com::Currency TaxRate, const std::string& Vendor, bool IsActive) {
  StartConstructor();
  auto item = com::MakeObject<ItemSalesTax>();
  item->SetDescription(Description);
  item->SetIsActiveUnguarded(IsActive);
  item->SetTaxRate(TaxRate);
  item->SetVendor(Vendor);
  AddItem(item, Name, {});
  return item;
}

com::ComPtr<ItemSalesTaxGroup> Items::AddSalesTaxGroup(const std::string& Name, const std::string& Description,
                                                       bool IsActive) {
  StartConstructor();
  auto item = com::MakeObject<ItemSalesTaxGroup>();
  item->SetDescription(Description);
  item->SetIsActiveUnguarded(IsActive);
  AddItem(item, Name, {});
  return item;
}

// The new group is returned without any lines put in by this method; the caller adds them
// afterwards.
com::ComPtr<ItemGroup> Items::AddGroup(const std::string& Name, const std::string& Description, bool PrintItemsInGroup,
                                       bool IsActive) {
  StartConstructor();
  auto item = com::MakeObject<ItemGroup>();
  item->SetDescription(Description);
  item->SetPrintItemsInGroup(PrintItemsInGroup);
  item->SetIsActiveUnguarded(IsActive);
  AddItem(item, Name, {});
  return item;
}

namespace {
// What both stock kinds take from their constructor, in the order the setters run.
void FillStock(InventoryItem& item, const std::string& IncomeAccount, const std::string& COGSAccount,
               const std::string& AssetAccount, float PurchaseCost, const std::string& PurchaseDescription,
               float SalesPrice, const std::string& SalesDescription, const std::string& SalesTaxCode,
               const std::string& Vendor, bool IsActive) {
  // The accounts arrive as income, COGS, asset but are applied in the reverse order. All three are
  // strings, so match them by name, not by position, when editing either list.
  item.SetAssetAccount(AssetAccount);
  item.SetCOGSAccount(COGSAccount);
  item.SetIncomeAccount(IncomeAccount);
  item.SetIsActive(IsActive);
  item.SetPurchaseCost(PurchaseCost);
  item.SetPurchaseDescription(PurchaseDescription);
  // Description goes before price on the sales side, while on the purchase side cost goes before
  // description.
  item.SetSalesDescription(SalesDescription);
  item.SetSalesPrice(SalesPrice);
  item.SetSalesTaxCode(SalesTaxCode);
  item.SetVendor(Vendor);
}
}  // namespace

// The parameters alternate amount and text, and FillStock takes them without name, parent and
// reorder point. Those three are dealt with here, since they are not part of what the two stock
// kinds share.
com::ComPtr<ItemInventory> Items::AddInventory(const std::string& Name, const std::string& IncomeAccount,
                                               const std::string& COGSAccount, const std::string& AssetAccount,
                                               const std::string& Parent, float PurchaseCost,
                                               const std::string& PurchaseDescription, float SalesPrice,
                                               const std::string& SalesDescription, float ReOrderPoint,
                                               const std::string& SalesTaxCode, const std::string& Vendor,
                                               bool IsActive) {
  StartConstructor();
  auto item = com::MakeObject<ItemInventory>();
  FillStock(*item, IncomeAccount, COGSAccount, AssetAccount, PurchaseCost, PurchaseDescription, SalesPrice,
            SalesDescription, SalesTaxCode, Vendor, IsActive);
  // Zero stands for "not given": 5 is set, while 0 leaves the item with whatever reorder point it
  // was created with. An explicit 0 therefore has the same effect as leaving the argument out.
  if (ReOrderPoint != 0) item->SetReOrderPoint(ReOrderPoint);
  AddItem(item, Name, Parent);
  return item;
}

com::ComPtr<ItemAssembly> Items::AddAssembly(const std::string& Name, const std::string& IncomeAccount,
                                             const std::string& COGSAccount, const std::string& AssetAccount,
                                             const std::string& Parent, float PurchaseCost,
                                             const std::string& PurchaseDescription, float SalesPrice,
                                             const std::string& SalesDescription, float BuildPoint,
                                             const std::string& SalesTaxCode, const std::string& Vendor,
                                             bool IsActive) {
  StartConstructor();
  auto item = com::MakeObject<ItemAssembly>();
  FillStock(*item, IncomeAccount, COGSAccount, AssetAccount, PurchaseCost, PurchaseDescription, SalesPrice,
            SalesDescription, SalesTaxCode, Vendor, IsActive);
  // Set even when it is 0, unlike the reorder point above, and converted because the setter is
  // given Currency while the parameter is a float.
  item->SetBuildPoint(ToCurrency(BuildPoint));
  AddItem(item, Name, Parent);
  return item;
}

// Copies the whole struct onto the item without skipping empty or zero fields, so a default in the
// struct is set just like a real value. The item is filed with an empty parent.
com::ComPtr<ItemFixedAsset> Items::AddFixedAsset(const std::string& Name, const FixedAssetFields& f) {
  StartConstructor();
  auto item = com::MakeObject<ItemFixedAsset>();
  item->SetAcquiredAsNew(f.AcquiredAsNew);
  item->SetAssetAccount(f.AssetAccount);
  item->SetAssetDesc(f.AssetDesc);
  item->SetAssetNumber(f.AssetNumber);
  item->SetCostBasis(f.CostBasis);
  item->SetLocation(f.Location);
  item->SetNotes(f.Notes);
  item->SetPONumber(f.PONumber);
  item->SetPurchaseCost(f.PurchaseCost);
  item->SetPurchaseDate(f.PurchaseDate);
  item->SetPurchaseDesc(f.PurchaseDesc);
  item->SetSalesDate(f.SalesDate);
  item->SetSalesDesc(f.SalesDesc);
  // The expense goes from Currency through double to float, which keeps about seven significant
  // digits: 1234567.89 ends up as 1234567.875. The two year-end amounts below stay Currency and do
  // not lose digits this way.
  item->SetSalesExpense(static_cast<float>(CurrencyToDouble(f.SalesExpense)));
  item->SetSalesPrice(f.SalesPrice);
  item->SetSerialNumber(f.SerialNumber);
  item->SetVendorOrPayeeName(f.VendorOrPayeeName);
  item->SetWarrantyExpDate(f.WarrantyExpDate);
  item->SetYearEndAccumulatedDepreciation(f.YearEndAccumulatedDepreciation);
  item->SetYearEndBookValue(f.YearEndBookValue);
  AddItem(item, Name, {});
  return item;
}

// The mirror image of the constructors: they require the master, this refuses it. Both refusals
// come before the clear, so a rejected call leaves Errors as it was. The result is the
// collection's Count after the add.
std::int32_t Items::AddExisting(const com::ComPtr<qcItem>& oNew) {
  if (IsMaster()) com::Raise(kErrOnMaster, "Item", kOnMasterText);
  if (!oNew) com::RaiseTypeMismatch("Item");
  Errors()->Clear();
  AddObject(oNew);
  return Count();
}

com::ComPtr<com::IDispatch> Items::CastObject(const com::ComPtr<qcItem>& Item) {
  // Types 1 to 12 pass, both ends included; a null item or a type such as 0 or 13 gives an empty
  // pointer, not an error. What comes back is the same object seen as IDispatch.
  if (!Item || Item->ItemType() < 1 || Item->ItemType() > 12) return {};
  return com::ComPtr<com::IDispatch>(Item.get());
}

std::vector<std::string> Items::CustomFieldNames() { return customFieldNames_.Names(); }

// The cast gives null for an object that is no qcItem, so the caller sees a type mismatch. This
// test runs before AddExisting looks at the master, so a wrong argument on a master collection
// reports the mismatch first.
std::int32_t Items::AddExistingMember(const com::Variant& item) {
  // The ComPtr from ToDispatch is gone after this statement, so the raw pointer relies on the
  // variant still holding the object until the new ComPtr is made below.
  auto* element = dynamic_cast<qcItem*>(item.ToDispatch().get());
  if (!element) com::RaiseTypeMismatch("Item");
  return AddExisting(com::ComPtr<qcItem>(element));
}

// Stricter than CastObject: an argument that is no qcItem raises here, and the empty result is
// left for items whose type is out of range.
com::ComPtr<com::IDispatch> Items::CastObjectMember(const com::Variant& item) {
  auto* element = dynamic_cast<qcItem*>(item.ToDispatch().get());
  if (!element) com::RaiseTypeMismatch("Item");
  return CastObject(com::ComPtr<qcItem>(element));
}

}  // namespace tandrel
