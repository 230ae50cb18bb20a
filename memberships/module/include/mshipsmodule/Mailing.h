// The memberships module's answers to the mailings: on "mailing-fields" the merge-field file of
// the module's folder, on "mailing-data" the merge queries (the membership a gift pays, under the
// gift mailings; the donor's active membership, a row per active membership) and their fields'
// mappings. The statements hold no value from a user or a record.
#pragma once

#include <string>
#include <vector>

namespace memberships {

struct MergeQuery {
  std::string id, select, join, mailingTypes;
};
// The two merge queries in the document's dialect; each join joins the merge's base rows `T1`.
std::vector<MergeQuery> MembershipMergeQueries(bool sqlServer);

void AddMailingFieldSchema();
void AddMailingData();

}  // namespace memberships
