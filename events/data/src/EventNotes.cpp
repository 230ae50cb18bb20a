// The interaction notes of an event's parts (see EventNotes.h).
#include "EventNotes.h"

#include "com/late.h"
#include "com/strings.h"
#include "data/RecordSave.h"
#include "kit/Common.h"
#include "kit/Interactions.h"
#include "procedures/money_text.h"

namespace events::data {

// Looks up what an event's notes need and writes them: Load fetches the event once per subject,
// and AddEventNote builds the HTML body and hands it to kit::AddNote. The loaded flag is set
// before the read, so a second call returns at once, whatever the first one found.
void EventNoteSubject::Load() {
  if (loaded) return;
  loaded = true;
  com::Date start{0};
  const com::Variant event = com::Call(com::Get(kit::GetEventsServices(), "EventsManage"), "GetEvent", eventId);
  if (event.IsObject() && !event.IsNothing()) {
    name = com::Get(event, "Name").ToDisplayString();
    start = com::Get(event, "StartDate").IsEmpty() ? com::Date{0} : com::Get(event, "StartDate").ToDate();
  }
  date = benivo::ShortDateText(start);
}

std::string SignedInUserName() {
  const com::Variant security = com::Get(kit::RequireApplication(), "Security");
  return com::Get(com::Call(com::Get(security, "Users"), "FromId", CurrentUserId()), "Name").ToDisplayString();
}

void AddEventNote(const std::string& title, const std::string& dateLabel, const std::string& date,
                  const std::string& by, std::int32_t reference, std::int32_t donorId) {
  // Only the date and the user's name are escaped here; dateLabel and by go into the markup as
  // they stand, so pass fixed text.
  const std::string body =
      dateLabel + ": " + com::EscapeMarkup(date) + " <br>" + by + " By: " + com::EscapeMarkup(SignedInUserName());
  kit::AddNote(com::Variant("Event"), com::Variant(title), com::Variant(body), com::Variant(reference),
               com::Variant(donorId));
}

}  // namespace events::data
