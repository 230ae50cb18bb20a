// The memberships' list manager and its field item (see memberships/ListManage.h).
#include "memberships/ListManage.h"

#include "Access.h"
#include "ado/row_reader.h"
#include "com/convert.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "mailinglists/FieldItems.h"
#include "procedures/common.h"
#include "procedures/text.h"

#include <functional>

namespace memberships {

using com::Variant;
using donors::mailinglists::cFieldItems;
using namespace detail;

namespace {

// These keys are compared exactly, case included. An item whose key matches neither is treated as
// belonging to a plain code list, without a column of its own.
constexpr const char* kStatusKey = "membershipstatus";
constexpr const char* kBenefitKey = "membershipbenefit";
constexpr const char* kStatusTable = "donor_list_membership_statuses";
constexpr const char* kBenefitTable = "donor_list_membership_benefits";

// A missing or Null argument counts as false; Null is tested first so that ToBool is not asked to
// convert it.
bool Flag(const Variant& v) { return Given(v) && !v.Deref().IsNull() && v.Deref().ToBool(); }
// Writes either truth value as an SQL literal, not just true.
std::string Yes(bool v) { return Sql(Variant(v), kBool); }

// The table a list is read from: the one the core's code lists give for the key; a different
// table named by the caller is refused, so a page cannot point a statement elsewhere.
std::string ListTable(const std::string& key, const Variant& given) {
  return donors::mailinglists::OwnTableOnly(key, given, donors::mailinglists::FieldTableOf(key));
}

// The table an item is written to: the membership lists' own for their items, else the code
// list's for its key; an item naming another table is refused.
std::string ItemTable(const cFieldItem& item) {
  const Variant named(item.objectTable);
  if (item.objectKey == kStatusKey) return donors::mailinglists::OwnTableOnly(item.objectKey, named, kStatusTable);
  if (item.objectKey == kBenefitKey) return donors::mailinglists::OwnTableOnly(item.objectKey, named, kBenefitTable);
  return ListTable(item.objectKey, named);
}

// The two lookups differ on a bad argument: AsItem's pointer may be null and is tested before use,
// while RequireItem hands back a reference and is called inside the try blocks.
cFieldItem* AsItem(const Variant& v) { return donors::mailinglists::AsFieldItem<cFieldItem>(v); }
cFieldItem& RequireItem(const Variant& v) { return donors::mailinglists::RequireFieldItem<cFieldItem>(v); }

// An item from the current row; Null columns leave their property as it starts.
com::ComPtr<cFieldItem> ItemOf(ado::RowReader& rows, const std::string& key, const std::string& table) {
  // Builds the item from the row the reader stands on and does not move the reader. Key and table
  // come from the caller, and the key also decides which extra column is read.
  auto item = com::MakeObject<cFieldItem>();
  item->objectKey = key, item->objectTable = table;
  if (Variant v = rows.Value("Id"); !v.IsNull()) item->id = v.ToInt32();
  if (Variant v = rows.Value("Value"); !v.IsNull()) item->value = v.ToString();
  if (Variant v = rows.Value("Description"); !v.IsNull()) item->description = v.ToString();
  if (Variant v = rows.Value("Order"); !v.IsNull()) item->order = v.ToInt16();
  if (Variant v = rows.Value("Default"); !v.IsNull()) item->isDefault = v.ToBool();
  if (Variant v = rows.Value("Visible"); !v.IsNull()) item->visible = v.ToBool();
  // StatusType is asked for only on statuses and Cost only on benefits, so lists without these
  // columns can be read by the same code.
  if (key == kStatusKey) {
    if (Variant v = rows.Value("StatusType"); !v.IsNull()) item->itemType = v.ToInt16();
  } else if (key == kBenefitKey) {
    if (Variant v = rows.Value("Cost"); !v.IsNull()) item->money = v.ToCurrency();
  }
  // Both flags are cleared so that SaveItem writes nothing for a freshly read item until one of
  // them is set.
  item->isNew = false, item->isDirty = false;
  return item;
}

// Runs the query and gathers its rows in query order. No record set, or no rows, gives an empty
// collection and not Nothing, so callers can loop over the result without a test.
Variant Collect(const std::string& sql, const std::string& key, const std::string& table) {
  auto items = com::MakeObject<cFieldItems>();
  ado::RowReader rows(DataSet(sql));
  for (; rows.HasRecordset() && !rows.AtEnd(); rows.MoveNext()) {
    auto item = ItemOf(rows, key, table);
    // SortValue raises an error for an item that has no parent, unless it is a status, so the link
    // is made before the item is handed out.
    item->parent = items;
    // Items are keyed by their Id as text: the row with Id 12 is found under "12".
    Variant k(std::to_string(item->id));
    items->Add(Variant(item.get()), k);
  }
  return Variant(items.get());
}

// Returns the condition that keeps visible rows only, or nothing when hidden ones are wanted;
// leaving the argument out therefore hides them. The caller passes the text up to the equals sign,
// starting with WHERE or, if the statement already has one, with AND.
std::string Filter(const Variant& includeHidden, const std::string& column) {
  return Flag(includeHidden) ? std::string() : column + Yes(true);
}

// Saves one item of `table`; `extra` names the list's own column ("StatusType", "Cost") or none.
bool SaveItem(Variant& FieldItem, const char* extra) {
  // Looked up before the try block so the failure report can name the item. It may be null, in
  // which case the report gets an empty name.
  cFieldItem* item = AsItem(FieldItem);
  try {
    cFieldItem& f = RequireItem(FieldItem);
    // The table is settled before any statement is built, so a refused name never reaches the SQL
    // text.
    const std::string table = ItemTable(f);
    // With no `extra` the column and its value are both left out below, which keeps the column and
    // value lists of the INSERT the same length.
    const std::string extraValue = !extra                       ? std::string()
                                   : std::string(extra) == "Cost" ? Sql(Variant(f.money), kNumber)
                                                                  : Sql(Variant(f.itemType), kNumber);
    // The blank keeps an empty name from becoming NULL; the literal trims it again.
    const std::string value = Sql(Variant(f.value + " "), kName);
    // New wins over dirty: an item with both flags is inserted. Default is stored as false
    // whatever the item holds, and the UPDATE does not touch that column, so isDefault is not
    // saved through here.
    if (f.isNew) {
      Execute("INSERT INTO " + table + " ([Value], [Description], [Order], [Default], [Visible]" +
              (extra ? std::string(", [") + extra + "]" : std::string()) + ") VALUES (" + value + ", " +
              Sql(Variant(f.description), kText) + ", " + Sql(Variant(f.order), kNumber) + ", " + Yes(false) + ", " +
              Yes(f.visible) + (extra ? ", " + extraValue : std::string()) + ")");
    } else if (f.isDirty) {
      Execute("UPDATE " + table + " SET [Value] = " + value + ", [Description] = " + Sql(Variant(f.description), kText) +
              ", [Order] = " + Sql(Variant(f.order), kNumber) + ", [Visible] = " + Yes(f.visible) +
              (extra ? std::string(", [") + extra + "] = " + extraValue : std::string()) +
              " WHERE Id = " + Sql(Variant(f.id), kNumber));
    } else {
      // Nothing had to be written. Callers get the same false as for a failure, but no report is
      // made.
      return false;
    }
    // The item keeps its id and flags. A new item passed in again would be inserted a second time,
    // so the list has to be read back before another save.
    return true;
  } catch (const com::ComError& e) {
    // The error ends here as a report and a false result, which lets UpdateFieldItems carry on
    // with its remaining items.
    ReportItemSaveFailure(e, item ? item->value : std::string());
    return false;
  }
}

// Deletes one stored item's row, then runs `after` with its id (a benefit's level links), both
// in one transaction: a benefit whose links stay is not deleted either, so no later benefit that
// is given the same id inherits them.
bool DeleteItem(Variant& FieldItem, const std::function<void(const std::string&)>& after) {
  cFieldItem* item = AsItem(FieldItem);
  try {
    cFieldItem& f = RequireItem(FieldItem);
    // A new item has no row yet, so this returns before a transaction is opened.
    if (f.isNew) return false;
    const std::string id = Sql(Variant(f.id), kNumber);
    Unit unit;
    Execute("DELETE FROM " + ItemTable(f) + " WHERE Id = " + id);
    // `after` receives the id already written as an SQL literal, ready to append to a statement.
    // An empty function means the list has nothing that depends on its items.
    if (after) after(id);
    // Reached only when both statements went through; an exception from either one skips the
    // commit.
    unit.Commit();
    return true;
  } catch (const com::ComError& e) {
    ReportItemDeleteFailure(e, item ? item->value : std::string());
    return false;
  }
}

}  // namespace

// ---- cFieldItem ----

cFieldItem::cFieldItem() { statusKey = kStatusKey; }

// A status can be sorted on its own, but an item of any other list needs its parent collection.
// One fresh from GetNewFieldItem has none, so asking for its sort value raises error 91 until a
// parent is set.
std::string cFieldItem::SortValue() const {
  if (objectKey != kStatusKey && !parent)
    com::Raise(91, "cFieldItem", "Object variable or With block variable not set");
  return donors::mailinglists::cFieldItem::SortValue();
}

const com::DispatchTable& cFieldItem::Table() const {
  using F = cFieldItem;
  // Parent is assigned as an object reference, hence PutRef. SortValue, SortOrder, IsNew and
  // IsDirty have no setter here, so callers of this table can read them but not assign them.
  static const auto t = com::DispatchTable::Build<F>("cFieldItem")
                            .Get("Parent", &F::GetParent)
                            .PutRef("Parent", &F::SetParent)
                            .Property("ObjectKey", &F::GetObjectKey, &F::SetObjectKey)
                            .Property("ObjectTable", &F::GetObjectTable, &F::SetObjectTable)
                            .Property("Id", &F::GetId, &F::SetId)
                            .Property("value", &F::GetValue, &F::SetValue)
                            .Get("SortValue", &F::SortValue)
                            .Property("Description", &F::GetDescription, &F::SetDescription)
                            .Property("Order", &F::GetOrder, &F::SetOrder)
                            .Property("Money", &F::GetMoney, &F::SetMoney)
                            .Get("SortOrder", &F::SortOrder)
                            .Property("Default", &F::GetDefault, &F::SetDefault)
                            .Property("Visible", &F::GetVisible, &F::SetVisible)
                            .Property("ItemType", &F::GetItemType, &F::SetItemType)
                            .Get("IsNew", &F::IsNew)
                            .Get("IsDirty", &F::IsDirty)
                            .Done();
  return t;
}

// ---- ListManage ----

Variant ListManage::GetFieldItems(const std::string& FieldKey, const Variant& FieldTable, const Variant& IncludeHidden) {
  // A membership list read through here keeps its own column too (a status's type, a benefit's
  // cost): a save of the collection writes that column by the items' key, so an item read without
  // it would overwrite the stored type or cost with 0.
  const std::string table = ListTable(FieldKey, FieldTable);
  // The key is handed on with the table so that ItemOf knows whether to read StatusType or Cost.
  return Collect("SELECT * FROM " + table + Filter(IncludeHidden, " WHERE visible = ") + " ORDER BY [order] ASC",
                 FieldKey, table);
}

// Returns an unsaved item that belongs to no collection; the caller fills it in and passes it to
// the update method for its key.
Variant ListManage::GetNewFieldItem(const std::string& FieldKey, const Variant& FieldTable) {
  auto item = com::MakeObject<cFieldItem>();
  item->objectKey = FieldKey;
  // Checked here and again by ItemTable at save time, because ObjectTable can be changed in
  // between.
  item->objectTable = ListTable(FieldKey, FieldTable);
  item->isNew = true;
  return Variant(item.get());
}

// Saves a whole collection, deletions first, so an added item does not meet the row of one removed
// in the same save. Each item is written on its own and the results are not collected: when one
// fails it is reported, and the others are still saved.
void ListManage::UpdateFieldItems(const Variant& FieldItems) {
  const Variant& given = FieldItems.Deref();
  // The type is checked before anything is written, so a wrong argument changes no rows.
  if (!given.IsObject() || !dynamic_cast<cFieldItems*>(given.RawDispatch())) com::RaiseTypeMismatch("ListManage");
  com::ForEach(com::Get(given, "DeletedItems"), [&](const Variant& item) {
    // The delete and update methods take a changeable Variant, while the loop hands out constant
    // ones.
    Variant ref(item);
    // Benefits need their own delete because levels link to them. A status can take the plain one,
    // since ItemTable finds its table from the key.
    if (com::Get(item, "ObjectKey").ToString() == kBenefitKey) DeleteMembershipBenefit(ref);
    else DeleteFieldItem(ref);
  });
  com::ForEach(com::Get(given, "Items"), [&](const Variant& item) {
    Variant ref(item);
    // The key is read from each item, not once for the collection. It must lead to the matching
    // update: a status sent through UpdateFieldItem would be saved without its StatusType.
    const std::string key = com::Get(item, "ObjectKey").ToString();
    if (key == kStatusKey) UpdateMembershipStatus(ref);
    else if (key == kBenefitKey) UpdateMembershipBenefit(ref);
    else UpdateFieldItem(ref);
  });
}

// This and the two methods below differ only in the extra column they write. The table still
// follows the item's key, so the method called has to fit the key.
bool ListManage::UpdateFieldItem(Variant& FieldItem) { return SaveItem(FieldItem, nullptr); }
bool ListManage::UpdateMembershipStatus(Variant& FieldItem) { return SaveItem(FieldItem, "StatusType"); }
bool ListManage::UpdateMembershipBenefit(Variant& FieldItem) { return SaveItem(FieldItem, "Cost"); }

bool ListManage::DeleteFieldItem(Variant& FieldItem) { return DeleteItem(FieldItem, {}); }
// Also removes the links that tie the benefit to levels, in the same transaction as its row.
bool ListManage::DeleteMembershipBenefit(Variant& FieldItem) {
  return DeleteItem(FieldItem, [](const std::string& id) {
    Execute("DELETE FROM donor_list_membership_level_benefits  WHERE FKBenefit = " + id);
  });
}

// Reads the fixed status table directly, without the lookup by key that GetFieldItems makes.
Variant ListManage::GetMembershipStatuses(const Variant& IncludeHidden) {
  return Collect(std::string("SELECT * FROM ") + kStatusTable + Filter(IncludeHidden, " WHERE visible = ") +
                     " ORDER BY [order] ASC",
                 kStatusKey, kStatusTable);
}

Variant ListManage::GetMembershipStatus(const Variant& StatusId) {
  ado::RowReader rows(DataSet(std::string("SELECT * FROM ") + kStatusTable + " WHERE id = " + Sql(StatusId, kNumber)));
  if (!rows.HasRecordset()) return Variant::Nothing();
  // The row is read as it stands: an id without a row gives the data layer's no-current-record error.
  return Variant(ItemOf(rows, kStatusKey, kStatusTable).get());
}

Variant ListManage::GetMembershipBenefits(const Variant& IncludeHidden) {
  return Collect(std::string("SELECT * FROM ") + kBenefitTable + Filter(IncludeHidden, " WHERE visible = ") +
                     " ORDER BY [order] ASC",
                 kBenefitKey, kBenefitTable);
}

// Only the benefit table's columns are selected, so Id is the benefit's and not taken from the
// link table. Rows come in the benefits' own order, whatever order the links were added in.
Variant ListManage::GetMembershipLevelBenefits(const Variant& LevelId, const Variant& IncludeHidden) {
  return Collect(
      "SELECT donor_list_membership_benefits.* FROM donor_list_membership_benefits INNER JOIN "
      "donor_list_membership_level_benefits ON donor_list_membership_benefits.Id = "
      "donor_list_membership_level_benefits.FKBenefit  WHERE donor_list_membership_level_benefits.FKLevel = " +
          Sql(LevelId, kNumber) + Filter(IncludeHidden, " AND [donor_list_membership_benefits].[visible] = ") +
          " ORDER BY [donor_list_membership_benefits].[order] ASC",
      kBenefitKey, kBenefitTable);
}

// Links one benefit to one level. Errors are reported here and become false, so a loop that
// ignores the result, as LevelManage's WriteBenefits does, goes on to the next benefit.
bool ListManage::AddMembershipLevelBenefit(const Variant& LevelId, const Variant& BenefitId) {
  try {
    // The columns are listed benefit first while the parameters come level first, so the values
    // are given in swapped order.
    Execute("INSERT INTO donor_list_membership_level_benefits  ([FKBenefit], [FKLevel]) VALUES (" +
            Sql(BenefitId, kNumber) + ", " + Sql(LevelId, kNumber) + ")");
    return true;
  } catch (const com::ComError& e) {
    // A duplicate key gets a plain message to the user; any other error goes to the
    // unexpected-error report with its description.
    if (benivo::modCommon::IsDuplicateKeyError(e.number(), Variant(false)))
      com::Call(modkit::Shell(), "MsgBox",
                "Item 'Membership Level Benefit' - There was an error saving this item because a duplicate name was "
                "found.",
                "Duplicate Name");
    else
      ReportUnexpected(
          "Item could not be added/updated (Item name='Membership Level Benefit', err=" + e.description() + ")", 1717);
    return false;
  }
}

// Unlike GetMembershipStatus, this tests for the end of the data too, so an id without a row
// answers Nothing instead of raising an error.
Variant ListManage::Benefit(std::int32_t id) {
  ado::RowReader rows(DataSet(std::string("SELECT * FROM ") + kBenefitTable + " WHERE Id = " + Num(id)));
  if (!rows.HasRecordset() || rows.AtEnd()) return Variant::Nothing();
  return Variant(ItemOf(rows, kBenefitKey, kBenefitTable).get());
}

// An Empty or Null answer becomes empty text, so a caller cannot tell a status stored with a Null
// name from an Empty answer.
std::string ListManage::StatusValue(std::int32_t id) {
  const Variant v = Scalar("SELECT [Value] FROM donor_list_membership_statuses WHERE Id = " + Num(id));
  return v.IsEmpty() || v.IsNull() ? std::string() : v.ToDisplayString();
}

const com::DispatchTable& ListManage::Table() const {
  using M = ListManage;
  // Built on the first call and shared by all instances. Benefit and StatusValue are not listed,
  // so they cannot be called by name through this table, only from C++.
  static const auto t = com::DispatchTable::Build<M>("ListManage")
                            .Method("GetFieldItems", &M::GetFieldItems)
                            .Method("GetNewFieldItem", &M::GetNewFieldItem)
                            .Method("UpdateFieldItems", &M::UpdateFieldItems)
                            .Method("UpdateFieldItem", &M::UpdateFieldItem)
                            .Method("DeleteFieldItem", &M::DeleteFieldItem)
                            .Method("DeleteMembershipBenefit", &M::DeleteMembershipBenefit)
                            .Method("GetMembershipStatuses", &M::GetMembershipStatuses)
                            .Method("GetMembershipStatus", &M::GetMembershipStatus)
                            .Method("UpdateMembershipStatus", &M::UpdateMembershipStatus)
                            .Method("GetMembershipBenefits", &M::GetMembershipBenefits)
                            .Method("GetMembershipLevelBenefits", &M::GetMembershipLevelBenefits)
                            .Method("UpdateMembershipBenefit", &M::UpdateMembershipBenefit)
                            .Method("AddMembershipLevelBenefit", &M::AddMembershipLevelBenefit)
                            .Done();
  return t;
}

}  // namespace memberships
