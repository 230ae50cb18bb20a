// An event's participants (see data/EventsManage.h): the listing by event or by donor, one
// participant, new records, the save of one participant or a batch through the records' one
// save (data/RecordSave.h), the delete and the validity of an action.
//
// A participant's save is one transaction with its invitation groups and its note. The insert
// of a donor who is a participant already fails on the table's unique key (event, donor): that
// failure means "already a participant" — no row, no note, the groups still written, and the
// record takes the stored row's key and values. Any other failure is reported once and rolls the
// save back; the statement is not run again.
#include <optional>

#include "EventNotes.h"
#include "ado/row_reader.h"
#include "com/error.h"
#include "com/late.h"
#include "data/EventsManage.h"
#include "data/RecordSave.h"
#include "kit/Common.h"
#include "modkit/HostLink.h"
#include "procedures/common.h"
#include "procedures/document_transaction.h"
#include "records/SubRecords.h"

namespace events {

using com::Variant;

namespace {

using benivo::icBOOLEAN;
using benivo::icDATE;
using benivo::icFOREIGN_KEY;
using benivo::icNUMBER;
using benivo::icSTRING;

// Reads, saves and deletes the participants of events, with SQL built as text. Both the single
// save and the batch go through SaveOne, which checks the record and gives it to a
// ParticipantSave; that fills a data::RecordSave with callbacks, and data::SaveRecord runs them.
// The batch differs in taking the event's lock itself and wrapping groups of saves in a
// transaction it can repeat. Listings merge joined rows into one record per participant. The
// columns below serve to load single records and to copy a stored row onto a record.
constexpr const char* kParticipantColumns[] = {
    "Id",       "FKEventId",  "FKDonorId",  "Status",         "Notes",
    "Attended", "CreateUser", "CreateDate", "LastUpdateUser", "LastUpdateDate"};

// Tests only whether the argument was left out. A zero that was passed counts as given, so an
// event id of 0 still selects the listing by event.
bool Given(const Variant& v) { return !v.IsMissing(); }

// Gives null when the variant holds no object or one of another type, so callers must test the
// result. The pointer is borrowed: the variant it came from has to stay alive while it is used.
template <class T>
T* As(const Variant& v) {
  const Variant& d = v.Deref();
  return d.IsObject() ? dynamic_cast<T*>(d.RawDispatch()) : nullptr;
}

Variant Manage() { return com::Get(kit::GetEventsServices(), "EventsManage"); }

// Turns a field's value into SQL text according to its kind. The statements below are concatenated
// strings, so a record's value should enter them through this and with the kind that fits its
// column.
std::string Lit(const kit::FieldRecord& r, const char* field, std::int32_t kind) {
  return kit::VToSQL(r.Field(field), kind);
}

void Unexpected(const std::string& message) { com::Call(modkit::Shell(), "ErrorUnexpected", message); }

// Returns false in every case, so that a check can show its message and refuse in one return
// statement.
bool Refuse(const std::string& message) {
  com::Call(modkit::Shell(), "ErrorUser", message, std::int32_t{1002}, false);
  return false;
}

// Runs as the validate callback of the save. A lookup that fails is reported and counts as a
// refusal, so no participant is written for a donor that could not be checked. The callback does
// not set failed_, which is why a refusal ends as Stopped and not as Failed.
bool ValidateEventParticipant(const cEventParticipant& x) {
  try {
    if (x.Int("FKEventId") == 0) return Refuse("A valid event id is required.");
    if (x.Int("FKdonorId") == 0) return Refuse("A valid donor id is required.");
    // A donor that is gone is refused without a message.
    const Variant donor =
        com::Call(com::Get(com::Get(modkit::Modules(), "donor"), "DonorManage"), "GetDonor", x.Int("FKdonorId"));
    return donor.IsObject() && !donor.IsNothing();
  } catch (const com::ComError& e) {
    data::ReportFailure("ValidateEventParticipant", e.description());
    return false;
  }
}

// The ids of the groups a participant holds, in the collection's order.
std::vector<std::int32_t> GroupIds(cEventParticipant& x) {
  std::vector<std::int32_t> ids;
  // This local holds the collection while the loop walks it through the borrowed pointer from As.
  const Variant groups = x.InvitationGroups();
  if (auto* list = As<cEventParticipantGroups>(groups))
    for (const Variant& g : list->View()) ids.push_back(com::Get(g, "FKInvitationGroupId").ToInt32());
  return ids;
}

// Rewrites the participant's invitation groups in the save's transaction: its stored rows
// deleted first unless it was just inserted, then one statement for all of its groups that
// still exist in the list.
void UpdateEventParticipantInvitationGroups(const Variant& doc, std::int32_t eventId, std::int32_t donorId,
                                            const std::vector<std::int32_t>& groupIds, bool justInserted) {
  try {
    if (!justInserted)
      com::Call(doc, "Execute",
                "DELETE FROM events_event_participants_groups WHERE FKEventId = " + std::to_string(eventId) +
                    " AND FKDonorId = " + std::to_string(donorId));
    // With no groups to insert, the delete above is the whole effect: an edited participant whose
    // collection was emptied ends up without groups.
    if (groupIds.empty()) return;
    com::Call(doc, "Execute", EventsManage::ParticipantGroupsInsertSql(eventId, donorId, groupIds));
  } catch (const com::ComError& e) {
    // Told here, in the rewrite's own words; the participant's save rolls back without a report.
    com::Call(modkit::Shell(), "ErrorUnexpected", "UpdateEventParticipantInvitationGroups err=" + e.description() + ")",
              std::int32_t{1717});
    throw data::Reported{};
  }
}

// Reads the first column of the first row, or gives an empty Variant when there is no row; Run
// then leaves the record's id alone.
Variant ReadKey(const Variant& doc, const std::string& sql) {
  ado::RowReader k(com::Call(doc, "GetDataSet", sql, std::int32_t{3}));
  return k.AtEnd() ? Variant() : k.Value(std::size_t{0});
}

// Stopped means the save ended without success though neither the insert nor the edit work threw,
// as after a refused check. Failed means that work threw. The batch depends on the difference,
// because only Failed makes it roll back and run again.
enum class Outcome { Written, Stopped, Failed };

// One participant's save. `inBatch`: the caller holds the event's lock and checked it exists.
class ParticipantSave {
 public:
  // Both references are kept, not copied, so the record and the subject must outlive this object.
  // Sharing one subject across a batch lets its notes read the event only once.
  ParticipantSave(cEventParticipant& x, data::EventNoteSubject& subject) : x_(x), subject_(subject) {}

  Outcome Run(bool inBatch) {
    const bool isNew = x_.IsNew();
    rowChanged_ = x_.IsDirty();
    // Groups that nobody loaded are not fetched here. groups_ then stays unset and the save leaves
    // the stored groups untouched.
    if (x_.InvitationGroupsLoaded()) groups_ = GroupIds(x_);
    // Groups that were read are written even when the row itself is unchanged.
    const bool forced = !isNew && groups_ && !rowChanged_;
    // rowChanged_ was taken before this and keeps the true answer. Edit can therefore skip the
    // UPDATE and write the groups alone, although the record now calls itself dirty.
    if (forced) x_.SetIsDirty(Variant(true));
    data::RecordSave s;
    s.record = &x_;
    s.eventId = x_.Int("FKEventId");
    s.lockNew = !inBatch;
    s.requireEvent = !inBatch;
    s.readKey = false;  // read here: a participant that was one already keeps its stored key
    s.validate = [this] { return ValidateEventParticipant(x_); };
    s.insertMember = "InsertEventParticipant";
    s.editMember = "EditEventParticipant";
    s.updateMember = "UpdateEventParticipant";
    s.insert = [this](const Variant& doc) { MarkingFailure([&] { Insert(doc); }); };
    s.edit = [this](const Variant& doc) { MarkingFailure([&] { Edit(doc); }); };
    const bool saved = data::SaveRecord(s);
    if (forced) x_.SetIsDirty(Variant(false));
    // SaveRecord's result does not say why it was false; failed_, set by MarkingFailure, tells a
    // failed statement from a refusal.
    if (!saved) return failed_ ? Outcome::Failed : Outcome::Stopped;
    if (isNew) {
      // The stored row wins over what the caller had set. If a new record with Status 1 meets a
      // stored row with Id 40 and Status 3, it leaves here with Id 40 and Status 3. Otherwise the
      // key read after the insert becomes the id. This waits until SaveRecord has succeeded, so a
      // save that failed gives the record no new key.
      if (stored_)
        for (const char* c : kParticipantColumns) x_.Store(c, stored_->Field(c));
      else if (!key_.IsEmpty() && !key_.IsNull())
        x_.SetId(key_);
    }
    return Outcome::Written;
  }

 private:
  // Marks the save failed when a statement fails, for the batch to stop.
  template <class F>
  void MarkingFailure(F&& work) {
    // Catches everything, not just ComError, because the group rewrite throws data::Reported, and
    // that has to count as a failure too. The exception goes on unchanged so that SaveRecord still
    // sees it.
    try {
      work();
    } catch (...) {
      failed_ = true;
      throw;
    }
  }

  void Insert(const Variant& doc) {
    // The creation stamps go onto the record first, since the INSERT takes them from there through
    // Lit.
    x_.Put("CreateUser", Variant(data::CurrentUserId()));
    x_.Put("CreateDate", Variant(data::Now()));
    const std::int32_t eventId = x_.Int("FKEventId"), donorId = x_.Int("FKdonorId");
    bool inserted = false;
    try {
      com::Call(doc, "Execute",
                "INSERT INTO events_event_participants (FKEventId, FKDonorId, Status, Notes, Attended, CreateUser, "
                "CreateDate) VALUES (" +
                    Lit(x_, "FKEventId", icFOREIGN_KEY) + ", " + Lit(x_, "FKdonorId", icFOREIGN_KEY) + ", " +
                    Lit(x_, "Status", icNUMBER) + ", " + Lit(x_, "Notes", icSTRING) + ", " +
                    Lit(x_, "Attended", icBOOLEAN) + ", " + Lit(x_, "CreateUser", icNUMBER) + ", " +
                    Lit(x_, "CreateDate", icDATE) + ")");
      inserted = true;
    } catch (const com::ComError& e) {
      // Only the duplicate-key error is absorbed, leaving inserted false. Every other error leaves
      // Insert and ends the save.
      if (!kit::DuplicateErrorOnInsert(Variant(e.number()), Variant(false))) throw;
    }
    if (inserted) {
      // @@IDENTITY gives the last identity value made on the connection, so it must be read before
      // the groups and the note are written; a later insert could replace it.
      key_ = ReadKey(doc, "SELECT @@IDENTITY");
    } else {  // already a participant: the record becomes the stored one
      // Event and donor together are unique in this table, so at most one row comes back and the
      // first is the one that blocked the insert.
      const auto found =
          data::LoadRecords("SELECT * FROM events_event_participants WHERE FKEventId = " + std::to_string(eventId) +
                                " AND FKDonorId = " + std::to_string(donorId),
                            kParticipantColumns,
                            [] { return com::ComPtr<kit::FieldRecord>(com::MakeObject<cEventParticipant>().get()); });
      if (!found.empty()) stored_ = found.front();
    }
    if (groups_) UpdateEventParticipantInvitationGroups(doc, eventId, donorId, *groups_, true);
    // A donor who was on the list already gets no second "Added" note, as nothing was added.
    if (!inserted) return;
    subject_.Load();
    // The note is part of the insert work, so an error while writing it marks the save as failed,
    // just like one in the INSERT.
    data::AddEventNote("Added To Participant List: " + subject_.name, "Event Date", subject_.date, "Added", eventId,
                       donorId);
  }

  void Edit(const Variant& doc) {
    const std::int32_t eventId = x_.Int("FKEventId");
    // When only the groups are being written, the row and its last-update stamps stay as they are.
    if (rowChanged_) {
      x_.Put("LastUpdateUser", Variant(data::CurrentUserId()));
      x_.Put("LastUpdateDate", Variant(data::Now()));
      // The participant's row by its key; a changed event moves it.
      com::Call(doc, "Execute",
                "UPDATE events_event_participants SET FKEventId = " + Lit(x_, "FKEventId", icFOREIGN_KEY) +
                    ", FKDonorId = " + Lit(x_, "FKdonorId", icFOREIGN_KEY) +
                    ", Status = " + Lit(x_, "Status", icNUMBER) + ", Notes = " + Lit(x_, "Notes", icSTRING) +
                    ", Attended = " + Lit(x_, "Attended", icBOOLEAN) + ", LastUpdateUser = " +
                    Lit(x_, "LastUpdateUser", icNUMBER) + ", LastUpdateDate = " + Lit(x_, "LastUpdateDate", icDATE) +
                    " WHERE Id = " + Lit(x_, "Id", icNUMBER));
    }
    if (groups_) UpdateEventParticipantInvitationGroups(doc, eventId, x_.Int("FKdonorId"), *groups_, false);
  }

  cEventParticipant& x_;
  data::EventNoteSubject& subject_;
  // Unset and empty mean different things: unset leaves the stored groups alone, while an empty
  // list makes an edit delete them all.
  std::optional<std::vector<std::int32_t>> groups_;
  bool rowChanged_ = false, failed_ = false;
  Variant key_;
  com::ComPtr<kit::FieldRecord> stored_;
};

// The checks of UpdateEventParticipant after the right, then the save.
Outcome SaveOne(const Variant& item, bool inBatchOf, std::int32_t batchEvent, data::EventNoteSubject& subject) {
  auto* x = As<cEventParticipant>(item);
  if (!x) {
    Unexpected("The EditEventParticipant method requires a valid event participant class");
    // This ends as Stopped because no statement has run yet; a batch goes on to the next item
    // without rolling back the ones before it.
    return Outcome::Stopped;
  }
  if (x->Int("FKEventId") == 0) {
    Unexpected("The EditEventParticipant method requires a valid event id");
    return Outcome::Stopped;
  }
  if (x->Int("FKdonorId") == 0) {
    Unexpected("The EditEventParticipant method requires a valid donor id");
    return Outcome::Stopped;
  }
  // A participant of another event than the batch's takes that event's lock and check itself.
  const bool inBatch = inBatchOf && x->Int("FKEventId") == batchEvent;
  // Prepared for every item but read from the database only if a note is written. For example, in
  // a batch for event 12 an item of event 15 is not treated as part of the batch: it uses this
  // subject with id 15, so its note names event 15 and not event 12.
  data::EventNoteSubject own;
  own.eventId = x->Int("FKEventId");
  return ParticipantSave(*x, inBatch ? subject : own).Run(inBatch);
}

}  // namespace

// ---- statements ----

std::string EventsManage::ParticipantsSql(const Variant& eventId, const Variant& donorId) {
  // An event id takes precedence, and donorId is then ignored. The left joins keep participants
  // without a group, whose group name comes back Null, while the inner join drops those with no
  // donor row. The ordering by participant id is required: the listing merges only neighbouring
  // rows with the same Id.
  if (Given(eventId))
    return "SELECT eep.Id, eep.FKEventId, eep.FKDonorId, eep.Status, eep.Notes, eep.Attended, dd.display, eig.Name AS "
           "InvitationGroupName FROM ((events_event_participants AS eep INNER JOIN donor_donors AS dd ON eep.FKDonorId "
           "= "
           "dd.id) LEFT JOIN events_event_participants_groups AS eepg ON (eep.FKDonorId = eepg.FKDonorId AND "
           "eep.FKEventId = eepg.FKEventId)) LEFT JOIN events_list_eventinvitationgroups AS eig ON "
           "eepg.FKInvitationGroupId = eig.Id WHERE eep.FKEventId = " +
           kit::VToSQL(eventId, icFOREIGN_KEY) + " ORDER BY eep.Id, eepg.FKInvitationGroupId";
  // The donor form has no group join and so no InvitationGroupName column. A donor id that was
  // left out becomes 0.
  return "SELECT eep.Id, eep.FKEventId, eep.FKDonorId, eep.Status, eep.Notes, eep.Attended, dd.display FROM "
         "events_event_participants AS eep LEFT JOIN donor_donors AS dd ON eep.FKDonorId = dd.id WHERE eep.FKDonorId "
         "= " +
         kit::VToSQL(Given(donorId) ? donorId : Variant(std::int32_t{0}), icFOREIGN_KEY);
}

// ---- members ----

Variant EventsManage::GetEventParticipants(const Variant& EventId, const Variant& DonorId) {
  try {
    auto list = com::MakeObject<cEventParticipants>();
    // This has to follow the same test as ParticipantsSql, because the group column exists only in
    // the event form; asking for it in a donor listing would look up a column the query does not
    // select.
    const bool byEvent = Given(EventId);
    ado::RowReader rows(com::Call(data::Document(), "GetDataSet", ParticipantsSql(EventId, DonorId)));
    // No recordset gives an empty collection, whereas a ComError gives an empty Variant. Callers
    // can tell the two apart.
    if (!rows.HasRecordset()) return Variant(list.get());
    const std::size_t id = rows.Column("Id"), event = rows.Column("FKEventId"), donor = rows.Column("FKDonorId"),
                      status = rows.Column("Status"), notes = rows.Column("Notes"), attended = rows.Column("Attended"),
                      display = rows.Column("display"), group = byEvent ? rows.Column("InvitationGroupName") : 0;
    com::ComPtr<cEventParticipant> current;
    std::string groups;
    // Closes the participant being built: stores the joined group names and adds it to the list
    // under its Id. It runs at each change of Id and once more after the loop for the last
    // participant, and does nothing while there is none, so an empty result adds nothing.
    const auto finish = [&] {
      if (!current) return;
      current->Store("InvitationGroupsString", Variant(groups));
      Variant key(current->Int("Id"));
      list->Add(Variant(current.get()), key);
    };
    // One row per participant and group, in participant order: a new Id starts a participant.
    for (; !rows.AtEnd(); rows.MoveNext()) {
      const Variant rowId = rows.Value(id);
      const Variant groupName = byEvent ? rows.Value(group) : Variant();
      // Rows (4, "A"), (4, "B"), (6, Null) give participant 4 with "A, B" and participant 6 with
      // an empty text. Only the group name is taken from a repeated row; the other columns were
      // stored from the first.
      if (current && rowId.ToInt32() == current->Int("Id")) {
        groups += ", " + (groupName.IsNull() ? std::string() : groupName.ToDisplayString());
        continue;
      }
      finish();
      current = com::MakeObject<cEventParticipant>();
      const std::pair<const char*, std::size_t> columns[] = {{"Id", id},           {"FKEventId", event},
                                                             {"FKdonorId", donor}, {"Status", status},
                                                             {"Notes", notes},     {"Attended", attended}};
      for (const auto& [field, at] : columns) {
        Variant v = rows.Value(at);
        // A Null column is skipped, so the new record keeps whatever it started with for that
        // field.
        if (!v.IsNull()) current->Store(field, v);
      }
      // The listed values count as assigned: a listed participant saved again writes its row.
      current->SetIsDirty(Variant(true));
      const Variant name = rows.Value(display);
      current->SetParticipantName(name.IsNull() ? Variant(std::string()) : name);
      groups = groupName.IsNull() ? std::string() : groupName.ToDisplayString();
    }
    finish();
    return Variant(list.get());
  } catch (const com::ComError& e) {
    data::ReportFailure("GetEventParticipants", e.description());
    return {};
  }
}

Variant EventsManage::GetNewEventParticipants() { return Variant(com::MakeObject<cEventParticipants>().get()); }

// Builds a record in memory only; nothing is stored until it is saved. Ids left out become 0,
// which SaveOne refuses, so the caller must fill in both before saving.
Variant EventsManage::GetNewEventParticipant(const Variant& EventId, const Variant& DonorId) {
  auto x = com::MakeObject<cEventParticipant>();
  x->Put("FKEventId", Given(EventId) ? EventId.Deref() : Variant(std::int32_t{0}));
  x->Put("FKdonorId", Given(DonorId) ? DonorId.Deref() : Variant(std::int32_t{0}));
  x->SetIsNew(Variant(true));
  x->Put("Attended", Variant(false));
  x->Put("Status", Variant(std::int32_t{1}));
  return Variant(x.get());
}

// Finds a participant by its own Id or, when that is left out, by event and donor; a missing half
// of the pair becomes 0. No match and a failed read both return Nothing, but only the failure is
// reported.
Variant EventsManage::GetEventParticipant(const Variant& Id, const Variant& EventId, const Variant& DonorId) {
  try {
    const auto zero = [](const Variant& v) { return Given(v) ? v.Deref() : Variant(std::int32_t{0}); };
    const std::string where = Given(Id) ? "eep.Id = " + kit::VToSQL(Id.Deref(), icFOREIGN_KEY)
                                        : "eep.FKEventId = " + kit::VToSQL(zero(EventId), icFOREIGN_KEY) +
                                              " AND eep.FKDonorId = " + kit::VToSQL(zero(DonorId), icFOREIGN_KEY);
    const auto found =
        data::LoadRecords("SELECT * FROM events_event_participants AS eep WHERE " + where, kParticipantColumns,
                          [] { return com::ComPtr<kit::FieldRecord>(com::MakeObject<cEventParticipant>().get()); });
    return found.empty() ? Variant::Nothing() : Variant(found.front().get());
  } catch (const com::ComError& e) {
    data::ReportFailure("GetEventParticipant", e.description());
    return Variant::Nothing();
  }
}

// The edit right is checked here because SaveOne does not check it. With inBatch false the save
// locks and checks the event itself, and SaveOne uses its own note subject instead of this one.
// False covers both a refused and a failed save.
bool EventsManage::UpdateEventParticipant(const Variant& EventParticipant) {
  if (!data::EditAllowed()) return false;
  data::EventNoteSubject subject;
  return SaveOne(EventParticipant, false, 0, subject) == Outcome::Written;
}

bool EventsManage::AddEventParticipants(const Variant& EventId, const Variant& EventParticipants) {
  if (!data::EditAllowed()) return false;
  auto* list = As<cEventParticipants>(EventParticipants);
  if (!list) {
    Unexpected("The AddEventParticipants method requires a valid event participants class");
    return false;
  }
  try {
    const std::int32_t eventId = EventId.Deref().ToInt32();
    const Variant lock = data::LockEvent(eventId);  // held for the whole batch
    // The check comes after the lock and stands for all items of this event, since their saves run
    // with lockNew and requireEvent switched off.
    if (!EventExists(eventId)) {
      com::Call(modkit::Shell(), "ErrorUser", "The event does not exist.  It may have been deleted by another user.",
                std::int32_t{1001}, false);
      return false;
    }
    // The items as they are now: the host's messages may reach the page between batches.
    const std::vector<Variant> items(list->View().begin(), list->View().end());
    const Variant doc = data::Document(), shell = modkit::Shell();
    data::EventNoteSubject subject;
    subject.eventId = eventId;
    // A participant whose save fails is told once and left out; its batch rolls back (a failed
    // statement may end the transaction on the server) and runs again without it, so the others
    // go in as if each were saved alone.
    std::vector<bool> failed(items.size(), false);
    // The loop header has no step: first moves on only after a commit, so a batch that rolled back
    // is taken again. Say a batch holds three items and the second fails: the first pass stops
    // there and rolls back, the second pass skips it, saves the first and third, and commits. Each
    // repeat marks one more item as failed, so the repeats come to an end.
    for (std::size_t first = 0; first < items.size();) {
      const std::size_t end = std::min(items.size(), first + kParticipantBatch);
      // The records' state before the batch, for a batch that rolls back to leave them as they were.
      struct Before {
        cEventParticipant* x;
        bool isNew, isDirty;
        Variant id;
      };
      std::vector<Before> before;
      // The raw pointers stay valid because items holds the objects. Items that are not
      // participants have no state to keep and are passed over.
      for (std::size_t i = first; i < end; ++i)
        if (auto* x = As<cEventParticipant>(items[i])) before.push_back({x, x->IsNew(), x->IsDirty(), x->Field("Id")});
      bool redo = false;
      {
        // The inner block ends the transaction before the code below it runs. Leaving it without
        // Commit rolls the batch back, and only then are the records reset and the batch repeated.
        benivo::DocumentTransaction batch(doc);
        for (std::size_t i = first; i < end && !redo; ++i)
          if (!failed[i] && SaveOne(items[i], true, eventId, subject) == Outcome::Failed) failed[i] = redo = true;
        if (!redo) batch.Commit();
      }
      if (redo) {
        // Saves that had succeeded in this batch may have given their records a key and changed
        // their flags. Without this reset, a new participant could be taken for a stored one on
        // the next pass, and its row would be missing.
        for (const Before& b : before) {
          b.x->SetIsNew(Variant(b.isNew));
          b.x->SetIsDirty(Variant(b.isDirty));
          b.x->SetId(b.id);
        }
        continue;
      }
      // Called only once the batch is committed, so host events are handled while no batch
      // transaction is open.
      com::Call(shell, "DoEvents");
      first = end;
    }
    // True means that all batches ran to the end, not that every participant was written: items
    // that were refused or failed have been left out by then.
    return true;
  } catch (const com::ComError& e) {
    // Batches committed before the error stay in the database; only the one in progress is rolled
    // back.
    data::ReportFailure("AddEventParticipants", e.description());
    return false;
  }
}

// Group rows carry no participant id, so they are found through the event and donor they share
// with the participant's row. The two forms use the same join and differ only in how the DELETE
// names its target.
std::string EventsManage::ParticipantGroupsDeleteSql(std::int32_t participantId, bool sqlServer) {
  const std::string from =
      " FROM events_event_participants_groups LEFT JOIN events_event_participants ON "
      "(events_event_participants_groups.FKDonorId = events_event_participants.FKDonorId AND "
      "events_event_participants_groups.FKEventId = events_event_participants.FKEventId) WHERE "
      "events_event_participants.Id = " +
      std::to_string(participantId);
  return (sqlServer ? "DELETE events_event_participants_groups"
                    : "DELETE DISTINCTROW events_event_participants_groups.*") +
         from;
}

bool EventsManage::DeleteEventParticipant(const Variant& EventId, const Variant& ParticipantId,
                                          const Variant& AddDeleteInteraction, const Variant& LockEvent) {
  return RemoveEventParticipant(EventId, ParticipantId, AddDeleteInteraction, LockEvent).deleted;
}

// Its statements go in a transaction of its own, or join the caller's when one is open.
EventsManage::PartDeletion EventsManage::RemoveEventParticipant(const Variant& EventId, const Variant& ParticipantId,
                                                                const Variant& AddDeleteInteraction,
                                                                const Variant& LockEvent) {
  // Returned as it is when the right is missing or the participant is not found: nothing deleted
  // and no failure recorded. Callers should look at both fields.
  PartDeletion out;
  if (!data::EditAllowed()) return out;
  // Taken before the try block so that the message in the catch can show the id as passed, even if
  // its conversion to a number is what failed.
  const std::string given = ParticipantId.Deref().ToDisplayString();
  try {
    const std::int32_t id = ParticipantId.Deref().ToInt32(), eventId = EventId.Deref().ToInt32();
    if (id == 0) {
      const std::string m = "Could not delete event participant because event participant id is not valid (participantid=0)";
      Unexpected(m);
      out.failure = com::ComError::FromNumber(1717, "EventsManage", m);
      return out;
    }
    // Leaving out either option means yes: a note is written and the event is locked unless the
    // caller passes false.
    const bool note = !Given(AddDeleteInteraction) || AddDeleteInteraction.Deref().ToBool();
    Variant lock;
    if (!Given(LockEvent) || LockEvent.Deref().ToBool()) {
      lock = data::LockEvent(eventId);
    }
    std::int32_t donorId = 0;
    // The donor has to be read before the delete, as the row is gone afterwards. Without a note
    // there is no lookup, so an id that matches no row still ends as deleted.
    if (note) {
      // The participant, whose donor the note goes to.
      const Variant found = com::Call(Manage(), "GetEventParticipant", id);
      if (!found.IsObject() || found.IsNothing()) return out;
      donorId = com::Get(found, "FKdonorId").ToInt32();
    }
    const Variant doc = data::Document();
    benivo::DocumentTransaction t(doc);
    // The group rows must go first: their DELETE joins to the participant's row and would match
    // nothing once that row is deleted.
    com::Call(doc, "Execute", ParticipantGroupsDeleteSql(id, benivo::modCommon::IsSqlServerDocument()));
    com::Call(doc, "Execute", "DELETE FROM events_event_participants WHERE Id = " + std::to_string(id));
    if (note) {
      data::EventNoteSubject subject;
      subject.eventId = eventId;
      subject.Load();
      // Written before Commit, so an error here leaves the transaction uncommitted and the
      // participant is not reported as deleted.
      data::AddEventNote("Removed From Participant List: " + subject.name, "Event Date", subject.date, "Removed",
                         eventId, donorId);
    }
    t.Commit();
    out.deleted = true;
    return out;
  } catch (const com::ComError& e) {
    com::Call(modkit::Shell(), "ErrorUnexpected",
              "Participant could not be deleted (participant=" + given + ", err=" + e.description() + ")",
              std::int32_t{1717});
    // The error is shown to the user and also handed back in the result instead of being thrown,
    // so the caller decides whether to go on.
    out.failure = e;
    return out;
  }
}

bool EventsManage::IsValidEventParticipantAction(const Variant& EventParticipantId, const Variant& Action,
                                                 Variant& errormessage, Variant& EventParticipantObject) {
  // Supplies what is particular to participants for the shared check in data::ValidAction: the
  // wording of each action, a lookup by id, and a blank record with event and donor 0. The message
  // and the object are passed on by reference.
  static constexpr data::ActionVerb kVerbs[] = {{EventsActions::Create, "Create"},
                                                {EventsActions::Edit, "Edit"},
                                                {EventsActions::Delete, "Delete"},
                                                {EventsActions::AddReservation, "add a reservation for"},
                                                {EventsActions::ViewDonor, "view the donor information for"}};
  return data::ValidAction(
      "event participant", kVerbs, EventParticipantId, Action,
      [](std::int32_t id) { return com::Call(Manage(), "GetEventParticipant", id); },
      [this] { return GetNewEventParticipant(Variant(std::int32_t{0}), Variant(std::int32_t{0})); }, errormessage,
      EventParticipantObject);
}

const com::DispatchTable& EventsManage::ParticipantMembers() {
  using M = EventsManage;
  // Built once, on the first call, and shared from then on. The strings are the names that
  // late-bound calls use, such as the "GetEventParticipant" call made through Manage(), so
  // changing one here means changing those callers too. RemoveEventParticipant is not in this
  // table; its entry here is the wrapper DeleteEventParticipant.
  static const auto t = com::DispatchTable::Build<M>("EventsManage")
                            .Method("GetEventParticipants", &M::GetEventParticipants)
                            .Method("GetNewEventParticipants", &M::GetNewEventParticipants)
                            .Method("GetNewEventParticipant", &M::GetNewEventParticipant)
                            .Method("GetEventParticipant", &M::GetEventParticipant)
                            .Method("AddEventParticipants", &M::AddEventParticipants)
                            .Method("UpdateEventParticipant", &M::UpdateEventParticipant)
                            .Method("DeleteEventParticipant", &M::DeleteEventParticipant)
                            .Method("IsValidEventParticipantAction", &M::IsValidEventParticipantAction)
                            .Method("GetEventParticipantInvitationGroups", &M::GetEventParticipantInvitationGroups)
                            .Method("GetNewEventParticipantInvitationGroup", &M::GetNewEventParticipantInvitationGroup)
                            .Method("DeleteDonorFromEvents", &M::DeleteDonorFromEvents)
                            .Method("StartEventMailingProcess", &M::StartEventMailingProcess)
                            .Done();
  return t;
}

}  // namespace events
