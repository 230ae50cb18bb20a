// Items kept in a sales-or-purchase or sales-and-purchase block: service, non-inventory and
// other-charge items (add, modify with the current edit sequence, query by kind or across
// kinds with the list filters, delete through ListDelRq). Full names are unique among items;
// a parent must be an item of the same kind; a block's accounts must be accounts of the
// company. The sales tax code and preferred vendor are kept as given, as the responder keeps
// no tax-code list yet. Subtotal, discount, payment, sales-tax, sales-tax group and group items
// share the table (a group's members in their own, each an item held). Inventory parts,
// assemblies and fixed assets keep their shared fields there and the rest (stock figures,
// points, the asset account, a fixed asset's own texts) in `item_fields`, one row per element;
// an assembly's components are members, each an inventory item.
#include <cstdio>
#include <map>

#include "Kinds.h"
#include "ListKinds.h"
#include "TxnFilters.h"

namespace qbxmlrp {
namespace {

// Company files made before items lack their table.
void EnsureTable(CompanyFile& c) {
  // The three statements run in one call and create nothing that already exists, so each entry
  // point can call this before it touches a table. Because `full_name` is declared NOCASE, every
  // `full_name = ?` in this unit ignores ASCII case, and so does its uniqueness: "Labor" and
  // "LABOR" are one name.
  c.db().Exec(
      "CREATE TABLE IF NOT EXISTS items(list_id TEXT PRIMARY KEY, item_type TEXT NOT NULL, name TEXT NOT NULL, "
      "full_name TEXT NOT NULL UNIQUE COLLATE NOCASE, parent_id TEXT, sublevel INTEGER NOT NULL, "
      "is_active INTEGER NOT NULL, sales_tax_code TEXT, both_sides INTEGER NOT NULL, description TEXT, "
      "price TEXT, is_percent INTEGER NOT NULL DEFAULT 0, account_id TEXT, purchase_description TEXT, "
      "purchase_cost TEXT, expense_id TEXT, vendor TEXT, edit_sequence TEXT NOT NULL, time_created TEXT NOT NULL, "
      "time_modified TEXT NOT NULL);"
      "CREATE TABLE IF NOT EXISTS item_members(list_id TEXT NOT NULL, position INTEGER NOT NULL, member TEXT NOT NULL, "
      "quantity TEXT NOT NULL, PRIMARY KEY(list_id, position));"
      "CREATE TABLE IF NOT EXISTS item_fields(list_id TEXT NOT NULL, tag TEXT NOT NULL, value TEXT NOT NULL, "
      "PRIMARY KEY(list_id, tag))");
}

// These names double as the `item_type` values in the table and as the stems of the request and
// record names, so "ItemService" also yields "ItemServiceAddRq" and "ItemServiceRet". Changing one
// would orphan the rows stored under it.
constexpr const char* kKinds[] = {"ItemService", "ItemNonInventory", "ItemOtherCharge"};
// The kinds without blocks the responder keeps in the same table: the description, the rate
// or amount in `price` as given, the account (a discount's, a payment's deposit account) and
// a name kept as given in `vendor` (a payment's method, a tax item's vendor).
constexpr const char* kPlainKinds[] = {"ItemSubtotal", "ItemDiscount",      "ItemPayment",
                                       "ItemSalesTax", "ItemSalesTaxGroup", "ItemGroup"};

// The kinds with fields of their own in `item_fields`.
bool IsStockKind(const std::string& kind) { return kind == "ItemInventory" || kind == "ItemInventoryAssembly"; }
// Wider than `IsStockKind` by the fixed asset, which needs an asset account and own fields but has
// no stock figures, sales price or parent in its answer.
bool IsFieldKind(const std::string& kind) { return IsStockKind(kind) || kind == "ItemFixedAsset"; }

// The kinds for which an add runs `StoreMembers`. The assembly is also a field kind, so it passes
// through both the member and the field paths.
bool IsGroupKind(const std::string& kind) {
  return kind == "ItemGroup" || kind == "ItemSalesTaxGroup" || kind == "ItemInventoryAssembly";
}

// A quantity or price as the package answers it: "12.5" of "0000012.50000".
std::string NumberText(const std::string& text) {
  // `atof` reads the leading number and gives 0 for text that holds none, so unreadable input is
  // answered as "0" and not refused.
  char buffer[48];
  // Five fixed decimals guarantee a decimal point, and that is what stops the trimming below:
  // "100" becomes "100.00000", loses its decimal zeros to "100." and then the point, leaving "100"
  // and not "1". Zero comes out as "0".
  std::snprintf(buffer, sizeof buffer, "%.5f", std::atof(text.c_str()));
  std::string out = buffer;
  while (out.back() == '0') out.pop_back();
  if (out.back() == '.') out.pop_back();
  return out;
}

// Decides the shape of the answer in `WriteItems` and whether an add must name an account in
// `ReadItem`.
bool IsBlockKind(const std::string& kind) {
  for (const char* k : kKinds)
    if (kind == k) return true;
  return false;
}

// One row of `items` in memory, plus the extra fields. `ReadItem` fills it over these defaults for
// an add, or over the stored values for a modify, and `Store` writes it whole. `fullName` and
// `sublevel` are derived from the parent and the name, never read from the request.
struct Item {
  std::string kind, name, fullName, description, price = "0.00", purchaseDescription, purchaseCost = "0.00";
  // An empty optional means that no reference is held. It is kept as NULL, so the writers can
  // leave the element out, which an empty text would not tell them.
  std::optional<std::string> parentId, salesTaxCode, accountId, expenseId, vendor;
  // The number of colons in the full name: 0 at the top, 2 for "A:B:C".
  std::int64_t sublevel = 0;
  // `percent` has two uses: it says that `price` is a rate and not an amount, and for a group it
  // is the print flag. `bothSides` picks which of the two blocks is written back.
  bool active = true, bothSides = false, percent = false;
  // The elements kept in `item_fields`, as given (the asset account as its ListID).
  std::vector<std::pair<std::string, std::string>> fields;
};

// A fixed asset's own leaves, in the order of its record; the sale's under "Sale.".
constexpr const char* kAssetLeaves[] = {"AcquiredAs", "PurchaseDate", "VendorOrPayeeName", "AssetDesc", "Location",
                                        "PONumber", "SerialNumber", "WarrantyExpDate", "Notes", "AssetNumber",
                                        "CostBasis", "YearEndAccumulatedDepreciation", "YearEndBookValue"};
// `ReadItem` stores these with the "Sale." prefix and `WriteFieldItem` looks them up with it, so
// both sides must build the key the same way.
constexpr const char* kSaleLeaves[] = {"SalesDesc", "SalesDate", "SalesPrice", "SalesExpense"};

// `what` is the type named in the message, "Item" or "Account". Nothing is written here; callers
// return the status before anything of the item is stored.
Status InvalidRef(const std::string& what, const Ref& ref) {
  return Error(3140, "There is an invalid reference to QuickBooks " + what + " \"" + RefText(ref) + "\" in the Item.");
}

// The ListID and full name of the item of `kind` a reference names.
std::optional<std::pair<std::string, std::string>> FindItem(CompanyFile& c, const Ref& ref, const std::string& kind) {
  // An empty reference finds nothing, so a ParentRef element without a ListID or a name is refused
  // by `ReadItem`. It does not clear the parent.
  if (ref.empty()) return std::nullopt;
  // The ListID wins when the reference holds both. The kind is part of the condition, so an item
  // of another kind counts as not found.
  auto& s = ref.listId
                ? c.db().Prepare("SELECT list_id, full_name FROM items WHERE list_id = ? AND item_type = ?")
                : c.db().Prepare("SELECT list_id, full_name FROM items WHERE full_name = ? AND item_type = ?");
  s.Bind(1, std::string_view(ref.listId ? *ref.listId : *ref.fullName)).Bind(2, std::string_view(kind));
  std::optional<std::pair<std::string, std::string>> found;
  if (s.Step()) found = std::pair{s.Text(0), s.Text(1)};
  // The statement is owned by the database object and outlives this call, so it is reset once both
  // texts are copied. Left stepped, it would keep its read open in SQLite.
  s.Reset();
  return found;
}

// Reads the fields of an add, or of a modify over the stored ones (`it` holds them).
std::optional<Status> ReadItem(CompanyFile& c, const xml::Node& body, Item& it, bool modify) {
  // Each field changes only if its element is present. That is how one function serves both
  // requests: an absent element leaves the default on an add and the stored value on a modify.
  if (auto name = ChildText(body, "Name")) it.name = *name;
  if (auto active = ChildText(body, "IsActive")) it.active = IsTrue(*active);
  std::string parentName;
  if (Child(body, "ParentRef")) {
    const Ref ref = RefOf(body, "ParentRef");
    // Searched within the item's own kind, so `it.kind` must be set before this function is
    // called; both callers do so.
    auto parent = FindItem(c, ref, it.kind);
    if (!parent) return InvalidRef("Item", ref);
    it.parentId = parent->first;
    parentName = parent->second;
  } else if (modify && it.parentId) {
    // A modify without ParentRef still needs the parent's name, since the full name is built anew
    // below and the item's own name may have changed.
    auto parent = FindItem(c, Ref{it.parentId, std::nullopt}, it.kind);
    if (parent) parentName = parent->second;
  }
  // For the name "Labor" under the parent "Services" this gives "Services:Labor". Without a parent
  // the full name is the name itself.
  it.fullName = parentName.empty() ? it.name : parentName + ":" + it.name;
  // Counts the levels in the parent's name: "Services" has no colon and gives 1, "Services:Field"
  // has one and gives 2.
  it.sublevel = parentName.empty() ? 0 : std::count(parentName.begin(), parentName.end(), ':') + 1;
  if (Child(body, "SalesTaxCodeRef")) it.salesTaxCode = RefText(RefOf(body, "SalesTaxCodeRef"));
  // Returns a status only on refusal. An absent element leaves `into` as it was, so a modify keeps
  // its account; a name that `Resolve` does not find leaves `into` empty, and the caller must then
  // return the status at once.
  const auto account = [&](const xml::Node& block, const char* tag, std::optional<std::string>& into) -> std::optional<Status> {
    if (!Child(block, tag)) return std::nullopt;
    const Ref ref = RefOf(block, tag);
    into = Resolve(c, *FindListKind("Account"), ref);
    if (!into) return InvalidRef("Account", ref);
    return std::nullopt;
  };
  // The add and the modify name the same block differently, so both tags are tried and the
  // handling is shared.
  for (const char* tag : {"SalesOrPurchase", "SalesOrPurchaseMod"}) {
    auto block = Child(body, tag);
    if (!block) continue;
    // A modify that sends the other block switches the item over. The purchase texts, cost and
    // expense account already held stay in the row, but the single block's answer does not write
    // them.
    it.bothSides = false;
    if (auto d = ChildText(*block, "Desc")) it.description = *d;
    // Both forms share the one column and set the flag each time, so a modify can turn a price
    // into a percentage or back.
    if (auto p = ChildText(*block, "Price")) it.price = AmountText(Cents(*p)), it.percent = false;
    if (auto p = ChildText(*block, "PricePercent")) it.price = AmountText(Cents(*p)), it.percent = true;
    if (auto refused = account(*block, "AccountRef", it.accountId)) return refused;
  }
  for (const char* tag : {"SalesAndPurchase", "SalesAndPurchaseMod"}) {
    auto block = Child(body, tag);
    if (!block) continue;
    // The percent flag is left alone here, as the two-sided answer writes `SalesPrice` without
    // looking at it.
    it.bothSides = true;
    if (auto d = ChildText(*block, "SalesDesc")) it.description = *d;
    if (auto p = ChildText(*block, "SalesPrice")) it.price = AmountText(Cents(*p));
    if (auto d = ChildText(*block, "PurchaseDesc")) it.purchaseDescription = *d;
    if (auto p = ChildText(*block, "PurchaseCost")) it.purchaseCost = AmountText(Cents(*p));
    // The income account takes the same field as the single block's account; only the expense side
    // has a field of its own.
    if (auto refused = account(*block, "IncomeAccountRef", it.accountId)) return refused;
    if (auto refused = account(*block, "ExpenseAccountRef", it.expenseId)) return refused;
    if (Child(*block, "PrefVendorRef")) it.vendor = RefText(RefOf(*block, "PrefVendorRef"));
  }
  // From here on the elements sit directly in the body. Those that a kind does not have are simply
  // absent, so the steps need no check of the kind unless a tag means something else there.
  if (auto d = ChildText(body, "ItemDesc")) it.description = *d;
  // "DiscountRate" has 12 characters, so `tag[12]` is its terminating null, while in
  // "DiscountRatePercent" it is the 'P'. The test therefore sets the flag for the second tag and
  // clears it for the first.
  for (const char* tag : {"DiscountRate", "DiscountRatePercent"})
    if (auto rate = ChildText(body, tag)) it.price = AmountText(Cents(*rate)), it.percent = tag[12] == 'P';
  // The rate is kept as sent and does not go through `Cents` and `AmountText`, so 7.125 keeps all
  // its digits.
  if (auto rate = ChildText(body, "TaxRate")) it.price = *rate;
  // A discount's account and a payment's deposit account share `accountId`. `WritePlainItem` picks
  // the element name again by kind.
  for (const char* tag : {"AccountRef", "DepositToAccountRef"})
    if (auto refused = account(body, tag, it.accountId)) return refused;
  // Either name goes into `vendor`, unresolved; the kind tells on writing whether it is a payment
  // method or a tax vendor.
  for (const char* tag : {"PaymentMethodRef", "TaxVendorRef"})
    if (Child(body, tag)) it.vendor = RefText(RefOf(body, tag));
  // A group keeps its print flag in the percent column.
  if (auto print = ChildText(body, "IsPrintItemsInGroup")) it.percent = IsTrue(*print);
  // These kinds have no block, so the same fields are filled from the body itself: the income
  // account in `accountId` and the cost-of-goods account in `expenseId`.
  if (IsStockKind(it.kind)) {
    if (auto d = ChildText(body, "SalesDesc")) it.description = *d;
    if (auto p = ChildText(body, "SalesPrice")) it.price = AmountText(Cents(*p));
    if (auto d = ChildText(body, "PurchaseDesc")) it.purchaseDescription = *d;
    if (auto refused = account(body, "IncomeAccountRef", it.accountId)) return refused;
    if (auto refused = account(body, "COGSAccountRef", it.expenseId)) return refused;
    if (Child(body, "PrefVendorRef")) it.vendor = RefText(RefOf(body, "PrefVendorRef"));
    // Figures are normalized before they are stored, so "0000012.50000" is held as "12.5" and can
    // be answered without further work. A point or figure that is not sent adds no entry, and
    // `StoreFields` then leaves the held one alone.
    for (const char* tag : {"ReorderPoint", "BuildPoint", "QuantityOnHand", "TotalValue"})
      if (auto v = ChildText(body, tag)) it.fields.emplace_back(tag, NumberText(*v));
    if (auto d = ChildText(body, "InventoryDate")) it.fields.emplace_back("InventoryDate", *d);
  }
  if (IsFieldKind(it.kind)) {
    if (auto d = ChildText(body, "PurchaseDesc")) it.purchaseDescription = *d;
    if (auto p = ChildText(body, "PurchaseCost")) it.purchaseCost = AmountText(Cents(*p));
    // The asset account has no column in `items`, so it is resolved into a local and travels as a
    // field holding the ListID.
    std::optional<std::string> asset;
    if (auto refused = account(body, "AssetAccountRef", asset)) return refused;
    if (asset) it.fields.emplace_back("AssetAccountRef", *asset);
    // An add must name the account. A modify may leave it out, since its `item_fields` row stays
    // in place.
    if (!modify && !asset) return Error(3130, "An asset account is required for the item \"" + it.fullName + "\".");
  }
  // Values are kept as text without conversion. The tags must match those in the definitions of
  // `AddItemKinds`, as the same strings are used to read, store and write them.
  if (it.kind == "ItemFixedAsset") {
    for (const char* tag : kAssetLeaves)
      if (auto v = ChildText(body, tag)) it.fields.emplace_back(tag, *v);
    if (auto sale = Child(body, modify ? "FixedAssetSalesInfoMod" : "FixedAssetSalesInfo"))
      for (const char* tag : kSaleLeaves)
        if (auto v = ChildText(*sale, tag)) it.fields.emplace_back(std::string("Sale.") + tag, *v);
  }
  // The kinds not listed can do without `accountId`: subtotals, payments, tax items and groups,
  // and the fixed asset, whose own asset account was checked above.
  const bool needsAccount = IsBlockKind(it.kind) || it.kind == "ItemDiscount" || IsStockKind(it.kind);
  // Checked after all the places that can set the account. A modify is exempt, as it starts from
  // the stored account.
  if (!modify && needsAccount && !it.accountId)
    return Error(3130, "An account is required for the item \"" + it.fullName + "\".");
  return std::nullopt;
}

// `self` is the ListID of the item being modified, so keeping its own name is no clash. An add
// passes an empty one. Asking first gives the client status 3100 instead of a failed UNIQUE
// constraint in `Store`.
std::optional<Status> NameInUse(CompanyFile& c, const std::string& fullName, const std::string& self) {
  auto& s = c.db().Prepare("SELECT list_id FROM items WHERE full_name = ?");
  s.Bind(1, std::string_view(fullName));
  std::optional<Status> taken;
  if (s.Step() && s.Text(0) != self) taken = Error(3100, "The name \"" + fullName + "\" of the list element is already in use.");
  s.Reset();
  return taken;
}

void Store(CompanyFile& c, const std::string& id, const Item& it, const std::string& sequence, bool add) {
  const std::string now = c.NowText();
  // Both statements list their columns in the same order so that one run of binds fits either: 1
  // to 17 are the shared values and 18 is the ListID, a value in the INSERT and the WHERE
  // condition in the UPDATE. A new column must go into both at the same place, with the later
  // binds renumbered.
  auto& s = add ? c.db().Prepare(
                      "INSERT INTO items(name, full_name, parent_id, sublevel, is_active, sales_tax_code, both_sides, "
                      "description, price, is_percent, account_id, purchase_description, purchase_cost, expense_id, "
                      "vendor, edit_sequence, time_modified, list_id, time_created, item_type) "
                      "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                : c.db().Prepare(
                      "UPDATE items SET name = ?, full_name = ?, parent_id = ?, sublevel = ?, is_active = ?, "
                      "sales_tax_code = ?, both_sides = ?, description = ?, price = ?, is_percent = ?, account_id = ?, "
                      "purchase_description = ?, purchase_cost = ?, expense_id = ?, vendor = ?, edit_sequence = ?, "
                      "time_modified = ? WHERE list_id = ?");
  s.Bind(1, std::string_view(it.name)).Bind(2, std::string_view(it.fullName)).Bind(3, it.parentId)
      .Bind(4, it.sublevel).Bind(5, std::int64_t(it.active)).Bind(6, it.salesTaxCode).Bind(7, std::int64_t(it.bothSides))
      .Bind(8, std::string_view(it.description)).Bind(9, std::string_view(it.price)).Bind(10, std::int64_t(it.percent))
      .Bind(11, it.accountId).Bind(12, std::string_view(it.purchaseDescription))
      .Bind(13, std::string_view(it.purchaseCost)).Bind(14, it.expenseId).Bind(15, it.vendor)
      .Bind(16, std::string_view(sequence)).Bind(17, std::string_view(now)).Bind(18, std::string_view(id));
  // The INSERT alone has places 19 and 20. An item's kind and creation time are thus fixed by its
  // add, and a new item has equal created and modified times.
  if (add) s.Bind(19, std::string_view(now)).Bind(20, std::string_view(it.kind));
  s.Run();
}

// The elements a kind keeps in `item_fields`; a modify replaces those it names.
void StoreFields(CompanyFile& c, const std::string& id, const Item& it) {
  // The key is (list_id, tag), so a tag sent again replaces its row and tags not in `fields` keep
  // theirs. That is why `ItemMod` need not load the stored fields first.
  auto& put = c.db().Prepare("INSERT OR REPLACE INTO item_fields(list_id, tag, value) VALUES(?, ?, ?)");
  for (const auto& [tag, value] : it.fields)
    put.Bind(1, std::string_view(id)).Bind(2, std::string_view(tag)).Bind(3, std::string_view(value)).Run();
}

// A group's members (`ItemGroupLine`) or a tax group's (`ItemSalesTaxRef`, quantity 1), each
// an item the company holds; an assembly's components (`ItemInventoryAssemblyLine`).
std::optional<Status> StoreMembers(CompanyFile& c, const xml::Node& body, const std::string& id) {
  // Both statements are reused for every member, so `known` is reset after each lookup before it
  // is bound again.
  auto& known = c.db().Prepare("SELECT 1 FROM items WHERE full_name = ?");
  auto& insert = c.db().Prepare("INSERT INTO item_members(list_id, position, member, quantity) VALUES(?, ?, ?, ?)");
  // Counts member lines only, from 0 in document order; other children of the body do not use up a
  // position. Rows already under this ListID must be gone before the call, or the key (list_id,
  // position) would clash.
  std::int64_t position = 0;
  for (auto n = body.firstChild(); n; n = n->nextSibling()) {
    const std::string name = n->nodeName();
    const bool component = name == "ItemInventoryAssemblyLine";
    const bool line = name == "ItemGroupLine" || component;
    if (!line && name != "ItemSalesTaxRef") continue;
    // A line holds its reference one level down, while `ItemSalesTaxRef` is itself the reference,
    // so its `FullName` is read from the node directly. Members are stored by full name and not by
    // ListID.
    const std::string member =
        line ? RefText(RefOf(*n, component ? "ItemInventoryRef" : "ItemRef")) : ChildText(*n, "FullName").value_or("");
    known.Bind(1, std::string_view(member));
    const bool found = known.Step();
    known.Reset();
    if (!found) return Error(3140, "There is an invalid reference to QuickBooks Item \"" + member + "\" in the Item.");
    // A line without a quantity counts as one.
    const std::string quantity = line ? ChildText(*n, "Quantity").value_or("1") : "1";
    insert.Bind(1, std::string_view(id)).Bind(2, position++).Bind(3, std::string_view(member))
        .Bind(4, std::string_view(quantity)).Run();
  }
  return std::nullopt;
}

// The answer of a kind without blocks, from the row of `WriteItems`' statement; `members` the
// text of a group's members.
void WritePlainItem(Reply& out, Statement& s, const std::string& kind, const std::string& members) {
  // The column numbers here and in `WriteFieldItem` are positions in the SELECT of `WriteItems`. A
  // column added anywhere but at its end shifts them all.
  const auto ref = [&](const char* tag, int id, int name) {
    if (!s.IsNull(id)) out.Ref(tag, s.Text(id), s.Text(name));
  };
  const auto named = [&](const char* tag, int column) {
    if (!s.IsNull(column)) out.NamedRef(tag, s.Text(column));
  };
  out.Leaf("ListID", s.Text(0));
  out.Leaf("TimeCreated", s.Text(1));
  out.Leaf("TimeModified", s.Text(2));
  out.Leaf("EditSequence", s.Text(3));
  out.Leaf("Name", s.Text(4));
  // Among these kinds the discount alone can have a parent, so it alone is answered with a full
  // name, parent and level.
  if (kind == "ItemDiscount") out.Leaf("FullName", s.Text(5));
  out.Leaf("IsActive", s.Int(6) ? "true" : "false");
  if (kind == "ItemDiscount") {
    ref("ParentRef", 7, 8);
    out.Leaf("Sublevel", s.Text(9));
  }
  out.Leaf("ItemDesc", s.Text(12));
  if (kind == "ItemDiscount") {
    named("SalesTaxCodeRef", 10);
    // The flag set by `ReadItem` restores the element the client used: 1 gives the percentage, 0
    // the amount.
    out.Leaf(s.Int(14) ? "DiscountRatePercent" : "DiscountRate", s.Text(13));
    ref("AccountRef", 15, 16);
  } else if (kind == "ItemPayment") {
    ref("DepositToAccountRef", 15, 16);
    // Column 21 is `vendor`, which for a payment holds the payment method's name.
    named("PaymentMethodRef", 21);
  } else if (kind == "ItemSalesTax") {
    out.Leaf("TaxRate", s.Text(13));
    named("TaxVendorRef", 21);
  } else if (kind == "ItemGroup") {
    out.Leaf("IsPrintItemsInGroup", s.Int(14) ? "true" : "false");
  }
  // Already finished markup, built in `WriteItems`, and hence written raw. It is empty for an item
  // without members.
  out.Raw(members);
}

// The answer of an inventory part, an assembly or a fixed asset, from the row of `WriteItems`'
// statement, its `item_fields` and its components' text.
void WriteFieldItem(Reply& out, Statement& s, const std::string& kind, std::map<std::string, std::string>& held,
                    const std::string& members) {
  // An item without the account or parent has NULL in the id column, and the element is then left
  // out.
  const auto ref = [&](const char* tag, int id, int name) {
    if (!s.IsNull(id)) out.Ref(tag, s.Text(id), s.Text(name));
  };
  // A field that was never stored has no entry, and its element is left out instead of being
  // written empty.
  const auto leaf = [&](const std::string& tag, const std::string& key) {
    if (auto it = held.find(key); it != held.end()) out.Leaf(tag, it->second);
  };
  // `AssetAccountName` is not a stored tag; `WriteItems` adds it from the joined account. If the
  // account's row is gone the lookup inserts an empty name, which is one reason why `held` is not
  // const.
  const auto asset = [&] {
    if (held.count("AssetAccountRef")) out.Ref("AssetAccountRef", held["AssetAccountRef"], held["AssetAccountName"]);
  };
  out.Leaf("ListID", s.Text(0));
  out.Leaf("TimeCreated", s.Text(1));
  out.Leaf("TimeModified", s.Text(2));
  out.Leaf("EditSequence", s.Text(3));
  out.Leaf("Name", s.Text(4));
  if (kind == "ItemFixedAsset") {
    out.Leaf("IsActive", s.Int(6) ? "true" : "false");
    leaf("AcquiredAs", "AcquiredAs");
    out.Leaf("PurchaseDesc", s.Text(17));
    leaf("PurchaseDate", "PurchaseDate");
    out.Leaf("PurchaseCost", s.Text(18));
    leaf("VendorOrPayeeName", "VendorOrPayeeName");
    asset();
    // The aggregate is opened only when a sale's description or date is held, so an asset that was
    // never sold does not get an empty one.
    if (held.count("Sale.SalesDesc") || held.count("Sale.SalesDate")) {
      out.Open("FixedAssetSalesInfo");
      for (const char* tag : kSaleLeaves) leaf(tag, std::string("Sale.") + tag);
      out.Close("FixedAssetSalesInfo");
    }
    // Writes the leaves not yet written, in the array's order. The three skipped ones have their
    // places further up, between columns of `items`. The comparison goes through `string_view` so
    // that texts are compared and not pointers.
    for (const char* tag : kAssetLeaves)
      if (std::string_view(tag) != "AcquiredAs" && std::string_view(tag) != "PurchaseDate" &&
          std::string_view(tag) != "VendorOrPayeeName")
        leaf(tag, tag);
    return;
  }
  out.Leaf("FullName", s.Text(5));
  out.Leaf("IsActive", s.Int(6) ? "true" : "false");
  ref("ParentRef", 7, 8);
  out.Leaf("Sublevel", s.Text(9));
  if (!s.IsNull(10)) out.NamedRef("SalesTaxCodeRef", s.Text(10));
  out.Leaf("SalesDesc", s.Text(12));
  out.Leaf("SalesPrice", s.Text(13));
  ref("IncomeAccountRef", 15, 16);
  out.Leaf("PurchaseDesc", s.Text(17));
  out.Leaf("PurchaseCost", s.Text(18));
  ref("COGSAccountRef", 19, 20);
  if (!s.IsNull(21)) out.NamedRef("PrefVendorRef", s.Text(21));
  asset();
  const bool assembly = kind == "ItemInventoryAssembly";
  // Both points can be held under their own tags; the kind decides which one is answered.
  leaf(assembly ? "BuildPoint" : "ReorderPoint", assembly ? "BuildPoint" : "ReorderPoint");
  // The stock on hand and its average cost, from the figures the add gave.
  const std::string onHand = held.count("QuantityOnHand") ? held["QuantityOnHand"] : "0";
  // With 20 on hand worth 250 in total the average is 12.5. An item with no quantity gets 0, which
  // also avoids dividing by zero.
  const double quantity = std::atof(onHand.c_str());
  const double value = held.count("TotalValue") ? std::atof(held["TotalValue"].c_str()) : 0;
  out.Leaf("QuantityOnHand", onHand);
  out.Leaf("AverageCost", NumberText(std::to_string(quantity != 0 ? value / quantity : 0)));
  // Fixed zeros, as none of the three item tables holds order quantities.
  out.Leaf("QuantityOnOrder", "0");
  out.Leaf("QuantityOnSalesOrder", "0");
  out.Raw(members);
}

// Writes each item the clause selects as its kind's record (`ItemServiceRet`), by full name.
std::size_t WriteItems(RequestContext& ctx, const std::string& clause, const std::vector<std::string>& params,
                       long limit) {
  // The clause is used three times, here and in the two subqueries below, so it may name the
  // aliases `i` and `p` but not `a` or `e`, which the subqueries do not join. Its values come as
  // parameters; only the numeric limit is put into the text, and a negative limit means none.
  auto& s = ctx.company.db().Prepare(
      "SELECT i.list_id, i.time_created, i.time_modified, i.edit_sequence, i.name, i.full_name, i.is_active, "
      "i.parent_id, p.full_name, i.sublevel, i.sales_tax_code, i.both_sides, i.description, i.price, i.is_percent, "
      "i.account_id, a.full_name, i.purchase_description, i.purchase_cost, i.expense_id, e.full_name, i.vendor, "
      "i.item_type "
      "FROM items i LEFT JOIN items p ON p.list_id = i.parent_id LEFT JOIN accounts a ON a.list_id = i.account_id "
      "LEFT JOIN accounts e ON e.list_id = i.expense_id " + clause + " ORDER BY i.full_name COLLATE NOCASE" +
      (limit >= 0 ? " LIMIT " + std::to_string(limit) : std::string()));
  // Parameters count from 1. The same list is bound to all three statements, since each contains
  // the clause once.
  for (std::size_t i = 0; i < params.size(); ++i) s.Bind(int(i + 1), std::string_view(params[i]));
  // The groups' members of every item selected, in one statement.
  std::map<std::string, std::string> members;
  // The subquery has no limit, so the map may hold members of items that the main statement does
  // not reach. That costs some work but does not change the answer.
  auto& m = ctx.company.db().Prepare(
      "SELECT m.list_id, m.member, m.quantity, i.item_type FROM item_members m JOIN items i ON i.list_id = m.list_id "
      "WHERE m.list_id IN (SELECT i.list_id FROM items i LEFT JOIN items p ON p.list_id = i.parent_id " + clause +
      ") ORDER BY m.list_id, m.position");
  for (std::size_t i = 0; i < params.size(); ++i) m.Bind(int(i + 1), std::string_view(params[i]));
  while (m.Step()) {
    // Each row writes into the string held for its owning item, so that item's lines build up in
    // the order of their positions.
    Reply member(members[m.Text(0)]);
    // Column 3 is the kind of the owner and not of the member, as the join is on the owner's
    // ListID. It decides the tags: an assembly has component lines, a group has item lines, and a
    // sales-tax group has bare references without a quantity.
    const bool component = m.Text(3) == "ItemInventoryAssembly";
    const bool line = m.Text(3) == "ItemGroup" || component;
    const char* tag = component ? "ItemInventoryAssemblyLine" : "ItemGroupLine";
    if (line) member.Open(tag);
    member.NamedRef(line ? (component ? "ItemInventoryRef" : "ItemRef") : "ItemSalesTaxRef", m.Text(1));
    if (line) {
      member.Leaf("Quantity", NumberText(m.Text(2)));
      member.Close(tag);
    }
  }
  // The kinds' own fields of every item selected, the asset account with its name.
  std::map<std::string, std::map<std::string, std::string>> fields;
  // The tag is tested in the join and not in the WHERE, so the rows of other tags still come back,
  // with a NULL account name.
  auto& f = ctx.company.db().Prepare(
      "SELECT f.list_id, f.tag, f.value, a.full_name FROM item_fields f LEFT JOIN accounts a ON "
      "f.tag = 'AssetAccountRef' AND a.list_id = f.value WHERE f.list_id IN (SELECT i.list_id FROM items i "
      "LEFT JOIN items p ON p.list_id = i.parent_id " + clause + ")");
  for (std::size_t i = 0; i < params.size(); ++i) f.Bind(int(i + 1), std::string_view(params[i]));
  while (f.Step()) {
    auto& held = fields[f.Text(0)];
    held[f.Text(1)] = f.Text(2);
    // The name is filed next to the ListID under a key of its own, for the asset reference of
    // `WriteFieldItem`.
    if (!f.IsNull(3)) held["AssetAccountName"] = f.Text(3);
  }
  Reply& out = ctx.out;
  const auto ref = [&](const char* tag, int id, int name) {
    if (!s.IsNull(id)) out.Ref(tag, s.Text(id), s.Text(name));
  };
  std::size_t n = 0;
  // The maps are complete by now, so each record can be written in one pass. Looking up an item
  // without members or fields yields an empty entry.
  while (s.Step()) {
    const std::string kind = s.Text(22);
    const std::string record = kind + "Ret";
    out.Open(record);
    // Tested before the block kinds because neither field nor plain kinds are block kinds;
    // whatever passes both tests has one of the two blocks.
    if (IsFieldKind(kind)) {
      WriteFieldItem(out, s, kind, fields[s.Text(0)], members[s.Text(0)]);
      out.Close(record);
      ++n;
      continue;
    }
    if (!IsBlockKind(kind)) {
      WritePlainItem(out, s, kind, members[s.Text(0)]);
      out.Close(record);
      ++n;
      continue;
    }
    out.Leaf("ListID", s.Text(0));
    out.Leaf("TimeCreated", s.Text(1));
    out.Leaf("TimeModified", s.Text(2));
    out.Leaf("EditSequence", s.Text(3));
    out.Leaf("Name", s.Text(4));
    out.Leaf("FullName", s.Text(5));
    out.Leaf("IsActive", s.Int(6) ? "true" : "false");
    ref("ParentRef", 7, 8);
    out.Leaf("Sublevel", s.Text(9));
    if (!s.IsNull(10)) out.NamedRef("SalesTaxCodeRef", s.Text(10));
    // The column `both_sides` decides the block. Empty descriptions are left out of either one,
    // while prices are written even when they are the default "0.00".
    if (s.Int(11)) {
      out.Open("SalesAndPurchase");
      if (!s.Text(12).empty()) out.Leaf("SalesDesc", s.Text(12));
      out.Leaf("SalesPrice", s.Text(13));
      ref("IncomeAccountRef", 15, 16);
      if (!s.Text(17).empty()) out.Leaf("PurchaseDesc", s.Text(17));
      out.Leaf("PurchaseCost", s.Text(18));
      ref("ExpenseAccountRef", 19, 20);
      if (!s.IsNull(21)) out.NamedRef("PrefVendorRef", s.Text(21));
      out.Close("SalesAndPurchase");
    } else {
      out.Open("SalesOrPurchase");
      if (!s.Text(12).empty()) out.Leaf("Desc", s.Text(12));
      out.Leaf(s.Int(14) ? "PricePercent" : "Price", s.Text(13));
      ref("AccountRef", 15, 16);
      out.Close("SalesOrPurchase");
    }
    out.Close(record);
    ++n;
  }
  // The count lets `ItemQuery` tell an empty result from a filled one; the add and the modify
  // ignore it.
  return n;
}

// All checks of the item itself come before the first write. The ListID is drawn only after them,
// and it must exist before the members, whose rows carry it.
Status ItemAdd(RequestContext& ctx, const std::string& kind) {
  CompanyFile& c = ctx.company;
  EnsureTable(c);
  Item it;
  it.kind = kind;
  if (auto refused = ReadItem(c, *FirstElement(ctx.rq), it, false)) return *refused;
  if (auto taken = NameInUse(c, it.fullName, "")) return *taken;
  const std::string id = c.NewListId();
  // Runs before the item's own row exists, so a group cannot name itself as a member: the lookup
  // would not find it.
  if (IsGroupKind(kind))
    if (auto refused = StoreMembers(c, *FirstElement(ctx.rq), id)) return *refused;
  Store(c, id, it, c.NextEditSequence(), true);
  StoreFields(c, id, it);
  ctx.events.push_back({"List", kind, "Add", id, it.fullName});
  // The answer is read back from the table through the same path as a query, so an add, a modify
  // and a query give the same record.
  WriteItems(ctx, "WHERE i.list_id = ?", {id}, -1);
  return Ok();
}

Status ItemMod(RequestContext& ctx, const std::string& kind) {
  CompanyFile& c = ctx.company;
  EnsureTable(c);
  const auto element = FirstElement(ctx.rq);  // the node lives while its pointer does
  const xml::Node& body = *element;
  // A missing ListID becomes an empty text, which ends in the same 3120 answer as an unknown one.
  const std::string id = ChildText(body, "ListID").value_or("");
  // The kind is part of the condition, so an item cannot be modified through another kind's
  // request.
  auto& held = c.db().Prepare(
      "SELECT edit_sequence, name, parent_id, is_active, sales_tax_code, both_sides, description, price, is_percent, "
      "account_id, purchase_description, purchase_cost, expense_id, vendor FROM items WHERE list_id = ? AND item_type = ?");
  held.Bind(1, std::string_view(id)).Bind(2, std::string_view(kind));
  if (!held.Step()) return Error(3120, "Object \"" + id + "\" specified in the request cannot be found.");
  // Keeps NULL apart from an empty text, so a reference that was never set is written back as
  // NULL.
  const auto optional = [&](int column) { return held.IsNull(column) ? std::nullopt : std::optional(held.Text(column)); };
  const std::string stored = held.Text(0);
  // Every column that `Store` writes must be loaded here, or a modify that does not mention it
  // would overwrite it with the default. `fields` stays empty on purpose, as `StoreFields` touches
  // only the tags it is given.
  Item it;
  it.kind = kind;
  it.name = held.Text(1);
  it.parentId = optional(2);
  it.active = held.Int(3) != 0;
  it.salesTaxCode = optional(4);
  it.bothSides = held.Int(5) != 0;
  it.description = held.Text(6);
  it.price = held.Text(7);
  it.percent = held.Int(8) != 0;
  it.accountId = optional(9);
  it.purchaseDescription = held.Text(10);
  it.purchaseCost = held.Text(11);
  it.expenseId = optional(12);
  it.vendor = optional(13);
  held.Reset();
  // The client must send back the sequence it last read. If another modify came in between, the
  // stored one differs and this one is refused before anything is changed.
  if (ChildText(body, "EditSequence").value_or("") != stored)
    return Error(3200, "The provided edit sequence \"" + ChildText(body, "EditSequence").value_or("") + "\" is out-of-date.");
  if (auto refused = ReadItem(c, body, it, true)) return *refused;
  if (auto taken = NameInUse(c, it.fullName, id)) return *taken;
  // The old full name has to be read before `Store` overwrites it, as the sub-items are found by
  // it further down.
  auto& was = c.db().Prepare("SELECT full_name FROM items WHERE list_id = ?");
  was.Bind(1, std::string_view(id));
  const std::string oldFull = was.Step() ? was.Text(0) : it.fullName;
  was.Reset();
  // An assembly's modify that names components replaces them.
  if (kind == "ItemInventoryAssembly" && Child(body, "ItemInventoryAssemblyLine")) {
    // The old rows go first because `StoreMembers` numbers from 0 again and would otherwise meet
    // their positions.
    c.db().Prepare("DELETE FROM item_members WHERE list_id = ?").Bind(1, std::string_view(id)).Run();
    if (auto refused = StoreMembers(c, body, id)) return *refused;
  }
  Store(c, id, it, c.NextEditSequence(stored), false);
  StoreFields(c, id, it);
  // With "Services" renamed to "Work", `substr` from character 9 of "Services:Labor" is ":Labor",
  // giving "Work:Labor". The colon in the condition keeps an item such as "Services2" out, and
  // comparing with `substr` instead of LIKE means that '%' and '_' in a name have no special
  // meaning.
  if (oldFull != it.fullName)  // the sub-items move with their parent
    c.db().Prepare("UPDATE items SET full_name = ?1 || substr(full_name, length(?2) + 1) "
                   "WHERE substr(full_name, 1, length(?2) + 1) = ?2 || ':'")
        .Bind(1, std::string_view(it.fullName)).Bind(2, std::string_view(oldFull)).Run();
  ctx.events.push_back({"List", kind, "Modify", id, it.fullName});
  WriteItems(ctx, "WHERE i.list_id = ?", {id}, -1);
  return Ok();
}

// `kind` empty: every kind.
Status ItemQuery(RequestContext& ctx, const std::string& kind) {
  // ListIDs take precedence over full names, and either over the filters. Asking by ListID or name
  // therefore also returns inactive items. The kind and `MaxReturned` apply in every case.
  EnsureTable(ctx.company);
  const xml::Node& rq = ctx.rq;
  Where w;
  if (!kind.empty()) w.And("i.item_type = ?", {kind});
  auto ids = ChildTexts(rq, "ListID");
  auto names = ChildTexts(rq, "FullName");
  if (!ids.empty()) {
    w.In("i.list_id", ids);
  } else if (!names.empty()) {
    w.In("i.full_name COLLATE NOCASE", names);
  } else {
    // Without the element only active items are returned; "All" matches neither test and adds no
    // condition.
    const std::string active = ChildText(rq, "ActiveStatus").value_or("ActiveOnly");
    if (active == "ActiveOnly") w.And("i.is_active = 1");
    if (active == "InactiveOnly") w.And("i.is_active = 0");
    if (auto from = ChildText(rq, "FromModifiedDate")) w.And("i.time_modified >= ?", {*from});
    // Times are compared as text. A value of ten characters is a day without a time, and "T99"
    // sorts after any hour of that day, so the whole last day is included. The lower bound needs
    // no such help, as a bare day sorts before its own times.
    if (auto to = ChildText(rq, "ToModifiedDate")) w.And("i.time_modified <= ?", {to->size() == 10 ? *to + "T99" : *to});
    if (auto f = Child(rq, "NameFilter"))
      w.And("i.full_name LIKE ? ESCAPE '\\'",
            {LikePattern(ChildText(*f, "Name").value_or(""), ChildText(*f, "MatchCriterion").value_or(""))});
    if (auto r = Child(rq, "NameRangeFilter")) {
      // An empty bound leaves that end of the range open.
      if (auto from = ChildText(*r, "FromName"); from && !from->empty()) w.And("i.full_name >= ? COLLATE NOCASE", {*from});
      if (auto to = ChildText(*r, "ToName"); to && !to->empty()) w.And("i.full_name <= ? COLLATE NOCASE", {*to});
    }
  }
  // -1 stands for no limit in `WriteItems`.
  long limit = -1;
  if (auto max = ChildText(rq, "MaxReturned")) limit = std::atol(max->c_str());
  return WriteItems(ctx, w.Clause(), w.params, limit) ? Ok() : NothingFound();
}

}  // namespace

// Finds the item by full name whatever its kind, and returns the kind so that the caller can tell
// stock items from others. Figures never stored count as 0; nullopt means that there is no such
// item.
std::optional<ItemStock> StockOf(CompanyFile& c, const std::string& fullName) {
  EnsureTable(c);
  auto& s = c.db().Prepare(
      "SELECT i.list_id, i.full_name, i.item_type, (SELECT value FROM item_fields WHERE list_id = i.list_id AND tag = "
      "'QuantityOnHand'), (SELECT value FROM item_fields WHERE list_id = i.list_id AND tag = 'TotalValue') FROM items i "
      "WHERE i.full_name = ? COLLATE NOCASE");
  s.Bind(1, std::string_view(fullName));
  std::optional<ItemStock> out;
  if (s.Step())
    out = ItemStock{s.Text(0), s.Text(1), s.Text(2), s.IsNull(3) ? 0 : std::atof(s.Text(3).c_str()),
                    s.IsNull(4) ? 0 : std::atof(s.Text(4).c_str())};
  s.Reset();
  return out;
}

// Writes both figures as absolute values, not as changes. It does not create the tables, so it
// relies on an earlier call that did, such as the `StockOf` that supplies the ListID. The average
// cost is not stored; it follows from these two when the item is written.
void SetStock(CompanyFile& c, const ItemStock& stock) {
  auto& put = c.db().Prepare("INSERT OR REPLACE INTO item_fields(list_id, tag, value) VALUES(?, ?, ?)");
  put.Bind(1, std::string_view(stock.listId)).Bind(2, std::string_view("QuantityOnHand"))
      .Bind(3, std::string_view(NumberText(std::to_string(stock.quantity)))).Run();
  put.Bind(1, std::string_view(stock.listId)).Bind(2, std::string_view("TotalValue"))
      .Bind(3, std::string_view(NumberText(std::to_string(stock.value)))).Run();
}

// Gives the full name and quantity of each member in line order. The kind is not checked, so the
// ListID of a group gives its members, and an item without members gives an empty list.
std::vector<std::pair<std::string, double>> ComponentsOf(CompanyFile& c, const std::string& listId) {
  EnsureTable(c);
  auto& s = c.db().Prepare("SELECT member, quantity FROM item_members WHERE list_id = ? ORDER BY position");
  s.Bind(1, std::string_view(listId));
  std::vector<std::pair<std::string, double>> out;
  while (s.Step()) out.emplace_back(s.Text(0), std::atof(s.Text(1).c_str()));
  return out;
}

// True for exactly the kinds that `AddItemKinds` registers: the field kinds, the plain kinds and
// the block kinds. A new kind must be added to one of those lists as well as registered.
bool IsKeptItemKind(const std::string& type) {
  if (IsFieldKind(type)) return true;
  for (const char* kind : kPlainKinds)
    if (type == kind) return true;
  return IsBlockKind(type);
}

// Returns nullopt on success, with the answer already written to `ctx.out`, and a status on
// refusal, in which case nothing has been deleted.
std::optional<Status> DeleteItem(RequestContext& ctx, const std::string& type, const std::string& id) {
  CompanyFile& c = ctx.company;
  EnsureTable(c);
  auto& get = c.db().Prepare("SELECT full_name, time_created FROM items WHERE list_id = ? AND item_type = ?");
  get.Bind(1, std::string_view(id)).Bind(2, std::string_view(type));
  if (!get.Step()) return Error(3120, "Object \"" + id + "\" specified in the request cannot be found.");
  // Copied before the row goes, as the check, the record in `deleted`, the event and the answer
  // still need them.
  const std::string full = get.Text(0), created = get.Text(1);
  get.Reset();
  // A parent is referred to by ListID but a member by full name, hence the two different
  // parameters. One row from either half is enough to refuse.
  auto& used = c.db().Prepare(
      "SELECT 1 FROM items WHERE parent_id = ?1 UNION ALL SELECT 1 FROM item_members WHERE member = ?2 LIMIT 1");
  used.Bind(1, std::string_view(id)).Bind(2, std::string_view(full));
  const bool inUse = used.Step();
  used.Reset();
  if (inUse) return Error(3170, "The " + type + " \"" + full + "\" cannot be deleted: it is in use.");
  // All three tables are keyed by the item's ListID, so members and fields go with their item and
  // leave no rows behind.
  for (const char* sql : {"DELETE FROM items WHERE list_id = ?", "DELETE FROM item_members WHERE list_id = ?",
                          "DELETE FROM item_fields WHERE list_id = ?"})
    c.db().Prepare(sql).Bind(1, std::string_view(id)).Run();
  // Taken once, so the stored and the answered deletion times agree.
  const std::string now = c.NowText();
  c.db().Prepare("INSERT INTO deleted(object_type, id, full_name, time_deleted, time_created) VALUES(?, ?, ?, ?, ?)")
      .Bind(1, std::string_view(type)).Bind(2, std::string_view(id)).Bind(3, std::string_view(full))
      .Bind(4, std::string_view(now)).Bind(5, std::string_view(created)).Run();
  ctx.events.push_back({"List", type, "Delete", id, full});
  ctx.out.Leaf("ListDelType", type);
  ctx.out.Leaf("ListID", id);
  ctx.out.Leaf("TimeDeleted", now);
  ctx.out.Leaf("FullName", full);
  return std::nullopt;
}

// Defines the shape of each request body and binds the requests to their handlers. An element must
// be named the same here and in `ReadItem`, or it would be accepted and then not read.
void AddItemKinds(Kinds& k) {
  Descriptions& d = k.descriptions();
  d.Define("SalesOrPurchase", "Desc Price:price|PricePercent:percent AccountRef:Ref");
  d.Define("SalesOrPurchaseMod", "Desc Price:price|PricePercent:percent AccountRef:Ref");
  d.Define("SalesAndPurchase",
           "SalesDesc SalesPrice:price IncomeAccountRef:Ref PurchaseDesc PurchaseCost:price ExpenseAccountRef:Ref "
           "PrefVendorRef:Ref");
  d.Define("SalesAndPurchaseMod",
           "SalesDesc SalesPrice:price IncomeAccountRef:Ref PurchaseDesc PurchaseCost:price ExpenseAccountRef:Ref "
           "PrefVendorRef:Ref");
  // The pieces are joined by plain concatenation, so a shared piece that is followed by another
  // must end in a space.
  const std::string taxCodes = "SalesTaxCodeRef:Ref#US TaxCodeForPurchaseRef:Ref TaxCodeForSaleRef:Ref ";
  // One description serves every kind's query and the query across kinds, matching the single
  // `ItemQuery` behind them.
  const std::string query =
      "ListID*:id|FullName* MaxReturned:int ActiveStatus:enum(ActiveOnly,InactiveOnly,All) "
      "FromModifiedDate:datetime ToModifiedDate:datetime NameFilter:NameFilter|NameRangeFilter:NameRangeFilter "
      "IncludeRetElement*:text(50)@4.0 OwnerID*:guid@2.0";
  for (const std::string kind : kKinds) {
    d.Define(kind + "Add", "Name!:text(31) IsActive:bool ParentRef:Ref " + taxCodes +
                               "SalesOrPurchase:SalesOrPurchase|SalesAndPurchase:SalesAndPurchase");
    d.Define(kind + "Mod", "ListID!:id EditSequence!:text(16) Name:text(31) IsActive:bool ParentRef:Ref " + taxCodes +
                               "SalesOrPurchaseMod:SalesOrPurchaseMod|SalesAndPurchaseMod:SalesAndPurchaseMod");
    // The request holds one aggregate named after the kind, whose type is the definition made just
    // above; the three names must stay in step.
    k.Add(kind + "AddRq", kind + "Add!:" + kind + "Add IncludeRetElement*:text(50)@4.0",
          [kind](RequestContext& ctx) { return ItemAdd(ctx, kind); });
    k.Add(kind + "ModRq", kind + "Mod!:" + kind + "Mod IncludeRetElement*:text(50)@4.0",
          [kind](RequestContext& ctx) { return ItemMod(ctx, kind); });
    k.Add(kind + "QueryRq", query, [kind](RequestContext& ctx) { return ItemQuery(ctx, kind); });
  }
  d.Define("ItemSubtotalAdd", "Name!:text(31) IsActive:bool ItemDesc");
  d.Define("ItemSubtotalMod", "ListID!:id EditSequence!:text(16) Name:text(31) IsActive:bool ItemDesc");
  d.Define("ItemDiscountAdd", "Name!:text(31) IsActive:bool ParentRef:Ref ItemDesc SalesTaxCodeRef:Ref "
                              "DiscountRate:price|DiscountRatePercent:percent AccountRef!:Ref");
  d.Define("ItemPaymentAdd", "Name!:text(31) IsActive:bool ItemDesc DepositToAccountRef:Ref PaymentMethodRef:Ref");
  d.Define("ItemSalesTaxAdd", "Name!:text(31) IsActive:bool ItemDesc TaxRate:percent TaxVendorRef:Ref");
  d.Define("ItemGroupLine", "ItemRef:Ref Quantity:quantity");
  d.Define("ItemGroupAdd", "Name!:text(31) IsActive:bool ItemDesc IsPrintItemsInGroup:bool ItemGroupLine*:ItemGroupLine");
  d.Define("ItemSalesTaxGroupAdd", "Name!:text(31) IsActive:bool ItemDesc ItemSalesTaxRef*:Ref");
  d.Define("ItemSalesTaxMod", "ListID!:id EditSequence!:text(16) Name:text(31) IsActive:bool ItemDesc TaxRate:percent TaxVendorRef:Ref");
  // Expects an "Add" definition for each name in the list; those stand above.
  for (const std::string kind : kPlainKinds) {
    k.Add(kind + "AddRq", kind + "Add!:" + kind + "Add IncludeRetElement*:text(50)@4.0",
          [kind](RequestContext& ctx) { return ItemAdd(ctx, kind); });
    // Only these two have a "Mod" definition above, so only they get a modify request. Supporting
    // another one means adding both.
    if (kind == "ItemSubtotal" || kind == "ItemSalesTax")
      k.Add(kind + "ModRq", kind + "Mod!:" + kind + "Mod IncludeRetElement*:text(50)@4.0",
            [kind](RequestContext& ctx) { return ItemMod(ctx, kind); });
    k.Add(kind + "QueryRq", query, [kind](RequestContext& ctx) { return ItemQuery(ctx, kind); });
  }
  // Inventory parts and assemblies: their own prices and accounts, the stock figures on an add.
  const std::string stock = "SalesDesc SalesPrice:price IncomeAccountRef:Ref PurchaseDesc PurchaseCost:price "
                            "COGSAccountRef:Ref PrefVendorRef:Ref AssetAccountRef:Ref ";
  // The opening stock can be given on an add only: neither modify definition below includes these
  // figures, so a modify leaves the held quantity and value alone.
  const std::string figures = "QuantityOnHand:quantity TotalValue:amount InventoryDate:date ";
  d.Define("ItemInventoryAdd", "Name!:text(31) IsActive:bool ParentRef:Ref " + taxCodes + stock + "ReorderPoint:quantity " + figures);
  d.Define("ItemInventoryMod", "ListID!:id EditSequence!:text(16) Name:text(31) IsActive:bool ParentRef:Ref " + taxCodes + stock +
                                   "ReorderPoint:quantity");
  d.Define("ItemInventoryAssemblyLine", "ItemInventoryRef:Ref Quantity:quantity");
  const std::string components = "ItemInventoryAssemblyLine*:ItemInventoryAssemblyLine";
  d.Define("ItemInventoryAssemblyAdd",
           "Name!:text(31) IsActive:bool ParentRef:Ref " + taxCodes + stock + "BuildPoint:quantity " + figures + components);
  d.Define("ItemInventoryAssemblyMod", "ListID!:id EditSequence!:text(16) Name:text(31) IsActive:bool ParentRef:Ref " + taxCodes + stock +
                                           "BuildPoint:quantity " + components);
  // Fixed assets: most elements from qbXML 3.0; a modify may clear a text with an empty one.
  // The add's sale names its description and date; the modify's sale (its own aggregate) may
  // leave out any of its children.
  d.Define("FixedAssetSalesInfo", "SalesDesc!@3.0 SalesDate!:date@3.0 SalesPrice:price@3.0 SalesExpense:price@3.0");
  d.Define("FixedAssetSalesInfoMod", "SalesDesc@3.0 SalesDate:date@3.0 SalesPrice:price@3.0 SalesExpense:price@3.0");
  // Builds the leaves that the add and the modify share. `sale` serves as both the element's name
  // and its type, and `ReadItem` looks for the same two names.
  const auto asset = [](const std::string& sale) {
    return "PurchaseDate:date@3.0 PurchaseCost:price VendorOrPayeeName@3.0 AssetAccountRef:Ref " + sale + ":" + sale +
           " AssetDesc@3.0 Location@3.0 PONumber@3.0 SerialNumber@3.0 WarrantyExpDate:date@3.0 Notes@3.0 "
           "AssetNumber@3.0 CostBasis:amount@3.0 YearEndAccumulatedDepreciation:amount@3.0 "
           "YearEndBookValue:amount@3.0";
  };
  d.Define("ItemFixedAssetAdd",
           "Name!:text(31) IsActive:bool AcquiredAs!:enum(New,Old) PurchaseDesc! " + asset("FixedAssetSalesInfo"));
  d.Define("ItemFixedAssetMod", "ListID!:id EditSequence!:text(16) Name:text(31) IsActive:bool "
                                "AcquiredAs:enum(New,Old) PurchaseDesc " + asset("FixedAssetSalesInfoMod"));
  for (const std::string kind : {"ItemInventory", "ItemInventoryAssembly", "ItemFixedAsset"}) {
    k.Add(kind + "AddRq", kind + "Add!:" + kind + "Add IncludeRetElement*:text(50)@4.0",
          [kind](RequestContext& ctx) { return ItemAdd(ctx, kind); });
    k.Add(kind + "ModRq", kind + "Mod!:" + kind + "Mod IncludeRetElement*:text(50)@4.0",
          [kind](RequestContext& ctx) { return ItemMod(ctx, kind); });
    k.Add(kind + "QueryRq", query, [kind](RequestContext& ctx) { return ItemQuery(ctx, kind); });
  }
  // The empty kind adds no condition on `item_type`, so the answer mixes the kinds in order of
  // full name, each under its own record name.
  k.Add("ItemQueryRq", query, [](RequestContext& ctx) { return ItemQuery(ctx, ""); });
}

}  // namespace qbxmlrp
