// `Items` by automation: its members by name, every argument of the typed constructors
// optional (empty, 0 or False when left out; the active flag True).
#include "com/dispatch.h"
#include "tandrel/items/Items.h"

namespace tandrel {

namespace {
using Text = std::optional<std::string>;
using Real = std::optional<float>;
using Flag = std::optional<bool>;
using Money = std::optional<com::Currency>;
using When = std::optional<com::Date>;

// An omitted text and an explicit empty one both come out as "", so the typed constructors cannot
// tell the two apart.
std::string T(const Text& v) { return v.value_or(""); }
// Gives 0 for an omitted number. What 0 then means is up to the constructor that gets it:
// AddInventory skips its reorder setter at 0, while AddAssembly still sets a build point of 0.
float R(const Real& v) { return v.value_or(0); }
// The active flag is the one flag that defaults to true. The other flags in these members use
// value_or(false), so running one of them through this helper would flip its default.
bool Active(const Flag& v) { return v.value_or(true); }
}  // namespace

// Table publishes this as AddServiceWithSalesOrPurchase. Name, parent, description, account and
// tax code share one type, so two swapped arguments would still compile; keep the order of the
// call equal to that of the typed constructor.
com::ComPtr<ItemService> Items::AddServiceMember(Text name, Text parent, Text desc, Real amount, Text account, Text tax,
                                                 Flag active) {
  return AddServiceWithSalesOrPurchase(T(name), T(parent), T(desc), R(amount), T(account), T(tax), Active(active));
}
com::ComPtr<ItemNonInventory> Items::AddNonInventoryMember(Text name, Text parent, Text desc, Real price, Text account,
                                                           Text tax, Flag active) {
  return AddNonInventoryWithSalesOrPurchase(T(name), T(parent), T(desc), R(price), T(account), T(tax), Active(active));
}
// The percent flag sits between the amount and the account and is false when left out, so a bare 5
// goes on as an amount of 5 and not as 5 percent.
com::ComPtr<ItemOtherCharge> Items::AddOtherChargeMember(Text name, Text parent, Text desc, Real amount, Flag percent,
                                                         Text account, Text tax, Flag active) {
  return AddOtherChargeWithSalesOrPurchase(T(name), T(parent), T(desc), R(amount), percent.value_or(false), T(account),
                                           T(tax), Active(active));
}
// In this and the two other sales-and-purchase forms the tax code comes before the accounts,
// expense before income, and cost before price. Neighbours share a type, so only their position
// keeps a cost of 3 and a price of 5 from changing places.
com::ComPtr<ItemService> Items::AddServiceBothMember(Text name, Text parent, Text tax, Text expense, Text income,
                                                     Real cost, Text costDesc, Real price, Text priceDesc, Text vendor,
                                                     Flag active) {
  return AddServiceWithSalesAndPurchase(T(name), T(parent), T(tax), T(expense), T(income), R(cost), T(costDesc),
                                        R(price), T(priceDesc), T(vendor), Active(active));
}
com::ComPtr<ItemNonInventory> Items::AddNonInventoryBothMember(Text name, Text parent, Text tax, Text expense,
                                                               Text income, Real cost, Text costDesc, Real price,
                                                               Text priceDesc, Text vendor, Flag active) {
  return AddNonInventoryWithSalesAndPurchase(T(name), T(parent), T(tax), T(expense), T(income), R(cost), T(costDesc),
                                             R(price), T(priceDesc), T(vendor), Active(active));
}
com::ComPtr<ItemOtherCharge> Items::AddOtherChargeBothMember(Text name, Text parent, Text tax, Text expense,
                                                             Text income, Real cost, Text costDesc, Real price,
                                                             Text priceDesc, Text vendor, Flag active) {
  return AddOtherChargeWithSalesAndPurchase(T(name), T(parent), T(tax), T(expense), T(income), R(cost), T(costDesc),
                                            R(price), T(priceDesc), T(vendor), Active(active));
}
// Takes no parent, because AddSubTotal files the item with an empty one.
com::ComPtr<ItemSubtotal> Items::AddSubTotalMember(Text name, Text desc, Flag active) {
  return AddSubTotal(T(name), T(desc), Active(active));
}
// The amount is Currency, not float, so it does not go through R; when left out it becomes a
// value-initialized Currency. Account comes before description here, the reverse of the
// sales-or-purchase forms, and both are text.
com::ComPtr<ItemDiscount> Items::AddDiscountMember(Text name, Text parent, Text account, Text desc, Money amount,
                                                   Flag percent, Text tax, Flag active) {
  return AddDiscount(T(name), T(parent), T(account), T(desc), amount.value_or(com::Currency{}), percent.value_or(false),
                     T(tax), Active(active));
}
com::ComPtr<ItemPayment> Items::AddPaymentMember(Text name, Text desc, Text method, Text account, Flag active) {
  return AddPayment(T(name), T(desc), T(method), T(account), Active(active));
}
// The rate stays Currency all the way to SetTaxRate, with no float step in between that could
// round it.
com::ComPtr<ItemSalesTax> Items::AddSalesTaxMember(Text name, Text desc, Money rate, Text vendor, Flag active) {
  return AddSalesTax(T(name), T(desc), rate.value_or(com::Currency{}), T(vendor), Active(active));
}
com::ComPtr<ItemSalesTaxGroup> Items::AddSalesTaxGroupMember(Text name, Text desc, Flag active) {
  return AddSalesTaxGroup(T(name), T(desc), Active(active));
}
// The two flags have opposite defaults: a call that gives only a name makes an active group whose
// print flag is false.
com::ComPtr<ItemGroup> Items::AddGroupMember(Text name, Text desc, Flag print, Flag active) {
  return AddGroup(T(name), T(desc), print.value_or(false), Active(active));
}
// Once R has run, an omitted reorder point and a passed 0 look alike, and AddInventory sets
// neither on the item; a passed 12 is set.
com::ComPtr<ItemInventory> Items::AddInventoryMember(Text name, Text income, Text cogs, Text asset, Text parent,
                                                     Real cost, Text costDesc, Real price, Text priceDesc,
                                                     Real reorder, Text tax, Text vendor, Flag active) {
  return AddInventory(T(name), T(income), T(cogs), T(asset), T(parent), R(cost), T(costDesc), R(price), T(priceDesc),
                      R(reorder), T(tax), T(vendor), Active(active));
}
// Matches AddInventoryMember position for position, with the build point in the slot of the
// reorder point. Both are floats, so the compiler would not notice a mix-up of the two.
com::ComPtr<ItemAssembly> Items::AddAssemblyMember(Text name, Text income, Text cogs, Text asset, Text parent,
                                                   Real cost, Text costDesc, Real price, Text priceDesc, Real build,
                                                   Text tax, Text vendor, Flag active) {
  return AddAssembly(T(name), T(income), T(cogs), T(asset), T(parent), R(cost), T(costDesc), R(price), T(priceDesc),
                     R(build), T(tax), T(vendor), Active(active));
}
// Unlike the other Add members this one has no active flag, and AddFixedAsset sets none. The
// arguments are gathered in a FixedAssetFields, so from here on each value is matched by field
// name and no longer by position.
com::ComPtr<ItemFixedAsset> Items::AddFixedAssetMember(Text name, Flag asNew, Text account, Text assetDesc,
                                                       Text assetNumber, Real costBasis, Text location, Text notes,
                                                       Text poNumber, Real cost, When purchased, Text costDesc,
                                                       When sold, Text saleDesc, Money saleExpense, Real price,
                                                       Text serial, Text vendor, When warranty, Money depreciation,
                                                       Money bookValue) {
  FixedAssetFields f;
  f.AcquiredAsNew = asNew.value_or(false);
  f.AssetAccount = T(account);
  f.AssetDesc = T(assetDesc);
  f.AssetNumber = T(assetNumber);
  f.CostBasis = R(costBasis);
  f.Location = T(location);
  f.Notes = T(notes);
  f.PONumber = T(poNumber);
  f.PurchaseCost = R(cost);
  // An omitted date becomes a default com::Date. AddFixedAsset hands it to the setter without
  // testing it, so the purchase, sale and warranty dates are set on the item whether or not the
  // caller gave them.
  f.PurchaseDate = purchased.value_or(com::Date{});
  f.PurchaseDesc = T(costDesc);
  f.SalesDate = sold.value_or(com::Date{});
  f.SalesDesc = T(saleDesc);
  // Still Currency at this point; AddFixedAsset narrows it to float when it calls the setter.
  f.SalesExpense = saleExpense.value_or(com::Currency{});
  f.SalesPrice = R(price);
  f.SerialNumber = T(serial);
  f.VendorOrPayeeName = T(vendor);
  f.WarrantyExpDate = warranty.value_or(com::Date{});
  f.YearEndAccumulatedDepreciation = depreciation.value_or(com::Currency{});
  f.YearEndBookValue = bookValue.value_or(com::Currency{});
  return AddFixedAsset(T(name), f);
}

// Maps the automation names to members. The published name often differs from the C++ one:
// AddGroup leads to AddGroupMember, which fills the defaults, and Commit leads to
// CommitOptionalMember, while Commit2 is bound directly. ScriptCastObject and CastObject share one
// member. Item is overloaded, so the cast picks the form that takes a Variant; DISPID_VALUE makes
// it the default member, and DISPID_NEWENUM is what For Each looks up.
const com::DispatchTable& Items::Table() const {
  using I = Items;
  // Built on the first call and then shared by every Items object. That works because the entries
  // are member pointers and hold nothing of a particular instance.
  static const auto table =
      com::DispatchTable::Build<I>("Items")
          .Get("CustomFieldNames", &I::CustomFieldNamesMember)
          .Property("IncludeDataExtensions", &I::IncludeDataExtensions, &I::SetIncludeDataExtensions)
          .Method("ScriptCastObject", &I::CastObjectMember)
          .Method("CastObject", &I::CastObjectMember)
          .Get("Errors", &I::Errors)
          .Get("ItemExists", &I::ItemExists)
          .Method("Item", static_cast<com::ComPtr<qcListObject> (I::*)(const com::Variant&) const>(&I::Item),
                  com::DISPID_VALUE)
          .Method("Clear", &I::Clear)
          .Get("Count", &I::Count)
          .Get("NewEnum", &I::NewEnum, com::DISPID_NEWENUM)
          .Method("Rename", &I::RenameMember)
          .Method("Remove", &I::Remove)
          .Method("AddExisting", &I::AddExistingMember)
          .Method("AddDiscount", &I::AddDiscountMember)
          .Method("AddGroup", &I::AddGroupMember)
          .Method("AddInventory", &I::AddInventoryMember)
          .Method("AddAssembly", &I::AddAssemblyMember)
          .Method("AddNonInventoryWithSalesOrPurchase", &I::AddNonInventoryMember)
          .Method("AddNonInventoryWithSalesAndPurchase", &I::AddNonInventoryBothMember)
          .Method("AddOtherChargeWithSalesOrPurchase", &I::AddOtherChargeMember)
          .Method("AddOtherChargeWithSalesAndPurchase", &I::AddOtherChargeBothMember)
          .Method("AddServiceWithSalesOrPurchase", &I::AddServiceMember)
          .Method("AddServiceWithSalesAndPurchase", &I::AddServiceBothMember)
          .Method("AddPayment", &I::AddPaymentMember)
          .Method("AddSalesTax", &I::AddSalesTaxMember)
          .Method("AddSalesTaxGroup", &I::AddSalesTaxGroupMember)
          .Method("AddSubTotal", &I::AddSubTotalMember)
          .Method("AddFixedAsset", &I::AddFixedAssetMember)
          .Method("Delete", &I::DeleteItemMember)
          .Method("GetAll", &I::GetAllMember)
          .Method("GetActive", &I::GetActiveMember)
          .Method("GetByFullName", &I::FullNameForm)
          .Method("GetByListID", &I::ListIDForm)
          .Method("GetByListIDs", &I::GetByListIDsMember)
          .Method("GetByNameRange", &I::GetByNameRangeItems)
          .Method("GetByNameMatch", &I::GetByNameMatchItems)
          .Method("GetByDateSpan", &I::GetByDateSpanItems)
          .Method("Commit2", &I::Commit2)
          .Method("Commit", &I::CommitOptionalMember)
          .Method("Validate", &I::Validate)
          .Done();
  return table;
}

}  // namespace tandrel
