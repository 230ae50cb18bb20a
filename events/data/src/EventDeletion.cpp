// Deleting an event with everything recorded against it (see data/EventsManage.h).
//
// The cascade is one document transaction under the event's lock: the event's actions
// assignments, the gifts (deleted through the donations module, whose right is checked before
// anything starts, or unlinked), the activities, participants and their groups, reservations and
// their booked activities, expenses, tasks and the event's row; each step of the cascade takes the
// event's lock again for its own statements. A failing step, or a gift the
// donations module declines to delete, rolls everything back, the assignments with it, and
// answers false.
#include <algorithm>

#include "Gifts.h"
#include "com/error.h"
#include "com/late.h"
#include "data/EventsManage.h"
#include "data/RecordSave.h"
#include "kit/Common.h"
#include "kit/Interactions.h"
#include "modkit/HostLink.h"
#include "procedures/common.h"
#include "procedures/document_transaction.h"

namespace events {

using com::Variant;

namespace {

bool SqlServer() {
  return com::Call(com::Get(kit::RequireApplication(), "Provider"), "GetDocumentType").ToInt32() == 1;
}

}  // namespace

// The statements of the cascade for event `id`, in order, for the open dialect; the gifts'
// part (unlinking) only when they are kept.
std::vector<EventDeleteStatement> EventDeleteStatements(std::int32_t id, bool keepGifts, bool sqlServer) {
  const std::string n = std::to_string(id);
  std::vector<EventDeleteStatement> s;
  if (keepGifts) {
    s.push_back({"", "UPDATE donor_gifts SET FKEventId = 0 WHERE FKEventId = " + n});
    s.push_back({"", sqlServer ? "UPDATE donor_gifts SET FKReservationId = 0 FROM donor_gifts INNER JOIN "
                                 "events_event_reservations ON donor_gifts.FKReservationId = "
                                 "events_event_reservations.Id WHERE events_event_reservations.FKEventId = " + n
                               : "UPDATE donor_gifts INNER JOIN events_event_reservations ON donor_gifts.FKReservationId = "
                                 "events_event_reservations.Id SET FKReservationId = 0 WHERE "
                                 "events_event_reservations.FKEventId = " + n});
  }
  s.push_back({"DeleteEventActivities", "DELETE FROM events_event_activities WHERE FKEventId = " + n});
  s.push_back({"DeleteEventParticipants", "DELETE FROM events_event_participants_groups WHERE FKEventId = " + n});
  s.push_back({"DeleteEventParticipants", "DELETE FROM events_event_participants WHERE FKEventId = " + n});
  s.push_back({"DeleteEventReservations",
               sqlServer ? "DELETE events_event_reservations_activities FROM events_event_reservations_activities LEFT "
                           "JOIN events_event_reservations ON events_event_reservations_activities.FKReservationId = "
                           "events_event_reservations.Id WHERE events_event_reservations.FKEventId = " + n
                         : "DELETE DISTINCTROW events_event_reservations_activities.* FROM "
                           "events_event_reservations_activities LEFT JOIN events_event_reservations ON "
                           "events_event_reservations_activities.FKReservationId = events_event_reservations.Id WHERE "
                           "events_event_reservations.FKEventId = " + n});
  s.push_back({"DeleteEventReservations", "DELETE FROM events_event_reservations WHERE FKEventId = " + n});
  s.push_back({"DeleteEventExpenses", "DELETE FROM events_event_expenses WHERE FKEventId = " + n});
  s.push_back({"DeleteEventTasks", "DELETE FROM events_event_tasks WHERE FKEventId = " + n});
  s.push_back({"", "DELETE FROM events_event_info WHERE Id = " + n});
  return s;
}

namespace {

// A step of the cascade that failed: it has told its own failure, and the cascade is undone.
struct StepFailed {};

// Runs one step of the cascade for event `id`; a failure in it is told under the step's name. A
// named step takes the event's lock again for its own duration: the same user is granted it
// again, and dropping this handle leaves the deletion's own lock in place.
template <class F>
void Step(const std::string& name, std::int32_t id, F&& work) {
  if (name.empty()) return work();
  try {
    const Variant again = kit::GetLock("event", id);
    work();
  } catch (const com::ComError& e) {
    data::ReportFailure(name, e.description());
    throw StepFailed{};
  }
}

}  // namespace

bool EventsManage::DeleteEvent(const Variant& EventId, const Variant& DeleteAssociations) {
  if (!modkit::IsAllowed(kDeleteRight)) {
    com::Call(modkit::Shell(), "MsgBox",
              "Based on your current security settings, you are not authorized to delete an event.  Contact your "
              "database administrator",
              "Not Authorized To Delete Event");
    return false;
  }
  const std::string given = EventId.Deref().ToDisplayString();
  const auto report = [&](const std::string& description) {
    com::Call(modkit::Shell(), "ErrorUnexpected", "Event could not be deleted (event=" + given + ", err=" + description + ")",
              std::int32_t{1717});
    return false;
  };
  try {
    const std::int32_t id = EventId.Deref().ToInt32();
    if (id < 1) {
      com::Call(modkit::Shell(), "ErrorUnexpected",
                "Could not delete event because event id is not valid (eventid=" + std::to_string(id) + ")");
      return false;
    }
    // Deleting the gifts is the donations module's right, which its own delete checks: a gift it
    // refuses undoes the whole deletion below.
    const bool deleteGifts = !DeleteAssociations.IsMissing() && DeleteAssociations.Deref().ToBool();
    const Variant lock = data::LockEvent(id);
    const Variant doc = data::Document();
    {
      benivo::DocumentTransaction t(doc);
      // The actions assignments of the event, whichever donor they are for, first.
      kit::DeleteAssignments(Variant("Event"), Variant(std::to_string(id)), com::Missing());
      bool giftKept = false;
      if (deleteGifts)
        Step("DeleteEventDonations", id, [&] {
          const std::string n = kit::VToSQL(Variant(id), benivo::icNUMBER);
          std::vector<std::int32_t> gifts = data::Ids(doc, "SELECT Id FROM donor_gifts WHERE FKEventId = " + n);
          // A gift tied to the event both ways is deleted once: a second delete would record it
          // deleted twice.
          for (std::int32_t g :
               data::Ids(doc, "SELECT donor_gifts.Id FROM donor_gifts INNER JOIN events_event_reservations ON "
                              "donor_gifts.FKReservationId = events_event_reservations.Id WHERE "
                              "events_event_reservations.FKEventId = " + n + " AND donor_gifts.FKReservationId <> 0"))
            if (std::find(gifts.begin(), gifts.end(), g) == gifts.end()) gifts.push_back(g);
          giftKept = !data::DeleteGifts(gifts);
        });
      // A gift the donations module keeps (it has told the user why) would stay tied to an
      // event that is gone: the whole deletion is undone.
      if (giftKept) throw StepFailed{};
      // The statements in order, those of one step together under its lock.
      const std::vector<EventDeleteStatement> statements = EventDeleteStatements(id, !deleteGifts, SqlServer());
      for (std::size_t first = 0, end = 0; first < statements.size(); first = end) {
        const std::string& step = statements[first].step;
        for (end = first + 1; !step.empty() && end < statements.size() && statements[end].step == step;) ++end;
        Step(step, id, [&] {
          for (std::size_t k = first; k < end; ++k) com::Call(doc, "Execute", statements[k].sql);
        });
      }
      data::RefreshPages();
      t.Commit();
    }
    return true;
  } catch (const StepFailed&) {
    return false;
  } catch (const com::ComError& e) {
    return report(e.description());
  }
}

}  // namespace events
