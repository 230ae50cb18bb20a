// The verbs' shared frame (see VerbFrame.h).
#include "VerbFrame.h"

#include "com/strings.h"
#include "kit/Common.h"
#include "kit/DataAccess.h"
#include "modkit/DialogController.h"
#include "modkit/HostLink.h"
#include "net/url.h"
#include "procedures/text.h"
#include "workflow/EventsDialogs.h"

namespace events::workflow::frame {

// Gives the verbs short calls into the host, which is reached by late binding from the application
// object. App, Shell, Manage and DonorModule look their object up at each call and keep nothing
// between calls. Whole and Truthy build on Given, so a value that is not there reads as 0 or false
// instead of being converted. Check and FindEvent combine these helpers into the validity test and
// the event search that the verbs begin with.
Variant App() { return kit::RequireApplication(); }
Variant Shell() { return com::Get(App(), "Shell"); }
Variant Manage() { return com::Get(kit::GetEventsServices(), "EventsManage"); }
Variant Dialog(const std::string& key) { return NewEventsDialog(key); }
Variant DonorModule() { return com::Get(com::Get(App(), "Modules"), "donor"); }

// Looks only at the kind of value behind the reference; an empty string or a zero still counts as
// given.
bool Given(const Variant& v) {
  const Variant& d = v.Deref();
  return !d.IsMissing() && !d.IsEmpty() && !d.IsNull();
}
std::int32_t Whole(const Variant& v) { return Given(v) ? v.Deref().ToInt32() : 0; }
bool Truthy(const Variant& v) { return Given(v) && v.Deref().ToBool(); }
std::string Text(const Variant& v) { return modkit::Text(v); }

void Navigate(const std::string& url, bool ignoreEvent) {
  // The extra argument is sent only when wanted; otherwise the host is called with the address
  // alone.
  if (ignoreEvent) com::Call(Shell(), "Navigate", url, true);
  else com::Call(Shell(), "Navigate", url);
}
void MsgBox(const std::string& message, const std::string& title) { com::Call(Shell(), "MsgBox", message, title); }
std::int32_t MsgPrompt(const std::string& message, const std::string& title) {
  return com::Call(Shell(), "MsgPrompt", message, kYesNo, title).ToInt32();
}
void SetSession(const std::string& name, const Variant& value) {
  const Variant session = com::Get(App(), "Session");
  if (value.Deref().IsObject()) com::PutRef(session, "Value", name, value.Deref());
  else com::Put(session, "Value", name, value.Deref());
}
void SetPreference(const std::string& name, const std::string& value) {
  com::Put(kit::Document(), "Preferences", std::string("events"), name, value);
}
void FilterReservationsOnDonor(std::int32_t eventId, std::int32_t donorId) {
  const Variant donor =
      com::Call(com::Get(DonorModule(), "DonorManage"), "GetSmallDonor", donorId);
  if (!donor.IsObject() || donor.IsNothing()) return;
  const std::string id = std::to_string(eventId);
  // For event 12 and a donor shown as " Oak Society ", this writes "name~Oak Society" under
  // "reservation-list-filter-12". The event id in the key keeps the settings of different events
  // apart.
  SetPreference("reservation-list-filter-" + id, "name~" + benivo::TrimBlanks(Text(com::Get(donor, "Display"))));
  SetPreference("reservation-list-sortby-" + id, "date");
}
void ForceUpdate() { kit::RefreshPages(); }
bool Completed(const Variant& answer) { return modkit::IsTrueReturn(answer); }

EventLock::EventLock(const Variant& eventId, Unheld unheld)
    : lock_(unheld == kEnd ? kit::HeldLock("event", Whole(eventId), "WorkflowEvents", "The event is locked by another user.")
                           : kit::GetLock("event", Whole(eventId))) {}

std::string NotValidText(const std::string& message, const char* closing) {
  std::string text;
  for (std::size_t i = 0; i < message.size();) {
    // Five is the length of "</br>". Near the end compare takes only what is left, so a cut-off
    // tag is copied as plain text. "Gone.</br>Retry" becomes "Gone.", a line end and "Retry", then
    // the closing text.
    if (message.compare(i, 5, "</br>") == 0) {
      text += "\r\n";
      i += 5;
    } else {
      text += message[i++];
    }
  }
  return text + closing;
}

bool Check(const char* check, const Variant& id, std::int32_t action, Variant* record, bool* shown, const char* closing) {
  Variant message{std::string()};
  // The record argument is added only when the caller wants the record; passing nullptr makes the
  // shorter call.
  const Variant answer = record ? com::Call(Manage(), check, id.Deref(), action, Variant::ByRef(message), Variant::ByRef(*record))
                                : com::Call(Manage(), check, id.Deref(), action, Variant::ByRef(message));
  // Cleared before the answer is looked at, so callers get false both on success and on a refusal
  // with a blank reason.
  if (shown) *shown = false;
  if (answer.ToBool()) return true;
  const std::string reason = Text(message);
  if (!benivo::TrimBlanks(reason).empty()) {
    MsgBox(NotValidText(reason, closing), "Request Is Not Valid");
    if (shown) *shown = true;
  }
  return false;
}

std::optional<Variant> FindEvent(const std::string& title, const std::string& heading, const std::string& description) {
  Variant dialog = Dialog("findevent");
  com::Put(dialog, "Title", title);
  // An empty heading or description is not sent, which leaves the dialog's own value in place.
  if (!heading.empty()) com::Put(dialog, "Heading", heading);
  if (!description.empty()) com::Put(dialog, "Description", description);
  if (!Completed(com::Call(dialog, "Create"))) return std::nullopt;
  return com::Get(dialog, "EventId");
}

std::string UrlValue(const Variant& v) { return net::PercentEncode(Text(v)); }

}  // namespace events::workflow::frame
