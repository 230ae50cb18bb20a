/*
 * Runs the item list: queries by kind, makers for service, non-inventory and other-charge items,
 * renaming, deletion and the automation entry points. A query first turns the item type into a
 * stem and stores it with an export flag; that pair is state of the list and stays for later use.
 * Answer records are then matched by element name to the class to create. Makers fill an item
 * completely before adding it. Rename keeps keys, parents and child lists in step. The automation
 * wrappers fill in omitted arguments and call the plain methods.
 */
#include "tandrel/items/Items.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "com/dispatch.h"
#include "com/error.h"
#include "com/safearray.h"
#include "tandrel/items/ItemDiscount.h"
#include "tandrel/items/ItemGroup.h"
#include "tandrel/items/ItemPayment.h"
#include "tandrel/items/ItemSalesTax.h"
#include "tandrel/items/ItemSalesTaxGroup.h"
#include "tandrel/items/ItemSubtotal.h"
#include "tandrel/Conversions.h"
#include "tandrel/Errors.h"
#include "tandrel/Gates.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

namespace {

// The stems by item type 1 to 12.
constexpr const char* kByType[] = {"ItemService",  "ItemInventory",  "ItemNonInventory",  "ItemOtherCharge",
                                   "ItemSubtotal", "ItemGroup",      "ItemDiscount",      "ItemPayment",
                                   "ItemSalesTax", "ItemSalesTaxGroup", "ItemInventoryAssembly", "ItemFixedAsset"};

// Counts the colon-separated names in the parent's path: none for a top-level item, 1 for "A", 2
// for "A:B". The result is the sublevel of an item placed under that parent.
std::int16_t NameLevels(const std::string& parent) {
  if (parent.empty()) return 0;
  return static_cast<std::int16_t>(std::count(parent.begin(), parent.end(), ':') + 1);
}

}  // namespace

void Items::SetQueryKind(std::int32_t itemType, bool exportByKind) {
  // StemOf raises on a bad type before either field is assigned, so the earlier kind survives a
  // refusal.
  stem_ = StemOf(itemType);
  exportByKind_ = exportByKind;
}

std::string Items::StemOf(std::int32_t itemType) {
  if (itemType == 0) return "Item";
  if (itemType < 1 || itemType > 12) RaiseLibraryError("Items", "Bad type in GetByType");
  // The table counts from 0 and types from 1: type 1 gives "ItemService" and type 12
  // "ItemFixedAsset". Type 0 was answered above with the stem for all kinds.
  return kByType[itemType - 1];
}

void Items::SetIncludeDataExtensions(bool value) {
  RequireVersion(20000);
  includeDataExtensions_ = value;
}

// The plain default, with no record to look at, is a service item.
com::ComPtr<qcListObject> Items::NewElement() const { return com::MakeObject<ItemService>(); }

// The element name alone decides the class. A mixed answer can therefore hold different kinds side
// by side, and a new kind needs a branch here or its records raise an error.
com::ComPtr<qcListObject> Items::NewElementFor(const xml::Node& record) {
  const std::string name = record.baseName();
  if (name == "ItemServiceRet") return com::MakeObject<ItemService>();
  if (name == "ItemNonInventoryRet") return com::MakeObject<ItemNonInventory>();
  if (name == "ItemOtherChargeRet") return com::MakeObject<ItemOtherCharge>();
  if (name == "ItemInventoryRet") return com::MakeObject<ItemInventory>();
  if (name == "ItemSubtotalRet") return com::MakeObject<ItemSubtotal>();
  if (name == "ItemDiscountRet") return com::MakeObject<ItemDiscount>();
  if (name == "ItemPaymentRet") return com::MakeObject<ItemPayment>();
  if (name == "ItemSalesTaxRet") return com::MakeObject<ItemSalesTax>();
  if (name == "ItemSalesTaxGroupRet") return com::MakeObject<ItemSalesTaxGroup>();
  if (name == "ItemGroupRet") return com::MakeObject<ItemGroup>();
  if (name == "ItemInventoryAssemblyRet") return com::MakeObject<ItemAssembly>();
  if (name == "ItemFixedAssetRet") return com::MakeObject<ItemFixedAsset>();
  RaiseLibraryError("Items", "Unknown Item");
}

// ---- queries ----

// The whole list, or one kind's: the members and errors go first, whatever the kind, so a
// refused kind or a failed query leaves the collection empty.
std::int32_t Items::GetAll(std::int32_t ItemType, std::int32_t MaxReturned, const std::string& sMDBPath) {
  Clear();
  Errors()->Clear();
  SetQueryKind(ItemType);
  return qcList::GetAll(MaxReturned, sMDBPath);
}

std::int32_t Items::GetActive(std::int32_t ItemType, std::int32_t MaxReturned, const std::string& sMDBPath) {
  Clear();
  Errors()->Clear();
  SetQueryKind(ItemType);
  return qcList::GetActive(MaxReturned, sMDBPath);
}

std::int32_t Items::GetByNameRange(const std::string& FromName, const std::string& ToName, std::int32_t MaxReturned,
                                   const std::string& sMDBPath, std::int32_t ItemType) {
  // Passes true for the export flag, as the name match does; the other queries by kind leave it at
  // the default.
  SetQueryKind(ItemType, true);
  return qcList::GetByNameRange(FromName, ToName, MaxReturned, sMDBPath);
}

std::int32_t Items::GetByNameMatch(const std::string& MatchString, std::int32_t MatchType, std::int32_t MaxReturned,
                                   const std::string& sMDBPath, std::int32_t ItemType) {
  // The kind is checked before the errors are cleared, so a bad item type raises with the previous
  // errors still in the list. The date query works the other way round.
  SetQueryKind(ItemType, true);
  Errors()->Clear();  // also when the match type is refused
  return qcList::GetByNameMatch(MatchString, MatchType, MaxReturned, sMDBPath);
}

std::int32_t Items::GetByDateSpan(com::Date FromDate, com::Date ToDate, std::int32_t MaxReturned,
                                  const std::string& sMDBPath, std::int32_t ItemType) {
  Errors()->Clear();  // before the kind is checked
  SetQueryKind(ItemType);
  return qcList::GetByDateSpan(FromDate, ToDate, MaxReturned, sMDBPath);
}

std::int32_t Items::GetByListIDs(const std::vector<std::string>& ListIDs, const std::string& sMDBPath) {
  Errors()->Clear();
  // Always `ItemQueryRq`, whatever kind the last query had; the kind stays as it was.
  const std::pair<std::string, bool> kind{stem_, exportByKind_};
  // The stem is list state, so it is swapped for the length of this query and must be put back on
  // every way out. A new early return in this method would have to restore it too.
  stem_ = "Item";
  exportByKind_ = false;
  std::int32_t count = 0;
  try {
    // No ids leave the query without a filter: the package answers with every item.
    count = QueryWith(
        [&](xmlBldr& b) {
          for (const auto& id : ListIDs) b.CreateElement("ListID", id);
          WriteFilterDataExt(b);
        },
        sMDBPath);
  } catch (...) {
    // Restored before rethrowing: a failed query must not leave the list asking for all kinds.
    std::tie(stem_, exportByKind_) = kind;
    throw;
  }
  std::tie(stem_, exportByKind_) = kind;
  return count;
}

// ---- adding, renaming and deleting ----

void Items::AddItem(const com::ComPtr<qcItem>& item, const std::string& name, const std::string& parent) {
  item->SetName(name);
  if (!parent.empty()) item->SetParent(parent);
  item->SetSublevel(NameLevels(parent));
  AddNew(item);
}

void Items::FillSalesOrPurchase(BlockItem& item, const std::string& Description, float Amount,
                                const std::string& Account, const std::string& SalesTaxCode, bool IsActive) {
  // Chooses the block before it is fetched: the flag says which of the two blocks the item has,
  // and the lines below fill that one.
  item.SetHasSalesAndPurchase(false);
  item.SetIsActive(IsActive);
  item.SetSalesTaxCode(SalesTaxCode);
  auto block = item.SalesOrPurchase();
  block->SetAccount(Account);
  block->SetDescription(Description);
  block->SetAmount(Amount);
}

// The accounts, descriptions and vendor are all plain strings, so two swapped arguments still
// compile. Keep the order the same here, in MakeSalesAndPurchase and in the three callers.
void Items::FillSalesAndPurchase(BlockItem& item, const std::string& SalesTaxCode, const std::string& ExpenseAccount,
                                 const std::string& IncomeAccount, float PurchaseCost,
                                 const std::string& PurchaseDescription, float SalesPrice,
                                 const std::string& SalesDescription, const std::string& Vendor, bool IsActive) {
  // The counterpart of the choice in FillSalesOrPurchase: this flag must be true before
  // SalesAndPurchase is asked for.
  item.SetHasSalesAndPurchase(true);
  item.SetIsActive(IsActive);
  item.SetSalesTaxCode(SalesTaxCode);
  auto block = item.SalesAndPurchase();
  block->SetExpenseAccount(ExpenseAccount);
  block->SetIncomeAccount(IncomeAccount);
  block->SetPurchaseCost(PurchaseCost);
  block->SetPurchaseDescription(PurchaseDescription);
  block->SetSalesDescription(SalesDescription);
  block->SetSalesPrice(SalesPrice);
  block->SetVendor(Vendor);
}

// T has to derive from BlockItem, as the filler takes it by that reference. The template is
// defined in this source file, so other files cannot instantiate it from a declaration alone.
template <class T>
com::ComPtr<T> Items::MakeSalesOrPurchase(const std::string& Name, const std::string& Parent,
                                          const std::string& Description, float Amount, bool AmountIsPercent,
                                          const std::string& Account, const std::string& SalesTaxCode,
                                          bool IsActive) {
  Errors()->Clear();
  // Comes before the item is made, so a refusal adds nothing; the old errors are gone by then.
  RequireMaster();
  auto item = com::MakeObject<T>();
  FillSalesOrPurchase(*item, Description, Amount, Account, SalesTaxCode, IsActive);
  // The filler has no parameter for the percent flag, so it is set here, after the amount and
  // still before the item joins the list.
  item->SalesOrPurchase()->SetAmountIsPercent(AmountIsPercent);
  AddItem(item, Name, Parent);
  return item;
}

template <class T>
com::ComPtr<T> Items::MakeSalesAndPurchase(const std::string& Name, const std::string& Parent,
                                           const std::string& SalesTaxCode, const std::string& ExpenseAccount,
                                           const std::string& IncomeAccount, float PurchaseCost,
                                           const std::string& PurchaseDescription, float SalesPrice,
                                           const std::string& SalesDescription, const std::string& Vendor,
                                           bool IsActive) {
  Errors()->Clear();
  RequireMaster();
  auto item = com::MakeObject<T>();
  FillSalesAndPurchase(*item, SalesTaxCode, ExpenseAccount, IncomeAccount, PurchaseCost, PurchaseDescription,
                       SalesPrice, SalesDescription, Vendor, IsActive);
  // Reached only when every setter has succeeded; an exception in the filler leaves the list as it
  // was.
  AddItem(item, Name, Parent);
  return item;
}

com::ComPtr<ItemService> Items::AddServiceWithSalesOrPurchase(const std::string& Name, const std::string& Parent,
                                                              const std::string& Description, float Amount,
                                                              const std::string& Account,
                                                              const std::string& SalesTaxCode, bool IsActive) {
  // The false is the percent flag: a service amount is a price. Only the other-charge maker lets
  // the caller choose.
  return MakeSalesOrPurchase<ItemService>(Name, Parent, Description, Amount, false, Account, SalesTaxCode, IsActive);
}

com::ComPtr<ItemNonInventory> Items::AddNonInventoryWithSalesOrPurchase(
    const std::string& Name, const std::string& Parent, const std::string& Description, float Price,
    const std::string& Account, const std::string& SalesTaxCode, bool IsActive) {
  // The price travels as the block's amount, and as with services it is not a percentage.
  return MakeSalesOrPurchase<ItemNonInventory>(Name, Parent, Description, Price, false, Account, SalesTaxCode,
                                               IsActive);
}

com::ComPtr<ItemOtherCharge> Items::AddOtherChargeWithSalesOrPurchase(
    const std::string& Name, const std::string& Parent, const std::string& Description, float Amount,
    bool AmountIsPercent, const std::string& Account, const std::string& SalesTaxCode, bool IsActive) {
  // The caller's percent flag is passed on, so an Amount of 10 can mean ten percent or a price of
  // 10.
  return MakeSalesOrPurchase<ItemOtherCharge>(Name, Parent, Description, Amount, AmountIsPercent, Account,
                                              SalesTaxCode, IsActive);
}

com::ComPtr<ItemService> Items::AddServiceWithSalesAndPurchase(
    const std::string& Name, const std::string& Parent, const std::string& SalesTaxCode,
    const std::string& ExpenseAccount, const std::string& IncomeAccount, float PurchaseCost,
    const std::string& PurchaseDescription, float SalesPrice, const std::string& SalesDescription,
    const std::string& Vendor, bool IsActive) {
  return MakeSalesAndPurchase<ItemService>(Name, Parent, SalesTaxCode, ExpenseAccount, IncomeAccount, PurchaseCost,
                                           PurchaseDescription, SalesPrice, SalesDescription, Vendor, IsActive);
}

com::ComPtr<ItemNonInventory> Items::AddNonInventoryWithSalesAndPurchase(
    const std::string& Name, const std::string& Parent, const std::string& SalesTaxCode,
    const std::string& ExpenseAccount, const std::string& IncomeAccount, float PurchaseCost,
    const std::string& PurchaseDescription, float SalesPrice, const std::string& SalesDescription,
    const std::string& Vendor, bool IsActive) {
  return MakeSalesAndPurchase<ItemNonInventory>(Name, Parent, SalesTaxCode, ExpenseAccount, IncomeAccount, PurchaseCost,
                                                PurchaseDescription, SalesPrice, SalesDescription, Vendor, IsActive);
}

com::ComPtr<ItemOtherCharge> Items::AddOtherChargeWithSalesAndPurchase(
    const std::string& Name, const std::string& Parent, const std::string& SalesTaxCode,
    const std::string& ExpenseAccount, const std::string& IncomeAccount, float PurchaseCost,
    const std::string& PurchaseDescription, float SalesPrice, const std::string& SalesDescription,
    const std::string& Vendor, bool IsActive) {
  return MakeSalesAndPurchase<ItemOtherCharge>(Name, Parent, SalesTaxCode, ExpenseAccount, IncomeAccount, PurchaseCost,
                                               PurchaseDescription, SalesPrice, SalesDescription, Vendor, IsActive);
}


// Returns false when the new full name is already found, with the item untouched. Otherwise the
// item, everything below it and the child lists are updated in an order that matters, since later
// steps compare against names set by earlier ones.
bool Items::Rename(qcListObject& Item, const std::string& NewName) {
  const std::string parent = Item.Parent();
  const std::string oldFull = Item.FullName();
  // Only the last part of the path changes: parent "A:B" and new name "C" give "A:B:C".
  const std::string newFull = parent.empty() ? NewName : parent + ":" + NewName;
  if (GetByFullName(newFull)) return false;
  // A new item (by its own state) takes the name alone and stays under the key it was added by.
  const auto* item = dynamic_cast<const qcItem*>(&Item);
  if ((item ? item->ItemObjectState() : Item.ObjectState()) == qoObjectStateNew) {
    Item.SetName(NewName);
    return true;
  }
  // Any other item must be held under its full name: the list's lookup error otherwise.
  if (IndexOf(&Item) == 0) qcList::Item(com::Variant(oldFull));
  // The new key first, so a clash changes nothing; then the sub-items under their new names.
  Rekey(Item, newFull);
  Item.SetName(NewName);
  Item.SetObjectState(qoObjectStateDirty);
  for (const auto& element : Elements()) {
    const std::string under = element->Parent();
    // Takes direct children, whose parent equals the old name, and deeper ones, whose parent
    // continues it after a colon. The colon keeps an item under "Laboratory" out of a rename of
    // "Labor".
    if (under != oldFull && under.rfind(oldFull + ":", 0) != 0) continue;
    // Swaps the leading part and keeps the rest: when "A" becomes "X", parent "A:B" leaves ":B"
    // and turns into "X:B".
    element->SetParent(newFull + under.substr(oldFull.size()));
    // Follows SetParent, because the key is to be the full name under the new parent.
    Rekey(*element, element->FullName());
  }
  // The parent lists the item under its new name, and the item its sub-items.
  if (!parent.empty() && ItemExists(com::Variant(parent))) {
    // The parent was tested with ItemExists first, since asking for a missing one raises. A parent
    // outside the collection is left alone.
    if (auto children = qcList::Item(com::Variant(parent))->Children()) {
      if (children->ItemExists(com::Variant(oldFull))) children->Remove(com::Variant(oldFull));
      children->Add(newFull, ListType());
    }
  }
  // A kind that holds no children (a fixed asset) has none to list.
  if (const auto children = Item.Children()) {
    // The list is rebuilt from the elements, whose parents already carry the new name after the
    // loop above. Only direct children match; an item two levels down belongs to its own parent's
    // list.
    children->Clear();
    for (const auto& element : Elements())
      if (element->Parent() == newFull) children->Add(element->FullName(), ListType());
  }
  return true;
}

std::int32_t Items::Delete(const std::string& ListID, std::int32_t ItemType, bool bRemove) {
  // Types outside 1 to 10 are refused before DeleteAs is called, a narrower range than the 0 to 12
  // that queries accept.
  if (ItemType < 1 || ItemType > 10)
    com::Raise(static_cast<std::int32_t>(0x8004044Du), "Item", "Invalid item type specified");
  // DeleteAs is given the type moved up by two, so 1 goes on as 3 and 10 as 12.
  return DeleteAs(ListID, ItemType + 2, bRemove);
}

// ---- automation ----

std::int32_t Items::GetAllMember(std::optional<std::int32_t> type, std::optional<std::int32_t> max,
                                 std::optional<std::string> path) {
  // An omitted type becomes 0, the stem for all kinds.
  return GetAll(type.value_or(0), max.value_or(0), path.value_or(""));
}
std::int32_t Items::GetActiveMember(std::optional<std::int32_t> type, std::optional<std::int32_t> max,
                                    std::optional<std::string> path) {
  return GetActive(type.value_or(0), max.value_or(0), path.value_or(""));
}
std::int32_t Items::GetByNameRangeItems(const std::string& from, const std::string& to, std::optional<std::int32_t> max,
                                        std::optional<std::string> path, std::optional<std::int32_t> type) {
  // The type comes last in this wrapper and in the match and date ones, but first in GetAllMember
  // and GetActiveMember.
  return GetByNameRange(from, to, max.value_or(0), path.value_or(""), type.value_or(0));
}
std::int32_t Items::GetByNameMatchItems(const std::string& match, std::int32_t how, std::optional<std::int32_t> max,
                                        std::optional<std::string> path, std::optional<std::int32_t> type) {
  return GetByNameMatch(match, how, max.value_or(0), path.value_or(""), type.value_or(0));
}
std::int32_t Items::GetByDateSpanItems(com::Date from, com::Date to, std::optional<std::int32_t> max,
                                       std::optional<std::string> path, std::optional<std::int32_t> type) {
  return GetByDateSpan(from, to, max.value_or(0), path.value_or(""), type.value_or(0));
}
std::int32_t Items::GetByListIDsMember(const com::Variant& ids, std::optional<std::string> path) {
  return GetByListIDs(ArrayTexts(ids), path.value_or(""));
}
bool Items::RenameMember(com::Variant& item, const std::string& name) {
  // An object variable set to Nothing is not a type error: the name is looked up, the result
  // dropped, and false returned.
  if (item.IsObject() && !item.ToDispatch()) {
    GetByFullName(name);  // asked first, as for an item
    return false;
  }
  auto* element = dynamic_cast<qcListObject*>(item.ToDispatch().get());
  // An object that is not a list object ends here as a type mismatch, before Rename is entered.
  if (!element) com::RaiseTypeMismatch("Item");
  return Rename(*element, name);
}
std::int32_t Items::DeleteItemMember(const std::string& id, std::int32_t type, std::optional<bool> remove) {
  // Leaving out the last argument counts as true.
  return Delete(id, type, remove.value_or(true));
}

}  // namespace tandrel
