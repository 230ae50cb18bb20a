// The two reporting views of the events add-in's records, as the step to schema 30 makes them on
// an upgraded database and the add-in makes them where it is set up: `vw_events_events`, one row
// per event with its lookups and its counts and money, and `vw_events_donor_summary`, one row per
// donor with its events money. A view on the server, a stored query on a file.
#pragma once

#include <string>
#include <vector>

#include "schema/RowSources.h"
#include "schema/Target.h"

namespace benivo::schema {

// Both, in the order they are made (each CREATE statement whole).
std::vector<RowSource> EventsViews(bool server);
// One of them by name; empty for another name.
std::string EventsViewStatement(const std::string& name, bool server);

// The indexes of a gift's event and reservation keys (`idx_FKEventId`, `idx_FKReservationId`),
// which every database has, whether or not the add-in is set up.
std::vector<std::string> GiftEventKeyIndexStatements(const Target& target);

}  // namespace benivo::schema
