// The event reports and the event mailing (see workflow/WorkflowEvents.h), and the table of
// every verb's member.
#include "VerbFrame.h"
#include "workflow/WorkflowEvents.h"

namespace events::workflow {

using namespace frame;

namespace {
// Opens the event reports, starts the event mailing and publishes the class's verbs by name. The
// report verbs all go through ShowReport, which settles the event, asks the report service for an
// address and navigates to it. The mailing verb settles the event in the same way, collects its
// choices in a dialog and passes them to the manager. Neither path takes the event's lock. Table
// links the names that late-bound callers use to the members, including those defined in other
// source files of the class.
constexpr const char* kFindDescription =
    "Enter part or all of the event name you would like to find, then Click Next below. The event you choose will be "
    "used to generate a mailing list of donors participating in the event.";
}  // namespace

// Shared by the six report verbs. `title` is used only as the caption of the find-event dialog, so
// it is seen only when no event id came in; `key` names the report to the service.
void WorkflowEvents::ShowReport(const Variant& EventId, const char* title, const char* key) {
  // A local copy, so an event chosen below does not change the caller's variable. A given id keeps
  // its own variant type on the way to the report; Whole serves only to test it for zero.
  Variant eventId = EventId.Deref();
  if (Whole(eventId) == 0) {
    // Qualified because WorkflowEvents has a FindEvent member that would hide the shared dialog
    // function.
    const auto chosen = frame::FindEvent(title, "", "");
    if (!chosen) return;
    eventId = *chosen;
  }
  // No check and no lock: the id of an event that is gone goes to the report as it is.
  const Variant modules = com::Get(App(), "Modules");
  // The text is appended directly to the module's Path with no separator added, so Path has to end
  // in one: "C:/Events/" gives "C:/Events/Cache/Reports".
  const std::string folder = Text(com::Get(com::Get(modules, "Events"), "Path")) + "Cache/Reports";
  // The service answers with text that is used as an address as it stands. The report itself is
  // not produced in this verb; navigating to that address is the last step here.
  const Variant url =
      com::Call(com::Get(com::Get(modules, "Benivo"), "Reports"), "GetReportTaskString", std::string(key), folder, eventId);
  Navigate(Text(url));
}

// This verb and the five after it differ only in the caption and the report key they pass on. A
// new report needs a wrapper like these and an entry in Table if late-bound callers are to reach
// it.
void WorkflowEvents::ShowParticipantReport(const Variant& EventId) {
  ShowReport(EventId, "Show Event Participant List", "events-event-participant-list");
}
void WorkflowEvents::ShowReservationByActivityReport(const Variant& EventId) {
  ShowReport(EventId, "Show Event Reservation List By Activity", "events-event-reservation-list-by-activity");
}
void WorkflowEvents::ShowReservationReport(const Variant& EventId) {
  ShowReport(EventId, "Show Event Reservation List", "events-event-reservation-list");
}
void WorkflowEvents::ShowActivityReservationReport(const Variant& EventId) {
  ShowReport(EventId, "Show Event Reservations For Activity List", "events-event-activity-reservation-list");
}
void WorkflowEvents::ShowActivitySummaryReport(const Variant& EventId) {
  ShowReport(EventId, "Show Event Activity Summary", "events-event-activity-summary");
}
void WorkflowEvents::ShowSummaryReport(const Variant& EventId) {
  ShowReport(EventId, "Show Event Summary", "events-event-summary");
}

// An event id of 0, or one not given, asks for the event first, and a cancel there or in the
// mailing dialog ends the verb with nothing started. No validity check is made before the dialog
// opens.
void WorkflowEvents::SendEventMailing(const Variant& EventId) {
  std::int32_t eventId = Whole(EventId);
  if (eventId == 0) {
    const auto chosen = frame::FindEvent("Send Event Mailing", "Select an Event for the Mailing", kFindDescription);
    if (!chosen) return;
    eventId = Whole(*chosen);
  }
  Variant dialog = Dialog("sendeventmailing");
  com::Put(dialog, "EventId", eventId);
  if (!Completed(com::Call(dialog, "Create"))) return;
  // The choices are read back from the dialog after its Create has returned, so the controller
  // must stay alive until this call is made. The arguments go by position, and their order has to
  // match what the manager expects.
  com::Call(Manage(), "StartEventMailingProcess", eventId, com::Get(dialog, "Choice"), com::Get(dialog, "ParticipantStatuses"),
            com::Get(dialog, "InvitationGroups"), com::Get(dialog, "ReservationSponsorship"),
            com::Get(dialog, "ReservationNonSponsorship"), com::Get(dialog, "ActivityIds"));
  // Pages are refreshed once the manager's call has returned; an exception from that call would
  // skip the refresh.
  ForceUpdate();
}

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid and later calls get the same table. C++ guarantees that the static is initialised once
// even when threads arrive together.
const com::DispatchTable& WorkflowEvents::Table() const {
  using W = WorkflowEvents;
  // The quoted names are what late-bound callers ask for, so changing one breaks those callers
  // even though the code still compiles. ShowReport and StartReservationPayment are left out;
  // other members call them directly. A verb added to the class stays unreachable by name until it
  // has a line here.
  static const auto table = com::DispatchTable::Build<W>("WorkflowEvents")
                                .Method("ManageEvents", &W::ManageEvents)
                                .Method("CreateEvent", &W::CreateEvent)
                                .Method("EditEvent", &W::EditEvent)
                                .Method("ViewEvent", &W::ViewEvent)
                                .Method("CopyEvent", &W::CopyEvent)
                                .Method("AddEvent", &W::AddEvent)
                                .Method("DeleteEvent", &W::DeleteEvent)
                                .Method("FindEvent", &W::FindEvent)
                                .Method("AddEventExpense", &W::AddEventExpense)
                                .Method("EditEventExpense", &W::EditEventExpense)
                                .Method("DeleteEventExpense", &W::DeleteEventExpense)
                                .Method("AddEventParticipants", &W::AddEventParticipants)
                                .Method("AddEventParticipant", &W::AddEventParticipant)
                                .Method("AddEventReservation", &W::AddEventReservation)
                                .Method("CreateEventReservation", &W::CreateEventReservation)
                                .Method("EditEventReservation", &W::EditEventReservation)
                                .Method("DeleteEventReservation", &W::DeleteEventReservation)
                                .Method("EditEventReservationPayments", &W::EditEventReservationPayments)
                                .Method("ViewEventReservationPayments", &W::ViewEventReservationPayments)
                                .Method("EditEventParticipant", &W::EditEventParticipant)
                                .Method("DeleteEventParticipant", &W::DeleteEventParticipant)
                                .Method("AddEventParticipantReservation", &W::AddEventParticipantReservation)
                                .Method("ViewEventParticipantDonor", &W::ViewEventParticipantDonor)
                                .Method("EditEventParticipants", &W::EditEventParticipants)
                                .Method("DeleteEventParticipants", &W::DeleteEventParticipants)
                                .Method("AddEventActivity", &W::AddEventActivity)
                                .Method("EditEventActivity", &W::EditEventActivity)
                                .Method("DeleteEventActivity", &W::DeleteEventActivity)
                                .Method("CopyEventActivity", &W::CopyEventActivity)
                                .Method("AddEventActivityReservationField", &W::AddEventActivityReservationField)
                                .Method("EditEventActivityReservationField", &W::EditEventActivityReservationField)
                                .Method("DeleteEventActivityReservationField", &W::DeleteEventActivityReservationField)
                                .Method("EditEventActivityReservationFieldItems", &W::EditEventActivityReservationFieldItems)
                                .Method("AddEventReservationActivity", &W::AddEventReservationActivity)
                                .Method("DeleteEventReservationActivity", &W::DeleteEventReservationActivity)
                                .Method("EditEventReservationActivity", &W::EditEventReservationActivity)
                                .Method("AddEventTask", &W::AddEventTask)
                                .Method("EditEventTask", &W::EditEventTask)
                                .Method("DeleteEventTask", &W::DeleteEventTask)
                                .Method("CompleteEventTask", &W::CompleteEventTask)
                                .Method("ShowParticipantReport", &W::ShowParticipantReport)
                                .Method("ShowReservationByActivityReport", &W::ShowReservationByActivityReport)
                                .Method("ShowReservationReport", &W::ShowReservationReport)
                                .Method("ShowActivityReservationReport", &W::ShowActivityReservationReport)
                                .Method("ShowActivitySummaryReport", &W::ShowActivitySummaryReport)
                                .Method("ShowSummaryReport", &W::ShowSummaryReport)
                                .Method("SendEventMailing", &W::SendEventMailing)
                                .Done();
  return table;
}

}  // namespace events::workflow
