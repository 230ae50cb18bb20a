// Field items and their collection, and the ListManage members that read and store them (see
// FieldItems.h).
#include "mailinglists/FieldItems.h"

#include "ContactHost.h"
#include "ado/row_reader.h"
#include "com/convert.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "mailinglists/MailingLists.h"
#include "procedures/ListItems.h"
#include "procedures/common.h"
#include "procedures/text.h"

namespace donors::mailinglists {

using com::Variant;
namespace host = donors::contact;

namespace {

// Gives the field item behind a variant, or null for a plain value or an object of another class.
// The pointer holds no reference, so it is good only while the variant keeps the object.
cFieldItem* AsItem(const Variant& v) {
  const Variant& d = v.Deref();
  return d.IsObject() ? dynamic_cast<cFieldItem*>(d.RawDispatch()) : nullptr;
}
cFieldItem& RequireItem(const Variant& v) {
  cFieldItem* item = AsItem(v);
  if (!item) com::Raise(424, "ListManage", "Object required");
  return *item;
}
// Reads an optional text argument: omitted, Empty and Null all become empty text. Where an omitted
// argument means something of its own, as in cFieldItems::ToString, the caller tests for it first.
std::string TextArg(const Variant& v) {
  const Variant& d = v.Deref();
  return d.IsMissing() || d.IsEmpty() || d.IsNull() ? std::string() : d.ToString();
}

// The item's table, when it is its list's own; any other name is refused.
std::string CheckedTable(const cFieldItem& item) {
  // ObjectTable can be set from outside by name, and the result is joined into SQL text. The table
  // is therefore looked up again from the list's key, and the looked-up name is returned, not the
  // item's.
  const std::string table = FieldTableOf(item.objectKey);
  if (!com::EqualsNoCase(table, item.objectTable))
    com::Raise(5, "ListManage", "The table \"" + item.objectTable + "\" is not the table of the list \"" + item.objectKey + "\".");
  return table;
}

// Type 6: trimmed text, the empty text for blanks (the name is stored trimmed, never NULL).
std::string Name(const std::string& v) { return host::Text(Variant(benivo::TrimBlanks(v + " "))); }

// A stored position as the item's 16-bit order; one outside its range fails the read (6).
std::int16_t Order(const Variant& v) {
  const std::int32_t n = v.ToInt32();
  if (n < -32768 || n > 32767) com::RaiseOverflow("cFieldItem");
  return static_cast<std::int16_t>(n);
}

}  // namespace

// Asks the codes provider for the list's attributes and returns its table. An unknown list and a
// list without a table both raise error 5, so callers can put the result into a statement without
// testing for empty text.
std::string FieldTableOf(const std::string& key) {
  const Variant codes = com::Get(com::Get(com::Get(host::App(), "Modules"), "Provider"), "Codes");
  const Variant list = com::Call(codes, "GetListAttributes", key);
  if (!list.IsObject() || list.IsNothing()) com::Raise(5, "ListManage", "There is no list \"" + key + "\".");
  const std::string table = com::Get(list, "Table").ToString();
  if (table.empty()) com::Raise(5, "ListManage", "The list \"" + key + "\" has no table.");
  return table;
}

// Lets a caller name the table or leave it out. A name that differs from the list's table in more
// than case is refused, and the result is the list's own spelling, not the caller's.
std::string OwnTableOnly(const std::string& key, const Variant& named, const std::string& table) {
  const Variant& d = named.Deref();
  const std::string given = d.IsMissing() || d.IsEmpty() || d.IsNull() ? std::string() : d.ToString();
  if (!given.empty() && !com::EqualsNoCase(given, table))
    com::Raise(5, "ListManage", "The table \"" + given + "\" is not the table of the list \"" + key + "\".");
  return table;
}

// ---- cFieldItem ----

Variant cFieldItem::GetParent() const { return parent ? Variant(parent) : Variant::Nothing(); }
void cFieldItem::SetParent(const Variant& v) {
  const Variant& d = v.Deref();
  auto* p = d.IsObject() ? dynamic_cast<cFieldItems*>(d.RawDispatch()) : nullptr;
  // Nothing clears the parent; an object that is not a cFieldItems is a type mismatch.
  if (d.IsObject() && !d.IsNothing() && !p) com::RaiseTypeMismatch("cFieldItem");
  parent = com::ComPtr<cFieldItems>(p);
}

// Pads the order with zeros to 15 characters so that comparing as text gives the numeric order for
// positions from 0 up: 7 and 12 become "000000000000007" and "000000000000012", whereas "12" would
// sort before "7".
std::string cFieldItem::SortOrder() const {
  const std::string padded = "000000000000000" + std::to_string(order);
  return padded.substr(padded.size() - 15);
}

// Makes a text key whose first part groups the items and whose rest is the name. In the status
// list the group is the item type; in the others it separates the default item from the rest.
std::string cFieldItem::SortValue() const {
  if (objectKey == statusKey) return std::to_string(itemType) + value;
  // A direction that is not a number counts as not 0: the default item goes last.
  const std::string direction = parent ? parent->GetDirection() : std::string();
  const bool zero = com::IsNumeric(Variant(direction)) && Variant(direction).ToDouble() == 0;
  // With direction 0 the default item gets "0" and the others "1", so it comes first in ascending
  // text order. With direction 1 the two digits change places.
  return std::string(isDefault == zero ? "0" : "1") + value;
}

const com::DispatchTable& cFieldItem::Table() const {
  using F = cFieldItem;
  static const auto t = com::DispatchTable::Build<F>("cFieldItem")
                            .Get("Parent", &F::GetParent)
                            .PutRef("Parent", &F::SetParent)
                            .Property("ObjectKey", &F::GetObjectKey, &F::SetObjectKey)
                            .Property("ObjectTable", &F::GetObjectTable, &F::SetObjectTable)
                            .Property("id", &F::GetId, &F::SetId)
                            .Property("Value", &F::GetValue, &F::SetValue)
                            .Get("SortValue", &F::SortValue)
                            .Property("Description", &F::GetDescription, &F::SetDescription)
                            .Property("Order", &F::GetOrder, &F::SetOrder)
                            .Get("SortOrder", &F::SortOrder)
                            .Property("Default", &F::GetDefault, &F::SetDefault)
                            .Property("Visible", &F::GetVisible, &F::SetVisible)
                            .Property("ItemType", &F::GetItemType, &F::SetItemType)
                            .Done();
  return t;
}

// ---- cFieldItems ----

std::string cFieldItems::ToString(const Variant& SepChar) const {
  // An omitted separator means ", ", while an explicit Empty or Null gives empty text and runs the
  // values together.
  const std::string sep = SepChar.Deref().IsMissing() ? std::string(", ") : TextArg(SepChar);
  std::string out;
  com::ForEach(Variant(Items()), [&](const Variant& item) {
    out += com::Get(item, "Value").ToString() + sep;
  });
  // The loop puts a separator after each value, so "A, B, " loses its last one and becomes "A, B".
  // The length test covers an empty collection, where there is nothing to cut.
  if (!sep.empty() && out.size() >= sep.size() && out.compare(out.size() - sep.size(), sep.size(), sep) == 0)
    out.resize(out.size() - sep.size());
  return out;
}

const com::DispatchTable& cFieldItems::Table() const {
  using C = cFieldItems;
  // The keyed collection's members with ToString before Direction; the enumerator answers by
  // the name NewEnum as well as by its DISPID.
  static const auto t = [] {
    auto b = com::DispatchTable::Build<C>("cFieldItems");
    benivo::KeyedListMembers(b, "NewEnum")
        .Get("DeletedItems", &C::DeletedItems)
        .Get("Items", &C::Items)
        .Method("Move", &C::Move)
        .Method("MoveByKey", &C::MoveByKey)
        .Method("Sort", &C::Sort)
        .Method("ToString", &C::ToString)
        .Property("Direction", &C::GetDirection, &C::SetDirection);
    return b.Done();
  }();
  return t;
}

// ---- ListManage's field-item members ----

Variant ListManage::GetFieldItems(const std::string& FieldKey, const Variant& FieldTable, const Variant& IncludeHidden) {
  // The lookup comes first even when the caller names a table, since that name serves only as a
  // check. The query below uses the looked-up one.
  const std::string table = FieldTableOf(FieldKey);
  const std::string given = TextArg(FieldTable);
  if (!given.empty() && !com::EqualsNoCase(given, table))
    com::Raise(5, "ListManage", "The table \"" + given + "\" is not the table of the list \"" + FieldKey + "\".");
  const Variant& hidden = IncludeHidden.Deref();
  // Omitted and Empty both mean visible items only; True drops the WHERE clause.
  const bool withHidden = !hidden.IsMissing() && !hidden.IsEmpty() && hidden.ToBool();
  auto items = com::MakeObject<cFieldItems>();
  host::ForEachRow("SELECT * FROM " + table + (withHidden ? "" : " WHERE visible = " + host::Bool(Variant(true))) +
                       " ORDER BY [order] ASC",
                   [&](ado::RowReader& rows) {
                     auto item = com::MakeObject<cFieldItem>();
                     item->objectKey = FieldKey, item->objectTable = table;
                     item->id = rows.Value("Id").ToInt32();
                     // A NULL column leaves the member at the value a new item starts with; only
                     // Id is read without this test.
                     if (Variant v = rows.Value("Value"); !v.IsNull()) item->value = v.ToString();
                     if (Variant v = rows.Value("Description"); !v.IsNull()) item->description = v.ToString();
                     if (Variant v = rows.Value("Order"); !v.IsNull()) item->order = Order(v);
                     if (Variant v = rows.Value("Default"); !v.IsNull()) item->isDefault = v.ToBool();
                     if (Variant v = rows.Value("Visible"); !v.IsNull()) item->visible = v.ToBool();
                     // These flags steer UpdateFieldItem: an item with a row gets an UPDATE
                     // instead of an INSERT, and one that nobody changed is skipped.
                     item->isNew = false, item->isDirty = false;
                     // SortValue reads the direction through the parent, so an item without one
                     // sorts as if no direction were set.
                     item->parent = items;
                     // The key is the row's Id, not the name, so renaming an item does not affect
                     // its place under that key.
                     Variant key(item->id);
                     items->Add(Variant(item), key);
                   });
  return Variant(items);
}

Variant ListManage::GetNewFieldItem(const std::string& FieldKey, const Variant& FieldTable) {
  const std::string table = FieldTableOf(FieldKey);
  const std::string given = TextArg(FieldTable);
  if (!given.empty() && !com::EqualsNoCase(given, table))
    com::Raise(5, "ListManage", "The table \"" + given + "\" is not the table of the list \"" + FieldKey + "\".");
  auto item = com::MakeObject<cFieldItem>();
  item->objectKey = FieldKey, item->objectTable = table;
  // isNew alone is enough for UpdateFieldItem to insert the item, even if no member is changed.
  // The item has no parent and is in no collection yet; that is left to the caller.
  item->isNew = true, item->isDirty = false;
  return Variant(item);
}

void ListManage::UpdateFieldItems(const Variant& FieldItems) {
  // Deletions first, so a name removed and added again does not meet itself in a unique index.
  com::ForEach(com::Get(FieldItems, "DeletedItems"), [&](const Variant& item) {
    // DeleteFieldItem takes a variant it may write to, and the loop's is const, hence the copy.
    // UpdateFieldItem below needs the same.
    Variant ref(item);
    DeleteFieldItem(ref);
  });
  // The results are not looked at: an item that fails with a COM error has been reported by the
  // member itself, and the loop goes on with the next. What was stored before it stays stored.
  com::ForEach(com::Get(FieldItems, "Items"), [&](const Variant& item) {
    Variant ref(item);
    UpdateFieldItem(ref);
  });
}

// Stores one item and answers True when a statement ran. False means either that there was nothing
// to store or that a COM error occurred, which is shown or reported here and not passed on.
bool ListManage::UpdateFieldItem(Variant& FieldItem) {
  // Taken before the try block so that the handler can name the item. It is null when the argument
  // is no field item, which RequireItem then turns into error 424.
  cFieldItem* item = AsItem(FieldItem);
  try {
    cFieldItem& f = RequireItem(FieldItem);
    if (!f.isNew && !f.isDirty) return false;
    const std::string table = CheckedTable(f);
    // The default flag is not saved from the item: an INSERT writes False and the UPDATE leaves
    // the column out, so a stored default survives an edit.
    if (f.isNew)
      host::Execute("INSERT INTO " + table + " ([Value], [Description], [Order], [Default], [Visible]) VALUES (" +
                    Name(f.value) + ", " + host::Text(Variant(f.description)) + ", " + host::Num(Variant(f.order)) + ", " +
                    host::Bool(Variant(false)) + ", " + host::Bool(Variant(f.visible)) + ")");
    else
      host::Execute("UPDATE " + table + " SET [Value] = " + Name(f.value) + ", [Description] = " +
                    host::Text(Variant(f.description)) + ", [Order] = " + host::Num(Variant(f.order)) +
                    ", [Visible] = " + host::Bool(Variant(f.visible)) + " WHERE Id = " + host::Id(f.id));
    return true;
  } catch (const com::ComError& e) {
    const std::string name = item ? item->value : std::string();
    // A duplicate name is something the user can correct, so it gets a message box; other errors
    // go to the report of unexpected ones.
    if (benivo::modCommon::IsDuplicateKeyError(e.number(), Variant(false)))
      host::MsgBox("Item '" + benivo::TrimBlanks(name) + "' - There was an error saving this item because a duplicate name was found.",
                   "Duplicate Name");
    else
      host::ReportUnexpected("Item could not be added/updated (Item name=" + name + ", err=" + e.description() + ")");
    return false;
  }
}

bool ListManage::DeleteFieldItem(Variant& FieldItem) {
  cFieldItem* item = AsItem(FieldItem);
  try {
    cFieldItem& f = RequireItem(FieldItem);
    // A new item has no row yet, so there is nothing to delete. The answer is False, as after an
    // error, but without a report.
    if (f.isNew) return false;
    // CheckedTable runs inside the try block, so an item that names a foreign table is reported
    // like a failed statement and no row is touched.
    host::Execute("DELETE FROM " + CheckedTable(f) + " WHERE Id = " + host::Id(f.id));
    return true;
  } catch (const com::ComError& e) {
    host::ReportUnexpected("Item could not be deleted (Item name=" + (item ? item->value : std::string()) +
                           ", err=" + e.description() + ")");
    return false;
  }
}

}  // namespace donors::mailinglists
