// The orders of the item kinds' interfaces. Late binders that cache member numbers rely on
// them; each kind's table puts these first, numbered by place, then whatever else it answers.
#pragma once

#include <string_view>

namespace tandrel::item_orders {

// The service, non-inventory and other-charge items.
inline constexpr std::string_view kBlockKind[] = {
    "TaxCodeForSale", "TaxCodeForPurchase", "CustomFields", "ApplicationFields", "SaveDataExtensions",
    "ObjectState", "ItemType", "ListID", "Name", "CollectionKey", "Errors", "UserData", "IsActive",
    "TimeCreated", "TimeModified", "EditSequence", "SalesTaxCode", "Parent", "Children", "FullName", "Sublevel",
    "HasSalesAndPurchase", "SalesOrPurchase", "SalesAndPurchase", "Validate"};

// SalesTaxCode follows Sublevel here, in place 21 counting from one, while in kBlockKind it stands
// 17th, ahead of Parent. The two lists therefore cannot share a common head beyond EditSequence.
inline constexpr std::string_view kInventory[] = {
    "TaxCodeForSale", "TaxCodeForPurchase", "CustomFields", "ApplicationFields", "SaveDataExtensions",
    "ObjectState", "ItemType", "ListID", "Name", "CollectionKey", "Errors", "UserData", "IsActive",
    "TimeCreated", "TimeModified", "EditSequence", "Parent", "Children", "FullName", "Sublevel", "SalesTaxCode",
    "IncomeAccount", "COGSAccount", "AssetAccount", "Vendor", "SalesDescription", "SalesPrice",
    "PurchaseDescription", "PurchaseCost", "ReOrderPoint", "QuantityOnHand", "QuantityOnSalesOrder",
    "AverageCost", "QuantityOnOrder", "Validate"};

// Matches kInventory up to PurchaseCost in place 29, then parts from it. ReOrderPoint is absent,
// so QuantityOnHand is 30th here and 31st there; BuildPoint and Components come in before
// Validate.
inline constexpr std::string_view kAssembly[] = {
    "TaxCodeForSale", "TaxCodeForPurchase", "CustomFields", "ApplicationFields", "SaveDataExtensions",
    "ObjectState", "ItemType", "ListID", "Name", "CollectionKey", "Errors", "UserData", "IsActive",
    "TimeCreated", "TimeModified", "EditSequence", "Parent", "Children", "FullName", "Sublevel", "SalesTaxCode",
    "IncomeAccount", "COGSAccount", "AssetAccount", "Vendor", "SalesDescription", "SalesPrice",
    "PurchaseDescription", "PurchaseCost", "QuantityOnHand", "QuantityOnSalesOrder", "AverageCost",
    "QuantityOnOrder", "BuildPoint", "Components", "Validate"};

// Starts at CustomFields, without the two tax code names that open the inventory lists, so Name is
// 7th and not 9th. The spellings PurchaseDesc and SalesDesc belong to this kind; the inventory
// lists spell the words out.
inline constexpr std::string_view kFixedAsset[] = {
    "CustomFields", "ApplicationFields", "SaveDataExtensions", "ObjectState", "ItemType", "ListID", "Name",
    "CollectionKey", "Errors", "UserData", "IsActive", "TimeCreated", "TimeModified", "EditSequence", "Parent",
    "Children", "FullName", "Sublevel", "AssetAccount", "AcquiredAsNew", "PurchaseDesc", "PurchaseDate",
    "PurchaseCost", "VendorOrPayeeName", "SalesDesc", "SalesDate", "SalesPrice", "SalesExpense", "AssetDesc",
    "Location", "PONumber", "SerialNumber", "WarrantyExpDate", "Notes", "AssetNumber", "CostBasis",
    "YearEndAccumulatedDepreciation", "YearEndBookValue", "Validate"};

// FullName sits right after UserData, in place 11, and pushes IsActive to 12. Parent, Children and
// Sublevel are not listed.
inline constexpr std::string_view kGroup[] = {
    "CustomFields", "ApplicationFields", "SaveDataExtensions", "ObjectState", "ItemType", "ListID", "Name",
    "CollectionKey", "Errors", "UserData", "FullName", "IsActive", "TimeCreated", "TimeModified", "EditSequence",
    "PrintItemsInGroup", "GroupLines", "Description", "Validate"};

// Shares its first fifteen names with kGroup, so a change in that stretch of one list makes their
// numbers differ.
inline constexpr std::string_view kSubtotal[] = {
    "CustomFields", "ApplicationFields", "SaveDataExtensions", "ObjectState", "ItemType", "ListID", "Name",
    "CollectionKey", "Errors", "UserData", "FullName", "IsActive", "TimeCreated", "TimeModified", "EditSequence",
    "Description", "Validate"};

// FullName comes after EditSequence here, in place 15, not after UserData as in kSalesTaxGroup.
// IsActive is thus 11th for a tax item and 12th for a tax group.
inline constexpr std::string_view kSalesTax[] = {
    "CustomFields", "ApplicationFields", "SaveDataExtensions", "ObjectState", "ItemType", "ListID", "Name",
    "CollectionKey", "Errors", "UserData", "IsActive", "TimeCreated", "TimeModified", "EditSequence", "FullName",
    "Description", "TaxRate", "Vendor", "Validate"};

// CalculateTax is part of the fixed order here but not in kSalesTax, where a member of that name
// would be numbered after Validate.
inline constexpr std::string_view kSalesTaxGroup[] = {
    "CustomFields", "ApplicationFields", "SaveDataExtensions", "ObjectState", "ItemType", "ListID", "Name",
    "CollectionKey", "Errors", "UserData", "FullName", "IsActive", "TimeCreated", "TimeModified", "EditSequence",
    "TaxRate", "GroupLines", "Description", "CalculateTax", "Validate"};

// TaxCode in front moves each later name on by one: CustomFields is 2nd and Name 8th, against 1st
// and 7th in kPayment.
inline constexpr std::string_view kDiscount[] = {
    "TaxCode", "CustomFields", "ApplicationFields", "SaveDataExtensions", "ObjectState", "ItemType", "ListID",
    "Name", "CollectionKey", "Errors", "UserData", "IsActive", "TimeCreated", "TimeModified", "EditSequence",
    "Account", "SalesTaxCode", "Parent", "Children", "FullName", "Sublevel", "Description", "Amount",
    "AmountIsPercent", "Validate"};

// Validate ends this list like the others. Inserting a name ahead of it renumbers Validate and
// whatever follows the insertion; a name left out of the list is placed after it.
inline constexpr std::string_view kPayment[] = {
    "CustomFields", "ApplicationFields", "SaveDataExtensions", "ObjectState", "ItemType", "ListID", "Name",
    "CollectionKey", "Errors", "UserData", "FullName", "IsActive", "TimeCreated", "TimeModified", "EditSequence",
    "DepositToAccount", "PaymentMethod", "Description", "Validate"};

}  // namespace tandrel::item_orders
