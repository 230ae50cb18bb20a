// The mailing manager: templates, list membership and contents, field definitions and the mail
// object (see MailingManage.h).
#include "mailing/MailingManage.h"

#include <vector>

#include "ContactHost.h"
#include "Writes.h"
#include "ado/row_reader.h"
#include "com/convert.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "mailing/MailingProcess.h"
#include "mailinglists/MailingLists.h"
#include "mailinglists/MailingUtils.h"
#include "Sources.h"
#include "procedures/ListItems.h"
#include "procedures/clock.h"
#include "procedures/common.h"
#include "procedures/text.h"

namespace donors::mailing {

using com::Variant;
namespace host = donors::contact;

namespace {

// Omitted and Empty arguments count as not given. Null does count as given, so a caller that
// converts the value has to deal with Null itself, as TextArg does.
bool Given(const Variant& v) {
  const Variant& d = v.Deref();
  return !d.IsMissing() && !d.IsEmpty();
}
// The value for an omitted argument is each caller's choice: AddHistory and DisplayError default
// to true, showhidden to false.
bool Flag(const Variant& v, bool omitted) { return Given(v) ? v.Deref().ToBool() : omitted; }
// Omitted, Empty and Null all give the empty text, so callers test only for emptiness.
std::string TextArg(const Variant& v) {
  const Variant& d = v.Deref();
  return !Given(d) || d.IsNull() ? std::string() : d.ToString();
}

// Gives null both for a value that is no object and for an object of another class, where
// dynamic_cast fails. The pointer holds no reference of its own: the Variant must stay alive while
// it is used.
MailingTemplate* AsTemplate(const Variant& v) {
  const Variant& d = v.Deref();
  return d.IsObject() ? dynamic_cast<MailingTemplate*>(d.RawDispatch()) : nullptr;
}
// Insert and update read the C++ fields directly and so need this very class. Anything else raises
// 424 before a statement is sent.
MailingTemplate& RequireTemplate(const Variant& v) {
  MailingTemplate* t = AsTemplate(v);
  if (!t) com::Raise(424, "MailingManage", "Object required");
  return *t;
}

// Columns are read by name from the reader's current row, so the query must select the whole row.
// A Null column keeps the value a new MailingTemplate starts with; only the id is converted
// without that check. isNew and isDirty are not touched here.
com::ComPtr<MailingTemplate> ReadTemplate(ado::RowReader& rows) {
  auto t = com::MakeObject<MailingTemplate>();
  t->id = rows.Value("id").ToInt32();
  if (Variant v = rows.Value("name"); !v.IsNull()) t->name = v.ToString();
  if (Variant v = rows.Value("content"); !v.IsNull()) t->content = v.ToString();
  if (Variant v = rows.Value("textcontent"); !v.IsNull()) t->textContent = v.ToString();
  if (Variant v = rows.Value("type"); !v.IsNull()) t->contentType = v.ToInt32();
  if (Variant v = rows.Value("listid"); !v.IsNull()) t->listId = v.ToInt32();
  if (Variant v = rows.Value("order"); !v.IsNull()) t->order = v.ToInt32();
  if (Variant v = rows.Value("visible"); !v.IsNull()) t->visible = v.ToBool();
  if (Variant v = rows.Value("FKCategory"); !v.IsNull()) t->fkCategory = v.ToInt32();
  return t;
}

// The history entry of a template change; `entry` is the template's own prepared entry.
void WriteTemplateHistory(const Variant& entry, const std::string& name, std::int32_t id, std::int32_t action,
                          const std::string& verb) {
  // The callers pair action 1 with "Added", 2 with "Edited" and 3 with "Deleted". The description
  // of an edit is thus "Edited letter " followed by the quoted name.
  donors::writes::HistoryDefaults d;
  d.source = 2, d.group = 7, d.action = action, d.target = 2;
  d.description = verb + " letter " + donors::writes::Quoted(name);
  donors::writes::WriteHistory(entry, d, {{id, 2}});
}
// Writes nothing unless the template asks for history. The id is passed separately because after
// an insert the template object does not yet carry its new id.
void WriteTemplateHistory(MailingTemplate& t, std::int32_t id, std::int32_t action, const std::string& verb) {
  if (t.historyRecord) WriteTemplateHistory(t.HistoryEntry(), t.name, id, action, verb);
}

// The writes; they raise, and the caller holds the transaction.
std::int32_t WriteInsert(MailingTemplate& t, bool history) {
  // A new template goes to the end of its category, whatever order the object holds. Max over a
  // category without templates gives Null, which starts the numbering at 1; a highest order of 7
  // gives 8.
  const Variant top = host::Scalar("SELECT Max([order]) FROM donor_mailing_templates WHERE FKcategory = " +
                                   host::Num(Variant(t.fkCategory)));
  // The sum is made in 64 bits so that it cannot wrap: a highest order of 2147483647 gives
  // 2147483648, which the next line refuses with error 6 before any insert.
  const std::int64_t next = top.IsEmpty() || top.IsNull() ? 1 : std::int64_t{top.ToInt32()} + 1;
  if (next > INT32_MAX) com::Raise(6, "MailingManage", "Overflow");
  const auto order = static_cast<std::int32_t>(next);
  // The visible flag is not among the columns, so the table itself decides its first value;
  // WriteUpdate does write it.
  host::Execute("INSERT INTO donor_mailing_templates ([name], [type], listid, content, textcontent, FKCategory, [Order]) "
                "VALUES (" + host::Text(Variant(t.name)) + ", " + host::Num(Variant(t.contentType)) + ", " +
                host::Num(Variant(t.listId)) + ", " + host::Text(Variant(t.content)) + ", " +
                host::Text(Variant(t.textContent)) + ", " + host::Num(Variant(t.fkCategory)) + ", " +
                host::Num(Variant(order)) + ")");
  // The identity has to be read directly after the insert, before the history entry is written,
  // since another insert could change what the database reports as the newest identity.
  const std::int32_t id = host::NewIdentity();
  // An entry needs both the caller's flag and the template's own historyRecord, which
  // WriteTemplateHistory tests.
  if (history) WriteTemplateHistory(t, id, 1, "Added");
  return id;
}

// An UPDATE that matches no row succeeds silently, so the row is counted first and its absence
// raised as an error. The caller's transaction covers the count, the update and the history entry.
void WriteUpdate(MailingTemplate& t) {
  // A template whose row has gone has nothing to write over.
  if (host::Scalar("SELECT Count(*) FROM donor_mailing_templates WHERE id = " + host::Id(t.id)).ToInt32() == 0)
    com::Raise(3021, "ADODB.Field",
               "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a "
               "current record.");
  // The listed columns are all overwritten from the object, changed or not. A template that was
  // only partly filled would replace stored texts with its defaults, so load it before changing
  // it.
  host::Execute("UPDATE donor_mailing_templates SET [name]= " + host::Text(Variant(t.name)) +
                ", [type]= " + host::Num(Variant(t.contentType)) + ", listid= " + host::Num(Variant(t.listId)) +
                ", content= " + host::Text(Variant(t.content)) + ", textcontent= " + host::Text(Variant(t.textContent)) +
                ", [visible]= " + host::Bool(Variant(t.visible)) + ", FKCategory= " + host::Num(Variant(t.fkCategory)) +
                ", [Order]= " + host::Num(Variant(t.order)) + " WHERE id = " + host::Id(t.id));
  WriteTemplateHistory(t, t.id, 2, "Edited");
}

// A delete reaches the template by its members' names: any object with an id, a Name, a
// HistoryRecord and a HistoryEntry will do.
void WriteDelete(const Variant& t) {
  // The id is read before the row goes, and the history entry is written after the delete has
  // succeeded. An error raised by either passes to DeleteMailingTemplate, which reports it.
  const std::int32_t id = com::Get(t, "id").ToInt32();
  host::Execute("DELETE FROM donor_mailing_templates WHERE id = " + host::Id(id));
  if (com::Get(t, "HistoryRecord").ToBool())
    WriteTemplateHistory(com::Get(t, "HistoryEntry"), com::Get(t, "Name").ToString(), id, 3, "Deleted");
}

// The GUID as an SQL literal. Insert, select and delete of members build it here, so an omitted or
// Null GUID means the same rows in each of them.
std::string Guid(const Variant& listGuid) { return host::Text(Variant(TextArg(listGuid))); }

// Records the present time as the donor's last mailing list change. Adding and removing call it
// for e-mail service lists only, inside their transaction, so the stamp belongs to the same unit
// of work as the membership row.
void StampDonor(std::int32_t donor) {
  host::Execute("UPDATE donor_donors SET mailinglistdatelastupdate = " +
                benivo::modCommon::VToSQL(com::Variant(com::Date{benivo::clock::Now()}), benivo::icDATE) +
                " WHERE Id = " + host::Id(donor));
}

// Content types -1 and 0 both hold donor ids. AddToMailingList makes the same test on the type it
// reads from the table, so a change here belongs there too.
bool IsDonorList(const Variant& list) {
  const std::int32_t type = com::Get(list, "ContentType").ToInt32();
  return type == -1 || type == 0;
}

}  // namespace

// ---- templates ----

Variant MailingManage::GetNewItem(const std::string& ListType) {
  // The word is compared without regard to letter case; any other type raises 91. isNew makes
  // UpdateMailingTemplates insert the object instead of updating a row.
  if (com::ToUpper(ListType) != "TEMPLATE")
    com::Raise(91, "MailingManage", "Object variable or With block variable not set");
  auto t = com::MakeObject<MailingTemplate>();
  t->isNew = true;
  return Variant(t);
}

// Three answers are possible: the template, Nothing when no row has the id, and Empty when the
// read failed and was reported. Callers must tell the last two apart.
Variant MailingManage::GetMailingTemplate(std::int32_t id) {
  // Id -2 is a letter made in memory, without a database read. Both content forms get the same
  // placeholder text. Being isNew, it would be inserted as a new row when saved through a
  // collection.
  if (id == -2) {
    auto t = com::MakeObject<MailingTemplate>();
    t->id = -2, t->name = "Blank Letter", t->content = t->textContent = "[Enter your mailing text here]";
    t->contentType = -1, t->order = 0, t->fkCategory = 1, t->isNew = true, t->isDirty = false;
    return Variant(t);
  }
  try {
    ado::RowReader rows(host::Open("SELECT * FROM donor_mailing_templates WHERE id = " + host::Id(id)));
    // The reader is closed on this path as well, before the function returns.
    if (rows.AtEnd()) {
      rows.Close();
      return Variant::Nothing();
    }
    auto t = ReadTemplate(rows);
    rows.Close();
    return Variant(t);
  } catch (const com::ComError& e) {
    host::ReportUnexpected(host::SourceMessage("GetMailingTemplate", e));
    return Variant();
  }
}

// Only one filter is used: ListType wins over ListId, and CategoryId counts when neither is given.
// The visibility condition is then added to whichever was chosen.
Variant MailingManage::GetMailingTemplates(const Variant& ListType, const Variant& ListId, const Variant& showhidden,
                                           const Variant& CategoryId) {
  try {
    std::string where, order;
    // Templates of list 3 are left out here. The test for Null is needed because in SQL a
    // comparison of Null with 3 is not true, which would also drop templates that belong to no
    // list.
    if (Given(ListType)) {
      where = "[type] = " + host::Num(ListType.Deref()) + " AND (ListId <> 3 OR ListId Is Null)";
      order = "[type], [Order]";
    } else if (!Given(ListId)) {
      // Without any argument the condition stays empty and the templates of all categories are
      // read, grouped by category.
      if (Given(CategoryId)) where = "[FKCategory] = " + host::Num(CategoryId.Deref());
      order = "[FKCategory], [Order]";
    } else {
      where = "[listid] = " + host::Num(ListId.Deref());
      order = "[listid], [Order]";
    }
    // True is -1 in a Jet file and 1 in an SQL Server bit column, so both signs are accepted. A
    // Null flag passes neither comparison, which makes the template count as hidden.
    if (!Flag(showhidden, false))
      where += std::string(where.empty() ? "" : " AND ") + "([Visible] < 0 Or [Visible] > 0)";
    // One read of the whole rows (the templates' own columns, no second query per template).
    auto list = com::MakeObject<MailingTemplates>();
    // The final id settles the order of templates that share an [Order] value. With ListType 2,
    // for example, rows come by type, then by [Order], then by id.
    host::ForEachRow("SELECT * FROM donor_mailing_templates" + (where.empty() ? "" : " WHERE " + where) +
                         " ORDER BY " + order + ", id",
                     [&](ado::RowReader& rows) {
                       // Each template is keyed by its id, so callers can fetch it from the
                       // collection by that number.
                       auto t = ReadTemplate(rows);
                       Variant key(t->id);
                       list->Add(Variant(t), key);
                     });
    return Variant(list);
  } catch (const com::ComError& e) {
    host::ReportUnexpected(host::SourceMessage("GetMailingTemplates", e));
    return Variant();
  }
}

// Returns the new id, or 0 after a reported failure. The id is not stored in the template here: a
// caller that goes on using the object must set it, as UpdateMailingTemplates does.
std::int32_t MailingManage::InsertMailingTemplate(const Variant& oMailingTemplate, const Variant& AddHistory) {
  try {
    MailingTemplate& t = RequireTemplate(oMailingTemplate);
    std::int32_t id = 0;
    // The row and its history entry are written within one transaction. History is on unless
    // AddHistory is given as false.
    host::InTransaction([&] { id = WriteInsert(t, Flag(AddHistory, true)); });
    return id;
  } catch (const com::ComError& e) {
    host::ReportUnexpected(host::SourceMessage("InsertMailingTemplate", e));
    return 0;
  }
}

bool MailingManage::UpdateMailingTemplate(const Variant& oMailingTemplate) {
  try {
    // The class check comes before the transaction is opened; its error is reported like one from
    // the write, and the answer is false.
    MailingTemplate& t = RequireTemplate(oMailingTemplate);
    host::InTransaction([&] { WriteUpdate(t); });
    return true;
  } catch (const com::ComError& e) {
    host::ReportUnexpected(host::SourceMessage("UpdateMailingTemplate", e));
    return false;
  }
}

// The pages that delete a template ask for the library right first; the member asks for none.
bool MailingManage::DeleteMailingTemplate(const Variant& oMailingTemplate) {
  try {
    // The argument stays a Variant because WriteDelete reads its members by name. RequireTemplate
    // here would turn away the other objects it accepts.
    const Variant& t = oMailingTemplate.Deref();
    host::InTransaction([&] { WriteDelete(t); });
    return true;
  } catch (const com::ComError& e) {
    host::ReportUnexpected(host::SourceMessage("DeleteMailingTemplate", e));
    return false;
  }
}

// Each template goes through its own member, which reports its own failure; the others are saved
// all the same. A failed insert leaves the template with id 0. A saved template loses IsNew and
// IsDirty, so saving the collection again does not insert it a second time.
bool MailingManage::UpdateMailingTemplates(const Variant& vMailingTemplates) {
  // The items must be MailingTemplate objects. RequireTemplate runs outside the single members'
  // error handling, so an object of another class raises 424 to the caller and ends the loop.
  com::ForEach(vMailingTemplates, [&](const Variant& item) {
    MailingTemplate& t = RequireTemplate(item);
    if (!t.isNew && !t.isDirty) return;
    const bool fresh = t.isNew;
    // InsertMailingTemplate hands back the id without storing it, so it is kept here and assigned
    // below. For an update the id stays as it was.
    const std::int32_t id = fresh ? InsertMailingTemplate(item, Variant(true)) : t.id;
    const bool saved = fresh ? id != 0 : UpdateMailingTemplate(item);
    t.id = id;
    if (saved) t.isNew = false, t.isDirty = false;
  });
  // Removed templates are handled after the saves. One that was still new when it was removed has
  // no row, so there is nothing to delete.
  com::ForEach(com::Get(vMailingTemplates, "DeletedItems"), [&](const Variant& item) {
    if (!RequireTemplate(item).isNew) DeleteMailingTemplate(item);
  });
  // The answer is true even when a template could not be saved. A caller can tell which ones
  // failed by their isNew or isDirty, which stay set.
  return true;
}

// Content type -1 gives template 1, type 2 gives 16, type 4 gives 17, and type 5 follows a setting
// with 16 as its fallback. Any other type gives Empty, with a message unless the caller turns it
// off.
Variant MailingManage::GetDefaultTemplate(const Variant& ContentType, const Variant& DisplayErrorMessage) {
  // Compared as a number, fraction and all: 4.5 is no content type (a text holding a number counts
  // as that number).
  const Variant& type = ContentType.Deref();
  // A value that is not numeric becomes 0.5, which equals none of the types below and so reaches
  // the message at the end. The text "4" becomes 4 and gives template 17.
  const double n = com::IsNumeric(type) ? type.ToDouble() : 0.5;
  if (n == -1) return Variant(std::int32_t{1});
  if (n == 2) return Variant(std::int32_t{16});
  if (n == 4) return Variant(std::int32_t{17});
  if (n == 5) {
    // A setting of blanks names no template: it counts as empty.
    const Variant stored = com::Get(host::Document(), "Setting", std::string("soft_credit_thankyou_letters_template"));
    // The text serves only to test for blanks. A setting that is filled is returned as it was
    // stored, so the caller may receive a text instead of a number.
    const std::string text = stored.IsEmpty() || stored.IsNull() ? std::string() : stored.ToString();
    return benivo::TrimBlanks(text).empty() ? Variant(std::int32_t{16}) : stored;
  }
  // The message is shown by default; the answer is Empty either way.
  if (Flag(DisplayErrorMessage, true)) host::MsgBox("No default template defined for this type", "Default Letter");
  return Variant();
}

// ---- membership ----

bool MailingManage::IsInMailingList(const Variant& EntityId, std::int32_t ListId) {
  try {
    // The GUID is not part of the condition, so an entity stored in this list under a run's GUID
    // counts as well. A failed query is reported and answers false, the same as not being a
    // member.
    return host::Scalar("SELECT Count(*) FROM donor_mailing_lists WHERE FKListId = " + host::Id(ListId) +
                        " AND FKContentId = " + host::Num(EntityId.Deref()))
               .ToInt32() > 0;
  } catch (const com::ComError& e) {
    host::ReportUnexpected(host::SourceMessage("IsInMailingList", e));
    return false;
  }
}

bool MailingManage::IsInEmailServiceMailingList(const Variant& DonorId) {
  try {
    // The inner join drops memberships whose list has no row. A Null service id does not pass the
    // <> comparison either, so a list without a binding is not counted. Any one matching row is
    // enough.
    return host::Scalar("SELECT Count(*) FROM donor_mailing_lists INNER JOIN donor_list_mailinglists ON "
                        "donor_mailing_lists.FKListId = donor_list_mailinglists.Id WHERE donor_mailing_lists.FKContentId = " +
                        host::Num(DonorId.Deref()) +
                        " AND donor_list_mailinglists.contentType = -1 AND donor_list_mailinglists.emailservicelistid <> ''")
               .ToInt32() > 0;
  } catch (const com::ComError& e) {
    host::ReportUnexpected(host::SourceMessage("IsInEmailServiceMailingList", e));
    return false;
  }
}

// False covers three outcomes: a donor refused for lack of an e-mail, a repeat, and a reported
// failure. HandleEmailServiceError tells the first from the other two.
bool MailingManage::AddToMailingList(const Variant& EntityId, std::int32_t ListId, const Variant& DisplayError,
                                     Variant& HandleEmailServiceError, const Variant& ListGuid) {
  // The argument works both ways. Its incoming value says whether to show the e-mail message and
  // must be read before the next line clears it; on return it is true only if the donor was
  // refused for lack of a primary e-mail.
  const bool showServiceError = Flag(HandleEmailServiceError, false);
  HandleEmailServiceError = Variant(false);
  try {
    const std::int32_t entity = Given(EntityId) ? EntityId.Deref().ToInt32() : 0;
    // Only a new member of a real list is checked; a member under another GUID (or list 0, entity 0) goes
    // straight to the insert, where the key refuses a repeat under the same GUID.
    Variant list;
    bool service = false;
    // When this check is skipped, list and service keep their initial values, so the insert below
    // neither tests the e-mail nor stamps the donor.
    if (ListId != 0 && entity != 0 && !IsInMailingList(Variant(entity), ListId)) {
      list = com::Call(host::ServicesMember("ListManage"), "GetMailingList", ListId);
      if (!list.IsObject() || list.IsNothing())
        com::Raise(91, "MailingManage", "Object variable or With block variable not set");
      service = com::Get(list, "IsEmailServiceList").ToBool();
      // Only a service list of content type -1 needs an e-mail, because only there is the entity
      // looked up as a donor. An FKemail of 0 means that the donor has no primary one.
      if (service && com::Get(list, "ContentType").ToInt32() == -1) {
        const Variant donor = com::Call(host::ServicesMember("DonorManage"), "GetSmallDonor", entity);
        if (com::Get(donor, "FKemail").ToInt32() == 0) {
          HandleEmailServiceError = Variant(true);
          if (showServiceError)
            host::MsgBox(com::Get(donor, "Display").ToString() + " does not have a primary email and cannot be added to the " +
                             com::Get(list, "NameWithEmailService").ToString() + " mailing list.",
                         "Add to Mailing List");
          // This leaves before the transaction is opened, so nothing has been written for a
          // refused donor.
          return false;
        }
      }
    }
    // The membership row, the donor's stamp and the list texts are written in one transaction. The
    // insert comes first, so a refused repeat raises before the other two run.
    host::InTransaction([&] {
      host::Execute("INSERT INTO donor_mailing_lists (FKListId, FKContentId, ListGuid) VALUES (" + host::Id(ListId) + ", " +
                    host::Id(entity) + ", " + Guid(ListGuid) + ")");
      if (service) StampDonor(entity);
      // The donor's list texts follow the saved list's members (the empty GUID) of a donor list.
      if (TextArg(ListGuid).empty() && entity != 0) {
        // The type is read from the table because list was loaded only for a new member. A list id
        // without a row, such as 0, gives Empty and no texts are written.
        const Variant type = host::Scalar("SELECT contentType FROM donor_list_mailinglists WHERE id = " + host::Id(ListId));
        if (!type.IsEmpty() && !type.IsNull() && (type.ToInt32() == -1 || type.ToInt32() == 0))
          mailinglists::ListManage::WriteAggregates({entity});
      }
    });
    return true;
  } catch (const com::ComError& e) {
    // A repeat is an ordinary answer, not an unexpected error: the user gets a plain message,
    // shown unless DisplayError is false, and the failure report is skipped.
    if (benivo::modCommon::IsDuplicateKeyError(e.number(), Variant(false))) {
      if (Flag(DisplayError, true))
        host::MsgBox("This donor/donation is already in the mailing list you have selected", "Add to Mailing List");
      return false;
    }
    host::ReportUnexpected(host::SourceMessage("AddToMailingList", e));
    return false;
  }
}

// With an entity, removes that one member; without one, empties the list. Either way only rows
// under the given GUID go, so a run's copies and the saved members are removed separately.
bool MailingManage::RemoveFromMailingList(const Variant& EntityId, const Variant& ListId, const Variant& ListGuid) {
  try {
    // An omitted list is raised inside the try, so the user sees a report and the caller gets
    // false. List 0 is accepted and skips the lookup below.
    if (!Given(ListId)) com::Raise(449, "MailingManage", "Argument not optional");
    const std::int32_t listId = ListId.Deref().ToInt32();
    Variant list;
    bool service = false;
    if (listId != 0) {
      // As on the add: a list that is not there has no binding to ask for, and nothing is deleted.
      list = com::Call(host::ServicesMember("ListManage"), "GetMailingList", listId);
      if (!list.IsObject() || list.IsNothing())
        com::Raise(91, "MailingManage", "Object variable or With block variable not set");
      service = com::Get(list, "IsEmailServiceList").ToBool();
    }
    // An omitted entity means the whole list. A service list refuses that, because each removal
    // there has to stamp the donor concerned.
    const bool one = Given(EntityId);
    if (!one && service) {
      host::ReportUnexpected("Error Source::RemoveFromMailingList::Donor id is required when deleting from Email Service list");
      return false;
    }
    // One condition serves both the reading of the members and the delete, so both cover the same
    // rows. For list 4 and entity 12 it asks for FKListId 4, the given GUID and FKContentId 12.
    const std::string which = " WHERE FKListId = " + host::Id(listId) + " AND ListGuid = " + Guid(ListGuid) +
                              (one ? " AND FKContentId = " + host::Num(EntityId.Deref()) : std::string());
    const std::string members = "SELECT FKContentId FROM donor_mailing_lists" + which;
    // The two databases write an update over a join differently: SQL Server takes UPDATE ... SET
    // ... FROM, Jet takes UPDATE ... INNER JOIN ... SET.
    const bool sqlServer = host::IsSqlServer();
    host::InTransaction([&] {
      // The donors are collected before the delete, since afterwards the table no longer tells
      // whose list texts have to be rewritten. For list 0, or a list of another kind, the vector
      // stays empty.
      std::vector<std::int32_t> donors;
      const bool donorList = list.IsObject() && !list.IsNothing() && IsDonorList(list);
      if (donorList)
        host::ForEachRow(members, [&](ado::RowReader& rows) { donors.push_back(rows.Value(std::int32_t{0}).ToInt32()); });
      // The acknowledgement flags go with the entity named, member or not; a list emptied in one call
      // clears its members' flags before the rows go.
      const std::string entities = one ? " = " + host::Num(EntityId.Deref()) : " IN (" + members + ")";
      // The members of list 4 are ids of donor_gifts, so the flag is cleared directly. The
      // condition becomes "id = 12" for one entity, or "id IN (SELECT ...)" when the list is
      // emptied.
      if (listId == 4) host::Execute("UPDATE donor_gifts SET acknowledgedMailingList = 0 WHERE id" + entities);
      // The members of list 2 are payment ids, so the gift is reached through its payment. Its
      // flag is cleared only if it is no pledge, while the payment's own flag further down is
      // cleared in either case.
      if (listId == 2) {
        const std::string no = host::Bool(Variant(false));
        if (sqlServer)
          host::Execute("UPDATE donor_gifts SET acknowledgedMailingList = 0 FROM donor_gifts INNER JOIN donor_gifts_payments "
                        "ON donor_gifts.id = donor_gifts_payments.giftId WHERE donor_gifts.pledge = " + no +
                        " AND donor_gifts_payments.id" + entities);
        else
          host::Execute("UPDATE donor_gifts_payments INNER JOIN donor_gifts ON donor_gifts.id = donor_gifts_payments.giftId "
                        "SET donor_gifts.acknowledgedMailingList = 0 WHERE donor_gifts.pledge = " + no +
                        " AND donor_gifts_payments.id" + entities);
        host::Execute("UPDATE donor_gifts_payments SET acknowledgedMailingList = 0 WHERE id" + entities);
      }
      host::Execute("DELETE FROM donor_mailing_lists" + which);
      // The stamp follows the entity that was named, whether or not a row was deleted for it.
      if (one && service) StampDonor(EntityId.Deref().ToInt32());
      // This has to follow the delete, so that the texts are made from the members that remain.
      mailinglists::ListManage::WriteAggregates(donors);
    });
    return true;
  } catch (const com::ComError& e) {
    host::ReportUnexpected(host::SourceMessage("RemoveFromMailingList", e));
    return false;
  }
}

Variant MailingManage::GetOtherDonorsWithDonorEmail(const Variant& DonorId, const Variant& Email) {
  try {
    const std::string donor = host::Num(DonorId.Deref());
    std::string address = TextArg(Email);
    // Without an address the donor's own primary one is used. Min makes the query return a single
    // value, which is Null when the donor has none.
    if (address.empty()) {
      const Variant v = host::Scalar("SELECT Min(e.[value]) FROM donor_contactInfo_emails e INNER JOIN donor_donors d ON "
                                     "d.FKEmail = e.Id WHERE d.Id = " + donor);
      if (!v.IsEmpty() && !v.IsNull()) address = v.ToString();
    }
    auto items = com::MakeObject<benivo::ListItems>();
    // No address to compare gives an empty collection. Empty, by contrast, is the answer after a
    // reported failure, so callers should check for it before looping.
    if (address.empty()) return Variant(items);
    const std::string self = DonorId.Deref().ToDisplayString();
    // The join runs through FKEmail, so only donors who have this address as their primary one are
    // found. GROUP BY keeps each donor id to a single row.
    host::ForEachRow("SELECT d.Id FROM donor_donors d INNER JOIN donor_contactInfo_emails e ON d.FKEmail = e.Id WHERE "
                     "e.[value] = " + host::Text(Variant(address)) + " GROUP BY d.Id ORDER BY d.Id",
                     [&](ado::RowReader& rows) {
                       const Variant id = rows.Value(std::int32_t{0});
                       // The ids are compared as display text, so a DonorId passed as the text
                       // "12" still leaves out donor 12.
                       if (id.ToDisplayString() == self) return;
                       auto item = com::MakeObject<benivo::ListItem>();
                       item->SetId(id.ToInt32());
                       Variant key(id.ToInt32()), noSort(false);
                       items->Add(Variant(item), key, noSort);
                     });
    return Variant(items);
  } catch (const com::ComError& e) {
    host::ReportUnexpected(host::SourceMessage("GetOtherDonorsWithDonorEmail", e));
    return Variant();
  }
}

// ---- list contents ----

std::string MailingManage::ListContentsStatement(std::int32_t listId, const std::string& listGuid,
                                                const std::string& addedColumns, const std::string& joins) {
  // The pieces are inserted as they stand: addedColumns must begin with a comma and joins must
  // bring whole JOIN clauses. There is no ORDER BY because the statement is also used as a derived
  // table, where SQL Server does not allow one on its own.
  return "SELECT donor_mailing_lists.id, donor_mailing_lists.FKListId, donor_mailing_lists.FKContentId " + addedColumns +
         " FROM donor_mailing_lists " + joins + " WHERE donor_mailing_lists.FKListId = " + host::Id(listId) +
         " AND donor_mailing_lists.ListGuid = " + host::Text(Variant(listGuid));
}

std::string MailingManage::ListContentsPage(std::int32_t listId, std::int32_t type, std::int32_t first,
                                           std::int32_t last, const std::string& listGuid) {
  std::string joins;
  // A page is sorted by the donor's display name, so each content type needs its own path from
  // FKContentId to donor_donors. The inner joins leave out members whose record no longer exists.
  switch (type) {
    case -1: joins = " INNER JOIN donor_donors ON donor_donors.Id = donor_mailing_lists.FKContentId "; break;
    case 2:
      // Type 2 goes from the payment to its gift and on to the donor.
      joins = " INNER JOIN donor_gifts_payments ON donor_gifts_payments.Id = donor_mailing_lists.FKContentId "
              " INNER JOIN donor_gifts ON donor_gifts.Id = donor_gifts_payments.GiftId "
              " INNER JOIN donor_donors ON donor_donors.Id = donor_gifts.donorId ";
      break;
    case 4:
      // Type 4 starts at the gift itself, so one join fewer is needed.
      joins = " INNER JOIN donor_gifts ON donor_gifts.Id = donor_mailing_lists.FKContentId "
              " INNER JOIN donor_donors ON donor_donors.Id = donor_gifts.donorId ";
      break;
    case 5:
      // Type 5 starts at a payment credit and follows its payment to the gift. The name sorted by
      // is therefore that of the gift's donor.
      joins = " INNER JOIN donor_gifts_payments_credits ON donor_gifts_payments_credits.Id = donor_mailing_lists.FKContentId "
              " INNER JOIN donor_gifts_payments ON donor_gifts_payments.Id = donor_gifts_payments_credits.FKPayment "
              " INNER JOIN donor_gifts ON donor_gifts.Id = donor_gifts_payments.GiftId "
              " INNER JOIN donor_donors ON donor_donors.Id = donor_gifts.donorId ";
      break;
    default: com::Raise(5, "MailingManage", "A mailing list of content type " + std::to_string(type) + " has no pages.");
  }
  // The row number has to be made in an inner query because a WHERE clause cannot use ROW_NUMBER
  // of its own level. Both bounds belong to the page and count from 1: 101 and 150 give fifty
  // rows.
  return " SELECT * FROM (SELECT ROW_NUMBER() OVER (ORDER BY display ASC) as SLInternalId, * FROM (" +
         ListContentsStatement(listId, listGuid, ", donor_donors.display ", joins) +
         ") [intquery]) [mainquery] WHERE SLInternalId BETWEEN " + std::to_string(first) + " AND " + std::to_string(last);
}

Variant MailingManage::GetMailingListItems(const Variant& ListContentType, const Variant& ListId) {
  Variant total;
  // The whole list with its merge data: no page number, so the total stays unset and is dropped,
  // and no progress dialog.
  return GetMailingListItemsComplete(ListContentType, ListId, Variant(true), Variant(std::int32_t{2}), Variant::Missing(),
                                     total, Variant(false));
}

Variant MailingManage::GetMailingListItemsComplete(const Variant& ListContentType, const Variant& ListId,
                                                   const Variant& PopulateMailingInfo, const Variant& PopulateEmail,
                                                   const Variant& PageNumber, Variant& PagingTotalCount,
                                                   const Variant& ShowMailingProgressDialog) {
  // The empty GUID selects the saved members. The copies a run stores under its own GUID are read
  // by calling GetMailingListContents directly.
  return GetMailingListContents(ListContentType, ListId, PopulateMailingInfo, PopulateEmail, PageNumber,
                                PagingTotalCount, ShowMailingProgressDialog, std::string());
}

// Reads the member ids first, then lets Populate add the merge data. PagingTotalCount is written
// only when a page is read; otherwise the caller's value stays as it was.
Variant GetMailingListContents(const Variant& ListContentType, const Variant& ListId, const Variant& PopulateMailingInfo,
                               const Variant& PopulateEmail, const Variant& PageNumber, Variant& PagingTotalCount,
                               const Variant& ShowMailingProgressDialog, const std::string& ListGuid) {
  try {
    const std::int32_t type = ListContentType.Deref().ToInt32();
    std::string sql = MailingManage::ListContentsStatement(ListId.Deref().ToInt32(), ListGuid);
    // Only a server database reads one page; a Jet file reads the whole list.
    if (Given(PageNumber) && host::IsSqlServer()) {
      // The total is taken from the statement before it is narrowed to a page; counting afterwards
      // would give the size of the page.
      PagingTotalCount = host::Scalar("SELECT COUNT(*) FROM (" + sql + ") F1");
      const Variant stored = com::Get(host::Document(), "Preferences", std::string("editmailinglist"),
                                      std::string("rowsperpage"));
      const std::int32_t rows =
          com::Call(com::Get(host::App(), "Provider"), "CalculateRowsPerPage", stored).ToInt32();
      // The product is made in 64 bits so that a high page number does not wrap. Page 3 with 50
      // rows a page ends at 150 and begins at 150 - 49 = 101.
      const std::int32_t last = Variant(static_cast<long long>(PageNumber.Deref().ToInt32()) * rows).ToInt32();
      sql = MailingManage::ListContentsPage(ListId.Deref().ToInt32(), type, last - (rows - 1), last, ListGuid);
    }
    // The collection is owned through the IDispatch pointer, which the result Variant takes below.
    // The typed pointer next to it only borrows the object, to reach Add without late binding.
    com::ComPtr<com::IDispatch> collection = com::MakeObject<benivo::ListItems>();
    auto* items = static_cast<benivo::ListItems*>(collection.get());
    host::ForEachRow(sql, [&](ado::RowReader& rows) {
      Breathe();
      auto item = com::MakeObject<benivo::ListItem>();
      if (Variant v = rows.Value("FKListId"); !v.IsNull()) item->SetFKListId(v.ToInt32());
      Variant key;
      if (Variant v = rows.Value("FKContentId"); !v.IsNull()) {
        item->SetFKEntityId(v.ToInt32());
        // The info named "guid" carries the member's content id, not the ListGuid of the row.
        item->SetInfo(Variant("guid"), v);
        // Members are keyed by content id, as a number. A row with a Null content id is still
        // added, with an Empty key.
        key = Variant(v.ToInt32());
      }
      item->SetActive(true);
      item->SetVisible(false);
      Variant sortArray(true);
      items->Add(Variant(item), key, sortArray);
    });
    // Populate receives this Variant itself, and its answer decides whether the contents are
    // returned at all.
    Variant result(collection);
    // Members whose merge data could not be loaded are no contents (the load said why); what
    // the load hands back must be the members' collection.
    if (Flag(PopulateMailingInfo, false) &&
        !Populate(type, result, PopulateEmail, Flag(ShowMailingProgressDialog, true)))
      return Variant();
    return result;
  } catch (const com::ComError& e) {
    // A failure is reported here and answered with Empty, which differs from the empty collection
    // of a list without members.
    host::ReportUnexpected(host::SourceMessage("GetMailingListContents", e));
    return Variant();
  }
}

// ---- field definitions ----

Variant MailingManage::SaveMailingFieldDefinition(const Variant& Definition) {
  // The field definition members catch nothing: unlike the template members above, they pass
  // database errors on to the caller.
  Variant id;
  host::InTransaction([&] {
    host::Execute("INSERT INTO donor_list_mailing_definitions ([value]) VALUES (" +
                  benivo::modCommon::VToSQL(Definition.Deref(), benivo::icSTRING) + ")");
    // The identity is read inside the transaction, directly after the insert it belongs to. An
    // identity of 0 is answered as Empty.
    id = Variant(host::NewIdentity());
  });
  return id.ToInt32() == 0 ? Variant() : id;
}

// An id without a row changes nothing and raises nothing, because an UPDATE that matches no row is
// no error.
void MailingManage::UpdateMailingFieldDefinition(const Variant& id, const Variant& Definition) {
  host::Execute("UPDATE donor_list_mailing_definitions SET [value] = " +
                benivo::modCommon::VToSQL(Definition.Deref(), benivo::icSTRING) + " WHERE id = " + host::Key(id.Deref()));
}

// A missing row and a Null value both give the empty text, so the caller cannot tell them apart.
// The id is only read, although it is passed by reference.
std::string MailingManage::GetMailingFieldDefinition(Variant& id) {
  std::string out;
  host::ForEachRow("SELECT * FROM donor_list_mailing_definitions WHERE id = " + host::Key(id.Deref()),
                   [&](ado::RowReader& rows) {
                     if (Variant v = rows.Value("value"); !v.IsNull()) out = v.ToString();
                   });
  return out;
}

// Deleting an id that has no row does nothing, so a repeated call does no harm.
void MailingManage::DeleteMailingFieldDefinition(const Variant& id) {
  host::Execute("DELETE FROM donor_list_mailing_definitions WHERE id = " + host::Key(id.Deref()));
}

// ---- the mail object ----

void MailingManage::OpenMailingDialog(const Variant& Description) { ShowProgressDialog(Description); }
void MailingManage::CloseMailingDialog() { CloseProgressDialog(); }

// Made on first use and then kept, so later calls on the same manager hand out the same object.
Variant MailingManage::Utils() {
  if (utils_.IsEmpty()) utils_ = Variant(com::MakeObject<mailinglists::MailingUtils>());
  return utils_;
}

// The application object creates the mailer by its ProgID. The manager keeps no reference, so the
// object lives as long as the caller holds it.
Variant MailingManage::GetSmtpMailingObject() { return com::Call(host::App(), "CreateObject", std::string("MailBee.SMTP")); }

// The strings are the names that late-bound callers use, and some differ from the C++ member
// behind them: GetDonationReceipts, for instance, runs DonationReceiptsMember. The table is built
// once, on the first call, and shared by all managers.
const com::DispatchTable& MailingManage::Table() const {
  using M = MailingManage;
  // In slot order; the mailing pages also finish a mailing and show its receipt numbers.
  static const auto t = com::DispatchTable::Build<M>("MailingManage")
                            .Get("Utils", &M::Utils)
                            .Method("GetNewItem", &M::GetNewItem)
                            .Method("GetSmtpMailingObject", &M::GetSmtpMailingObject)
                            .Method("OpenMailingDialog", &M::OpenMailingDialog)
                            .Method("CloseMailingDialog", &M::CloseMailingDialog)
                            .Method("GetMailingListItems", &M::GetMailingListItems)
                            .Method("GetMailingListItemsComplete", &M::GetMailingListItemsComplete)
                            .Method("GetMailingTemplate", &M::GetMailingTemplate)
                            .Method("GetMailingTemplates", &M::GetMailingTemplates)
                            .Method("IsInMailingList", &M::IsInMailingList)
                            .Method("IsInEmailServiceMailingList", &M::IsInEmailServiceMailingList)
                            .Method("UpdateMailingTemplates", &M::UpdateMailingTemplates)
                            .Method("InsertMailingTemplate", &M::InsertMailingTemplate)
                            .Method("UpdateMailingTemplate", &M::UpdateMailingTemplate)
                            .Method("DeleteMailingTemplate", &M::DeleteMailingTemplate)
                            .Method("AddToMailingList", &M::AddToMailingList)
                            .Method("RemoveFromMailingList", &M::RemoveFromMailingList)
                            .Method("GetOtherDonorsWithDonorEmail", &M::GetOtherDonorsWithDonorEmail)
                            .Method("GetDonationReceipts", &M::DonationReceiptsMember)
                            .Method("GetHonorariumDonations", &M::HonorariumDonationsMember)
                            .Method("StartMailingProcess", &M::StartMailingProcess)
                            .Method("GetDonorMailingProcess", &M::GetDonorMailingProcess)
                            .Method("GetDefaultTemplate", &M::GetDefaultTemplate)
                            .Method("LoadDonationMailingListFromSmartList", &M::LoadDonationMailingListFromSmartList)
                            .Method("PopulateMailingInfo", &M::PopulateMailingInfo)
                            .Method("SaveMailingFieldDefinition", &M::SaveMailingFieldDefinition)
                            .Method("UpdateMailingFieldDefinition", &M::UpdateMailingFieldDefinition)
                            .Method("GetMailingFieldDefinition", &M::GetMailingFieldDefinition)
                            .Method("DeleteMailingFieldDefinition", &M::DeleteMailingFieldDefinition)
                            .Done();
  return t;
}

}  // namespace donors::mailing
