// The lookup list manager (see records/ListManage.h).
#include "records/ListManage.h"

#include <array>
#include <utility>
#include <vector>

#include "ado/row_reader.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "kit/Common.h"
#include "kit/DataAccess.h"
#include "modkit/HostLink.h"
#include "procedures/document_transaction.h"

namespace events {

namespace {

// Each code is the second argument Lit passes to kit::VToSQL, so it decides how a column's value
// is written into a statement. Visible goes out as a flag, Order and the keys as numbers.
constexpr std::int32_t kNumber = 3, kText = 5, kTextOrNull = 6, kFlag = 7;

// The two names differ where SQL needs help. ORDER is a reserved word, so statements use
// "[Order]", while the record's property and the recordset's field are plain "Order". Save writes
// by `column`, and ReadRow reads by `property`.
struct Column {
  const char* column;
  const char* property;
  std::int32_t literal;
};

// Shared by categories, statuses and invitation groups, and by ReadRow for attribute value tables,
// so a column added here is expected of those tables too.
constexpr Column kListColumns[] = {
    {"Name", "Name", kTextOrNull}, {"Description", "Description", kText}, {"Visible", "Visible", kFlag},
    {"[Order]", "Order", kNumber}};
constexpr Column kLocationColumns[] = {
    {"Name", "Name", kTextOrNull},        {"Description", "Description", kText}, {"ContactName", "ContactName", kText},
    {"Address", "Address", kText},        {"Phone", "Phone", kText},             {"Fax", "Fax", kText},
    {"Email", "Email", kText},            {"Notes", "Notes", kText},             {"Visible", "Visible", kFlag},
    {"[Order]", "Order", kNumber}};
// A coordinator's description is read as well as written: its update sets Description, so an
// entry loaded without it would blank the stored one at its next change.
constexpr Column kCoordinatorColumns[] = {
    {"Description", "Description", kText}, {"Visible", "Visible", kFlag}, {"[Order]", "Order", kNumber}};

// What sets one list apart from the others. `key` is both what GetNewItem accepts and the
// ObjectType of the entries, and `plural` ends the table name. A null `eventColumn` means the
// references are not in the events' own rows, and Delete then removes participants' group rows
// instead.
struct ListDef {
  LookupKind kind;
  const char* key;
  const char* plural;
  const char* caption;  // "Event category"
  std::span<const Column> columns;
  const char* eventColumn;  // the events' reference set to 0 when the entry goes
};

// The rows must stand in the order of LookupKind, because Def uses the enum value as the index:
// Location is 2 and finds the third row. A row out of place would send one list's statements to
// another list's table.
const std::array<ListDef, 5>& Lists() {
  static const std::array<ListDef, 5> lists = {{
      {LookupKind::Category, "eventcategory", "eventcategories", "Event category", kListColumns, "FKCategoryId"},
      {LookupKind::Status, "eventstatus", "eventstatuses", "Event status", kListColumns, "FKStatusId"},
      {LookupKind::Location, "eventlocation", "eventlocations", "Event location", kLocationColumns, "FKLocationId"},
      {LookupKind::Coordinator, "eventcoordinator", "eventcoordinators", "Event coordinator", kCoordinatorColumns,
       "FKCoordinatorId"},
      {LookupKind::InvitationGroup, "eventinvitationgroup", "eventinvitationgroups", "Event invitation group",
       kListColumns, nullptr},
  }};
  return lists;
}

// Takes the five list kinds only. AttributeValue has no row here, which is why ReadRow picks its
// columns without calling this.
const ListDef& Def(LookupKind kind) { return Lists()[static_cast<std::size_t>(kind)]; }

// Gives "events_list_eventstatuses" for the statuses.
std::string TableName(const ListDef& d) { return std::string("events_list_") + d.plural; }

std::string Lit(const com::Variant& v, std::int32_t code) { return kit::VToSQL(v, code); }

com::Variant Document() { return com::Get(kit::RequireApplication(), "Document"); }

// The inner join brings the donor's Display, which serves as the coordinator's name, and leaves
// out a coordinator whose donor row no longer exists. The text ends in a blank so that a WHERE or
// ORDER BY can follow.
const char* kCoordinatorSelect =
    "SELECT vl.*, dd.Id as DonorId, dd.Display FROM events_list_eventcoordinators vl "
    "INNER JOIN donor_donors dd ON vl.FKDonorId = dd.Id ";

// A list's visibility filter (unless hidden entries are asked for, or the flag is Null) and its order.
void AppendFilterAndOrder(std::string& sql, const com::Variant& includeHidden) {
  // An omitted argument counts as false and filters. It is tested before ToBool so that a missing
  // value is never converted, and Null is tested before both.
  const com::Variant& hidden = includeHidden.Deref();
  if (!hidden.IsNull() && (hidden.IsMissing() || !hidden.ToBool())) sql += " WHERE visible = " + Lit(com::Variant(true), kFlag);
  sql += " ORDER BY [order] ASC";
}

// Reads the current row into a new record of `kind`, stored (both flags false).
com::ComPtr<LookupRecord> ReadRow(ado::RowReader& rows, LookupKind kind, const std::string& objectType) {
  auto r = com::MakeObject<LookupRecord>(kind);
  r->Store("ObjectType", com::Variant(objectType));
  // A Null column is skipped, so the property keeps the value a fresh record starts with.
  const auto take = [&](const char* column, const char* property) {
    com::Variant v = rows.Value(column);
    if (!v.IsNull()) r->Store(property, v);
  };
  // A coordinator is identified by its donor, and Save and Delete later find its row by FKdonorId.
  // The other kinds carry their own Id.
  if (kind == LookupKind::Coordinator) {
    take("FKDonorId", "FKdonorId");
    take("Display", "Display");
  } else {
    take("Id", "Id");
  }
  const std::span<const Column> columns =
      kind == LookupKind::AttributeValue ? std::span<const Column>(kListColumns) : Def(kind).columns;
  for (const Column& c : columns) take(c.property, c.property);
  // The flags are cleared last because storing the fields marks the entry changed. Cleared any
  // earlier, a freshly loaded entry would count as dirty and be updated at the next save.
  r->SetIsNew(com::Variant(false));
  r->SetIsDirty(com::Variant(false));
  return r;
}

// The kind is checked as well as the class, since one class serves all lists: a status passed as a
// category would otherwise be written to the wrong table. The result is a plain pointer, so the
// caller's variant must outlive its use.
LookupRecord* AsRecord(const com::Variant& item, LookupKind kind) {
  auto* r = dynamic_cast<LookupRecord*>(item.Deref().RawDispatch());
  if (!r || r->Kind() != kind) com::Raise(13);
  return r;
}

// A table name cannot be passed as a literal, so it is limited to letters, digits and underscores
// before it is joined to the SQL. "my_values" passes, while "a b", "x.y" and an empty name do not.
// The cast is needed because isalnum is undefined for negative char values.
bool IsIdentifier(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

// Coordinators have no Name among their columns, so the donor's Display stands in for it.
std::string ReportName(const LookupRecord& r) {
  return r.Text(r.Kind() == LookupKind::Coordinator ? "Display" : "Name");
}

// A failed save or delete of an entry, told as "<caption> could not be … (<caption>=<name>, err=…)".
void Told(const std::string& prefix, const std::string& name, const com::ComError& e) {
  // `prefix` has already opened the bracket that is closed here, as in "Event status could not be
  // deleted (Event status=Open, err=...)".
  com::Call(modkit::Shell(), "ErrorUnexpected", prefix + name + ", err=" + e.description() + ")", std::int32_t{1717});
}

}  // namespace

// The key is matched in any case, and its lower-case form becomes the ObjectType, the same text a
// loaded entry gets. IsNew alone is enough to make Save insert the entry, even if no field is ever
// set. An unknown key is reported and answers Nothing.
com::Variant ListManage::GetNewItem(const std::string& Key) {
  const std::string key = com::ToLower(Key);
  for (const ListDef& d : Lists())
    if (key == d.key) {
      auto r = com::MakeObject<LookupRecord>(d.kind);
      r->Store("ObjectType", com::Variant(key));
      r->SetIsNew(com::Variant(true));
      return com::Variant(r.get());
    }
  com::Call(modkit::Shell(), "ErrorUnexpected",
            "A valid item key must be provided.  Valid keys are: eventcategory, eventstatus, eventlocation, "
            "eventcoordinator, eventinvitationgroup");
  return com::Variant::Nothing();
}

// For a coordinator `id` is the donor's id, not a key of the list's own row. No visibility filter
// applies, so a hidden entry is found too. No row answers Nothing.
com::Variant ListManage::GetOne(LookupKind kind, const com::Variant& id) {
  const ListDef& d = Def(kind);
  const std::string sql = kind == LookupKind::Coordinator
                              ? std::string(kCoordinatorSelect) + " WHERE FKDonorId = " + Lit(id, kNumber)
                              : "SELECT * FROM " + TableName(d) + " WHERE Id = " + Lit(id, kNumber);
  ado::RowReader rows(com::Call(Document(), "GetDataSet", sql));
  if (!rows.HasRecordset() || rows.AtEnd()) return com::Variant::Nothing();
  return com::Variant(ReadRow(rows, kind, d.key).get());
}

// Entries are added in the rows' [order] sequence under their Id as key. A query without rows
// gives an empty list, not Nothing.
com::Variant ListManage::GetList(LookupKind kind, const com::Variant& includeHidden) {
  const ListDef& d = Def(kind);
  std::string sql = kind == LookupKind::Coordinator ? std::string(kCoordinatorSelect) : "SELECT * FROM " + TableName(d);
  AppendFilterAndOrder(sql, includeHidden);
  auto list = com::MakeObject<LookupList>(kind);
  ado::RowReader rows(com::Call(Document(), "GetDataSet", sql));
  for (; !rows.AtEnd(); rows.MoveNext()) {
    auto r = ReadRow(rows, kind, d.key);
    com::Variant key(r->Int("Id"));
    list->Add(com::Variant(r.get()), key);
  }
  return com::Variant(list.get());
}

// AttributeName only labels the entries as their ObjectType and never enters the SQL. A table name
// that is no identifier gives an empty list, and no statement is sent.
com::Variant ListManage::GetAttributeValues(const std::string& table, const com::Variant& AttributeName,
                                            const com::Variant& IncludeHidden) {
  auto list = com::MakeObject<LookupList>(LookupKind::AttributeValue);
  if (!IsIdentifier(table)) return com::Variant(list.get());
  std::string sql = "SELECT * FROM " + table;
  AppendFilterAndOrder(sql, IncludeHidden);
  ado::RowReader rows(com::Call(Document(), "GetDataSet", sql));
  for (; !rows.AtEnd(); rows.MoveNext()) {
    auto r = ReadRow(rows, LookupKind::AttributeValue, AttributeName.Deref().ToDisplayString());
    com::Variant key(r->Int("Id"));
    list->Add(com::Variant(r.get()), key);
  }
  return com::Variant(list.get());
}

// Only a ComError is turned into a message and false; any other exception passes through. The
// error is caught outside InDocumentTransaction, so the message is shown after the transaction
// call has ended.
template <class F>
bool ListManage::Guarded(const std::string& prefix, const std::string& name, F&& work) {
  try {
    benivo::InDocumentTransaction(Document(), work);
    return true;
  } catch (const com::ComError& e) {
    Told(prefix, name, e);
    return false;
  }
}

// Writes one entry (inside the caller's transaction); false when it has nothing to write.
bool ListManage::Save(LookupRecord& r) {
  const ListDef& d = Def(r.Kind());
  const bool coordinator = r.Kind() == LookupKind::Coordinator;
  std::string sql;
  // New is tested before dirty, so a new entry is inserted whether or not it was edited.
  if (r.IsNew()) {
    // The donor key is put in front because a coordinator's column table does not hold it. For the
    // other kinds both strings start empty, which is what keeps the first column free of a leading
    // comma.
    std::string columns = coordinator ? "FKDonorId" : "", values = coordinator ? Lit(r.Field("FKdonorId"), kNumber) : "";
    for (const Column& c : d.columns) {
      columns += (columns.empty() ? "" : ", ") + std::string(c.column);
      values += (values.empty() ? "" : ", ") + Lit(r.Field(c.property), c.literal);
    }
    // A coordinator's insert has no blank before its column list.
    sql = "INSERT INTO " + TableName(d) + (coordinator ? "(" : " (") + columns + ") VALUES (" + values + ")";
  } else if (r.IsDirty()) {
    std::string sets;
    // An update sets every column of the list, changed or not, so the record must hold all of them
    // as stored: any left unloaded would be overwritten.
    for (const Column& c : d.columns)
      sets += (sets.empty() ? "" : ", ") + std::string(c.column) + " = " + Lit(r.Field(c.property), c.literal);
    sql = "UPDATE " + TableName(d) + " SET " + sets + (coordinator ? " WHERE FKDonorId = " : " WHERE Id = ") +
          Lit(r.Field(coordinator ? "FKdonorId" : "Id"), kNumber);
  } else {
    return false;
  }
  const com::Variant document = Document();
  com::Call(document, "Execute", sql);
  // @@IDENTITY gives the last key made on the connection, so it is read straight after the insert
  // with no other statement between. This must also come before IsNew is cleared below.
  // Coordinators skip it, as their key is the donor id they already hold.
  if (r.IsNew() && !coordinator) {
    ado::RowReader key(com::Call(document, "GetDataSet", std::string("SELECT @@IDENTITY"), std::int32_t{3}));
    if (!key.AtEnd()) r.SetId(key.Value(std::size_t{0}));
  }
  // The stored entry is no longer new, so a second save updates its row instead of inserting
  // a copy (the tables have no unique index to refuse one); its dirty flag stays as it was.
  r.SetIsNew(com::Variant(false));
  return true;
}

// Deletes one stored entry and the references to it (inside the caller's transaction).
void ListManage::Delete(LookupRecord& r) {
  const ListDef& d = Def(r.Kind());
  const bool coordinator = r.Kind() == LookupKind::Coordinator;
  const std::string key = Lit(r.Field(coordinator ? "FKdonorId" : "Id"), kNumber);
  const com::Variant document = Document();
  com::Call(document, "Execute", "DELETE FROM " + TableName(d) + (coordinator ? " WHERE FKDonorId = " : " WHERE Id = ") + key);
  // Deleting status 7 runs "UPDATE events_event_info SET FKStatusId = 0 WHERE FKStatusId = 7": the
  // events stay and lose only the reference. For an invitation group the rows tying participants
  // to it are deleted.
  if (d.eventColumn)
    com::Call(document, "Execute",
              std::string("UPDATE events_event_info SET ") + d.eventColumn + " = 0 WHERE " + d.eventColumn + " = " + key);
  else
    com::Call(document, "Execute", "DELETE FROM events_event_participants_groups  WHERE FKInvitationGroupId = " + key);
}

// The lock is taken before the donor is looked up, so its existence is checked while the lock is
// held. It is handed back through `lock` because it must outlast this call, up to the end of the
// insert.
bool ListManage::DonorReady(const LookupRecord& r, com::Variant& lock) {
  lock = kit::GetLock("donor", r.Int("FKdonorId"));
  if (!kit::Locked(lock)) return false;
  com::Variant donor =
      com::Call(com::Get(com::Get(modkit::Modules(), "donor"), "DonorManage"), "GetDonor", r.Int("FKdonorId"));
  return donor.IsObject() && !donor.IsNothing();
}

// False covers three cases: nothing to write, a donor that is not ready, and a failure already
// reported. Only a new coordinator's failed insert leaves as an exception.
bool ListManage::UpdateItem(LookupKind kind, const com::Variant& item) {
  LookupRecord& r = *AsRecord(item, kind);
  if (!r.IsNew() && !r.IsDirty()) return false;
  const char* caption = Def(kind).caption;
  if (kind == LookupKind::Coordinator && r.IsNew()) {
    com::Variant lock;  // the donor, held until the entry is written
    if (!DonorReady(r, lock)) return false;
    // From the lock to the insert a failure goes to the caller as it is.
    benivo::InDocumentTransaction(Document(), [&] { Save(r); });
    return true;
  }
  return Guarded(std::string(caption) + " could not be added/updated (" + caption + "=", ReportName(r), [&] { Save(r); });
}

bool ListManage::DeleteItem(LookupKind kind, const com::Variant& item) {
  LookupRecord& r = *AsRecord(item, kind);
  // A new entry has no row yet, so there is nothing to delete.
  if (r.IsNew()) return false;
  const char* caption = Def(kind).caption;
  return Guarded(std::string(caption) + " could not be deleted (" + caption + "=", ReportName(r), [&] { Delete(r); });
}

// Entries are told apart by two flags that the catch block reads: `deleting` chooses the wording
// of the message, and `inserting` decides whether the error is reported or passed on. Both must
// therefore be right at the moment any call throws.
bool ListManage::UpdateList(LookupKind kind, const com::Variant& list) {
  auto* l = dynamic_cast<LookupList*>(list.Deref().RawDispatch());
  if (!l || l->Kind() != kind) com::Raise(13);
  const char* caption = Def(kind).caption;
  // The failing entry names the message; a failure undoes the whole list.
  LookupRecord* current = nullptr;
  bool deleting = false;
  bool inserting = false;  // from a new coordinator's lock to its insert a failure goes to the caller
  // Declared outside the transaction's lambda, so the locks are still held when the transaction
  // ends.
  std::vector<com::Variant> locks;  // the new coordinators' donors, held until the list is written
  // The new entries written so far with the id each had: when the list is undone their rows are
  // gone, so they are new again (a later save inserts them rather than updating no row).
  std::vector<std::pair<LookupRecord*, com::Variant>> inserted;
  // Also covers coordinators skipped for their donor, which were noted before the check. They are
  // still new and simply get back the id they had.
  const auto undo = [&] {
    for (auto& [entry, id] : inserted) {
      entry->SetIsNew(com::Variant(true));
      entry->SetId(id);
    }
  };
  try {
    benivo::InDocumentTransaction(Document(), [&] {
      deleting = true;
      for (const com::Variant& gone : l->DeletedItems()->Items()) {
        // Cleared first because AsRecord may raise. The message then has an empty name instead of
        // blaming the previous entry.
        current = nullptr;
        current = AsRecord(gone, kind);
        // An entry added and removed again before any save has no row, so it is passed over.
        if (!current->IsNew()) Delete(*current);
      }
      deleting = false;
      for (const com::Variant& item : l->View()) {
        current = nullptr;
        current = AsRecord(item, kind);
        // Noted before Save, which clears IsNew and replaces the Id; afterwards the old values
        // could not be restored.
        if (current->IsNew()) inserted.emplace_back(current, current->Field("Id"));
        const bool newCoordinator = kind == LookupKind::Coordinator && current->IsNew();
        inserting = newCoordinator;
        // A donor held by another user (the core has shown its lock message) or gone: that
        // entry is not written, and the others are.
        if (newCoordinator && !DonorReady(*current, locks.emplace_back())) {
          inserting = false;
          continue;
        }
        // Unchanged entries run no statement here, so the answer is not needed.
        Save(*current);
        inserting = false;
      }
    });
    // True also when coordinators were skipped for their donor; only an undone list answers false.
    return true;
  } catch (const com::ComError& e) {
    // Runs ahead of the rethrow so that the entries are new again on both ways out.
    undo();
    if (inserting) throw;
    com::Call(modkit::Shell(), "ErrorUnexpected",
              std::string(caption) + (deleting ? " could not be deleted (" : " could not be added/updated (") + caption + "=" +
                  (current ? ReportName(*current) : std::string()) + ", err=" + e.description() + ")",
              std::int32_t{1717});
    return false;
  }
}

// The donor id is the only key Delete reads for a coordinator, so a bare record is enough and
// nothing is loaded first. No transaction is opened here: both statements belong to whatever the
// caller has open, and the rethrow lets the caller undo it.
void ListManage::DeleteCoordinatorOfDonor(std::int32_t donorId) {
  auto r = com::MakeObject<LookupRecord>(LookupKind::Coordinator);
  r->Store("FKdonorId", com::Variant(donorId));
  try {
    Delete(*r);
  } catch (const com::ComError& e) {
    const char* caption = Def(LookupKind::Coordinator).caption;
    Told(std::string(caption) + " could not be deleted (" + caption + "=", ReportName(*r), e);
    throw;
  }
}

// Maps the names late-bound callers use to the methods, built once on the first call. UpdateItem,
// DeleteItem, UpdateList and DeleteCoordinatorOfDonor are not entered, so they are reached from
// C++ only. A new list needs its five methods added here as well as in the header.
const com::DispatchTable& ListManage::Table() const {
  using L = ListManage;
  static const auto table = com::DispatchTable::Build<L>("ListManage")
                                .Method("GetNewItem", &L::GetNewItem)
                                .Method("GetEventCategory", &L::GetEventCategory)
                                .Method("GetEventStatus", &L::GetEventStatus)
                                .Method("GetEventLocation", &L::GetEventLocation)
                                .Method("GetEventCoordinator", &L::GetEventCoordinator)
                                .Method("GetEventInvitationGroup", &L::GetEventInvitationGroup)
                                .Method("GetEventCategories", &L::GetEventCategories)
                                .Method("GetEventStatuses", &L::GetEventStatuses)
                                .Method("GetEventLocations", &L::GetEventLocations)
                                .Method("GetEventCoordinators", &L::GetEventCoordinators)
                                .Method("GetEventInvitationGroups", &L::GetEventInvitationGroups)
                                .Method("GetAttributeValues", &L::GetAttributeValues)
                                .Method("UpdateEventCategory", &L::UpdateEventCategory)
                                .Method("DeleteEventCategory", &L::DeleteEventCategory)
                                .Method("UpdateEventCategories", &L::UpdateEventCategories)
                                .Method("UpdateEventStatus", &L::UpdateEventStatus)
                                .Method("DeleteEventStatus", &L::DeleteEventStatus)
                                .Method("UpdateEventStatuses", &L::UpdateEventStatuses)
                                .Method("UpdateEventLocation", &L::UpdateEventLocation)
                                .Method("DeleteEventLocation", &L::DeleteEventLocation)
                                .Method("UpdateEventLocations", &L::UpdateEventLocations)
                                .Method("UpdateEventCoordinator", &L::UpdateEventCoordinator)
                                .Method("DeleteEventCoordinator", &L::DeleteEventCoordinator)
                                .Method("UpdateEventCoordinators", &L::UpdateEventCoordinators)
                                .Method("UpdateEventInvitationGroup", &L::UpdateEventInvitationGroup)
                                .Method("DeleteEventInvitationGroup", &L::DeleteEventInvitationGroup)
                                .Method("UpdateEventInvitationGroups", &L::UpdateEventInvitationGroups)
                                .Done();
  return table;
}

}  // namespace events
