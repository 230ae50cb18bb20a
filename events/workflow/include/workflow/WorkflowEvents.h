// The events add-in's verbs, which pages reach as App.Modules.Events.Objects("Workflow").Events.
// Each turns a user's request into one of four outcomes: an events page in the main window, a
// dialog of the add-in, the event manager doing the work, or the user told that the request no
// longer applies. A verb on a stored record asks the manager whether the request still holds;
// a verb that may change an event holds the event's record lock ("event", its id) while it
// decides, and stops when another user holds it (the document has told the user who).
//
// Values appended to addresses are percent-encoded.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace events::workflow {

class WorkflowEvents : public com::Object {
 public:
  using Variant = com::Variant;

  // ---- events ----
  void ManageEvents();
  void CreateEvent(Variant& oEvent, const Variant& InDialog);
  void EditEvent(const Variant& EventId, Variant& EventSourceType);
  void ViewEvent(const Variant& EventId, const Variant& TabName, const Variant& DonorId);
  void CopyEvent(const Variant& EventId);
  void AddEvent();
  void DeleteEvent(const Variant& EventId);
  void FindEvent();

  // ---- expenses and tasks ----
  void AddEventExpense(const Variant& EventId, Variant& ForceUpdate);
  void EditEventExpense(const Variant& EventId, const Variant& ExpenseId);
  void DeleteEventExpense(const Variant& EventId, const Variant& ExpenseId);
  void AddEventTask(const Variant& EventId, Variant& ForceUpdate);
  void EditEventTask(const Variant& EventId, const Variant& TaskId);
  void DeleteEventTask(const Variant& EventId, const Variant& TaskId);
  void CompleteEventTask(const Variant& EventId, const Variant& TaskId);

  // ---- participants ----
  void AddEventParticipants(const Variant& EventId, Variant& ForceUpdate);
  void AddEventParticipant(const Variant& EventId, Variant& ForceUpdate, const Variant& DonorId,
                           const Variant& NavigateToEvent);
  void EditEventParticipant(const Variant& EventId, const Variant& ParticipantId, Variant& ForceUpdate);
  void DeleteEventParticipant(const Variant& EventId, const Variant& ParticipantId, Variant& ForceUpdate);
  void AddEventParticipantReservation(const Variant& ParticipantId);
  void ViewEventParticipantDonor(const Variant& ParticipantId);
  void EditEventParticipants(const Variant& EventId, Variant& Participants);
  void DeleteEventParticipants(const Variant& EventId, Variant& Participants, Variant& ForceUpdate);

  // ---- reservations ----
  void AddEventReservation(const Variant& EventId, Variant& DonorId, const Variant& TabName);
  void CreateEventReservation(const Variant& EventId, Variant& oEventReservation, const Variant& TabName,
                              const Variant& CheckActivities, const Variant& InDialog);
  void EditEventReservation(const Variant& EventId, const Variant& EventReservationId);
  void DeleteEventReservation(const Variant& EventId, const Variant& EventReservationId, const Variant& DonorId);
  void EditEventReservationPayments(const Variant& EventId, const Variant& EventReservationId);
  void ViewEventReservationPayments(const Variant& EventId, const Variant& EventReservationId);
  void AddEventReservationActivity(const Variant& EventReservation);
  void DeleteEventReservationActivity(const Variant& EventReservationActivityId, const Variant& EventReservation);
  void EditEventReservationActivity(const Variant& EventReservationActivity, const Variant& EventReservation);

  // ---- activities and their reservation fields ----
  void AddEventActivity(const Variant& EventId, const Variant& TabName);
  void EditEventActivity(const Variant& EventId, const Variant& ActivityId);
  void DeleteEventActivity(const Variant& EventId, const Variant& ActivityId);
  void CopyEventActivity(const Variant& EventId, const Variant& ActivityId);
  void AddEventActivityReservationField(const Variant& EventActivity);
  // With the activity given, a renamed field is re-keyed, and a rename to a name another field
  // has, or a rename or type change while reservations include the activity, is put back.
  void EditEventActivityReservationField(Variant& EventActivityReservationField, const Variant& EventActivity);
  void DeleteEventActivityReservationField(const Variant& EventActivityReservationFieldId, const Variant& EventActivity);
  void EditEventActivityReservationFieldItems(Variant& EventActivityReservationField, const Variant& EventActivity);

  // ---- reports and the mailing ----
  void ShowParticipantReport(const Variant& EventId);
  void ShowReservationByActivityReport(const Variant& EventId);
  void ShowReservationReport(const Variant& EventId);
  void ShowActivityReservationReport(const Variant& EventId);
  void ShowActivitySummaryReport(const Variant& EventId);
  void ShowSummaryReport(const Variant& EventId);
  void SendEventMailing(const Variant& EventId);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "WorkflowEvents"; }

 private:
  void StartReservationPayment(std::int32_t EventId, std::int32_t EventReservationId);
  void ShowReport(const Variant& EventId, const char* title, const char* key);
};

}  // namespace events::workflow
