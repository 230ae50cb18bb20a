// The states a new database offers for an address: the empty "no state" item (id 1), then the
// United States' states, the District of Columbia and the territories, each by its two-letter
// postal code (what "City, ST ZIP" shows) with its full name as the description, ordered by code.
// New file and server databases both install this one list, and the countries' list beside it.
#pragma once

#include <string>
#include <vector>

#include "schema/Target.h"

namespace benivo::schema {

struct StateItem {
  const char* code;
  const char* name;
};

// The seeded states after the empty item, in order.
const std::vector<StateItem>& UsStates();

// The rows of donor_list_states for a new database, the empty item first; the table exists.
std::vector<std::string> StateListStatements(const Target& target);
void InstallStateList(const Target& target);

// The countries of ISO 3166-1, by two-letter code and short English name, sorted by name.
const std::vector<StateItem>& Countries();
// The rows of donor_list_countries for a new database: the hidden empty "no country" item
// (id 1), the United States (id 2, the default a new address starts with), then every other
// country; the order column sorts them all by name, the description holds the two-letter code.
std::vector<std::string> CountryListStatements(const Target& target);
void InstallCountryList(const Target& target);

}  // namespace benivo::schema
