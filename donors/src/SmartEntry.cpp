// Smart entry storage: the designs of SmartEntry pages (donor_list_batchentry_definitions, as
// list items through the donor manager) and the users' saved entries (SmartEntry.h). The
// design members check no right and no owner: any user of the pages lists, adds, changes and
// deletes designs. A sort clause for the design list is accepted only as this table's column
// names.
#include "donors/SmartEntry.h"

#include <algorithm>
#include <set>

#include "Host.h"
#include "ado/row_reader.h"
#include "Writes.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "donors/DonorManage.h"
#include "procedures/ListItems.h"
#include "procedures/clock.h"
#include "procedures/common.h"

namespace donors {

using namespace writes;

namespace {

// The columns copied into a design's Info under their own names. The id is not among them because
// it goes in through SetId.
constexpr const char* kDefinitionColumns[] = {"Name",       "Description",    "DefinitionXML", "CreateUser",
                                              "CreateDate", "LastUpdateUser", "LastUpdateDate"};

// The time comes from the benivo clock and is written into the statement as a date literal, so the
// database server's own clock plays no part.
std::string NowLit() { return Lit(com::Variant(com::Date{benivo::clock::Now()}), benivo::icDATE); }
std::string Text(const std::string& s) { return Lit(com::Variant(s), benivo::icSTRING); }
// The design's layout document and the entered data are stored and handed back unchanged, their
// leading and trailing blanks included.
std::string Exact(const std::string& s) { return benivo::modCommon::ExactTextLiteral(s); }

// "Name, CreateDate DESC" and the like; nullopt for anything else.
std::optional<std::string> SafeOrderBy(const std::string& orderBy) {
  // The set compares without regard to case, so "name" is accepted as well as "Name".
  static const std::set<std::string, com::NoCaseLess> columns = {
      "Id", "Name", "Description", "DefinitionXML", "CreateUser", "CreateDate", "LastUpdateUser", "LastUpdateDate"};
  std::string out;
  std::size_t start = 0;
  // Each turn takes the text up to the next comma. "Name, CreateDate desc" gives the parts "Name"
  // and " CreateDate desc", and the result is "Name, CreateDate desc".
  for (;;) {
    const std::size_t comma = orderBy.find(',', start);
    std::string part = orderBy.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    std::vector<std::string> words;
    std::size_t i = 0;
    // Words are split at the space character and nothing else. A tab or a bracket stays inside its
    // word, and the word then fails the column check.
    while (i < part.size()) {
      while (i < part.size() && part[i] == ' ') ++i;
      std::size_t j = i;
      while (j < part.size() && part[j] != ' ') ++j;
      if (j > i) words.push_back(part.substr(i, j - i));
      i = j;
    }
    // A part must be one column, or a column and a direction. An empty part is refused too, so
    // "Name," gives nullopt because of the empty text after its comma.
    if (words.empty() || words.size() > 2 || !columns.count(words[0])) return std::nullopt;
    if (words.size() == 2 && !com::EqualsNoCase(words[1], "ASC") && !com::EqualsNoCase(words[1], "DESC"))
      return std::nullopt;
    // The clause is put together again from the checked words, in the caller's spelling, with
    // single spaces between them. No other part of the caller's text reaches the statement.
    out += (out.empty() ? "" : ", ") + words[0] + (words.size() == 2 ? " " + words[1] : "");
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

}  // namespace

com::Variant DonorManage::GetSmartEntryDefinition(const com::Variant& id) {
  try {
    // This is the reader from ado/row_reader.h, a different class from donors::RowReader.
    ado::RowReader rows(Execute("SELECT * FROM donor_list_batchentry_definitions WHERE id = " +
                           Lit(id, benivo::icFOREIGN_KEY)));
    // An unknown id answers Nothing, while a failure is reported and answers Empty. Callers that
    // need to tell the two apart can do so.
    if (!rows.HasRecordset() || rows.AtEnd()) return com::Variant::Nothing();
    auto item = com::MakeObject<benivo::ListItem>();
    item->SetId(rows.Value("id").ToInt32());
    for (const char* c : kDefinitionColumns) {
      com::Variant v = rows.Value(c);
      // A Null column is not put in, so Info keeps for that key whatever a fresh list item has.
      if (!v.IsNull()) item->SetInfo(com::Variant(c), v);
    }
    // The flags come after the fields, so the item leaves here as stored and unchanged whatever
    // the setters did to them.
    item->SetIsNew(false);
    item->SetIsDirty(false);
    rows.Close();
    return com::Variant(static_cast<com::IDispatch*>(item.get()));
  } catch (const com::ComError& e) {
    host::ReportManageError("GetSmartEntryDefinition", e);
    return {};
  }
}

com::Variant DonorManage::GetSmartEntryDefinitions(const com::Variant& orderBy) {
  try {
    std::string sql = "SELECT id FROM donor_list_batchentry_definitions";
    // Missing, Empty, Null and an empty text all mean no ORDER BY, and the designs then come in
    // the order the database gives.
    if (!orderBy.IsMissing() && !orderBy.IsEmpty() && !orderBy.IsNull() && !orderBy.ToDisplayString().empty()) {
      auto safe = SafeOrderBy(orderBy.ToDisplayString());
      // The error is raised inside the try, so a refused sort is reported like a database failure
      // and the caller gets Empty, not the error.
      if (!safe) com::Raise(kCode, "GetSmartEntryDefinitions", "The list can be sorted only by the design's columns.");
      sql += " ORDER BY " + *safe;
    }
    auto list = com::MakeObject<benivo::ListItems>();
    // The ids are read to the end and the record set is closed before the designs are fetched, so
    // no query runs while this one is open. A list of 20 designs takes 21 statements.
    std::vector<std::int32_t> ids;
    {
      ado::RowReader rows(Execute(sql));
      for (; rows.HasRecordset() && !rows.AtEnd(); rows.MoveNext()) ids.push_back(rows.Value("id").ToInt32());
      rows.Close();
    }
    for (std::int32_t id : ids) {
      com::Variant item = GetSmartEntryDefinition(com::Variant(id));
      // A design deleted since the ids were read comes back as Nothing, and one that could not be
      // read as Empty. Both are left out and the rest of the list is still returned.
      if (!item.IsObject() || item.IsNothing()) continue;
      com::Variant key(id), sort(true);
      list->Add(item, key, sort);
    }
    return com::Variant(static_cast<com::IDispatch*>(list.get()));
  } catch (const com::ComError& e) {
    host::ReportManageError("GetSmartEntryDefinitions", e);
    return {};
  }
}

// Answers the new row's id, or 0 when the argument is no object, the insert failed or no key came
// back. The definition object itself is not changed, so the caller must put the id into it if it
// needs it there.
std::int32_t DonorManage::InsertSmartEntryDefinition(const com::Variant& definition) {
  try {
    if (!definition.IsObject() || definition.IsNothing()) return 0;
    // Info is read late-bound by key, so any object with such a member will do, not just a
    // ListItem.
    auto info = [&](const char* key) { return com::Get(definition, "Info", key).ToDisplayString(); };
    Execute("INSERT INTO donor_list_batchentry_definitions ([Name], [Description], [DefinitionXML], [CreateDate], "
            "[CreateUser] ) VALUES (" + Text(info("Name")) + ", " + Text(info("Description")) + ", " +
            Exact(info("DefinitionXML")) + ", " +
            NowLit() + ", " + Lit(com::Variant(CurrentUserId()), benivo::icNUMBER) + ")");
    // @@IDENTITY is the last identity value made on the connection, so no other insert may come
    // between the INSERT and this query.
    com::Variant key = Scalar("SELECT @@IDENTITY");
    return key.IsEmpty() || key.IsNull() ? 0 : key.ToInt32();
  } catch (const com::ComError& e) {
    host::ReportManageError("InsertSmartEntryDefinition", e);
    return 0;
  }
}

// The name, description and layout are all written each time, so the object must carry all three
// and not just the changed ones. CreateUser and CreateDate are left alone. True says that the
// statement ran; how many rows it changed is not looked at.
bool DonorManage::UpdateSmartEntryDefinition(const com::Variant& definition) {
  try {
    if (!definition.IsObject() || definition.IsNothing()) return false;
    // The id is converted to a number before the statement is built; an id that is no number
    // raises here and ends as a reported False.
    const std::int32_t id = com::Get(definition, "id").ToInt32();
    auto info = [&](const char* key) { return com::Get(definition, "Info", key).ToDisplayString(); };
    Execute("UPDATE donor_list_batchentry_definitions SET [Name] = " + Text(info("Name")) + ", [Description] = " +
            Text(info("Description")) + ", [DefinitionXML] = " + Exact(info("DefinitionXML")) +
            ", [LastUpdateDate] = " + NowLit() +
            ", [LastUpdateUser] = " + Lit(com::Variant(CurrentUserId()), benivo::icNUMBER) +
            " WHERE donor_list_batchentry_definitions.id = " + Num(id));
    return true;
  } catch (const com::ComError& e) {
    host::ReportManageError("UpdateSmartEntryDefinition", e);
    return false;
  }
}

// Deletes the design first and then, through the SmartEntrySaveManage service, the saved entries
// made with it.
com::Variant DonorManage::DeleteSmartEntryDefinition(const com::Variant& id) {
  bool result = false;
  try {
    const std::int32_t n = id.ToInt32();
    Execute("DELETE FROM donor_list_batchentry_definitions  WHERE donor_list_batchentry_definitions.id = " + Num(n));
    // Set before the saved entries are deleted, so the answer speaks for the design's row alone.
    // An error from the next call is reported, but the result stays True.
    result = true;
    com::Call(DonorService("SmartEntrySaveManage"), "DeleteSmartEntrySaves", n);
  } catch (const com::ComError& e) {
    host::ReportManageError("DeleteSmartEntryDefinition", e);
  }
  return com::Variant(result);
}

// ---- SmartEntrySave ----

const com::DispatchTable& SmartEntrySave::Table() const {
  using S = SmartEntrySave;
  // Built at the first call and shared by all entries. The names are what late-bound callers use,
  // so renaming one breaks them. IsNew has no setter here: SetIsNew can be reached from C++ code
  // but not through this table.
  static const auto t = com::DispatchTable::Build<S>("SmartEntrySave")
                            .Get("ObjectType", &S::ObjectType)
                            .Property("IsDirty", &S::IsDirty, &S::SetIsDirty)
                            .Get("IsNew", &S::IsNew)
                            .Property("id", &S::id, &S::Setid)
                            .Property("UserId", &S::UserId, &S::SetUserId)
                            .Property("SmartEntryId", &S::SmartEntryId, &S::SetSmartEntryId)
                            .Property("DateEntered", &S::DateEntered, &S::SetDateEntered)
                            .Property("EntryData", &S::EntryData, &S::SetEntryData)
                            .Property("SaveType", &S::SaveType, &S::SetSaveType)
                            .Property("Name", &S::Name, &S::SetName)
                            .Property("SessionId", &S::SessionId, &S::SetSessionId)
                            .Property("PageName", &S::PageName, &S::SetPageName)
                            .Property("UserName", &S::UserName, &S::SetUserName)
                            .Property("SharedFlag", &S::SharedFlag, &S::SetSharedFlag)
                            .Property("AllowEdit", &S::AllowEdit, &S::SetAllowEdit)
                            .Done();
  return t;
}

// ---- SmartEntrySaves ----

namespace {
// The text form of a key, as kept in keys_: 5 becomes "FK=5" and -1 becomes "FK=-1".
std::string KeyText(std::int32_t key) { return "FK=" + std::to_string(key); }
[[noreturn]] void ListError(int number, const std::string& text) { com::Raise(number, "SmartEntrySaves", text); }
}  // namespace

// Answers the number of keys when there is no match, so callers test the result against
// keys_.size() before using it as an index. An entry added without a key has an empty text here,
// which no KeyText result equals.
std::size_t SmartEntrySaves::IndexOfKey(const std::string& key) const {
  for (std::size_t i = 0; i < keys_.size(); ++i)
    if (com::EqualsNoCase(keys_[i], key)) return i;
  return keys_.size();
}

// Appends the entry and its key text together. items_ and keys_ run in parallel, so each change to
// one must be made to the other at the same place.
void SmartEntrySaves::Add(const com::Variant& object, com::Variant& key) {
  std::string stored;
  if (!key.IsMissing()) {
    std::int32_t k = key.ToInt32();
    // Key 0 asks for a free temporary key, counted down from -1. If -1 is already taken the entry
    // gets -2. The chosen key is written back to the caller's variable, so a caller that reuses
    // the variable must set it to 0 again.
    if (k == 0) {
      k = -1;
      while (IndexOfKey(KeyText(k)) < keys_.size()) --k;
      key.Deref() = com::Variant(k);
    } else if (IndexOfKey(KeyText(k)) < keys_.size()) {
      ListError(457, "This key is already associated with an element of this collection");
    }
    stored = KeyText(k);
  }
  items_.push_back(object.Deref());
  keys_.push_back(stored);
}

// The index counts from 1, and one outside the list is ignored without an error, unlike in Item.
// The entry moves to the deleted list, from which UpdateSmartEntrySaves later deletes its row;
// nothing is deleted in the database here.
void SmartEntrySaves::Remove(std::int16_t index) {
  if (index < 1 || index > Count()) return;
  const std::size_t i = static_cast<std::size_t>(index - 1);
  deleted_->Add(items_[i]);
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
  keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(i));
}

void SmartEntrySaves::RemoveByKey(const com::Variant& key) {
  const std::size_t i = IndexOfKey(KeyText(key.ToInt32()));
  if (i >= keys_.size()) ListError(5, "Invalid procedure call or argument");
  // Remove counts from 1 and IndexOfKey from 0, hence the added 1.
  Remove(static_cast<std::int16_t>(i + 1));
}

com::Variant SmartEntrySaves::Item(std::int16_t index) const {
  if (index < 1 || index > Count()) ListError(9, "Subscript out of range");
  return items_[static_cast<std::size_t>(index - 1)];
}

// An unknown key raises error 5. The key is converted to a number first, so the text "12" and the
// number 12 find the same entry.
com::Variant SmartEntrySaves::ItemByKey(const com::Variant& key) const {
  const std::size_t i = IndexOfKey(KeyText(key.ToInt32()));
  if (i >= keys_.size()) ListError(5, "Invalid procedure call or argument");
  return items_[i];
}

com::ComPtr<com::IEnumVARIANT> SmartEntrySaves::NewEnum() const { return com::MakeSnapshotEnum(items_); }

// The first entry is taken out again and again, so the entries reach the deleted list in their own
// order.
void SmartEntrySaves::RemoveAll() {
  while (Count() > 0) Remove(1);
}

com::Variant SmartEntrySaves::DeletedItems() const { return com::Variant(static_cast<com::IDispatch*>(deleted_.get())); }

const com::DispatchTable& SmartEntrySaves::Table() const {
  using S = SmartEntrySaves;
  // Item is registered under DISPID_VALUE, which makes it the default member: a script can write
  // saves(1) for saves.Item(1). NewEnum is what For Each uses.
  static const auto t = com::DispatchTable::Build<S>("SmartEntrySaves")
                            .Method("Add", &S::Add)
                            .Method("Remove", &S::Remove)
                            .Method("RemoveByKey", &S::RemoveByKey)
                            .Method("Item", &S::Item, com::DISPID_VALUE)
                            .Method("ItemByKey", &S::ItemByKey)
                            .Get("Count", &S::Count)
                            .NewEnum(&S::NewEnum)
                            .Method("RemoveAll", &S::RemoveAll)
                            .Get("DeletedItems", &S::DeletedItems)
                            .Done();
  return t;
}

// ---- SmartEntrySaveManage ----

namespace {

// Null for a value that is no object, for Nothing and for an object of another class. The result
// owns nothing, so the variant must be kept for as long as the pointer is used.
SmartEntrySave* AsSave(const com::Variant& v) {
  const com::Variant& d = v.Deref();
  if (!d.IsObject() || d.IsNothing()) return nullptr;
  return dynamic_cast<SmartEntrySave*>(d.RawDispatch());
}

// The text starts with the class and the member, as in
// "SmartEntrySaveManage:DeleteSmartEntrySave:" and then the error's description.
void ReportSave(const char* member, const com::ComError& e) {
  host::ErrorUnexpected("SmartEntrySaveManage:" + std::string(member) + ":" + e.description());
}

// Six values in the order of the INSERT's columns from smartEntryId to sessionId. The order here
// and the column list in InsertSmartEntrySave must change together.
std::string SaveValues(const SmartEntrySave& s) {
  return Lit(com::Variant(s.SmartEntryId()), benivo::icNUMBER) + ", " +
         Lit(com::Variant(s.DateEntered()), benivo::icDATE) + ", " + Exact(s.EntryData()) + ", " + Text(s.SaveType()) +
         ", " + Text(s.Name()) + ", " + Text(s.SessionId());
}

// A stored entry from its row (the entry's columns, its design's PageName and its owner's
// UserName): every column that is not Null, then the entry as loaded, neither new nor changed.
void TakeSavedEntry(SmartEntrySave& save, std::int32_t id, ado::RowReader& rows) {
  save.Setid(id);
  // A Null column leaves the field as the new entry has it, and the conversions below are not
  // tried on Null.
  auto take = [&](const char* column, auto setter) {
    com::Variant v = rows.Value(column);
    if (!v.IsNull()) setter(v);
  };
  take("userId", [&](const com::Variant& v) { save.SetUserId(v.ToInt32()); });
  take("smartEntryId", [&](const com::Variant& v) { save.SetSmartEntryId(v.ToInt32()); });
  take("dateEntered", [&](const com::Variant& v) { save.SetDateEntered(v.ToDate()); });
  take("entryData", [&](const com::Variant& v) { save.SetEntryData(v.ToDisplayString()); });
  take("saveType", [&](const com::Variant& v) { save.SetSaveType(v.ToDisplayString()); });
  take("name", [&](const com::Variant& v) { save.SetName(v.ToDisplayString()); });
  take("PageName", [&](const com::Variant& v) { save.SetPageName(v.ToDisplayString()); });
  take("UserName", [&](const com::Variant& v) { save.SetUserName(v.ToDisplayString()); });
  take("sessionId", [&](const com::Variant& v) { save.SetSessionId(v.ToDisplayString()); });
  take("shared", [&](const com::Variant& v) { save.SetSharedFlag(v.ToBool()); });
  take("allowEdit", [&](const com::Variant& v) { save.SetAllowEdit(v.ToBool()); });
  // The flags are set last, so whatever the setters above do to them does not count.
  save.SetIsNew(false);
  save.SetIsDirty(false);
}

}  // namespace

// An id without a row answers a blank entry, not Nothing. The inner join has the same effect for
// an entry whose design row is gone. Empty is the answer after an error.
com::Variant SmartEntrySaveManage::GetSmartEntrySave(std::int32_t id) {
  auto save = com::MakeObject<SmartEntrySave>();
  try {
    ado::RowReader rows(DataSet("SELECT entry.*, defs.name as PageName, users.fullname as UserName  FROM "
                           "(donor_saved_smartentry entry INNER JOIN donor_list_batchentry_definitions defs ON "
                           "entry.smartentryid = defs.id) LEFT OUTER JOIN INTERNAL_Users users ON entry.userId = "
                           "users.userid WHERE entry.Id = " + Lit(com::Variant(id), benivo::icNUMBER)));
    if (rows.HasRecordset() && !rows.AtEnd()) TakeSavedEntry(*save, id, rows);
    rows.Close();
  } catch (const com::ComError& e) {
    host::ErrorUnexpected(e.description());
    return {};
  }
  return com::Variant(static_cast<com::IDispatch*>(save.get()));
}

// One statement for the whole list: each row brings its design's name and its owner's name with
// it, and an entry whose design row is gone (no design id comes back) is listed blank under its
// id, as reading it alone answers.
com::Variant SmartEntrySaveManage::GetSmartEntrySavesByUser(std::int32_t userId) {
  auto saves = com::MakeObject<SmartEntrySaves>();
  try {
    // The list holds the user's own entries and those that anyone shares, newest first, with the
    // higher id first among equal dates. The design's id gets its own name, DesignId, because
    // entry.* already brings an id column.
    ado::RowReader rows(DataSet(
        "SELECT entry.*, defs.id AS DesignId, defs.name AS PageName, users.fullname AS UserName FROM "
        "(donor_saved_smartentry entry LEFT OUTER JOIN donor_list_batchentry_definitions defs ON "
        "entry.smartentryid = defs.id) LEFT OUTER JOIN INTERNAL_Users users ON entry.userId = users.userid "
        "WHERE entry.userId = " + Lit(com::Variant(userId), benivo::icNUMBER) + " OR entry.Shared = " +
        Lit(com::Variant(true), benivo::icBOOLEAN) + " ORDER BY entry.dateEntered DESC, entry.id DESC"));
    for (; rows.HasRecordset() && !rows.AtEnd(); rows.MoveNext()) {
      const std::int32_t id = rows.Value("Id").ToInt32();
      auto save = com::MakeObject<SmartEntrySave>();
      if (!rows.Value("DesignId").IsNull()) TakeSavedEntry(*save, id, rows);
      // The list key comes from the row, not from the entry, so a blank entry can still be found
      // with ItemByKey.
      com::Variant key(id);
      saves->Add(com::Variant(static_cast<com::IDispatch*>(save.get())), key);
    }
    rows.Close();
  } catch (const com::ComError& e) {
    host::ErrorUnexpected(e.description());
    return {};
  }
  return com::Variant(static_cast<com::IDispatch*>(saves.get()));
}

// Makes the entry in memory alone. It is marked new, so UpdateSmartEntrySaves will insert it even
// when no field was changed.
com::Variant SmartEntrySaveManage::GetNewSmartEntrySave() {
  auto save = com::MakeObject<SmartEntrySave>();
  save->SetSharedFlag(false);
  save->SetAllowEdit(false);
  save->SetIsNew(true);
  save->SetIsDirty(false);
  return com::Variant(static_cast<com::IDispatch*>(save.get()));
}

com::Variant SmartEntrySaveManage::InsertSmartEntrySave(const com::Variant& arg) {
  try {
    SmartEntrySave* save = AsSave(arg);
    // Raised inside the try, so the caller sees a reported error and False. An entry that is not
    // new answers False as well, but without a report.
    if (!save) com::Raise(kCode, "InsertSmartEntrySave", "The InsertSmartEntrySave method requires a saved smart entry");
    if (!save->IsNew()) return com::Variant(false);
    // The owner written is the signed-in user, whatever UserId the object holds.
    Execute("INSERT INTO donor_saved_smartentry  (UserId,smartEntryId,dateEntered,entryData,saveType,name,sessionId,"
            "shared,allowEdit) VALUES (" + Lit(com::Variant(CurrentUserId()), benivo::icNUMBER) + ", " +
            SaveValues(*save) + ", " + Lit(com::Variant(save->SharedFlag()), benivo::icBOOLEAN) + ", " +
            Lit(com::Variant(save->AllowEdit()), benivo::icBOOLEAN) + ")");
    // The row is stored: the entry takes its key when the database hands one back, and is no
    // longer new, so a second save of it updates its row instead of adding another. Its other
    // fields, UserId among them, stay as the caller left them.
    com::Variant key = Scalar("SELECT @@IDENTITY");
    if (!key.IsEmpty() && !key.IsNull()) {
      save->Setid(key.ToInt32());
      save->SetIsNew(false);
    }
    return com::Variant(true);
  } catch (const com::ComError& e) {
    ReportSave("InsertSmartEntrySave", e);
    return com::Variant(false);
  }
}

com::Variant SmartEntrySaveManage::UpdateSmartEntrySave(const com::Variant& arg) {
  try {
    SmartEntrySave* save = AsSave(arg);
    // An argument that is no saved entry answers False with no report, where InsertSmartEntrySave
    // reports one.
    if (!save) return com::Variant(false);
    // The owner is not written: an inserted entry is stored under the signed-in user while the
    // object keeps its own UserId, and writing that back would leave the entry without its
    // owner. The sharing is written only when the object names the signed-in user as its
    // owner; whether anyone else may change the entry at all is for the pages to decide.
    std::string set = "[smartEntryId] = " + Lit(com::Variant(save->SmartEntryId()), benivo::icNUMBER) +
                      ", [dateEntered] = " + Lit(com::Variant(save->DateEntered()), benivo::icDATE) +
                      ", [entryData] = " + Exact(save->EntryData()) + ", [saveType] = " + Text(save->SaveType()) +
                      ", [name] = " + Text(save->Name()) + ", [sessionId] = " + Text(save->SessionId());
    // For example, when user 7 changes an entry whose UserId is 3, the data and the name are
    // written, but shared and allowEdit keep their stored values.
    if (std::to_string(save->UserId()) == std::to_string(CurrentUserId()))
      set += ", [shared] = " + Lit(com::Variant(save->SharedFlag()), benivo::icBOOLEAN) +
             ", [allowEdit] = " + Lit(com::Variant(save->AllowEdit()), benivo::icBOOLEAN);
    Execute("UPDATE donor_saved_smartentry SET " + set + " WHERE id = " + Lit(com::Variant(save->id()), benivo::icNUMBER));
    return com::Variant(true);
  } catch (const com::ComError& e) {
    ReportSave("UpdateSmartEntrySave", e);
    return com::Variant(false);
  }
}

// Brings the database in line with the list: new entries are inserted, changed ones updated,
// removed ones deleted. One that fails makes the result False, but the others are still handled.
// There is no transaction here, so what was written before a failure stays written.
com::Variant SmartEntrySaveManage::UpdateSmartEntrySaves(const com::Variant& arg) {
  auto* saves = dynamic_cast<SmartEntrySaves*>(arg.Deref().RawDispatch());
  if (!saves) com::Raise(kCode, "UpdateSmartEntrySaves", "The UpdateSmartEntrySaves method requires saved smart entries");
  bool result = true;
  // The loop runs over a copy of the list, so it does not depend on the list staying the same
  // while entries are saved.
  for (const auto& item : std::vector<com::Variant>(saves->Items())) {
    SmartEntrySave* save = AsSave(item);
    // This error leaves the method, because there is no try around the loop. The entries before
    // this one are already saved, and the removed ones are not yet deleted.
    if (!save) com::Raise(13, "UpdateSmartEntrySaves", "Type mismatch");
    if (save->IsNew()) {
      if (!InsertSmartEntrySave(item).ToBool()) result = false;
    } else if (save->IsDirty()) {
      if (!UpdateSmartEntrySave(item).ToBool()) result = false;
    }
  }
  // The removed entries stay in the list: deleting a row again changes nothing.
  for (const auto& item : saves->Deleted()) {
    SmartEntrySave* save = AsSave(item);
    // An object of another class is asked for its id late-bound. An entry removed before it was
    // stored, with id 0, causes no statement, since DeleteSmartEntrySave skips ids that are not
    // positive.
    const std::int32_t id = save ? save->id() : com::Get(item, "id").ToInt32();
    if (!DeleteSmartEntrySave(id).ToBool()) result = false;
  }
  return com::Variant(result);
}

// Deletes the saved entries of all users for one design; DeleteSmartEntryDefinition calls it after
// the design's row is gone. An id of 0 or less runs no statement and still answers True.
com::Variant SmartEntrySaveManage::DeleteSmartEntrySaves(std::int32_t smartEntryId) {
  try {
    if (smartEntryId > 0)
      Execute("DELETE FROM donor_saved_smartentry WHERE smartentryid = " + Lit(com::Variant(smartEntryId), benivo::icNUMBER));
    return com::Variant(true);
  } catch (const com::ComError& e) {
    ReportSave("DeleteSmartEntrySaves", e);
    return com::Variant(false);
  }
}

// The id is that of the entry, not of its design as in DeleteSmartEntrySaves. An id of 0 or less
// counts as done, which lets UpdateSmartEntrySaves pass entries that were never stored.
com::Variant SmartEntrySaveManage::DeleteSmartEntrySave(std::int32_t id) {
  try {
    if (id > 0) Execute("DELETE FROM donor_saved_smartentry WHERE id = " + Lit(com::Variant(id), benivo::icNUMBER));
    return com::Variant(true);
  } catch (const com::ComError& e) {
    ReportSave("DeleteSmartEntrySave", e);
    return com::Variant(false);
  }
}

const com::DispatchTable& SmartEntrySaveManage::Table() const {
  using M = SmartEntrySaveManage;
  // DeleteSmartEntryDefinition calls DeleteSmartEntrySaves by its name in this table, so the text
  // must stay the same in both places.
  static const auto t = com::DispatchTable::Build<M>("SmartEntrySaveManage")
                            .Method("GetSmartEntrySave", &M::GetSmartEntrySave)
                            .Method("GetSmartEntrySavesByUser", &M::GetSmartEntrySavesByUser)
                            .Method("GetNewSmartEntrySave", &M::GetNewSmartEntrySave)
                            .Method("UpdateSmartEntrySaves", &M::UpdateSmartEntrySaves)
                            .Method("InsertSmartEntrySave", &M::InsertSmartEntrySave)
                            .Method("UpdateSmartEntrySave", &M::UpdateSmartEntrySave)
                            .Method("DeleteSmartEntrySaves", &M::DeleteSmartEntrySaves)
                            .Method("DeleteSmartEntrySave", &M::DeleteSmartEntrySave)
                            .Done();
  return t;
}

}  // namespace donors
