// The interaction notes an event's parts leave on a donor's record (adding a donor to an event's
// participants or reservations, and removing one): a note of the actions module in the group
// "Event", referencing the event. The body is HTML, so the texts that go into it are escaped.
#pragma once

#include <cstdint>
#include <string>

namespace events::data {

// The event's name and the short date text of its start, read once through the event manager
// of the services object; an empty name and the zero date when the event cannot be read.
struct EventNoteSubject {
  std::int32_t eventId = 0;
  bool loaded = false;
  std::string name, date;
  void Load();
};

// Writes the note `title` on the record of `donorId`, referencing `reference`, with the body
// "<dateLabel>: <date> <br><by> By: <the signed-in user's name>".
void AddEventNote(const std::string& title, const std::string& dateLabel, const std::string& date,
                  const std::string& by, std::int32_t reference, std::int32_t donorId);

// The name of the signed-in user (Security.Users.FromId(CurrentUser.Id).Name).
std::string SignedInUserName();

}  // namespace events::data
