// The code lists a donor's fixed codes point into. Every new donor takes the category, status
// and source 1, and the step to 23 gives every donor without a category the category 1: the
// donor categories are the eight that step seeds, the empty one first; a new database also
// starts the statuses and the sources with their entry 1, so a donor's page offers the code a
// new donor holds, the donor searches that join the statuses find it, and the first entry a
// user adds is not silently every donor's. The receipt groups are the two the step to 27 seeds,
// "Receipts" first: the group 1 every new gift and payment takes, and a new donor's default.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "schema/LookupLists.h"
#include "schema/Target.h"

namespace benivo::schema {

// The donor categories (donor_list_donortypes) in the order they are inserted: the empty one
// (the default) first, "Individual/Household" fifth but ordered second.
std::vector<LookupItem> DonorTypes();
// One insert per category, in that order; a new table keys them 1 to 8.
std::vector<std::string> DonorTypeStatements(const Target& target);
void InstallDonorTypes(const Target& target);

// The statuses a new database starts with, by key: "Active" (1, the default: what a new donor
// takes), "Inactive" (2) and "Deceased" (10, the status the mailing check reads as deceased).
struct KeyedEntry {
  std::int32_t id;
  std::string value;
  bool isDefault;
  std::int32_t order;
};
std::vector<KeyedEntry> NewDatabaseStatuses();

// The receipt groups (donor_list_receiptgroups) in the order they are inserted: "Receipts" (the
// default) and "Year-End Receipts"; a new table keys them 1 and 2.
std::vector<LookupItem> ReceiptGroups();

// What a new database's donor lists start with: the categories, the statuses, the empty entry 1
// (the default) of the sources and the receipt groups keyed 1 and 2. Run right after the
// tables, on a target of a new database.
std::vector<std::string> NewDatabaseDonorListStatements(const Target& target);
void InstallNewDatabaseDonorLists(const Target& target);

}  // namespace benivo::schema
