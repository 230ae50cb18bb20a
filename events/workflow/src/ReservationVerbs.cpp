// The verbs on an event's reservations, their payments and their booked activities (see
// workflow/WorkflowEvents.h).
#include <cmath>
#include <optional>

#include "VerbFrame.h"
#include "com/error.h"
#include "kit/DataAccess.h"
#include "procedures/text.h"
#include "workflow/WorkflowEvents.h"

namespace events::workflow {

using namespace frame;

namespace {

// Leads the user from a request on a reservation to the page, dialog or wizard that carries it
// out. AddEventReservation prepares a new reservation and passes it to CreateEventReservation,
// which puts it in the session and opens the edit page. The payment verbs share one dialog, and
// the edit form can go on to StartReservationPayment, which fills the shell's clipboard for the
// donation wizard. The booked-activity verbs change the reservation object the page holds and mark
// the page modified, without calling the manager to save it. Verbs that only open a page release
// the event's lock before they do so.
constexpr const char* kNoActivities =
    "No activities have been added for this event.  You must add at least one activity for this event before you can "
    "add a reservation.";

// True when the event has an activity; otherwise the user is told.
bool HasActivities(std::int32_t eventId) {
  // Asks the manager for the activities at each call, so the answer is current, not one kept from
  // earlier.
  if (com::Get(com::Call(Manage(), "GetEventActivities", eventId), "Count").ToInt32() > 0) return true;
  MsgBox(kNoActivities, "No Event Activities");
  return false;
}

// Today's date, the time cut off.
Variant Today() {
  const double days = kit::Now().days;
  // Cuts toward zero on both sides, because an automation date keeps its time as a fraction even
  // when the day number is negative: 45000.75 becomes 45000 and -2.25 becomes -2. A plain floor
  // would turn -2.25 into -3, the day before.
  return Variant::FromDate(days >= 0 ? std::floor(days) : std::ceil(days));
}

// The booked-activity dialog on `activity` of `reservation`: the activity the page left when
// completed, else nothing.
std::optional<Variant> EditBookedActivity(const Variant& reservation, const Variant& activity, const char* title, const char* heading,
                        const char* action) {
  Variant dialog = Dialog("editeventreservationactivity");
  com::Put(dialog, "Title", std::string(title));
  com::Put(dialog, "Heading", std::string(heading));
  com::Put(dialog, "Action", std::string(action));
  com::Put(dialog, "EventId", com::Get(reservation, "FKEventId"));
  com::Put(dialog, "ReservationId", com::Get(reservation, "Id"));
  // Both the list and the activity go in by reference, so the dialog works on the reservation's
  // own objects and not on copies.
  com::PutRef(dialog, "EventReservationActivities", com::Get(reservation, "Activities"));
  com::PutRef(dialog, "EventReservationActivity", activity);
  if (!Completed(com::Call(dialog, "Create"))) return std::nullopt;
  // Read back from the dialog because the page may have stored a different object under this name;
  // the adding verb relies on that.
  return com::Get(dialog, "EventReservationActivity");
}

// The booked-activity verbs call this after changing the reservation in memory, so that the page
// counts as having unsaved changes.
void PageModified() { com::Call(com::Get(Shell(), "Page"), "SetModified"); }

}  // namespace

// Settles the event, then the donor, then builds the reservation and leaves the opening of the
// page to CreateEventReservation. The tab name takes effect here only when the donor was handed
// in; after a donor search it is merely passed on.
void WorkflowEvents::AddEventReservation(const Variant& EventId, Variant& DonorId, const Variant& TabName) {
  std::int32_t eventId = Whole(EventId);
  if (eventId == 0) {
    const auto chosen = frame::FindEvent("Add Event Reservation", "Find an Event For This Reservation",
                                         "Enter part or all of the event name you would like to find, then Click Next below.");
    if (!chosen) return;
    eventId = Whole(*chosen);
  }
  // Braces are needed: with parentheses this line would declare a function named `lock` and no
  // lock would be taken.
  EventLock lock{Variant(eventId)};
  // Tested before the donor is asked for, so the user does not search for a donor only to be
  // turned away.
  if (!HasActivities(eventId)) return;
  std::int32_t donorId = Whole(DonorId);
  if (donorId == 0) {
    Variant donors = com::Call(com::Get(DonorModule(), "Dialogs"), "NewDialog", std::string("getdonor"));
    com::Put(donors, "Title", std::string("Select Event Reservation Donor"));
    com::Put(donors, "Heading", std::string("Find Event Reservation Donor"));
    com::Put(donors, "Description", std::string("Enter part or all of the donor name you would like to use as the donor for "
                                                "this event reservation, then click Next below"));
    com::Put(donors, "AllowNew", true);
    com::Put(donors, "ShowAll", true);
    com::Put(donors, "AllowAdvanced", false);
    if (!Completed(com::Call(donors, "Create"))) return;
    donorId = Whole(com::Get(donors, "DonorId"));
    // Hands the chosen donor back to the caller through the reference. A caller that must not see
    // this has to pass a copy.
    DonorId.Deref() = Variant(donorId);
  } else {
    const std::string tab = benivo::TrimBlanks(Text(TabName));
    if (!tab.empty()) {
      SetSession("tabname", Variant(tab));
      // The filter is written before the page opens, so the reservation list can find it when it
      // is shown.
      if (tab == "events_reservations") FilterReservationsOnDonor(eventId, donorId);
    }
  }
  Variant reservation = com::Call(Manage(), "GetNewEventReservation", eventId);
  com::Put(reservation, "FKdonorId", donorId);
  com::Put(reservation, "ReservationDate", Today());
  // Let go before the next verb, which takes the event's lock for itself and releases it before
  // opening the page.
  lock.Release();
  // The first false skips the activity check already made above; the second opens the page by
  // navigation and not by closing a dialog.
  CreateEventReservation(Variant(eventId), reservation, TabName, Variant(false), Variant(false));
}

void WorkflowEvents::CreateEventReservation(const Variant& EventId, Variant& oEventReservation, const Variant& TabName,
                                            const Variant& CheckActivities, const Variant& InDialog) {
  EventLock lock(EventId);
  // Only an argument left out counts as a request to check. Empty, Null and False all skip the
  // check, since Truthy reads each of them as false.
  const bool check = CheckActivities.Deref().IsMissing() || Truthy(CheckActivities);
  if (check && !HasActivities(Whole(EventId))) return;
  std::string url = "quorvane://events/eventreservation-fulledit?action=new";
  if (Given(oEventReservation) && oEventReservation.Deref().IsObject()) {
    // The reservation travels through the session, and the address carries only its key. Without
    // an object neither is set, and for event 12 the address simply goes on from "action=new" to
    // "&eventid=12".
    SetSession("eventreservation", oEventReservation.Deref());
    url += "&persist=eventreservation";
  }
  url += "&eventid=" + std::to_string(Whole(EventId)) + "&tabname=" + UrlValue(TabName);
  lock.Release();
  // When called from a dialog, that dialog is closed with the address as its answer, and this verb
  // does not navigate itself.
  if (Truthy(InDialog)) com::Call(com::Get(Shell(), "Dialog"), "Close", url);
  else Navigate(url);
}

void WorkflowEvents::EditEventReservation(const Variant& EventId, const Variant& EventReservationId) {
  EventLock lock(EventId);
  bool shown = false;
  // No record is asked for, as the edit page gets only the ids. A refusal refreshes the pages only
  // if a message was shown.
  if (!Check("IsValidEventReservationAction", EventReservationId, EventsActions::Edit, nullptr, &shown)) {
    if (shown) ForceUpdate();
    return;
  }
  lock.Release();
  Navigate("quorvane://events/eventreservation-fulledit?id=" + std::to_string(Whole(EventReservationId)) +
           "&action=edit&eventid=" + std::to_string(Whole(EventId)));
}

void WorkflowEvents::DeleteEventReservation(const Variant& EventId, const Variant& EventReservationId,
                                            const Variant& DonorId) {
  // kEnd, because the dialog opened below deletes: without the lock the verb must stop here and
  // not go on to the check.
  EventLock lock(EventId, EventLock::kEnd);
  bool shown = false;
  if (!Check("IsValidEventReservationAction", EventReservationId, EventsActions::Delete, nullptr, &shown)) {
    if (shown) ForceUpdate();
    return;
  }
  Variant dialog = Dialog("deleteeventreservation");
  com::Put(dialog, "EventId", Whole(EventId));
  com::Put(dialog, "ReservationId", Whole(EventReservationId));
  com::Put(dialog, "DonorId", Whole(DonorId));
  if (Completed(com::Call(dialog, "Create"))) ForceUpdate();
}

// Takes no lock while the dialog is open; StartReservationPayment takes one when the user goes on
// to add a payment.
void WorkflowEvents::EditEventReservationPayments(const Variant& EventId, const Variant& EventReservationId) {
  Variant reservation;
  bool shown = false;
  if (!Check("IsValidEventReservationAction", EventReservationId, EventsActions::Edit, &reservation, &shown)) {
    if (shown) ForceUpdate();
    return;
  }
  Variant dialog = Dialog("editeventreservationpayments");
  com::Put(dialog, "Action", std::string("edit"));
  com::Put(dialog, "EventId", Whole(EventId));
  com::PutRef(dialog, "EventReservation", reservation);
  // ReturnAction is read only after a completed dialog. Completing it with any other action ends
  // the verb without a refresh.
  if (Completed(com::Call(dialog, "Create")) &&
      benivo::TrimBlanks(Text(com::Get(dialog, "ReturnAction"))) == "addpayment")
    StartReservationPayment(Whole(EventId), Whole(EventReservationId));
}

// Uses the same dialog as the edit verb, told apart by the "view" action, and checks for the View
// right instead of Edit. Here a completed dialog refreshes the pages.
void WorkflowEvents::ViewEventReservationPayments(const Variant& EventId, const Variant& EventReservationId) {
  Variant reservation;
  bool shown = false;
  if (!Check("IsValidEventReservationAction", EventReservationId, EventsActions::View, &reservation, &shown)) {
    if (shown) ForceUpdate();
    return;
  }
  Variant dialog = Dialog("editeventreservationpayments");
  com::Put(dialog, "Action", std::string("view"));
  com::Put(dialog, "EventId", Whole(EventId));
  com::PutRef(dialog, "EventReservation", reservation);
  if (Completed(com::Call(dialog, "Create"))) ForceUpdate();
}

void WorkflowEvents::StartReservationPayment(std::int32_t EventId, std::int32_t EventReservationId) {
  EventLock lock{Variant(EventId)};
  Variant reservation;
  bool shown = false;
  // Checked again although the calling verb has done so, because the payments dialog was open in
  // between and the reservation may have changed or gone.
  if (!Check("IsValidEventReservationAction", Variant(EventReservationId), EventsActions::Edit, &reservation, &shown)) {
    if (shown) ForceUpdate();
    return;
  }
  const Variant donorId = com::Get(reservation, "FKdonorId");
  const Variant donor = com::Call(com::Get(DonorModule(), "DonorManage"), "GetDonor", donorId);
  if (!donor.IsObject() || donor.IsNothing()) {
    MsgBox("The donor no longer exists.\r\n\r\nThe request to add a payment for the donor is no longer valid.\r\n"
           "Click OK to continue.",
           "Request Is Not Valid");
    ForceUpdate();
    return;
  }
  const Variant dialog = com::Get(Shell(), "Dialog");
  // Cleared first so that values left by an earlier use do not reach the wizard along with these.
  com::Call(dialog, "ClearClipboard");
  const Variant clip = com::Get(dialog, "ClipBoard");
  com::Put(clip, "Value", std::string("donorid"), donorId);
  com::Put(clip, "Value", std::string("donor-entitytype"), com::Get(donor, "EntityType"));
  com::Put(clip, "Value", std::string("donation-reservationId"), com::Get(reservation, "Id"));
  com::Put(clip, "Value", std::string("donation-return-to-caller"), std::string("true"));
  // Started last, since the clipboard has to be filled by then. The event's lock is still held
  // during this call.
  com::Call(com::Get(com::Get(com::Get(com::Get(App(), "Modules"), "Donation"), "Donations"), "Wizards"),
            "StartDonationWizard");
}

void WorkflowEvents::AddEventReservationActivity(const Variant& EventReservation) {
  const Variant reservation = EventReservation.Deref();
  bool shown = false;
  if (!Check("IsValidEventReservationAction", com::Get(reservation, "Id"), EventsActions::EditReservationActivities, nullptr, &shown)) {
    if (shown) ForceUpdate();
    return;
  }
  const Variant fresh = com::Call(Manage(), "GetNewEventReservationActivity", com::Get(reservation, "Id"));
  const auto activity =
      EditBookedActivity(reservation, fresh, "Add a Reservation Activity", "Add an activity to the reservation", "add");
  if (!activity) return;
  // The activity the page left under its name (the one handed in unless the page stored another).
  Variant key(std::int32_t{0});
  // The key goes in as 0 by reference, and whatever Add leaves in it becomes the activity's Id on
  // the next line. Setting the Id before Add would therefore store the 0.
  com::Call(com::Get(reservation, "Activities"), "Add", *activity, Variant::ByRef(key));
  com::Put(*activity, "Id", key);
  PageModified();
  ForceUpdate();
}

void WorkflowEvents::DeleteEventReservationActivity(const Variant& EventReservationActivityId,
                                                    const Variant& EventReservation) {
  const Variant reservation = EventReservation.Deref();
  bool shown = false;
  if (!Check("IsValidEventReservationAction", com::Get(reservation, "Id"), EventsActions::EditReservationActivities, nullptr, &shown)) {
    if (shown) ForceUpdate();
    return;
  }
  // The id is passed on as it came, without Whole, and serves as the key in the reservation's
  // list, matching the adding verb, which sets Id from that key.
  com::Call(com::Get(reservation, "Activities"), "RemoveByKey", EventReservationActivityId.Deref());
  PageModified();
  ForceUpdate();
}

void WorkflowEvents::EditEventReservationActivity(const Variant& EventReservationActivity,
                                                  const Variant& EventReservation) {
  const Variant reservation = EventReservation.Deref();
  bool shown = false;
  if (!Check("IsValidEventReservationAction", com::Get(reservation, "Id"), EventsActions::EditReservationActivities, nullptr, &shown)) {
    if (shown) ForceUpdate();
    return;
  }
  // Only completion is tested. The activity handed in is the object the dialog edits, so nothing
  // has to be added to the list again.
  if (!EditBookedActivity(reservation, EventReservationActivity.Deref(), "Edit the Reservation Activity",
                          "Edit the reservation activity", "edit"))
    return;
  PageModified();
  ForceUpdate();
}

}  // namespace events::workflow
