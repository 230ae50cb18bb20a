// The database tests' seed of dated events: a fixture of this build's back end with a date
// literal in its dialect and events by name and start.
#pragma once

#include <cstdio>
#include <string>

#include "fixture.h"

namespace events::testing {

class DatedEvents : public EventsDb {
 protected:
  // A date literal of the back end's dialect.
  std::string Date(int y, int m, int d) const {
    char text[32];
    if (SqlServer()) std::snprintf(text, sizeof text, "'%04d-%02d-%02d'", y, m, d);
    else std::snprintf(text, sizeof text, "#%02d/%02d/%04d#", m, d, y);
    return text;
  }
  // A new event; answers its id.
  std::string Event(const std::string& name, const std::string& start) {
    Sql("INSERT INTO events_event_info (Name, StartDateTime) VALUES ('" + name + "', " + start + ")");
    return Text("SELECT MAX(Id) FROM events_event_info");
  }
};

}  // namespace events::testing
