// `Items`: the items of every kind in one list keyed by full name. A reply's records become
// objects of their kind; queries may be limited to one kind, and the kind of the last query
// that named one stays until another query sets it. The master makes new items, renames,
// deletes and commits them in one message; a load replaces every member, on the master too.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "com/variant.h"
#include "tandrel/items/ItemAssembly.h"
#include "tandrel/items/ItemDiscount.h"
#include "tandrel/items/ItemFixedAsset.h"
#include "tandrel/items/ItemGroup.h"
#include "tandrel/items/ItemInventory.h"
#include "tandrel/items/ItemNonInventory.h"
#include "tandrel/items/ItemOtherCharge.h"
#include "tandrel/items/ItemPayment.h"
#include "tandrel/items/ItemSalesTax.h"
#include "tandrel/items/ItemSalesTaxGroup.h"
#include "tandrel/items/ItemService.h"
#include "tandrel/items/ItemSubtotal.h"
#include "tandrel/CustomFieldNames.h"
#include "tandrel/qcList.h"

namespace tandrel {

inline constexpr ListTraits kItemTraits{"Item", 4, 45, true, true};

class Items : public qcList {
 public:
  Items() : qcList(kItemTraits) {}

  bool IncludeDataExtensions() const { return includeDataExtensions_; }
  void SetIncludeDataExtensions(bool value);  // from qbXML 2.0
  // `ItemType` 0 asks for every kind, 1 to 12 for one; another raises "Bad type in GetByType".
  std::int32_t GetAll(std::int32_t ItemType = 0, std::int32_t MaxReturned = 0, const std::string& sMDBPath = {});
  std::int32_t GetActive(std::int32_t ItemType = 0, std::int32_t MaxReturned = 0, const std::string& sMDBPath = {});
  std::int32_t GetByNameRange(const std::string& FromName, const std::string& ToName, std::int32_t MaxReturned = 0,
                              const std::string& sMDBPath = {}, std::int32_t ItemType = 0);
  std::int32_t GetByNameMatch(const std::string& MatchString, std::int32_t MatchType, std::int32_t MaxReturned = 0,
                              const std::string& sMDBPath = {}, std::int32_t ItemType = 0);
  std::int32_t GetByDateSpan(com::Date FromDate, com::Date ToDate, std::int32_t MaxReturned = 0,
                             const std::string& sMDBPath = {}, std::int32_t ItemType = 0);
  // No ids: nothing is sent.
  std::int32_t GetByListIDs(const std::vector<std::string>& ListIDs, const std::string& sMDBPath = {});
  // The stem of the request the queries send: "Item" or the kind's.
  const std::string& QueryKind() const { return stem_; }
  com::ComPtr<ItemService> AddServiceWithSalesOrPurchase(const std::string& Name, const std::string& Parent = {},
                                                         const std::string& Description = {}, float Amount = 0,
                                                         const std::string& Account = {},
                                                         const std::string& SalesTaxCode = {}, bool IsActive = true);
  com::ComPtr<ItemService> AddServiceWithSalesAndPurchase(
      const std::string& Name, const std::string& Parent = {}, const std::string& SalesTaxCode = {},
      const std::string& ExpenseAccount = {}, const std::string& IncomeAccount = {}, float PurchaseCost = 0,
      const std::string& PurchaseDescription = {}, float SalesPrice = 0, const std::string& SalesDescription = {},
      const std::string& Vendor = {}, bool IsActive = true);
  com::ComPtr<ItemNonInventory> AddNonInventoryWithSalesOrPurchase(
      const std::string& Name, const std::string& Parent = {}, const std::string& Description = {}, float Price = 0,
      const std::string& Account = {}, const std::string& SalesTaxCode = {}, bool IsActive = true);
  com::ComPtr<ItemNonInventory> AddNonInventoryWithSalesAndPurchase(
      const std::string& Name, const std::string& Parent = {}, const std::string& SalesTaxCode = {},
      const std::string& ExpenseAccount = {}, const std::string& IncomeAccount = {}, float PurchaseCost = 0,
      const std::string& PurchaseDescription = {}, float SalesPrice = 0, const std::string& SalesDescription = {},
      const std::string& Vendor = {}, bool IsActive = true);
  // The other-charge constructors: only the sales-or-purchase one takes a percentage.
  com::ComPtr<ItemOtherCharge> AddOtherChargeWithSalesOrPurchase(
      const std::string& Name, const std::string& Parent = {}, const std::string& Description = {}, float Amount = 0,
      bool AmountIsPercent = false, const std::string& Account = {}, const std::string& SalesTaxCode = {},
      bool IsActive = true);
  com::ComPtr<ItemOtherCharge> AddOtherChargeWithSalesAndPurchase(
      const std::string& Name, const std::string& Parent = {}, const std::string& SalesTaxCode = {},
      const std::string& ExpenseAccount = {}, const std::string& IncomeAccount = {}, float PurchaseCost = 0,
      const std::string& PurchaseDescription = {}, float SalesPrice = 0, const std::string& SalesDescription = {},
      const std::string& Vendor = {}, bool IsActive = true);
  // The constructors of the kinds without blocks, on the master.
  com::ComPtr<ItemSubtotal> AddSubTotal(const std::string& Name = {}, const std::string& Description = {},
                                        bool IsActive = true);
  com::ComPtr<ItemDiscount> AddDiscount(const std::string& Name = {}, const std::string& Parent = {},
                                        const std::string& Account = {}, const std::string& Description = {},
                                        com::Currency Amount = {}, bool AmountIsPercent = false,
                                        const std::string& SalesTaxCode = {}, bool IsActive = true);
  com::ComPtr<ItemPayment> AddPayment(const std::string& Name = {}, const std::string& Description = {},
                                      const std::string& PaymentMethod = {}, const std::string& DepositToAccount = {},
                                      bool IsActive = true);
  com::ComPtr<ItemSalesTax> AddSalesTax(const std::string& Name = {}, const std::string& Description = {},
                                        com::Currency TaxRate = {}, const std::string& Vendor = {},
                                        bool IsActive = true);
  com::ComPtr<ItemSalesTaxGroup> AddSalesTaxGroup(const std::string& Name = {}, const std::string& Description = {},
                                                  bool IsActive = true);
  com::ComPtr<ItemGroup> AddGroup(const std::string& Name = {}, const std::string& Description = {},
                                  bool PrintItemsInGroup = false, bool IsActive = true);
  // The stock kinds: the reorder point set only when it is not 0; the build point always.
  com::ComPtr<ItemInventory> AddInventory(const std::string& Name = {}, const std::string& IncomeAccount = {},
                                          const std::string& COGSAccount = {}, const std::string& AssetAccount = {},
                                          const std::string& Parent = {}, float PurchaseCost = 0,
                                          const std::string& PurchaseDescription = {}, float SalesPrice = 0,
                                          const std::string& SalesDescription = {}, float ReOrderPoint = 0,
                                          const std::string& SalesTaxCode = {}, const std::string& Vendor = {},
                                          bool IsActive = true);
  com::ComPtr<ItemAssembly> AddAssembly(const std::string& Name = {}, const std::string& IncomeAccount = {},
                                        const std::string& COGSAccount = {}, const std::string& AssetAccount = {},
                                        const std::string& Parent = {}, float PurchaseCost = 0,
                                        const std::string& PurchaseDescription = {}, float SalesPrice = 0,
                                        const std::string& SalesDescription = {}, float BuildPoint = 0,
                                        const std::string& SalesTaxCode = {}, const std::string& Vendor = {},
                                        bool IsActive = true);
  // A fixed asset with every field it holds; it stays active.
  struct FixedAssetFields {
    bool AcquiredAsNew = false;
    std::string AssetAccount, AssetDesc, AssetNumber;
    float CostBasis = 0;
    std::string Location, Notes, PONumber;
    float PurchaseCost = 0;
    com::Date PurchaseDate{};
    std::string PurchaseDesc;
    com::Date SalesDate{};
    std::string SalesDesc;
    com::Currency SalesExpense{};
    float SalesPrice = 0;
    std::string SerialNumber, VendorOrPayeeName;
    com::Date WarrantyExpDate{};
    com::Currency YearEndAccumulatedDepreciation{}, YearEndBookValue{};
  };
  com::ComPtr<ItemFixedAsset> AddFixedAsset(const std::string& Name, const FixedAssetFields& fields);
  // Any collection but the master (0x80040401) takes an item read elsewhere, under its name.
  std::int32_t AddExisting(const com::ComPtr<qcItem>& oNew);
  // The item through its kind's class: the same object, null for a type outside 1 to 12.
  static com::ComPtr<com::IDispatch> CastObject(const com::ComPtr<qcItem>& Item);
  // The names of the custom fields assigned to items, at positions 1 to 10 (empty beyond the
  // last); built on the first read, where an eleventh definition raises "Subscript out of
  // range" and later reads answer the ten.
  std::vector<std::string> CustomFieldNames();

  // False when the package or the list holds the new full name. A kind the package does not
  // let change is renamed too: its commit then stops at its modify.
  // The item (and any sub-item under it) is held under its new full name and listed so in its
  // parent's children; a saved item becomes Dirty.
  bool Rename(qcListObject& Item, const std::string& NewName);
  // `ItemType` 1 to 10; assemblies and fixed assets cannot be deleted this way (0x8004044D).
  std::int32_t Delete(const std::string& ListID, std::int32_t ItemType, bool bRemove = true);

  const com::DispatchTable& Table() const override;

 protected:
  std::string QueryName() const override { return stem_ + "QueryRq"; }
  com::ComPtr<qcListObject> NewElement() const override;
  com::ComPtr<qcListObject> NewElementFor(const xml::Node& record) override;
  bool IncludesDataExtensions() const override { return includeDataExtensions_; }
  bool FiltersAskDataExtensions() const override { return true; }
  bool LookupsCarryRequestID() const override { return false; }
  // The lookups by full name and ListID ask `ItemQueryRq`.
  void StartLookup() override { SetQueryKind(0); }
  CommitOptions CommitSettings() const override {
    return {.packageField = "QuickBooks response: ",
            .listSaveFailedText =
                "There was an error when saving this Items list.  The name of this list element is already in use."};
  }
  // A commit that did not raise saves the data extensions of every member, or of the member
  // committed alone.
  void AfterCommit(const qcListObject* member) override { SaveDataExtensionsOf<qcItem>(member); }
  // "Items", but a name range's or name match's limited to one kind: that kind's stem. An answer
  // to `ItemQueryRq` mixes the kinds, so it is always "Items", which the export splits by kind
  // into each kind's table and the index (it has no table "item").
  std::string ExportTableName() const override {
    return exportByKind_ && stem_ != "Item" ? stem_ : std::string("Items");
  }

 private:
  // Sets the query kind to the stem of `itemType` (0 "Item", 1 to 12 their kinds'); another
  // raises "Bad type in GetByType" and leaves it.
  void SetQueryKind(std::int32_t itemType, bool exportByKind = false);
  static std::string StemOf(std::int32_t itemType);
  void AddItem(const com::ComPtr<qcItem>& item, const std::string& name, const std::string& parent);
  // What a constructor of one kind does first: the errors cleared, then the master checked.
  void StartConstructor();
  // A new block item of kind `T` on the master, with the one block or the other.
  template <class T>
  com::ComPtr<T> MakeSalesOrPurchase(const std::string& Name, const std::string& Parent,
                                     const std::string& Description, float Amount, bool AmountIsPercent,
                                     const std::string& Account, const std::string& SalesTaxCode, bool IsActive);
  template <class T>
  com::ComPtr<T> MakeSalesAndPurchase(const std::string& Name, const std::string& Parent,
                                      const std::string& SalesTaxCode, const std::string& ExpenseAccount,
                                      const std::string& IncomeAccount, float PurchaseCost,
                                      const std::string& PurchaseDescription, float SalesPrice,
                                      const std::string& SalesDescription, const std::string& Vendor, bool IsActive);
  // The two ways every block item is filled, whatever its kind.
  void FillSalesOrPurchase(BlockItem& item, const std::string& Description, float Amount, const std::string& Account,
                           const std::string& SalesTaxCode, bool IsActive);
  void FillSalesAndPurchase(BlockItem& item, const std::string& SalesTaxCode, const std::string& ExpenseAccount,
                            const std::string& IncomeAccount, float PurchaseCost,
                            const std::string& PurchaseDescription, float SalesPrice,
                            const std::string& SalesDescription, const std::string& Vendor, bool IsActive);

  std::int32_t GetAllMember(std::optional<std::int32_t> type, std::optional<std::int32_t> max,
                            std::optional<std::string> path);
  std::int32_t GetActiveMember(std::optional<std::int32_t> type, std::optional<std::int32_t> max,
                               std::optional<std::string> path);
  std::int32_t GetByNameRangeItems(const std::string& from, const std::string& to, std::optional<std::int32_t> max,
                                   std::optional<std::string> path, std::optional<std::int32_t> type);
  std::int32_t GetByNameMatchItems(const std::string& match, std::int32_t how, std::optional<std::int32_t> max,
                                   std::optional<std::string> path, std::optional<std::int32_t> type);
  std::int32_t GetByDateSpanItems(com::Date from, com::Date to, std::optional<std::int32_t> max,
                                  std::optional<std::string> path, std::optional<std::int32_t> type);
  std::int32_t GetByListIDsMember(const com::Variant& ids, std::optional<std::string> path);
  // The typed constructors by automation, every argument optional (ItemsAutomation.cpp).
  using OptText = std::optional<std::string>;
  using OptReal = std::optional<float>;
  using OptFlag = std::optional<bool>;
  using OptMoney = std::optional<com::Currency>;
  using OptDate = std::optional<com::Date>;
  com::ComPtr<ItemService> AddServiceMember(OptText name, OptText parent, OptText desc, OptReal amount,
                                            OptText account, OptText tax, OptFlag active);
  com::ComPtr<ItemNonInventory> AddNonInventoryMember(OptText name, OptText parent, OptText desc, OptReal price,
                                                      OptText account, OptText tax, OptFlag active);
  com::ComPtr<ItemOtherCharge> AddOtherChargeMember(OptText name, OptText parent, OptText desc, OptReal amount,
                                                    OptFlag percent, OptText account, OptText tax, OptFlag active);
  com::ComPtr<ItemService> AddServiceBothMember(OptText name, OptText parent, OptText tax, OptText expense,
                                                OptText income, OptReal cost, OptText costDesc, OptReal price,
                                                OptText priceDesc, OptText vendor, OptFlag active);
  com::ComPtr<ItemNonInventory> AddNonInventoryBothMember(OptText name, OptText parent, OptText tax, OptText expense,
                                                          OptText income, OptReal cost, OptText costDesc,
                                                          OptReal price, OptText priceDesc, OptText vendor,
                                                          OptFlag active);
  com::ComPtr<ItemOtherCharge> AddOtherChargeBothMember(OptText name, OptText parent, OptText tax, OptText expense,
                                                        OptText income, OptReal cost, OptText costDesc, OptReal price,
                                                        OptText priceDesc, OptText vendor, OptFlag active);
  com::ComPtr<ItemSubtotal> AddSubTotalMember(OptText name, OptText desc, OptFlag active);
  com::ComPtr<ItemDiscount> AddDiscountMember(OptText name, OptText parent, OptText account, OptText desc,
                                              OptMoney amount, OptFlag percent, OptText tax, OptFlag active);
  com::ComPtr<ItemPayment> AddPaymentMember(OptText name, OptText desc, OptText method, OptText account,
                                            OptFlag active);
  com::ComPtr<ItemSalesTax> AddSalesTaxMember(OptText name, OptText desc, OptMoney rate, OptText vendor,
                                              OptFlag active);
  com::ComPtr<ItemSalesTaxGroup> AddSalesTaxGroupMember(OptText name, OptText desc, OptFlag active);
  com::ComPtr<ItemGroup> AddGroupMember(OptText name, OptText desc, OptFlag print, OptFlag active);
  com::ComPtr<ItemInventory> AddInventoryMember(OptText name, OptText income, OptText cogs, OptText asset,
                                                OptText parent, OptReal cost, OptText costDesc, OptReal price,
                                                OptText priceDesc, OptReal reorder, OptText tax, OptText vendor,
                                                OptFlag active);
  com::ComPtr<ItemAssembly> AddAssemblyMember(OptText name, OptText income, OptText cogs, OptText asset,
                                              OptText parent, OptReal cost, OptText costDesc, OptReal price,
                                              OptText priceDesc, OptReal build, OptText tax, OptText vendor,
                                              OptFlag active);
  com::ComPtr<ItemFixedAsset> AddFixedAssetMember(OptText name, OptFlag asNew, OptText account, OptText assetDesc,
                                                  OptText assetNumber, OptReal costBasis, OptText location,
                                                  OptText notes, OptText poNumber, OptReal cost, OptDate purchased,
                                                  OptText costDesc, OptDate sold, OptText saleDesc,
                                                  OptMoney saleExpense, OptReal price, OptText serial,
                                                  OptText vendor, OptDate warranty, OptMoney depreciation,
                                                  OptMoney bookValue);
  bool RenameMember(com::Variant& item, const std::string& name);
  std::int32_t DeleteItemMember(const std::string& id, std::int32_t type, std::optional<bool> remove);

  com::Variant CustomFieldNamesMember() { return customFieldNames_.AsArray(); }
  std::int32_t AddExistingMember(const com::Variant& item);
  com::ComPtr<com::IDispatch> CastObjectMember(const com::Variant& item);

  std::string stem_ = "Item";
  bool exportByKind_ = false;
  CustomFieldNameList customFieldNames_{45, 10};  // the object type of items
  bool includeDataExtensions_ = false;
};

}  // namespace tandrel
