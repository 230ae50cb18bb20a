// Code lists and the list-item factory (see Codes.h). A list's table name comes from the
// registry and reaches a statement only when it is a plain table name, so a registry row can
// never carry SQL of its own into the read.
#include "services/Codes.h"

#include <optional>

#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "procedures/common.h"
#include "store.h"

namespace benivo {

using com::Variant;

const com::DispatchTable& CodeItem::Table() const {
  using C = CodeItem;
  // The value is the default member, so a script that uses an item without naming a member gets
  // its text.
  static const auto table = com::DispatchTable::Build<C>("CodeItem")
                                .Property("id", &C::GetId, &C::SetId)
                                .Property("value", &C::GetValue, &C::SetValue, com::DISPID_VALUE)
                                .Property("Order", &C::GetOrder, &C::SetOrder)
                                .Property("Default", &C::GetDefault, &C::SetDefault)
                                .Property("Visible", &C::GetVisible, &C::SetVisible)
                                .Property("Description", &C::GetDescription, &C::SetDescription)
                                .Done();
  return table;
}

// Replaces the whole collection of entries. Anything but a com::Collection is refused with a type
// mismatch, a null pointer included, so List cannot become null this way.
void CodeList::SetList(com::ComPtr<com::IDispatch> v) {
  auto* list = dynamic_cast<com::Collection*>(v.get());
  if (!list) com::RaiseTypeMismatch("CodeList");
  List = com::ComPtr<com::Collection>(list);
}

const com::DispatchTable& CodeList::Table() const {
  using C = CodeList;
  // The script property "Table" goes through GetTable and SetTable and has nothing to do with this
  // C++ member Table(), which returns the dispatch table. List is assigned by reference, with Set
  // in a script.
  static const auto table = com::DispatchTable::Build<C>("CodeList")
                                .Property("Reset", &C::GetReset, &C::SetReset)
                                .Get("List", &C::GetList)
                                .PutRef("List", &C::SetList)
                                .Property("Table", &C::GetTable, &C::SetTable)
                                .Done();
  return table;
}

const com::DispatchTable& EditableCodeList::Table() const {
  using C = EditableCodeList;
  // All four properties are read-only for late-bound callers; CodeListEditor::Lists fills the
  // fields directly from C++.
  static const auto table = com::DispatchTable::Build<C>("EditableCodeList")
                                .Get("Key", &C::GetKey)
                                .Get("DisplayName", &C::GetDisplayName)
                                .Get("TableName", &C::GetTableName)
                                .Get("ReadOnly", &C::GetReadOnly)
                                .Done();
  return table;
}

namespace {

// The column of `rs` named `name`, when the registry has it (older databases lack some).
std::optional<std::size_t> OptionalColumn(const ado::Recordset& rs, std::string_view name) {
  // Compares names without regard to case and returns the 0-based position that Value takes, so a
  // match in the fourth column gives 3. No match gives nullopt instead of an error, which lets the
  // caller try another name.
  auto fields = rs.GetFields();
  for (std::int32_t i = 0; i < fields->Count(); ++i)
    if (com::EqualsNoCase(fields->Item(Variant(i))->Name(), name)) return static_cast<std::size_t>(i);
  return std::nullopt;
}

std::string TextAt(ado::Recordset& rs, std::optional<std::size_t> column) {
  // A column the registry lacks and a null in one it has both read as empty text.
  if (!column) return {};
  const Variant& v = rs.Value(*column);
  return v.IsNull() || v.IsEmpty() ? std::string() : v.ToString();
}

}  // namespace

// Loads the registry only: one CodeList per row, with its table name but no entries, which GetList
// reads later. It adds to registry_ without emptying it, so it is meant to run once per object.
// ServiceObjects::ResetCodes gets a fresh registry by dropping the object, so that the next use
// makes a new one.
void Codes::OnInitialize() {
  auto rs = services::OpenRows("SELECT * FROM donor_lists");
  const std::size_t cKey = services::ColumnIndex(*rs, "key"), cTable = services::ColumnIndex(*rs, "tableName");
  for (; !rs->EOF_(); rs->MoveNext()) {
    auto list = com::MakeObject<CodeList>();
    list->TableName = rs->Value(cTable).ToString();
    registry_->Add(Variant(list), rs->Value(cKey).ToString());
  }
  rs->Close();
}

// Returns the registry's own CodeList, not a copy, so what a caller changes on it holds for later
// calls with the same key. An unknown key raises error 9 and does not give null.
com::ComPtr<CodeList> Codes::Find(const Variant& key) const {
  const std::string text = key.ToString();
  const Variant* found = registry_->Find(text);
  if (!found) com::Raise(9, "GetList", "List key '" + text + "' was not found.");
  return com::ComPtr<CodeList>(dynamic_cast<CodeList*>(found->RawDispatch()));
}

// Returns the entries of a list, reading its table when the list's Reset flag is set. With the
// flag off the collection comes back as it stands, whatever showhidden says. The flag itself is
// left alone here. A read refills the same collection in place, so whoever holds it from an
// earlier call sees the new entries too.
com::ComPtr<com::Collection> Codes::GetList(const Variant& Key, const Variant& showhidden) {
  const bool all = !showhidden.IsMissing() && showhidden.ToBool();
  auto list = Find(Key);
  if (list->Reset) {
    // A table name cannot be passed as a quoted value, so it is checked before it is joined to the
    // statement. Checking here, not while the registry loads, means that a bad row fails only its
    // own list.
    if (!services::IsPlainName(list->TableName))
      com::Raise(5, "GetList", "The table '" + list->TableName + "' of list key '" + Key.ToString() +
                                   "' is not a plain table name.");
    // The column order here fixes positions 0 to 4 read below. Comparing Visible with 0 accepts a
    // true stored as 1 or as -1, while a null leaves the row out. The rows are opened before the
    // old entries are removed, so a failing statement leaves the collection as it was.
    auto rs = services::OpenRows("SELECT [Order], [Id], [Value], [Description], [Visible] FROM " + list->TableName +
                                 " " + (all ? "" : "WHERE NOT Visible = 0 ") + "ORDER BY [Order] ASC");
    while (list->List->Count() > 0) list->List->Remove(std::size_t{1});
    for (; !rs->EOF_(); rs->MoveNext()) {
      auto item = com::MakeObject<CodeItem>();
      // A null column leaves the item's starting value in place. Order is kept as text although
      // the table sorts by it.
      if (const Variant& v = rs->Value(0); !v.IsNull()) item->Order = v.ToString();
      if (const Variant& v = rs->Value(1); !v.IsNull()) item->id = v.ToInt32();
      if (const Variant& v = rs->Value(2); !v.IsNull()) item->value = v.ToString();
      if (const Variant& v = rs->Value(3); !v.IsNull()) item->Description = v.ToString();
      if (const Variant& v = rs->Value(4); !v.IsNull()) item->Visible = v.ToBool();
      // Entries are added without a key, so callers reach them by position or by walking the list,
      // not by id.
      list->List->Add(Variant(item));
    }
    rs->Close();
  }
  return list->List;
}

// Hands out the live CodeList, so a caller can set Reset or replace List and so steer what GetList
// does next for this key.
com::ComPtr<CodeList> Codes::GetListAttributes(const Variant& Key) { return Find(Key); }

// Reads the registry on the first call and answers from registry_ afterwards. Find relies on this
// as its loader.
com::ComPtr<com::Collection> CodeListEditor::Lists() {
  if (!registry_) {
    auto registry = com::MakeObject<com::Collection>();
    auto rs = services::OpenRows("SELECT * FROM donor_lists");
    const std::size_t cKey = services::ColumnIndex(*rs, "key"), cTable = services::ColumnIndex(*rs, "tableName");
    // A new database names the caption column "display"; one brought up by the schema upgrade
    // keeps the older catalogue's "displayName".
    auto cDisplay = OptionalColumn(*rs, "display");
    if (!cDisplay) cDisplay = OptionalColumn(*rs, "displayName");
    // Without a readonly column the lists keep the flag's starting value; with one, a null counts
    // as not read-only.
    const auto cReadOnly = OptionalColumn(*rs, "readonly");
    for (; !rs->EOF_(); rs->MoveNext()) {
      auto list = com::MakeObject<EditableCodeList>();
      list->TableName = rs->Value(cTable).ToString();
      list->Key = rs->Value(cKey).ToString();
      list->DisplayName = TextAt(*rs, cDisplay);
      if (cReadOnly) list->ReadOnly = !rs->Value(*cReadOnly).IsNull() && rs->Value(*cReadOnly).ToBool();
      registry->Add(Variant(list), list->Key);
    }
    rs->Close();
    // The member is set only after the last row was read, so a failure on the way leaves it null
    // and the next call starts over instead of working with half a registry.
    registry_ = registry;
  }
  // Callers get a new collection, so adding to it or removing from it does not touch the registry.
  // The list objects inside are the shared ones, and they carry no keys here, only positions.
  auto all = com::MakeObject<com::Collection>();
  for (const Variant& list : *registry_) all->Add(list);
  return all;
}

com::ComPtr<EditableCodeList> CodeListEditor::Find(const Variant& key) {
  // Called only to fill registry_; the collection it returns is dropped.
  if (!registry_) Lists();
  const std::string text = key.ToString();
  const Variant* found = registry_->Find(text);
  if (!found) com::Raise(9, "CodeListEditor", "List key '" + text + "' was not found.");
  return com::ComPtr<EditableCodeList>(dynamic_cast<EditableCodeList*>(found->RawDispatch()));
}

namespace {

// The list's table for a write, after the right and the list's own flag; empty after telling
// the user why it may not be changed.
std::string WritableTable(const EditableCodeList& list) {
  // The user's right is tested first, then the list's flag, and both refusals are told to the user
  // and give an empty name, on which callers stop quietly. A name that is not plain is an error in
  // the registry which the user cannot mend, so it raises instead.
  if (!services::IsAllowed("settings/customize")) {
    services::ErrorUser("Based on your current security settings, you are not authorized to change the lists.  "
                        "Contact your database administrator", 1723, false);
    return {};
  }
  if (list.ReadOnly) {
    services::ErrorUser("The list \"" + list.DisplayName + "\" is filled by the program and cannot be changed here.",
                        1723, false);
    return {};
  }
  if (!services::IsPlainName(list.TableName))
    com::Raise(5, "CodeListEditor", "The table '" + list.TableName + "' of list key '" + list.Key +
                                        "' is not a plain table name.");
  return list.TableName;
}

// Whether another entry of `table` than `id` has the value `value` (case aside).
bool ValueTaken(const std::string& table, const std::string& value, std::int32_t id) {
  // The table name must have passed IsPlainName, since it is joined in as it is. Hidden entries
  // count too. Leaving out the entry's own id lets entry 5 go from "Major" to "MAJOR", while the
  // same value for entry 6 is refused. AddItem passes 0, as its entry has no id yet.
  auto rs = services::OpenRows("SELECT COUNT(*) FROM " + table + " WHERE UPPER([Value]) = UPPER(" +
                               modCommon::VToSQL(Variant(value), icSTRING) + ") AND NOT [Id] = " +
                               modCommon::VToSQL(Variant(id), icNUMBER));
  const bool taken = !rs->EOF_() && !rs->Value(0).IsNull() && rs->Value(0).ToInt32() > 0;
  rs->Close();
  return taken;
}

// The value as stored: trimmed; empty or taken after telling the user.
std::string CheckedValue(const EditableCodeList& list, const std::string& table, const Variant& value, std::int32_t id) {
  // A missing or null value is treated like an empty one. Trimming comes first, so that blanks
  // alone count as empty and " Major " is compared, and later stored, as "Major".
  const std::string v = services::Trimmed(value.IsMissing() || value.IsNull() ? std::string() : value.ToString());
  if (v.empty()) {
    services::ErrorUser("Type the entry's value.", 1723, false);
    return {};
  }
  if (v.size() > 100) {
    services::ErrorUser("An entry's value is at most 100 characters long.", 1723, false);
    return {};
  }
  // The check that needs a query comes last, after those that need only the text.
  if (ValueTaken(table, v, id)) {
    services::ErrorUser("The list \"" + list.DisplayName + "\" has the entry \"" + v + "\" already.", 1723, false);
    return {};
  }
  return v;
}

// AddItem and UpdateItem use this both for the length check and for the write, so the text
// measured is the text stored.
std::string DescriptionText(const Variant& d) {
  return d.IsMissing() || d.IsNull() || d.IsEmpty() ? std::string() : services::Trimmed(d.ToString());
}

// Characters, not bytes, of a UTF-8 text.
std::size_t Characters(const std::string& text) {
  std::size_t n = 0;
  // In UTF-8 the continuation bytes have the form 10xxxxxx; counting the others counts each
  // character once. An é is C3 A9: C3 masked with C0 gives C0 and counts, A9 gives 80 and does
  // not, so the result is 1.
  for (const unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

// Whether the value and the description fit the columns of `table`; a text longer than its
// column holds is told, never cut.
bool FitsColumns(const std::string& table, const std::string& value, const std::string& description) {
  // The condition is false for all rows, so the statement fetches no data but still describes its
  // columns. The sizes must be taken before the recordset is closed.
  auto rs = services::OpenRows("SELECT [Value], [Description] FROM " + table + " WHERE 0 = 1");
  auto fields = rs->GetFields();
  const std::int32_t sizes[] = {fields->Item(Variant(0))->DefinedSize(), fields->Item(Variant(1))->DefinedSize()};
  rs->Close();
  const struct {
    const char* what;
    const std::string& text;
    std::int32_t size;
  } texts[] = {{"entry", value, sizes[0]}, {"description", description, sizes[1]}};
  for (const auto& t : texts) {
    const std::size_t n = Characters(t.text);
    // A size of 0 or less gives no limit to check against, so the text passes. With a size of 50,
    // 50 characters fit and 51 are refused. The value is tested before the description, and the
    // first misfit ends the check with one message.
    if (t.size > 0 && n > static_cast<std::size_t>(t.size)) {
      services::ErrorUser(std::string("The ") + t.what + " is too long: it has " + std::to_string(n) +
                              " characters, and at most " + std::to_string(t.size) +
                              " can be stored.  Shorten it, then try again.",
                          1723, false);
      return false;
    }
  }
  return true;
}

}  // namespace

// Appends a visible, non-default entry at the end of the list and returns its id. A result of 0
// means it was refused and the user has been told why; other failures raise. The checks all come
// before the transaction, so a refused entry does not open one.
std::int32_t CodeListEditor::AddItem(const Variant& Key, const Variant& Value, const Variant& Description) {
  auto list = Find(Key);
  const std::string table = WritableTable(*list);
  if (table.empty()) return 0;
  const std::string value = CheckedValue(*list, table, Value, 0);
  if (value.empty() || !FitsColumns(table, value, DescriptionText(Description))) return 0;
  services::Transaction txn;
  auto last = services::OpenRows("SELECT MAX([Order]) FROM " + table);
  // The new entry goes after the highest Order: 7 gives 8. In an empty table MAX is null, which
  // counts as 0 and gives 1.
  const std::int32_t order = (last->EOF_() || last->Value(0).IsNull() ? 0 : last->Value(0).ToInt32()) + 1;
  last->Close();
  // The row is filled through a record object instead of an INSERT text, so the values need no SQL
  // quoting here.
  Variant row = com::Call(services::Document(), "GetNewRecord", table);
  com::Put(row, "Collect", "Value", value);
  com::Put(row, "Collect", "Description", DescriptionText(Description));
  com::Put(row, "Collect", "Order", order);
  com::Put(row, "Collect", "Default", false);
  com::Put(row, "Collect", "Visible", true);
  com::Call(row, "Update");
  // The id must be read between Update, which stores the row, and Close, which ends access to it.
  const Variant id = com::Get(row, "Collect", "Id");
  com::Call(row, "Close");
  // Raising here leaves the function before Commit, so an entry whose id cannot be returned is not
  // committed.
  if (id.IsNull() || id.IsEmpty()) com::Raise(5, "CodeListEditor.AddItem", "The new entry of '" + list->Key + "' got no id.");
  txn.Commit();
  return id.ToInt32();
}

// Overwrites value, description and visibility together, so a caller must pass all three to keep
// them: a missing Description is stored as empty text and a missing Visible makes the entry
// visible. Order and Default are not touched.
bool CodeListEditor::UpdateItem(const Variant& Key, const Variant& Id, const Variant& Value, const Variant& Description,
                       const Variant& Visible) {
  auto list = Find(Key);
  const std::string table = WritableTable(*list);
  if (table.empty()) return false;
  const std::int32_t id = Id.ToInt32();
  // Passing the entry's own id keeps its present value from counting as a duplicate, so a change
  // of the description alone goes through.
  const std::string value = CheckedValue(*list, table, Value, id);
  if (value.empty() || !FitsColumns(table, value, DescriptionText(Description))) return false;
  services::Transaction txn;
  services::Execute("UPDATE " + table + " SET [Value] = " + modCommon::VToSQL(Variant(value), icSTRING) +
                    ", [Description] = " + modCommon::VToSQL(Variant(DescriptionText(Description)), icSTRING) +
                    ", [Visible] = " + modCommon::VToSQL(Variant(Visible.IsMissing() || Visible.ToBool()), icBOOLEAN) +
                    " WHERE [Id] = " + modCommon::VToSQL(Variant(id), icNUMBER));
  txn.Commit();
  return true;
}

// Changing the order is a write like the others, so the same right and read-only flag apply. The
// move itself is left to MoveInOrder; a missing Offset is passed as 0.
bool CodeListEditor::MoveItem(const Variant& Key, const Variant& Id, const Variant& Offset) {
  auto list = Find(Key);
  const std::string table = WritableTable(*list);
  if (table.empty()) return false;
  return services::MoveInOrder(table, "", Id.ToInt32(), Offset.IsMissing() ? 0 : Offset.ToInt32());
}

const com::DispatchTable& Codes::Table() const {
  // GetList is the default member, so a script can write the key straight after the object to get
  // a list.
  static const auto table = com::DispatchTable::Build<Codes>("Codes")
                                .Method("OnInitialize", &Codes::OnInitialize)
                                .Method("GetList", &Codes::GetList, com::DISPID_VALUE)
                                .Method("GetListAttributes", &Codes::GetListAttributes)
                                .Done();
  return table;
}

const com::DispatchTable& CodeListEditor::Table() const {
  using E = CodeListEditor;
  static const auto table = com::DispatchTable::Build<E>("CodeListEditor")
                                .Get("Lists", &E::Lists)
                                .Method("AddItem", &E::AddItem)
                                .Method("UpdateItem", &E::UpdateItem)
                                .Method("MoveItem", &E::MoveItem)
                                .Done();
  return table;
}

// Makes an item in memory marked as new; nothing is stored here.
com::ComPtr<ListItem> ListItemManage::GetNewListItem() {
  auto item = com::MakeObject<ListItem>();
  item->SetIsNew(true);
  return item;
}

const com::DispatchTable& ListItemManage::Table() const {
  using L = ListItemManage;
  static const auto table = com::DispatchTable::Build<L>("ListItemManage")
                                .Method("GetBlankListItems", &L::GetBlankListItems)
                                .Method("GetNewListItem", &L::GetNewListItem)
                                .Done();
  return table;
}

}  // namespace benivo
