// The row sources a new database shares with the step to schema 31: on a server views, on a file
// stored queries, with the same columns in the same order. The step makes the others of its
// seven itself; these two read only tables every database has.
#pragma once

#include <string>
#include <vector>

#include "schema/Target.h"

namespace benivo::schema {

struct RowSource {
  std::string name;
  std::string create;
};

// The names behind a payment that came from the online fundraising service (4 columns).
RowSource IntegrationInformation(bool server);
// Every recurring profile with the receipts of its current period and of all time (the
// profile's columns and 6).
RowSource RecurringProfiles(bool server);

// Those two, as a new database makes them; each dropped first (tolerated as the target says).
std::vector<RowSource> SharedRowSources(bool server);
void InstallSharedRowSources(const Target& target);

}  // namespace benivo::schema
