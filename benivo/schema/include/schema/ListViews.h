// The list views the step to schema 30 makes that no later step makes again: the server's two
// donor lists (`vw_donor_list_query_nosum`, the donor's columns with the group and mailing-list
// texts; `vw_donor_list_query`, with every giving figure too) and the reservations' donations
// (`vw_events_reservations_donations`, which reads the events add-in's tables), shared by the
// step and new databases.
#pragma once

#include <string>
#include <vector>

#include "schema/RowSources.h"
#include "schema/Target.h"

namespace benivo::schema {

// A gift's donor's name and address columns as the list views give them (29, the description
// as `donorDescription`).
std::vector<std::string> ListDonorNameColumns();

// The server's two donor lists, in the order they are made (a file's donor lists are the stored
// queries of the earlier steps).
std::vector<RowSource> DonorListViews();
// Donations that pay for no reservation, and one row per reservation with what its activities
// cost and what was paid for it; it reads the donation history and the add-in's tables.
RowSource ReservationsDonations(bool server);

// What a new database makes of them after its tables and row sources: on a server both donor
// lists (the full one reads the figures `InstallServerAggregateColumns` adds to its aggregates,
// schema/DonorAggregates.h), nothing on a file. The reservations' donations wait for the
// add-in's tables, which a new database does not have: `InstallReservationsDonations` makes it
// where they stand.
std::vector<RowSource> NewDatabaseListViews(bool server);
void InstallNewDatabaseListViews(const Target& target);
void InstallReservationsDonations(const Target& target);

}  // namespace benivo::schema
