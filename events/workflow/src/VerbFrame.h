// What every verb of WorkflowEvents shares: the host's members it calls, the event's lock, the
// manager's validity check with the "Request Is Not Valid" message, and the dialogs by key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "com/late.h"
#include "com/variant.h"
#include "data/Event.h"

namespace events::workflow::frame {

using com::Variant;

inline constexpr std::int32_t kYesNo = 4, kRetYes = 6;

Variant App();
Variant Shell();
Variant Manage();  // the services' EventsManage
Variant Dialog(const std::string& key);  // a new controller of the add-in's factory
Variant DonorModule();  // App.Modules.donor
bool Given(const Variant& v);
std::int32_t Whole(const Variant& v);  // Missing, Empty and Null read as 0
bool Truthy(const Variant& v);
std::string Text(const Variant& v);

void Navigate(const std::string& url, bool ignoreEvent = false);
void MsgBox(const std::string& message, const std::string& title);
std::int32_t MsgPrompt(const std::string& message, const std::string& title);
void SetSession(const std::string& name, const Variant& value);  // objects by reference
void SetPreference(const std::string& name, const std::string& value);  // category "events"
// The reservation list of the event opens filtered on the donor's name ("name~" and the donor's
// display name, trimmed), sorted by date; nothing is written for a donor that is gone.
void FilterReservationsOnDonor(std::int32_t eventId, std::int32_t donorId);
void ForceUpdate();
bool Completed(const Variant& dialogAnswer);  // the dialog's Create() answered True

// The event's record lock, held while the object lives (Release lets it go earlier). When
// another user holds the lock the document tells the user, and its report, when it stops, ends
// the verb there. When the report returns, a verb that only opens a page goes on to its check
// (`kGoOn`; the managers take the lock again before they write); one that writes or deletes, or
// opens a dialog that does (`kEnd`), ends there all the same with 1000 "The event is locked by
// another user.", since going on would write over the other user's work.
class EventLock {
 public:
  enum Unheld { kGoOn, kEnd };
  explicit EventLock(const Variant& eventId, Unheld unheld = kGoOn);
  void Release() { lock_ = Variant(); }

 private:
  Variant lock_;
};

// IsValid<check>(id, action, message[, record]): true when the request holds; otherwise the
// message (when it is not blank) has been shown under "Request Is Not Valid", and *shown says
// whether it was. `record` receives the stored record when asked for.
inline constexpr const char* kClosingLine = "\r\nClick OK to continue.";
inline constexpr const char* kClosingSameLine = "  Click OK to continue.";
bool Check(const char* check, const Variant& id, std::int32_t action, Variant* record = nullptr, bool* shown = nullptr,
           const char* closing = kClosingLine);
// The manager's reason as the message box shows it: its "</br>" as line ends, then `closing`.
std::string NotValidText(const std::string& message, const char* closing = kClosingLine);

// The find-event dialog with its three texts; the event chosen, or nothing when cancelled.
std::optional<Variant> FindEvent(const std::string& title, const std::string& heading, const std::string& description);

// The text of a value for an address: percent-encoded.
std::string UrlValue(const Variant& v);

}  // namespace events::workflow::frame
