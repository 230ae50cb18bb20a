// The mailing-list record, its collection and the list manager (see MailingLists.h).
#include "mailinglists/MailingLists.h"

#include <algorithm>
#include <map>
#include <optional>

#include "ContactHost.h"
#include "Writes.h"
#include "ado/row_reader.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/safearray.h"
#include "com/strings.h"
#include "procedures/common.h"
#include "procedures/text.h"

namespace donors::mailinglists {

using com::Variant;
namespace host = donors::contact;

namespace {

// Only a left-out or Empty argument takes the default in omitted; a Null goes on to ToBool like a
// given value. Callers choose the default by meaning: GetMailingLists passes false for
// IncludeHidden but true for HistoryRecord.
bool Flag(const Variant& v, bool omitted) {
  const Variant& d = v.Deref();
  if (d.IsMissing() || d.IsEmpty()) return omitted;
  return d.ToBool();
}
// Missing, Empty and Null all read as an empty string, so callers can compare or test the text
// without checking the kind of Variant first.
std::string TextArg(const Variant& v) {
  const Variant& d = v.Deref();
  return d.IsMissing() || d.IsEmpty() || d.IsNull() ? std::string() : d.ToString();
}

// The cast goes from the dispatch pointer to the C++ class, so an object of another class, and
// Nothing as well, give nullptr. The pointer owns no reference: it stays good only while the
// caller's Variant or collection holds the object.
MailingList* AsList(const Variant& v) {
  const Variant& d = v.Deref();
  return d.IsObject() ? dynamic_cast<MailingList*>(d.RawDispatch()) : nullptr;
}
// Nothing, Empty, Null or a left-out argument: no list was given.
bool NoList(const Variant& v) {
  const Variant& d = v.Deref();
  return d.IsMissing() || d.IsEmpty() || d.IsNull() || (d.IsObject() && d.IsNothing());
}
// For use inside a batch: the raise leaves the ForEach and the transaction around it, so one wrong
// item stops the whole save instead of being skipped.
MailingList& RequireList(const Variant& v) {
  MailingList* list = AsList(v);
  if (!list) com::Raise(424, "ListManage", "Object required");
  return *list;
}

// Every list column, and the member rows of every list GUID (counted as rows: a database brought
// up from an older schema keys its memberships without an id column).
const char* kListColumns =
    "l.*, (SELECT Count(*) FROM donor_mailing_lists m WHERE m.FKListId = l.id) AS MemberCount";

// Builds one list from the row the reader stands on, without moving it. withCount may be true only
// when the query selected kListColumns, because MemberCount is then read by name; a plain "l.*"
// has no such column.
com::ComPtr<MailingList> ReadList(ado::RowReader& rows, bool withCount) {
  auto list = com::MakeObject<MailingList>();
  list->id = rows.Value("id").ToInt32();
  // From here on a NULL column leaves the member at the value a new MailingList starts with. The
  // id has no such check, as a list cannot be addressed without one.
  if (Variant v = rows.Value("ContentType"); !v.IsNull()) list->contentType = v.ToInt32();
  if (Variant v = rows.Value("value"); !v.IsNull()) list->name = v.ToString();
  if (Variant v = rows.Value("description"); !v.IsNull()) list->description = v.ToString();
  if (Variant v = rows.Value("FKtemplate"); !v.IsNull()) list->fkTemplate = v.ToInt32();
  if (Variant v = rows.Value("order"); !v.IsNull()) list->order = v.ToInt32();
  if (Variant v = rows.Value("default"); !v.IsNull()) list->isDefault = v.ToBool();
  if (Variant v = rows.Value("visible"); !v.IsNull()) list->visible = v.ToBool();
  if (Variant v = rows.Value("emailservicelistid"); !v.IsNull()) list->emailServiceListId = v.ToString();
  if (Variant v = rows.Value("emailservicemode"); !v.IsNull()) list->emailServiceMode = v.ToInt32();
  if (withCount) list->totalCount = rows.Value("MemberCount").ToInt32();
  // A list just read matches its row, so UpdateMailingLists passes over it until one of these
  // flags is set again.
  list->isNew = false;
  list->isDirty = false;
  return list;
}

// The query has to select kListColumns, since each row is read with its member count. Rows are
// added in the order the query gives them, so the ORDER BY of the caller decides the order of
// adding. No rows gives an empty collection, not Nothing.
com::ComPtr<MailingLists> ReadLists(const std::string& sql, bool historyRecord) {
  auto lists = com::MakeObject<MailingLists>();
  host::ForEachRow(sql, [&](ado::RowReader& rows) {
    auto list = ReadList(rows, true);
    // Travels with the object: WriteListHistory looks at it when the list is later written,
    // possibly long after this read.
    list->historyRecord = historyRecord;
    // The list id is the key, so ItemByKey finds a list by its id. It needs a variable of its own
    // because Add takes the key by non-const reference.
    Variant key(list->id);
    lists->Add(Variant(list), key);
  });
  return lists;
}

// Called by the three write helpers after their SQL, inside the caller's transaction, so an error
// here also undoes the list change. Action 1 goes with "Added", 2 with "Edited" and 3 with
// "Deleted". The entry is tied to list.id, which must therefore be the stored id at the time of
// the call.
void WriteListHistory(MailingList& list, std::int32_t action, const std::string& verb) {
  if (!list.historyRecord) return;
  donors::writes::HistoryDefaults d;
  d.source = 2, d.group = 7, d.action = action, d.target = 3;
  d.description = verb + " mailing list " + donors::writes::Quoted(list.name);
  donors::writes::WriteHistory(list.HistoryEntry(), d, {{list.id, 3}});
}

// A caller's own message replaces the standard explanation but not the name: "Please choose
// another" for the list Gala gives "Mailing list name 'Gala' - Please choose another".
std::string DuplicateText(const std::string& name, const Variant& message) {
  const std::string custom = TextArg(message);
  if (!custom.empty()) return "Mailing list name '" + name + "' - " + custom;
  return "The mailing list name '" + name + "' already exists and was not added.\r\n"
         "It may be hidden or have been added by someone else.";
}

// A duplicate key the database refused is told in a box when the caller asked for it; any other
// failure, and a duplicate nobody asked to handle, is reported with the member's name.
void ReportWriteFailure(const char* member, const com::ComError& e, const MailingList& l,
                        const Variant& HandleDuplicate, const Variant& DuplicateMessage) {
  // Both conditions are needed for the box: the caller opted in, with a left-out argument counting
  // as no, and the error number is that of a duplicate key.
  if (Flag(HandleDuplicate, false) && benivo::modCommon::IsDuplicateKeyError(e.number(), Variant(false)))
    host::MsgBox(DuplicateText(l.name, DuplicateMessage), "Duplicate Mailing List");
  else
    host::ReportUnexpected(host::SourceMessage(member, e));
}

// A key other than 0 leaves that list out of the count, so a list does not clash with itself. With
// list 12 as the sole "Gala", key 12 answers false and key 0 answers true.
bool NameTaken(const std::string& name, std::int32_t key) {
  std::string sql = "SELECT Count(*) FROM donor_list_mailinglists WHERE [value] = " + host::Text(Variant(name));
  if (key != 0) sql += " AND id <> " + host::Id(key);
  return host::Scalar(sql).ToInt32() > 0;
}

// The values stand in the order of the column list in WriteInsert. A column added, dropped or
// moved in one place must change in the other too, or values land in the wrong columns.
std::string Values(const MailingList& l) {
  return host::Num(Variant(l.contentType)) + ", " + host::Text(Variant(l.name)) + ", " +
         host::Text(Variant(l.description)) + ", " + host::Num(Variant(l.order)) + ", " +
         host::Bool(Variant(l.isDefault)) + ", " + host::Bool(Variant(l.visible)) + ", " +
         host::Num(Variant(l.fkTemplate)) + ", " + host::Text(Variant(l.emailServiceListId)) + ", " +
         host::Num(Variant(l.emailServiceMode));
}

// The writes themselves; they raise, and the caller holds the transaction.
std::int32_t WriteInsert(MailingList& l) {
  host::Execute(
      "INSERT INTO donor_list_mailinglists (ContentType, [value], [description], [order], [default], [visible], "
      "FKtemplate, [emailservicelistid], [emailservicemode]) VALUES (" + Values(l) + ")");
  // Must directly follow the insert: the history entry written below may insert rows of its own,
  // and the identity would then no longer be that of the list.
  const std::int32_t id = host::NewIdentity();
  const std::int32_t keep = l.id;
  // The history entry links to l.id, so the new id is lent to the object for that call and then
  // taken back. The transaction is still open here, and a list that is rolled back should not
  // carry the id of a row that does not exist. The callers get the id as the result.
  l.id = id;
  WriteListHistory(l, 1, "Added");
  l.id = keep;
  return id;
}

// The row is written before the aggregates, because WriteAggregates reads names, order and
// visibility back from the database. The other way round it would store the old name again.
void WriteUpdate(MailingList& l) {
  host::Execute("UPDATE donor_list_mailinglists SET [ContentType]= " + host::Num(Variant(l.contentType)) +
                ", [value]= " + host::Text(Variant(l.name)) + ", [description]= " + host::Text(Variant(l.description)) +
                ", [order]= " + host::Num(Variant(l.order)) + ", [default]= " + host::Bool(Variant(l.isDefault)) +
                ", [visible]= " + host::Bool(Variant(l.visible)) + ", [FKtemplate]= " + host::Num(Variant(l.fkTemplate)) +
                ", [emailservicelistid]= " + host::Text(Variant(l.emailServiceListId)) +
                ", [emailservicemode]= " + host::Num(Variant(l.emailServiceMode)) +
                " WHERE donor_list_mailinglists.id = " + host::Id(l.id));
  // A renamed or hidden donor list changes its members' aggregate texts.
  std::vector<std::int32_t> donors;
  // DISTINCT because a donor may have several member rows in the same list, and one rebuild per
  // donor is enough. For other content types the vector stays empty and WriteAggregates does
  // nothing.
  if (l.contentType == -1 || l.contentType == 0)
    host::ForEachRow("SELECT DISTINCT FKContentId FROM donor_mailing_lists WHERE FKListId = " + host::Id(l.id),
                     [&](ado::RowReader& rows) { donors.push_back(rows.Value(std::int32_t{0}).ToInt32()); });
  ListManage::WriteAggregates(donors);
  WriteListHistory(l, 2, "Edited");
}

// The order of steps matters. The donors are collected first, since the member rows that lead to
// them are about to go; then the members and the list are deleted; only then are the aggregates
// rebuilt, so that the deleted list no longer appears in them. The content type tested is the one
// stored in the row, not the one in the object.
void WriteDelete(MailingList& l) {
  std::vector<std::int32_t> donors;
  host::ForEachRow(
      "SELECT DISTINCT m.FKContentId FROM donor_mailing_lists m INNER JOIN donor_list_mailinglists l ON l.id = "
      "m.FKListId WHERE m.FKListId = " + host::Id(l.id) + " AND (l.contentType = -1 OR l.contentType = 0)",
      [&](ado::RowReader& rows) { donors.push_back(rows.Value(std::int32_t{0}).ToInt32()); });
  host::Execute("DELETE FROM donor_mailing_lists  WHERE donor_mailing_lists.FKListid = " + host::Id(l.id));
  host::Execute("DELETE FROM donor_list_mailinglists  WHERE donor_list_mailinglists.id = " + host::Id(l.id));
  ListManage::WriteAggregates(donors);
  WriteListHistory(l, 3, "Deleted");
}

// Only tells the user. Stopping the deletion is left to the caller: DeleteMailingList returns
// false, while UpdateMailingLists raises to undo its batch.
void RefuseBuiltIn(const MailingList& l) {
  host::MsgBox("The mailing list \"" + l.name + "\" comes with the program and cannot be deleted.",
               "Delete Mailing List");
}

}  // namespace

// These ids are fixed, and both ways of deleting a list check them here. A further list that must
// not be deleted has to be added to this test.
bool IsBuiltInList(std::int32_t id) {
  return id == 2 || id == 3 || id == 4 || id == 7 || id == 8 || id == 1000;
}

// ---- MailingList ----

Variant MailingList::HistoryEntry() {
  // The entry is created on first use and then kept, so a caller that fills it in through the
  // HistoryEntry property is working on the same object that WriteListHistory later hands over.
  if (historyEntry_.IsEmpty()) {
    const Variant history = com::Get(com::Get(com::Get(host::App(), "Modules"), "Provider"), "History");
    historyEntry_ = com::Call(history, "GetNewHistoryEntry");
  }
  return historyEntry_;
}

// An id of blanks counts as none, so such a list is treated as a regular one.
bool MailingList::IsEmailServiceList() const { return !benivo::TrimBlanks(emailServiceListId).empty(); }

// Only lists tied to the e-mail service ask for it, so a regular list returns its name without a
// late-bound call.
std::string MailingList::NameWithEmailService() const {
  if (!IsEmailServiceList()) return name;
  Variant service;
  try {
    // Error 429 is the one failure answered with the plain name; any other is passed on to the
    // caller.
    service = host::ServicesMember("EmailService");
  } catch (const com::ComError& e) {
    // Without the e-mail service settings installed no integration is active.
    if (e.number() != 429) throw;
    return name;
  }
  // An inactive integration leaves the name bare. With an active one described as "Mailer", the
  // list Gala becomes "Gala (Mailer)".
  if (!com::Get(service, "IsIntegrationActive").ToBool()) return name;
  return name + " (" + com::Get(service, "Description").ToString() + ")";
}

// Once contents_ is set it is returned as it stands, and PageNumber is not looked at. Otherwise
// the items are fetched through MailingManage.
Variant MailingList::Contents(const Variant& PageNumber) {
  if (!contents_.IsEmpty()) return contents_;
  Variant total(pagingTotalCount);
  Variant got = com::Call(host::ServicesMember("MailingManage"), "GetMailingListItemsComplete", contentType, id, true,
                          std::int32_t{2}, PageNumber.Deref(), com::Ref(total), false);
  // The service reports the total through the reference to total. Empty or Null means that it gave
  // none, and the earlier count then stays.
  if (!total.IsEmpty() && !total.IsNull()) pagingTotalCount = total.ToInt32();
  // Only a real object is kept. Nothing or a plain value goes back to the caller but is not
  // stored, so the next call asks the service again.
  if (got.IsObject() && !got.IsNothing()) contents_ = got;
  return got;
}

const com::DispatchTable& MailingList::Table() const {
  using L = MailingList;
  // Built on the first call and shared by every MailingList; the initialization of a local static
  // is thread-safe in C++11 and later. Late-bound callers find members by these strings, so
  // changing one breaks them without a compile error. An entry made with Get alone has no setter
  // here.
  static const auto t = com::DispatchTable::Build<L>("MailingList")
                            .Property("IsNew", &L::GetIsNew, &L::SetIsNew)
                            .Property("IsDirty", &L::GetIsDirty, &L::SetIsDirty)
                            .Property("id", &L::GetId, &L::SetId)
                            .Property("HistoryRecord", &L::GetHistoryRecord, &L::SetHistoryRecord)
                            .Get("HistoryEntry", &L::HistoryEntry)
                            .Property("ContentType", &L::GetContentType, &L::SetContentType)
                            .Property("Name", &L::GetName, &L::SetName)
                            .Property("Description", &L::GetDescription, &L::SetDescription)
                            .Get("NameWithEmailService", &L::NameWithEmailService)
                            .Property("FKtemplate", &L::GetFKtemplate, &L::SetFKtemplate)
                            .Property("EmailServiceListId", &L::GetEmailServiceListId, &L::SetEmailServiceListId)
                            .Property("EmailServiceMode", &L::GetEmailServiceMode, &L::SetEmailServiceMode)
                            .Property("Order", &L::GetOrder, &L::SetOrder)
                            .Property("Default", &L::GetDefault, &L::SetDefault)
                            .Property("Visible", &L::GetVisible, &L::SetVisible)
                            .Property("TotalCount", &L::GetTotalCount, &L::SetTotalCount)
                            .Property("PagingTotalCount", &L::GetPagingTotalCount, &L::SetPagingTotalCount)
                            .Method("Contents", &L::Contents)
                            .Get("ContentsLoaded", &L::ContentsLoaded)
                            .Get("IsEmailServiceList", &L::IsEmailServiceList)
                            .Property("Key", &L::GetKey, &L::SetKey)
                            .Done();
  return t;
}

// ---- MailingLists ----

void MailingLists::Add(const Variant& oObject, Variant& sKey) {
  Variant noSortArray(false);
  items_->Add(oObject, sKey, noSortArray);
}

// The inner collection answers Empty for a key it does not find. Callers expect an object, so that
// becomes Nothing, which they can test for.
Variant MailingLists::ItemByKey(const Variant& vntKey) const {
  Variant v = items_->ItemByKey(vntKey);
  return v.IsEmpty() ? Variant::Nothing() : v;
}

const com::DispatchTable& MailingLists::Table() const {
  using M = MailingLists;
  // Item is registered under DISPID_VALUE, which makes it the default member, so a late-bound
  // caller can write lists(1). NewEnum is what For Each uses. DeletedItems must keep its name:
  // UpdateMailingLists asks for it by that string.
  static const auto t = com::DispatchTable::Build<M>("MailingLists")
                            .Method("Add", &M::Add)
                            .Method("Item", &M::Item, com::DISPID_VALUE)
                            .Method("ItemByKey", &M::ItemByKey)
                            .Get("Count", &M::Count)
                            .Method("Remove", &M::Remove)
                            .Method("RemoveByKey", &M::RemoveByKey)
                            .Method("RemoveAll", &M::RemoveAll)
                            .NewEnum(&M::NewEnum)
                            .Get("DeletedItems", &M::DeletedItems)
                            .Method("SortCollection", &M::SortCollection)
                            .Done();
  return t;
}

// ---- ListManage ----

Variant ListManage::GetMailingLists(const Variant& MailingContentType, const Variant& IncludeHidden,
                                    const Variant& IncludeListTypes, const Variant& HistoryRecord) {
  try {
    // Each argument that applies adds one condition, and the loop below joins them. With type -1
    // and everything else left out, the result is a WHERE on the content type followed by an AND
    // on visible.
    std::vector<std::string> where;
    const Variant& type = MailingContentType.Deref();
    if (!type.IsMissing() && !type.IsEmpty()) where.push_back("l.contenttype = " + host::Num(type));
    if (!Flag(IncludeHidden, false)) where.push_back("l.visible = " + host::Bool(Variant(true)));
    const std::string kinds = TextArg(IncludeListTypes);
    // The two words are compared exactly, lower case included. Any other text, as well as a
    // left-out argument, adds no condition and returns both kinds of list.
    if (kinds == "excludeemailservicelists") where.push_back("l.emailservicelistid = ''");
    if (kinds == "excluderegularlists") where.push_back("l.emailservicelistid <> ''");
    std::string sql = std::string("SELECT ") + kListColumns + " FROM donor_list_mailinglists l";
    for (std::size_t i = 0; i < where.size(); ++i) sql += (i == 0 ? " WHERE " : " AND ") + where[i];
    // The id settles ties between lists with the same order number, so repeated reads give the
    // same sequence.
    sql += " ORDER BY l.[order] ASC, l.id";
    return Variant(ReadLists(sql, Flag(HistoryRecord, true)));
  } catch (const com::ComError& e) {
    host::ReportUnexpected(host::SourceMessage("GetMailingLists", e));
    // Nothing stands for a failed read that has already been reported. A query that merely finds
    // no lists gives an empty collection, so callers can tell the two apart.
    return Variant::Nothing();
  }
}

// Has no condition on visible, so hidden lists that use the template are returned too. All of them
// are marked to record history.
Variant ListManage::GetTemplateMailingLists(std::int32_t TemplateId) {
  try {
    return Variant(ReadLists(std::string("SELECT ") + kListColumns + " FROM donor_list_mailinglists l WHERE l.FKTemplate = " +
                                 host::Id(TemplateId) + " ORDER BY l.[order], l.id",
                             true));
  } catch (const com::ComError& e) {
    host::ReportUnexpected(host::SourceMessage("GetTemplateMailingLists", e));
    return Variant::Nothing();
  }
}

Variant ListManage::GetMailingList(std::int32_t id, const Variant& WithCounts) {
  try {
    // The same flag picks the columns and tells ReadList what to expect. Leaving the counts out
    // spares the subquery over the member rows, and totalCount is then not set from the database.
    const bool counts = Flag(WithCounts, true);
    ado::RowReader rows(host::Open(std::string("SELECT ") + (counts ? kListColumns : "l.*") +
                                   " FROM donor_list_mailinglists l WHERE l.id = " + host::Id(id)));
    // An unknown id is an ordinary answer: Nothing, without a report. A database error also ends
    // in Nothing, but is reported first.
    if (rows.AtEnd()) {
      rows.Close();
      return Variant::Nothing();
    }
    auto list = ReadList(rows, counts);
    rows.Close();
    return Variant(list);
  } catch (const com::ComError& e) {
    host::ReportUnexpected(host::SourceMessage("GetMailingList", e));
    return Variant::Nothing();
  }
}

Variant ListManage::GetNewList(const std::string& ListType) {
  // The type is compared without regard to case. Another type raises, and since there is no try
  // here the error reaches the caller.
  if (com::ToUpper(ListType) != "MAILING") com::Raise(91, "ListManage", "Object variable not set");
  auto list = com::MakeObject<MailingList>();
  // Marks the list for UpdateMailingLists, which inserts it instead of updating a row.
  list->isNew = true;
  return Variant(list);
}

Variant ListManage::GetNew(const std::string& ObjType) {
  const std::string kind = com::ToUpper(ObjType);
  if (kind == "LISTITEM") return Variant(com::MakeObject<benivo::ListItem>());
  if (kind == "LISTITEMS") return Variant(com::MakeObject<benivo::ListItems>());
  // An unknown type gives Nothing here, where GetNewList raises.
  return Variant::Nothing();
}

// Saves the collection in one transaction: new and changed lists first, then its deleted items.
// One failure undoes all of it and is reported once through the catch. The objects' ids and flags
// are left alone until the transaction has ended well, so after a failure the same lists still
// count as new or dirty and can be saved again.
bool ListManage::UpdateMailingLists(const Variant& vMailingLists) {
  struct Written {
    MailingList* list;
    std::int32_t id;
  };
  // The new ids wait here until the commit. The pointers own nothing; the collection passed in
  // keeps the objects alive during the call.
  std::vector<Written> written;
  std::vector<MailingList*> removed;
  // The member whose write failed names the report, as a single insert, update or delete would.
  const char* member = "UpdateMailingLists";
  try {
    host::InTransaction([&] {
      com::ForEach(vMailingLists, [&](const Variant& item) {
        MailingList& l = RequireList(item);
        if (!l.isNew && !l.isDirty) return;
        // New is tested before dirty: a new list that was also edited has no row yet, so it has to
        // be inserted.
        if (l.isNew)
          member = "InsertMailingList", written.push_back({&l, WriteInsert(l)});
        else
          member = "UpdateMailingList", WriteUpdate(l), written.push_back({&l, l.id});
      });
      com::ForEach(com::Get(vMailingLists, "DeletedItems"), [&](const Variant& item) {
        MailingList& l = RequireList(item);
        // A list that was added and removed again without being saved has no row to delete.
        if (l.isNew) return;
        member = "DeleteMailingList";
        if (IsBuiltInList(l.id)) {
          RefuseBuiltIn(l);
          // The raise is needed to leave the transaction: returning would skip just this list and
          // commit the rest. As it is, the inserts, updates and deletes made so far are undone as
          // well.
          com::Raise(70, "ListManage", "The built-in mailing list \"" + l.name + "\" was not deleted.");
        }
        WriteDelete(l);
        removed.push_back(&l);
      });
    });
  } catch (const com::ComError& e) {
    host::ReportUnexpected(host::SourceMessage(member, e));
    return false;
  }
  // Reached only after the commit. From here the lists match their rows, and the next save skips
  // them.
  for (auto& w : written) w.list->id = w.id, w.list->isNew = false, w.list->isDirty = false;
  // A deleted list no longer has a row, so if the object is added to a collection again it is
  // inserted, not updated.
  for (MailingList* l : removed) l->isNew = true;
  return true;
}

// Returns the new id, or 0 for every failure. The object keeps its own id and its flags, so a
// caller that goes on using it has to take over the returned id itself.
std::int32_t ListManage::InsertMailingList(const Variant& oMailingListName, const Variant& HandleDuplicate,
                                           const Variant& DuplicateMessage) {
  // Without a list there is nothing to store; an object of another kind is a caller's fault.
  if (NoList(oMailingListName)) return 0;
  MailingList* l = AsList(oMailingListName);
  if (!l) {
    host::ReportUnexpected("Error Source::InsertMailingList::Object required");
    return 0;
  }
  std::int32_t id = 0;
  try {
    // The row and its history entry are committed together; if either fails, neither stays.
    host::InTransaction([&] { id = WriteInsert(*l); });
  } catch (const com::ComError& e) {
    ReportWriteFailure("InsertMailingList", e, *l, HandleDuplicate, DuplicateMessage);
    return 0;
  }
  return id;
}

bool ListManage::UpdateMailingList(const Variant& oMailingListName, const Variant& HandleDuplicate,
                                   const Variant& DuplicateMessage) {
  // A missing list is a quiet false here, while an object of another class is reported below.
  if (NoList(oMailingListName)) return false;
  MailingList* l = AsList(oMailingListName);
  if (!l) {
    host::ReportUnexpected("Error Source::UpdateMailingList::Object required");
    return false;
  }
  try {
    // The transaction covers the list row, the aggregate texts of its donors and the history
    // entry, so donors cannot be left with the old name when a later step fails.
    host::InTransaction([&] { WriteUpdate(*l); });
  } catch (const com::ComError& e) {
    ReportWriteFailure("UpdateMailingList", e, *l, HandleDuplicate, DuplicateMessage);
    return false;
  }
  return true;
}

bool ListManage::DeleteMailingList(const Variant& vMailingList) {
  // Unlike insert and update, there is no NoList test, so Nothing or a left-out argument is
  // reported as "Object required" too.
  MailingList* l = AsList(vMailingList);
  if (!l) {
    host::ReportUnexpected("Error Source::DeleteMailingList::Object required");
    return false;
  }
  // Checked before the object or the database is touched, so a refusal changes nothing.
  if (IsBuiltInList(l->id)) {
    RefuseBuiltIn(*l);
    return false;
  }
  l->isNew = true;
  try {
    host::InTransaction([&] { WriteDelete(*l); });
  } catch (const com::ComError& e) {
    host::ReportUnexpected(host::SourceMessage("DeleteMailingList", e));
    return false;
  }
  return true;
}

// A left-out Key becomes 0, which NameTaken reads as a check against every list. A failed query is
// reported and answered with false, so false alone does not prove that the name is free.
bool ListManage::IsDuplicateValue(const Variant& Value, const Variant& Key) {
  try {
    const Variant& key = Key.Deref();
    return NameTaken(TextArg(Value), key.IsMissing() || key.IsEmpty() ? 0 : key.ToInt32());
  } catch (const com::ComError& e) {
    host::ReportUnexpected(host::SourceMessage("IsDuplicateValue", e));
    return false;
  }
}

// The conditions and the order match the query in WriteAggregates. Keep the two in step, or a
// donor's stored texts would depend on which of them refreshed the row last.
Variant ListManage::GetDonorMailingLists(const Variant& DonorId) {
  try {
    return Variant(ReadLists(std::string("SELECT ") + kListColumns +
                                 " FROM donor_list_mailinglists l INNER JOIN donor_mailing_lists dm ON l.id = dm.FKListId "
                                 "WHERE l.contentType = -1 AND dm.FKContentId = " + host::Num(DonorId.Deref()) +
                                 " AND dm.ListGuid = '' AND l.visible = " + host::Bool(Variant(true)) +
                                 " ORDER BY l.[order], l.id",
                             true));
  } catch (const com::ComError& e) {
    host::ReportUnexpected(host::SourceMessage("GetDonorMailingLists", e));
    return Variant::Nothing();
  }
}

bool ListManage::UpdateDonorMailingListsAggregates(std::int32_t DonorId) {
  try {
    // The donor's lists as GetDonorMailingLists reads them; when it cannot, it reports that under
    // its own name and answers Nothing, which then fails here.
    const auto [ids, names] = AggregateTexts(GetDonorMailingLists(Variant(DonorId)));
    // The row is inserted with its texts; when the donor has one already, it is updated. Any
    // other refusal of the insert is told in the database's words, the row is left as it was
    // and the refresh still ran to its end.
    std::optional<std::string> refused;
    host::InTransaction([&] {
      // This try sits inside the transaction so that a duplicate key does not leave it: the update
      // below then runs in the same one.
      try {
        host::Execute("INSERT INTO donor_ext_aggregates (FKDonorId, FKMailingListIdString, MailingListNameString) VALUES (" +
                      host::Num(Variant(DonorId)) + ", " + host::Text(Variant(ids)) + ", " + host::Text(Variant(names)) +
                      ")");
      } catch (const com::ComError& e) {
        if (!benivo::modCommon::IsDuplicateKeyError(e.number(), Variant(false))) {
          refused = e.description();
          return;
        }
        host::Execute("UPDATE donor_ext_aggregates SET FKMailingListIdString= " + host::Text(Variant(ids)) +
                      ", MailingListNameString= " + host::Text(Variant(names)) +
                      " WHERE FKDonorId = " + host::Num(Variant(DonorId)));
      }
    });
    // The refusal is kept until now so that it is reported after the transaction has ended, not
    // while it is open.
    if (refused) host::ReportUnexpected(*refused);
    return true;
  } catch (const com::ComError& e) {
    host::ReportUnexpected(host::SourceMessage("UpdateDonorMailingListsAggregates", e));
    return false;
  }
}

// Takes a single id or an array of ids. Empty, Null or a left-out argument gives no donors and so
// no work. Errors are not caught here, unlike in UpdateDonorMailingListsAggregates, so the caller
// has to handle them.
void ListManage::WriteDonorsMailingListsAggregates(const Variant& DonorIds) {
  const Variant& given = DonorIds.Deref();
  std::vector<std::int32_t> donors;
  if (given.IsArray()) {
    for (const Variant& id : given.RawArray()->items()) donors.push_back(id.Deref().ToInt32());
  } else if (!given.IsEmpty() && !given.IsNull() && !given.IsMissing()) {
    donors.push_back(given.ToInt32());
  }
  host::InTransaction([&] { WriteAggregates(donors); });
}

namespace {

// The width of the names text of a donor's aggregate row.
constexpr std::size_t kListNamesWidth = 255;

// The ids of a donor's lists, each as "~<id>~", and their names joined by ", " as far as they
// fit the names text: a name that does not fit is left out and a later, shorter one may still
// go in; the first list's name has no separator before it whether or not it went in.
std::pair<std::string, std::string> ListTexts(const std::vector<std::pair<std::int32_t, std::string>>& lists) {
  // Lists 3 "Gala" and 7 "News" give "~3~~7~" and "Gala, News". With a mark on both sides of each
  // id, a search for "~3~" does not also find 13.
  std::string ids, names;
  bool first = true;
  for (const auto& [id, name] : lists) {
    ids += "~" + std::to_string(id) + "~";
    const std::string piece = first ? name : ", " + name;
    first = false;
    // The separator counts towards the width. With 250 units used, ", News" would make 256 and is
    // left out, while a following ", Ab" makes 254 and goes in. Lengths are in UTF-16 units, not
    // UTF-8 bytes, so an accented letter does not count double. The ids have no such limit.
    if (com::Utf16Length(names) + com::Utf16Length(piece) <= kListNamesWidth) names += piece;
  }
  return {ids, names};
}

}  // namespace

// Reads each list late-bound by its id and Name, so the items need not be MailingList objects.
// Their order is kept in both texts.
std::pair<std::string, std::string> ListManage::AggregateTexts(const Variant& lists) {
  std::vector<std::pair<std::int32_t, std::string>> items;
  com::ForEach(lists, [&](const Variant& l) {
    items.emplace_back(com::Get(l, "id").ToInt32(), com::Get(l, "Name").ToString());
  });
  return ListTexts(items);
}

// Rebuilds the stored texts from the current list and member rows, so callers make their own
// changes first and hold the transaction. An empty vector runs no SQL at all, which also avoids an
// IN with nothing in its brackets.
void ListManage::WriteAggregates(const std::vector<std::int32_t>& donorIds) {
  constexpr std::size_t kChunk = 500;
  // The chunks bound the length of the IN list: 1200 donors are handled as 500, 500 and 200.
  for (std::size_t at = 0; at < donorIds.size(); at += kChunk) {
    const std::size_t end = std::min(donorIds.size(), at + kChunk);
    std::string in;
    for (std::size_t i = at; i < end; ++i) in += (i == at ? "" : ", ") + host::Id(donorIds[i]);
    // Every donor of the chunk gets its row, then the texts of its visible donor lists in order.
    host::Execute("INSERT INTO donor_ext_aggregates (FKDonorId) SELECT d.id FROM donor_donors d WHERE d.id IN (" + in +
                  ") AND NOT EXISTS (SELECT 1 FROM donor_ext_aggregates x WHERE x.FKDonorId = d.id)");
    std::map<std::int32_t, std::vector<std::pair<std::int32_t, std::string>>> byDonor;
    // Gives every donor an entry even if the query finds no lists for it. Without this, a donor
    // who has just lost the last list would get no update and keep the old texts. Being a map, it
    // also folds a repeated id into one update.
    for (std::size_t i = at; i < end; ++i) byDonor[donorIds[i]];
    host::ForEachRow(
        "SELECT dm.FKContentId, l.id, l.[value] FROM donor_list_mailinglists l INNER JOIN donor_mailing_lists dm ON "
        "l.id = dm.FKListId WHERE l.contentType = -1 AND dm.ListGuid = '' AND l.visible = " + host::Bool(Variant(true)) +
            " AND dm.FKContentId IN (" + in + ") ORDER BY dm.FKContentId, l.[order], l.id",
        [&](ado::RowReader& rows) {
          // The rows arrive in list order within each donor, so appending is enough to keep the
          // names in that order.
          byDonor[rows.Value(std::int32_t{0}).ToInt32()].emplace_back(rows.Value(std::int32_t{1}).ToInt32(),
                                                                       rows.Value(std::int32_t{2}).ToString());
        });
    for (const auto& [donor, lists] : byDonor) {
      const auto [ids, names] = ListTexts(lists);
      host::Execute("UPDATE donor_ext_aggregates SET FKMailingListIdString= " + host::Text(Variant(ids)) +
                    ", MailingListNameString= " + host::Text(Variant(names)) + " WHERE FKDonorId = " + host::Id(donor));
    }
  }
}

const com::DispatchTable& ListManage::Table() const {
  using M = ListManage;
  // WriteAggregates and AggregateTexts are left out on purpose of dispatch: late-bound callers
  // reach them through the two methods that refresh aggregates.
  static const auto t = com::DispatchTable::Build<M>("ListManage")
                            .Method("GetMailingLists", &M::GetMailingLists)
                            .Method("GetTemplateMailingLists", &M::GetTemplateMailingLists)
                            .Method("GetMailingList", &M::GetMailingList)
                            .Method("GetNewList", &M::GetNewList)
                            .Method("GetNew", &M::GetNew)
                            .Method("UpdateMailingLists", &M::UpdateMailingLists)
                            .Method("InsertMailingList", &M::InsertMailingList)
                            .Method("UpdateMailingList", &M::UpdateMailingList)
                            .Method("DeleteMailingList", &M::DeleteMailingList)
                            .Method("IsDuplicateValue", &M::IsDuplicateValue)
                            .Method("GetDonorMailingLists", &M::GetDonorMailingLists)
                            .Method("UpdateDonorMailingListsAggregates", &M::UpdateDonorMailingListsAggregates)
                            .Method("WriteDonorsMailingListsAggregates", &M::WriteDonorsMailingListsAggregates)
                            .Method("GetFieldItems", &M::GetFieldItems)
                            .Method("GetNewFieldItem", &M::GetNewFieldItem)
                            .Method("UpdateFieldItems", &M::UpdateFieldItems)
                            .Method("UpdateFieldItem", &M::UpdateFieldItem)
                            .Method("DeleteFieldItem", &M::DeleteFieldItem)
                            .Done();
  return t;
}

}  // namespace donors::mailinglists
