// The verbs on an event's participants (see workflow/WorkflowEvents.h). A verb with
// ForceUpdate answers through it what the calling page reloads: true all (the request was stale
// and its message shown), false the row it saved or deleted (whatever the manager answered: a
// refusal is the manager's to tell), Null nothing (a cancel, a declined question, or a stale
// request without a message). The event's lock is held to the verb's end: when another user
// holds it the document tells the user, and the verb ends there, whether the report stops or
// returns (each of these verbs writes under the lock).
#include "VerbFrame.h"
#include "com/error.h"
#include "workflow/WorkflowEvents.h"

namespace events::workflow {

using namespace frame;

// Carries out requests on participants by opening the add-in's dialogs and, for a single edit or
// delete, by calling the events manager itself. The verbs that write take an EventLock and keep it
// until they return, so their dialogs run with the event locked. Those that act on one stored
// participant go through Check first, which also fetches the record, and end when it refuses. The
// outcome goes back in ForceUpdate where the verb has that parameter; the others call
// frame::ForceUpdate. A reservation for a participant is handed on to AddEventReservation, which
// takes its own lock.
void WorkflowEvents::AddEventParticipants(const Variant& EventId, Variant& ForceUpdate) {
  ForceUpdate.Deref() = Variant(false);
  EventLock lock(EventId, EventLock::kEnd);
  Variant dialog = Dialog("addeventparticipants");
  com::Put(dialog, "Title", std::string("Add Event Participants"));
  com::Put(dialog, "Heading", std::string());
  com::Put(dialog, "EventId", Whole(EventId));
  if (Completed(com::Call(dialog, "Create"))) ForceUpdate.Deref() = Variant(true);
}

// Two optional questions come before the real dialog: an event id that is zero or not given asks
// for the event, and a donor id that is zero or not given asks for the donor. With event 12 and
// donor 57 handed in, neither is asked. Cancelling at any step leaves ForceUpdate at the false set
// on entry.
void WorkflowEvents::AddEventParticipant(const Variant& EventId, Variant& ForceUpdate, const Variant& DonorId,
                                         const Variant& NavigateToEvent) {
  ForceUpdate.Deref() = Variant(false);
  std::int32_t eventId = Whole(EventId);
  if (eventId == 0) {
    // The frame:: prefix is needed because the class has a FindEvent of its own, which an
    // unqualified name would find first.
    const auto chosen = frame::FindEvent("Add as Event Participant", "Find an Event For This Participant",
                                         "Enter part or all of the event name you would like to find, then Click Next below.");
    if (!chosen) return;
    eventId = Whole(*chosen);
  }
  // Taken only now because the event may have been chosen just above; the lock has to be on the
  // final id, not on the 0 that came in.
  EventLock lock{Variant(eventId), EventLock::kEnd};
  std::int32_t donorId = Whole(DonorId);
  if (donorId == 0) {
    Variant donors = com::Call(com::Get(DonorModule(), "Dialogs"), "NewDialog", std::string("getdonor"));
    com::Put(donors, "Title", std::string("Choose a Donor"));
    com::Put(donors, "Heading", std::string("Find a Donor To Add As a Participant"));
    com::Put(donors, "AllowNew", true);
    com::Put(donors, "AllowAdvanced", true);
    if (!Completed(com::Call(donors, "Create"))) return;
    donorId = Whole(com::Get(donors, "DonorId"));
  }
  const Variant list = com::Call(Manage(), "GetNewEventParticipants");
  const Variant participant = com::Call(Manage(), "GetNewEventParticipant", eventId, donorId);
  // The list is keyed by the donor id as text, read back from the new participant: donor 57 gives
  // the key "57".
  Variant key{std::to_string(Whole(com::Get(participant, "FKdonorId")))};
  com::Call(list, "Add", participant, Variant::ByRef(key));
  Variant dialog = Dialog("addeventparticipant");
  com::Put(dialog, "Title", std::string("Add Event Participant"));
  com::Put(dialog, "EventId", eventId);
  com::PutRef(dialog, "EventParticipants", list);
  if (!Completed(com::Call(dialog, "Create"))) return;
  ForceUpdate.Deref() = Variant(true);
  // Reached only after a completed dialog. The event is opened through the module's published
  // Workflow object, and the lock is still held during that call because it lasts until the verb
  // returns.
  if (Truthy(NavigateToEvent)) {
    const Variant workflow = com::Call(com::Get(com::Get(App(), "Modules"), "Events"), "Objects", std::string("Workflow"));
    com::Call(com::Get(workflow, "Events"), "ViewEvent", eventId, std::string("events_participants"));
  }
}

void WorkflowEvents::EditEventParticipant(const Variant& EventId, const Variant& ParticipantId, Variant& ForceUpdate) {
  ForceUpdate.Deref() = Variant::Null();
  EventLock lock(EventId, EventLock::kEnd);
  Variant participant;
  bool shown = false;
  // On success `participant` holds the stored record, which the dialog and the update below both
  // use.
  if (!Check("IsValidEventParticipantAction", ParticipantId, EventsActions::Edit, &participant, &shown)) {
    if (shown) ForceUpdate.Deref() = Variant(true);
    return;
  }
  Variant dialog = Dialog("editeventparticipant");
  com::Put(dialog, "Action", std::string("edit"));
  // Passed by reference, so the object the dialog works on is the same one that
  // UpdateEventParticipant receives once the dialog completes. A copy here would lose the user's
  // edits.
  com::PutRef(dialog, "EventParticipant", participant);
  if (!Completed(com::Call(dialog, "Create"))) return;
  com::Call(Manage(), "UpdateEventParticipant", participant);
  ForceUpdate.Deref() = Variant(false);
}

void WorkflowEvents::DeleteEventParticipant(const Variant& EventId, const Variant& ParticipantId, Variant& ForceUpdate) {
  ForceUpdate.Deref() = Variant::Null();
  EventLock lock(EventId, EventLock::kEnd);
  Variant participant;
  bool shown = false;
  if (!Check("IsValidEventParticipantAction", ParticipantId, EventsActions::Delete, &participant, &shown)) {
    if (shown) ForceUpdate.Deref() = Variant(true);
    return;
  }
  std::string name;
  try {
    // The name only serves the question. A donor that comes back as nothing, or a COM error while
    // reading it, leaves `name` empty and the delete can still go on; exceptions of another type
    // are not caught here.
    const Variant donor = com::Call(com::Get(DonorModule(), "DonorManage"), "GetDonor", com::Get(participant, "FKdonorId"));
    if (donor.IsObject() && !donor.IsNothing()) name = Text(com::Get(donor, "Display"));
  } catch (const com::ComError&) {
    // no donor to name: the question asks without a name
  }
  const std::string question = name.empty() ? "Are you sure you want to delete this event participant?"
                                            : "Are you sure you want to remove " + name + " from the participant list?";
  // Anything but Yes ends the verb with ForceUpdate still Null, so the page reloads nothing.
  if (MsgPrompt(question, "Delete Participant") != kRetYes) return;
  com::Call(Manage(), "DeleteEventParticipant", Whole(EventId), Whole(ParticipantId));
  ForceUpdate.Deref() = Variant(false);
}

void WorkflowEvents::AddEventParticipantReservation(const Variant& ParticipantId) {
  Variant participant;
  bool shown = false;
  if (!Check("IsValidEventParticipantAction", ParticipantId, EventsActions::AddReservation, &participant, &shown)) {
    if (shown) frame::ForceUpdate();
    return;
  }
  // AddEventReservation takes the donor as a writable reference and stores a newly chosen donor in
  // it when the id is 0, so it needs a variable of its own to write to.
  Variant donor = com::Get(participant, "FKdonorId");  // a copy: the verb's changes stay there
  AddEventReservation(com::Get(participant, "FKEventId"), donor, Variant(std::string()));
}

void WorkflowEvents::ViewEventParticipantDonor(const Variant& ParticipantId) {
  Variant participant;
  bool shown = false;
  if (!Check("IsValidEventParticipantAction", ParticipantId, EventsActions::ViewDonor, &participant, &shown)) {
    if (shown) frame::ForceUpdate();
    return;
  }
  // The donor comes from the checked record, not from the caller: a participant whose FKdonorId is
  // 57 opens the address ending in "id=57".
  Navigate("quorvane://donor/details-donor?id=" + std::to_string(Whole(com::Get(participant, "FKdonorId"))));
}

// No validity check is made here; the event id and the caller's participant list go straight to
// the dialog, the list by reference. Having no ForceUpdate parameter, the verb refreshes the pages
// itself, and only when the dialog completes.
void WorkflowEvents::EditEventParticipants(const Variant& EventId, Variant& Participants) {
  EventLock lock(EventId, EventLock::kEnd);
  Variant dialog = Dialog("editeventparticipants");
  com::Put(dialog, "EventId", Whole(EventId));
  com::PutRef(dialog, "EventParticipants", Participants.Deref());
  if (Completed(com::Call(dialog, "Create"))) frame::ForceUpdate();
}

// The verb calls no manager method to delete; that is left to the dialog, which works on the
// caller's own list. ForceUpdate turns true only when the dialog completes, and a cancel keeps the
// false set first.
void WorkflowEvents::DeleteEventParticipants(const Variant& EventId, Variant& Participants, Variant& ForceUpdate) {
  ForceUpdate.Deref() = Variant(false);
  EventLock lock(EventId, EventLock::kEnd);
  Variant dialog = Dialog("deleteeventparticipants");
  com::Put(dialog, "EventId", Whole(EventId));
  com::PutRef(dialog, "EventParticipants", Participants.Deref());
  if (Completed(com::Call(dialog, "Create"))) ForceUpdate.Deref() = Variant(true);
}

}  // namespace events::workflow
