// The two reporting views of the events add-in's records, as the step to schema 30 makes them on
// an upgraded database and the add-in makes them where it is set up: `vw_events_events`, one row
// per event with its lookups and its counts and money, and `vw_events_donor_summary`, one row per
// donor with its events money. A view on the server, a stored query on a file.
#pragma once

#include <string>
#include <vector>

#include "schema/RowSources.h"

namespace benivo::schema {

// Both, in the order they are made (each CREATE statement whole).
std::vector<RowSource> EventsViews(bool server);
// One of them by name; empty for another name.
std::string EventsViewStatement(const std::string& name, bool server);

}  // namespace benivo::schema
