// The grants module's schema, installed alike by the step to schema 30 and by a new database:
// the eight grant lists, the grants table `donor_grants` and its summary view `vw_donor_grants`.
#pragma once

#include <string>
#include <vector>

#include "schema/LookupLists.h"
#include "schema/Target.h"

namespace benivo::schema {

// The lists in their order (funder types, ratings, types, targets, response reasons, statuses,
// managers, writers), each registered under module "grants".
std::vector<LookupList> GrantLists();

// The grants table dropped and made anew with its indexes.
std::vector<std::string> GrantsTableStatements(const Target& target);

// The grant summary: each grant once with its donor, its received and pledged money, the next
// payment due and the next task. A view on the server, a stored query on a file.
std::string GrantsView(bool server);
std::vector<std::string> GrantsViewStatements(const Target& target);

// The index of a gift's grant key (`idx_FKGrantId`), on every database.
std::string GiftGrantKeyIndexStatement(const Target& target);

// Everything above for a new database, in order: the lists, the table, the view.
std::vector<std::string> GrantSchemaStatements(const Target& target);

}  // namespace benivo::schema
