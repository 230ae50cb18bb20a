// The verbs on the event itself and the reservation list's filter text (see
// workflow/WorkflowEvents.h).
#include "VerbFrame.h"
#include "net/url.h"
#include "procedures/text.h"
#include "workflow/WorkflowEvents.h"

namespace events::workflow {

using namespace frame;

void WorkflowEvents::ManageEvents() { Navigate("quorvane://events/events-view", true); }

// An event object handed in travels through the session, and "&persist=event" is added only in
// that case. When called from a dialog, the address is passed to the dialog's Close instead of
// being navigated to here.
void WorkflowEvents::CreateEvent(Variant& oEvent, const Variant& InDialog) {
  std::string url = "quorvane://events/event-fulledit?action=new";
  if (Given(oEvent) && oEvent.Deref().IsObject()) {
    SetSession("event", oEvent.Deref());
    url += "&persist=event";
  }
  if (Truthy(InDialog)) com::Call(com::Get(Shell(), "Dialog"), "Close", url);
  else Navigate(url);
}

void WorkflowEvents::EditEvent(const Variant& EventId, Variant& EventSourceType) {
  // CopyEvent passes "copy", which gives "&actiontype=copy"; without a source type the address has
  // no such part.
  const std::string suffix = Given(EventSourceType) ? "&actiontype=" + UrlValue(EventSourceType) : "";
  EventLock lock(EventId);
  bool shown = false;
  if (!Check("IsValidEventAction", EventId, EventsActions::Edit, nullptr, &shown)) {
    if (shown) ForceUpdate();
    return;
  }
  lock.Release();
  Navigate("quorvane://events/event-fulledit?id=" + std::to_string(Whole(EventId)) + "&action=edit" + suffix);
}

// Takes no lock, unlike the verbs that edit, copy or delete. Session values are touched only after
// the check passes, so a refused request leaves them alone.
void WorkflowEvents::ViewEvent(const Variant& EventId, const Variant& TabName, const Variant& DonorId) {
  bool shown = false;
  if (!Check("IsValidEventAction", EventId, EventsActions::View, nullptr, &shown)) {
    if (shown) ForceUpdate();
    return;
  }
  const std::string id = std::to_string(Whole(EventId));
  // Blanks the remembered participant row, id and list state for this event only: for event 7 the
  // keys end in "-7".
  for (const char* name : {"eventdetailsparticipants-lastselectedrow-", "eventdetailsparticipants-lastselectedid-",
                           "eventdetailsparticipants-lastliststate-"})
    SetSession(name + id, Variant(std::string()));
  const std::string tab = benivo::TrimBlanks(Text(TabName));
  // A blank tab name leaves the session's "tabname" as it was. The donor filter needs both the
  // exact tab "events_reservations" and a donor id other than 0, and is set before the page opens.
  if (!tab.empty()) {
    SetSession("tabname", Variant(tab));
    if (tab == "events_reservations" && Whole(DonorId) != 0) FilterReservationsOnDonor(Whole(EventId), Whole(DonorId));
  }
  Navigate("quorvane://events/event-details?id=" + id, true);
}

void WorkflowEvents::CopyEvent(const Variant& EventId) {
  EventLock lock(EventId);
  bool shown = false;
  if (!Check("IsValidEventAction", EventId, EventsActions::Copy, nullptr, &shown)) {
    if (shown) ForceUpdate();
    return;
  }
  Variant dialog = Dialog("copyevent");
  com::PutRef(dialog, "EventInfo", com::Call(Manage(), "GetEvent", Whole(EventId)));
  if (!Completed(com::Call(dialog, "Create"))) return;
  const std::int32_t copy = Whole(com::Get(dialog, "NewEventId"));
  // An id of 0 means there is no new event to open, even though the dialog completed.
  if (copy == 0) return;
  // The lock is on the source event, which is finished with; EditEvent takes its own lock on the
  // copy.
  lock.Release();
  // A named variable is needed because EditEvent takes this argument by non-const reference.
  Variant type{std::string("copy")};
  EditEvent(Variant(copy), type);
}

void WorkflowEvents::AddEvent() {
  Variant dialog = Dialog("addevent");
  com::Put(dialog, "Title", std::string("Add an Event"));
  com::Put(dialog, "Heading", std::string("Add an Event"));
  com::Put(dialog, "Description", std::string("Add an event by providing some information."));
  com::PutRef(dialog, "EventInfo", com::Call(Manage(), "GetNewEvent"));
  if (Completed(com::Call(dialog, "Create"))) ForceUpdate();
}

// The verb only checks the request and passes the id on; the deleting is left to the dialog, and
// the page is refreshed only if that completes.
void WorkflowEvents::DeleteEvent(const Variant& EventId) {
  EventLock lock(EventId, EventLock::kEnd);
  bool shown = false;
  if (!Check("IsValidEventAction", EventId, EventsActions::Delete, nullptr, &shown)) {
    if (shown) ForceUpdate();
    return;
  }
  Variant dialog = Dialog("deleteevent");
  com::Put(dialog, "EventId", Whole(EventId));
  if (Completed(com::Call(dialog, "Create"))) ForceUpdate();
}

void WorkflowEvents::FindEvent() {
  // The frame:: prefix is required, since a plain FindEvent would name this member function. The
  // blank tab and donor 0 passed on make ViewEvent skip its tab and filter steps.
  const auto found = frame::FindEvent("Find an Event", "", "");
  if (!found) return;
  ViewEvent(*found, Variant(std::string()), Variant(0));
}

}  // namespace events::workflow
