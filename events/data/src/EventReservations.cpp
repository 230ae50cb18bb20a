// An event's reservations (see data/EventsManage.h): the lists by event or donor, one
// reservation, its rules, its save with its booked activities and its note in one transaction,
// its deletion with its lines and gifts in another, the validity of an action on one, and the
// flat record set of an event's reservations, lines and gift payments.
#include <cmath>

#include "EventNotes.h"
#include "Gifts.h"
#include "ReservationLines.h"
#include "ado/row_reader.h"
#include "com/error.h"
#include "com/late.h"
#include "data/EventsManage.h"
#include "data/RecordSave.h"
#include "data/SqlFragment.h"
#include "kit/Common.h"
#include "modkit/HostLink.h"
#include "procedures/common.h"
#include "procedures/document_transaction.h"
#include "procedures/text.h"

namespace events {

using com::Variant;

namespace {

using benivo::icDATE;
using benivo::icFOREIGN_KEY;
using benivo::icNUMBER;
using benivo::icSTRING;

// Reads that go through here use the manager published by the services object, not necessarily
// this instance.
Variant Manage() { return com::Get(kit::GetEventsServices(), "EventsManage"); }

// Gives null for a value that is no object or is of another class, so callers test the result
// before use. The pointer is borrowed: the variant must outlive it.
cEventReservation* AsReservation(const Variant& v) {
  const Variant& d = v.Deref();
  return d.IsObject() ? dynamic_cast<cEventReservation*>(d.RawDispatch()) : nullptr;
}

// A left-out argument and one of blanks alone both come back empty, so callers have a single test
// for "not given".
std::string Given(const Variant& v) {
  return v.IsMissing() ? std::string() : benivo::TrimBlanks(v.Deref().ToDisplayString());
}

constexpr const char* kListColumns[] = {"Id", "FKEventId", "FKDonorId", "ReservationDate", "Description", "AmountPaid"};
// EventName and EventFKStatusId come from the joined query that ReservationsSql builds for a donor
// id other than 0. The choice of columns and the choice of query must therefore follow the same
// test.
constexpr const char* kDonorListColumns[] = {"Id",        "FKEventId",       "EventName",   "EventFKStatusId",
                                             "FKDonorId", "ReservationDate", "Description", "AmountPaid"};
// The single reservation also carries its create and update stamps, which the lists leave out.
constexpr const char* kAllColumns[] = {"Id",         "FKEventId",  "FKDonorId",  "ReservationDate", "Description",
                                       "AmountPaid", "CreateUser", "CreateDate", "LastUpdateUser",  "LastUpdateDate"};

com::ComPtr<kit::FieldRecord> MakeReservation() {
  return com::ComPtr<kit::FieldRecord>(com::MakeObject<cEventReservation>().get());
}

// The note on the donor's record ("Added", "Removed"), its body HTML with the names escaped.
void ReservationNote(const std::string& title, const char* by, std::int32_t eventId, std::int32_t donorId,
                     const Variant& date) {
  // The event is loaded first because its name ends the note's title: for an event named Gala,
  // "Reservation Added For Event: Gala". The titles passed in must end with a space.
  data::EventNoteSubject event{eventId};
  event.Load();
  data::AddEventNote(title + event.name, "Reservation Date", date.ToDisplayString(), by, eventId, donorId);
}

// Takes the value from the record itself, so a field has to be put on the record before its
// literal is asked for.
std::string Literal(const kit::FieldRecord& r, const char* field, std::int32_t kind) {
  return kit::VToSQL(r.Field(field), kind);
}

}  // namespace

// A donor id other than 0 brings in the event's name and status; the event id, when given, decides
// the filter. Event 12 with donor 0 gives the plain select for event 12, newest first. No event
// with donor 7 gives the joined select for donor 7. With both ids the rows are still those of the
// event.
std::string EventsManage::ReservationsSql(const Variant& eventId, std::int32_t donorId, const std::string& orderBy) {
  std::string sql = donorId != 0
                        ? "SELECT events_event_reservations.*, events_event_info.Name As EventName, "
                          "events_event_info.FKStatusId As EventFKStatusId FROM events_event_reservations LEFT JOIN "
                          "events_event_info ON events_event_reservations.FKEventId = events_event_info.Id"
                        : "SELECT * FROM events_event_reservations";
  // Stays empty for a donor's list, which then has no ORDER BY unless the caller gives one.
  std::string order;
  // No event (left out, or Null from a page, which cannot leave an argument out): the donor's.
  if (!eventId.IsMissing() && !eventId.Deref().IsNull()) {
    sql += " WHERE events_event_reservations.FKEventId = " + kit::VToSQL(eventId.Deref(), icFOREIGN_KEY);
    // The id settles the order of reservations on the same date. The table prefix is needed
    // because the joined event table has an Id too.
    order = "events_event_reservations.ReservationDate DESC, events_event_reservations.Id DESC";
  } else {
    sql += " WHERE events_event_reservations.FKDonorId = " + kit::VToSQL(Variant(donorId), icFOREIGN_KEY);
  }
  if (!orderBy.empty()) order = orderBy;  // the caller's ordering replaces the newest-first one
  return order.empty() ? sql : sql + " ORDER BY " + order;
}

Variant EventsManage::GetEventReservations(const Variant& EventId, const Variant& DonorId, const Variant& OrderBy) {
  try {
    // A left-out donor counts as 0, which ReservationsSql takes as no donor.
    const std::int32_t donor = DonorId.IsMissing() ? 0 : DonorId.Deref().ToInt32();
    const std::string order = Given(OrderBy);
    // The ordering is put into the statement as text, so it must pass the grammar before the query
    // is built. The names allowed are the full table names, since this query uses no aliases.
    if (!order.empty() && !data::FragmentAccepted(order, data::FragmentGrammar::Ordering,
                                                  {"events_event_reservations", "events_event_info"}))
      com::Raise(5, "EventsManage", "The ordering is not valid: " + order);
    auto list = com::MakeObject<cEventReservations>();
    const auto columns =
        donor != 0 ? std::span<const char* const>(kDonorListColumns) : std::span<const char* const>(kListColumns);
    // The donor's side of a listed reservation counts as assigned: saved again, its row is written.
    std::vector<bool> assigned;
    // Runs for a loaded row and adds one flag per row, whatever it finds, so that assigned[i]
    // belongs to records[i]. A row with only a description gives true; one with all four columns
    // Null gives false.
    const auto donorSide = [&assigned](kit::FieldRecord&, const kit::RowValue& row) {
      bool any = false;
      for (const char* column : {"FKDonorId", "ReservationDate", "Description", "AmountPaid"})
        any = any || !row(column).IsNull();
      assigned.push_back(any);
    };
    const auto records = data::LoadRecords(ReservationsSql(EventId, donor, order), columns, MakeReservation, donorSide);
    for (std::size_t i = 0; i < records.size(); ++i) {
      const auto& r = records[i];
      // The flag matters later: the edit step of UpdateEventReservation skips the row of a
      // reservation that is not dirty.
      if (assigned[i]) r->SetIsDirty(Variant(true));
      // The list is keyed by reservation id, so a caller can look up an entry by the id it holds.
      Variant key(r->Int("Id"));
      list->Add(Variant(r.get()), key);
    }
    return Variant(list.get());
  } catch (const com::ComError& e) {
    data::ReportFailure("GetEventReservations", e.description());
    return {};
  }
}

Variant EventsManage::GetNewEventReservation(const Variant& EventId) {
  // Unlike a new expense or task, the new reservation is not marked as changed here.
  return data::NewRecord(MakeReservation(), "FKEventId", EventId);
}

Variant EventsManage::GetEventReservation(const Variant& Id) {
  try {
    // The id is turned into an integer before it joins the statement, so text that is no number
    // cannot become part of the SQL.
    const auto found = data::LoadRecords(
        "SELECT * FROM events_event_reservations eer WHERE eer.Id = " + std::to_string(Id.Deref().ToInt32()),
        kAllColumns, MakeReservation);
    // A missing reservation and a failed read both come back as Nothing, so callers have one test.
    // The failure differs in that it is reported as well.
    return found.empty() ? Variant::Nothing() : Variant(found.front().get());
  } catch (const com::ComError& e) {
    data::ReportFailure("GetEventReservation", e.description());
    return Variant::Nothing();
  }
}

// Checks the cheap fields first and looks up the donor after them, so the lookup has an id other
// than 0 to work with. The first rule that fails ends the check. The lines' own rules are not
// here: UpdateEventReservation runs them afterwards.
bool EventsManage::ValidateEventReservation(const Variant& EventReservationObject) {
  cEventReservation* r = AsReservation(EventReservationObject);
  if (!r) {
    com::Call(modkit::Shell(), "ErrorUnexpected", "The Validate method requires a valid event reservation object");
    return false;
  }
  // Names for the last argument of RefuseUser. Whichever is passed, this method returns at that
  // refusal.
  constexpr bool kStop = true, kGoOn = false;
  if (r->Int("FKEventId") == 0) return data::RefuseUser("A valid event id is required.", 1002, kGoOn);
  const std::int32_t donor = r->Int("FKdonorId");
  if (donor == 0) return data::RefuseUser("The reservation donor is required.", 1500, kStop);
  try {
    // The donor belongs to another module and is reached by name through the application. An id
    // alone proves nothing, as the donor may have been deleted since the page was opened.
    const Variant found = com::Call(
        com::Get(com::Get(com::Get(kit::RequireApplication(), "Modules"), "donor"), "DonorManage"), "GetDonor", donor);
    if (!found.IsObject() || found.IsNothing())
      return data::RefuseUser("The reservation donor no longer exists.\r\nIt may have been deleted by another user.",
                              1501, kGoOn);
    // Whole days are compared, so a time without a date does not count: 0.75 days truncates to 0
    // and is refused, 45000.5 truncates to 45000 and passes.
    if (std::trunc(r->Field("ReservationDate").ToDate().days) == 0)
      return data::RefuseUser("The reservation date is required.", 1502, kStop);
    // Asking for the activities can load them into the record, which is why the save builds its
    // ReservationLines again after this check.
    if (com::Get(r->Activities(), "Count").ToInt32() == 0)
      return data::RefuseUser("Reservation must include at least one activity.", 1503, kStop);
  } catch (const com::ComError& e) {
    data::ReportFailure("ValidateEventReservation", e.description());
    return false;
  }
  return true;
}

// Describes the save as a set of steps and hands them to data::SaveRecord, which runs them. The
// steps hold references to the locals of this method, so they must not be kept after it returns.
bool EventsManage::UpdateEventReservation(const Variant& EventReservation, const Variant& Validate) {
  if (!data::EditAllowed()) return false;
  cEventReservation* r = AsReservation(EventReservation);
  if (!r) {
    com::Call(modkit::Shell(), "ErrorUnexpected",
              "The UpdateEventReservation method requires a valid event reservation class");
    return false;
  }
  // Checked apart from the rules, because it applies even when the caller turns validation off:
  // the lines and the note need the event as well.
  const std::int32_t eventId = r->Int("FKEventId");
  if (eventId == 0) {
    com::Call(modkit::Shell(), "ErrorUnexpected", "The UpdateEventReservation method requires a valid event id");
    return false;
  }
  // Validation is on unless the caller passes false.
  const bool validate = Validate.IsMissing() || Validate.Deref().ToBool();
  // Read before the save starts, so that the children step still knows the reservation was new,
  // whatever the insert does to the record's state.
  const bool isNew = r->IsNew();
  data::ReservationLines lines(*r);
  data::RecordSave save;
  save.record = r;
  save.eventId = eventId;
  save.lockNew = true;
  save.insertMember = "InsertEventReservation";
  save.editMember = "EditEventReservation";
  save.updateMember = "UpdateEventReservation";
  // The order matters: the reservation's rules come first and may load the activities, then the
  // lines are taken afresh. With Validate false, the rules of the reservation and the lines are
  // skipped, but malformed lines still stop the save.
  save.validate = [&] {
    if (validate && !ValidateEventReservation(Variant(r))) return false;
    lines = data::ReservationLines(*r);  // loaded by now when the rules asked for them
    if (!lines.WellFormed()) return false;
    return !validate || lines.Validate(r->Int("Id"));
  };
  // The stamps are put on the record first because the literals are read back from it. The record
  // then shows the values its row was given.
  save.insert = [r](const Variant& doc) {
    r->Put("CreateUser", Variant(data::CurrentUserId()));
    r->Put("CreateDate", Variant(data::Now()));
    com::Call(doc, "Execute",
              "INSERT INTO events_event_reservations (FKEventId, FKDonorId, ReservationDate, Description, AmountPaid, "
              "CreateUser, CreateDate) VALUES (" +
                  Literal(*r, "FKEventId", icFOREIGN_KEY) + ", " + Literal(*r, "FKdonorId", icFOREIGN_KEY) + ", " +
                  Literal(*r, "ReservationDate", icDATE) + ", " + Literal(*r, "Description", icSTRING) + ", " +
                  Literal(*r, "AmountPaid", icNUMBER) + ", " + Literal(*r, "CreateUser", icNUMBER) + ", " +
                  Literal(*r, "CreateDate", icDATE) + ")");
  };
  save.edit = [r](const Variant& doc) {
    // Leaving here keeps the old LastUpdate stamps too, so a change to the booked activities alone
    // does not show in them.
    if (!r->IsDirty()) return;  // only its lines changed
    r->Put("LastUpdateUser", Variant(data::CurrentUserId()));
    r->Put("LastUpdateDate", Variant(data::Now()));
    com::Call(doc, "Execute",
              "UPDATE events_event_reservations SET FKEventId = " + Literal(*r, "FKEventId", icFOREIGN_KEY) +
                  ", FKDonorId = " + Literal(*r, "FKdonorId", icFOREIGN_KEY) + ", ReservationDate = " +
                  Literal(*r, "ReservationDate", icDATE) + ", Description = " + Literal(*r, "Description", icSTRING) +
                  ", AmountPaid = " + Literal(*r, "AmountPaid", icNUMBER) +
                  ", LastUpdateUser = " + Literal(*r, "LastUpdateUser", icNUMBER) + ", LastUpdateDate = " +
                  Literal(*r, "LastUpdateDate", icDATE) + " WHERE Id = " + std::to_string(r->Int("Id")));
  };
  // Lets a change to the booked activities count although the reservation's own fields are
  // untouched.
  save.childrenChanged = [&lines] { return lines.Changed(); };
  // A new reservation's note goes before its lines.
  save.children = [&](const Variant& doc, const Variant& key) {
    if (isNew)
      ReservationNote("Reservation Added For Event: ", "Added", eventId, r->Int("FKdonorId"),
                      r->Field("ReservationDate"));
    // The id comes from the save's key and not from the record, so the same line serves a new
    // reservation and an edited one.
    lines.Write(doc, key.ToInt32(), eventId);
  };
  // The lines learn of the success in a step of its own, apart from Write, because written
  // statements can still be undone until the commit.
  save.committed = [&lines] { lines.Committed(); };
  return data::SaveRecord(save);
}

bool EventsManage::DeleteEventReservation(const Variant& EventId, const Variant& ReservationId,
                                          const Variant& AddDeleteInteraction, const Variant& LockEvent,
                                          const Variant& DeleteDonations) {
  // Passes on the yes or no alone. A caller that needs the error behind a refusal must use
  // RemoveEventReservation, whose result also carries the failure.
  return RemoveEventReservation(EventId, ReservationId, AddDeleteInteraction, LockEvent, DeleteDonations).deleted;
}

// Its statements go in a transaction of its own, or join the caller's when one is open.
EventsManage::PartDeletion EventsManage::RemoveEventReservation(const Variant& EventId, const Variant& ReservationId,
                                                                const Variant& AddDeleteInteraction,
                                                                const Variant& LockEvent,
                                                                const Variant& DeleteDonations) {
  // Has three outcomes: deleted is set; failure is set; or neither, when a right is missing or the
  // reservation to be noted could not be found.
  PartDeletion out;
  if (!data::EditAllowed()) return out;
  // Left-out options mean: write the note, lock the event, keep the gifts.
  const auto flag = [](const Variant& v, bool omitted) { return v.IsMissing() ? omitted : v.Deref().ToBool(); };
  const bool note = flag(AddDeleteInteraction, true), lock = flag(LockEvent, true),
             deleteGifts = flag(DeleteDonations, false);
  // Taken before the conversion to a number, so the message in the catch below can quote an id
  // that does not convert.
  const std::string given = ReservationId.Deref().ToDisplayString();
  try {
    const std::int32_t id = ReservationId.Deref().ToInt32(), eventId = EventId.Deref().ToInt32();
    // Zero must stop here: gifts without a reservation carry FKReservationId = 0, so going on with
    // id 0 and DeleteDonations would pick all of those gifts for deletion.
    if (id == 0) {
      const std::string m = "Could not delete event reservation because event reservation id is not valid (reservationid=0)";
      com::Call(modkit::Shell(), "ErrorUnexpected", m);
      out.failure = com::ComError::FromNumber(1717, "EventsManage", m);
      return out;
    }
    // Deleting the gifts is the donations module's right: checked before anything starts.
    if (deleteGifts && !modkit::IsAllowed("donations/delete")) {
      modkit::NotAuthorized("delete donations");
      return out;
    }
    // Declared outside the transaction's block, so what LockEvent returns is held until the commit
    // or rollback is over. It stays empty when the caller asks for no lock.
    Variant held;
    if (lock) {
      held = data::LockEvent(eventId);
    }
    const std::string n = std::to_string(id);
    // Read for its note through the services' manager, which reports its own failure: with a
    // note to write, a reservation that is gone (or cannot be read) leaves everything.
    Variant found = Variant::Nothing();
    // Without a note the reservation is not read, and one that is already gone then still counts
    // as deleted, since the statements simply match no rows.
    if (note) {
      found = com::Call(Manage(), "GetEventReservation", id);
      if (!found.IsObject() || found.IsNothing()) return out;
    }
    const Variant doc = data::Document();
    {
      benivo::DocumentTransaction t(doc);
      // The gifts are found by their link to the reservation, so this has to come before anything
      // clears that link or removes the row.
      if (deleteGifts && !data::DeleteGifts(data::Ids(doc, "SELECT Id FROM donor_gifts WHERE FKReservationId = " + n))) {
        // A gift the donations module keeps (it has told the user why) would stay tied to a
        // reservation that is gone: nothing is deleted, and a caller's transaction is undone too.
        t.Rollback();
        out.failure = com::ComError::FromNumber(1717, "EventsManage",
                                                "Event reservation could not be deleted (reservationid=" + given +
                                                    ", err=a linked gift was not deleted)");
        return out;
      }
      // Gifts that are kept lose their link instead, so none points to a reservation that no
      // longer exists.
      if (!deleteGifts)
        com::Call(doc, "Execute", "UPDATE donor_gifts SET FKReservationId = 0 WHERE FKReservationId = " + n);
      // The booked activities go before the reservation they belong to, so no step leaves lines
      // without their parent.
      com::Call(doc, "Execute", "DELETE FROM events_event_reservations_activities WHERE FKReservationId = " + n);
      com::Call(doc, "Execute", "DELETE FROM events_event_reservations WHERE Id = " + n);
      // The row is gone by now, so the donor and date come from the copy read earlier. The note is
      // written before the commit and so belongs to the same transaction as the deletion.
      if (note)
        ReservationNote("Reservation Removed From Event: ", "Removed", eventId, com::Get(found, "FKdonorId").ToInt32(),
                        com::Get(found, "ReservationDate"));
      t.Commit();
    }
    // Set after the commit, so an error in any earlier step leaves it false.
    out.deleted = true;
    return out;
  } catch (const com::ComError& e) {
    com::Call(modkit::Shell(), "ErrorUnexpected",
              "Event reservation could not be deleted (reservationid=" + given + ", err=" + e.description() + ")",
              std::int32_t{1717});
    // The error goes back to the caller as well as to the user, so a larger deletion that includes
    // this one can tell why it failed.
    out.failure = e;
    return out;
  }
}

bool EventsManage::IsValidEventReservationAction(const Variant& EventReservationId, const Variant& Action,
                                                 Variant& errormessage, Variant& EventReservationObject) {
  static constexpr data::ActionVerb kVerbs[] = {{EventsActions::Create, "Create"},
                                                {EventsActions::View, "View"},
                                                {EventsActions::Edit, "Edit"},
                                                {EventsActions::Delete, "Delete"},
                                                {EventsActions::EditReservationActivities, "change the activities for"}};
  // Changing a reservation's activities checks nothing here: its page asks what it needs.
  const auto reason = [](std::int32_t action, std::int32_t, const Variant&) -> std::optional<std::string> {
    // Empty text means there is no objection and settles the action; nullopt leaves the other
    // actions to the checks of ValidAction.
    if (action == EventsActions::EditReservationActivities) return std::string();
    return std::nullopt;
  };
  // An existing reservation is read through the services' manager, while one for Create is made
  // here with event id 0. Both validation and the save refuse that id, so the page must set the
  // event first.
  return data::ValidAction(
      "event reservation", kVerbs, EventReservationId, Action,
      [](std::int32_t id) { return com::Call(Manage(), "GetEventReservation", id); },
      [this] { return GetNewEventReservation(Variant(std::int32_t{0})); }, errormessage, EventReservationObject,
      reason);
}

// Gives one row per booked activity, with the reservation's columns repeated. A reservation with 3
// activities and payments of 40 and 60 gives 3 rows, each showing payments of 100, so a reader
// must not add that column up over the rows. One without activities gives a single row whose
// activity columns are Null.
std::string EventsManage::ReservationRecordSetSql(std::int32_t eventId, const std::string& orderBy,
                                                  const std::string& filterBy, bool sqlServer) {
  const std::string event = kit::VToSQL(Variant(eventId), icFOREIGN_KEY);
  // The filter goes into both the subquery and the outer query, so it can use just the aliases
  // they share. The blank at its end keeps it apart from the GROUP BY that follows.
  const std::string filter = filterBy.empty() ? std::string() : " AND " + filterBy + " ";
  // Payments are summed in a subquery because joining them beside the activities would multiply
  // them: 3 activities and 2 payments make 6 rows, and 40 + 60 would become 300. Asking for
  // dg.deleted = 0 also drops reservations without gifts from this part.
  const std::string payments =
      std::string("(SELECT eer.Id As Id, ") +
      (sqlServer ? "IsNull(SUM(actualAmount),0) As DonationPaymentsAmount "
                 : "IIf(IsNull(SUM(actualAmount)),0,SUM(actualAmount)) As DonationPaymentsAmount ") +
      "FROM (((events_event_reservations eer LEFT JOIN donor_donors dd ON eer.FKDonorId = dd.Id) "
      "LEFT JOIN donor_gifts dg ON eer.Id = dg.FKReservationId) LEFT JOIN donor_gifts_payments dgp ON dg.Id = "
      "dgp.giftId) "
      "WHERE eer.FKEventId=" +
      event + " AND dg.deleted = 0 " + filter + "GROUP BY eer.Id)";
  // The left join brings back the reservations the subquery dropped, with Null payments that are
  // turned into 0. SQL Server's IsNull takes a replacement value, while the one in Access just
  // tests, hence the IIf form for the other database.
  std::string sql =
      std::string(
          "SELECT eer.Id As ReservationId, eer.FKDonorId As ReservationDonorId, eer.ReservationDate As "
          "ReservationDate, "
          "eer.Description As ReservationDescription, eer.AmountPaid As ReservationAmountPaid, ") +
      (sqlServer
           ? "IsNull(ReservationPayments.DonationPaymentsAmount,0) As ReservationPayments, "
           : "IIf(IsNull(ReservationPayments.DonationPaymentsAmount),0,ReservationPayments.DonationPaymentsAmount) As "
             "ReservationPayments, ") +
      "eera.Id As ReservationActivityId, eera.FKActivityId As ReservationActivityActivityId, "
      "eera.Quantity As ReservationActivityQuantity, eera.Price As ReservationActivityPrice, "
      "eera.ReservationInfo As ReservationActivityReservationInfo, eera.Notes As ReservationActivityNotes, "
      "eea.Id As ActivityId, eea.Name As ActivityName, dd.Id As DonorId, dd.display As DonorName "
      "FROM ((((events_event_reservations eer LEFT JOIN " +
      payments +
      " As ReservationPayments ON eer.Id = ReservationPayments.Id) "
      "LEFT JOIN events_event_reservations_activities eera ON eer.id = eera.FKReservationId) "
      "LEFT JOIN events_event_activities eea ON eera.FKActivityID = eea.Id) "
      "LEFT JOIN donor_donors dd ON eer.FKDonorId = dd.Id) "
      "WHERE eer.FKEventId=" +
      event + " " + filter;
  // There is no default ordering: without one from the caller the rows come in whatever order the
  // database returns them.
  return orderBy.empty() ? sql : sql + " ORDER BY " + orderBy;
}

Variant EventsManage::GetEventReservationAndActivitiesRecordSet(const Variant& EventId, const Variant& OrderBy,
                                                                const Variant& FilterBy) {
  try {
    // Both texts are trimmed and checked before the SQL is built, because ReservationRecordSetSql
    // inserts them as they are.
    const std::string order = Given(OrderBy), filter = Given(FilterBy);
    // The filter stands in the payments' subquery too: the reservation's and donor's columns only.
    if (!filter.empty() && !data::FragmentAccepted(filter, data::FragmentGrammar::Filter, {"eer", "dd"}))
      com::Raise(5, "EventsManage", "The filter is not valid: " + filter);
    // The ordering stands in the outer query alone, so unlike the filter it may also name the
    // activities and the summed payments.
    if (!order.empty() && !data::FragmentAccepted(order, data::FragmentGrammar::Ordering,
                                                  {"eer", "eera", "eea", "dd", "ReservationPayments"}))
      com::Raise(5, "EventsManage", "The ordering is not valid: " + order);
    return com::Call(
        data::Document(), "GetDataSet",
        ReservationRecordSetSql(EventId.Deref().ToInt32(), order, filter, benivo::modCommon::IsSqlServerDocument()));
  } catch (const com::ComError& e) {
    // A refused filter or ordering is meant to end like a failed query: it is reported, and the
    // caller gets an empty variant in place of a record set.
    data::ReportFailure("GetEventReservationAndActivitiesRecordSet", e.description());
    return {};
  }
}

}  // namespace events
