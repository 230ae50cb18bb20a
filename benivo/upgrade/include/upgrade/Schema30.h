// The step to schema 30, which speaks both dialects. Built so far: its first sub-step,
// "preparing schema 30" (gates 701 to 707), and the whole of the second, "grant management database
// changes" (708 to 720); the step itself is not yet registered with the
// driver, which stops at 30 until its other sub-steps are here.
#pragma once

#include <vector>

#include "upgrade/LookupLists.h"

namespace benivo::modUpgrade {

class SchemaStep;

// Gates 701 to 707: list owners, SmartEntry sharing, the mailing-list membership key, the
// mailing-list aggregates, recurring donation profiles and their titles list.
void PrepareSchema30(SchemaStep& s);

// The recurring donation profile titles list as the step and new databases install it.
LookupList RecurringTitlesList();

// Gates 708 to 715 of "grant management database changes": the grants module's eight lists.
void InstallGrantLists(SchemaStep& s);
// Gates 716 to 720: the grants table, the grant columns of donors, the grant key of gifts and
// of actions, and the grant summary view `vw_donor_grants` (`AddGrantsView`).
void AddGrantTables(SchemaStep& s);
void AddGrantsView();
// Those lists in their order (funder types, ratings, types, targets, response reasons,
// statuses, managers, writers).
std::vector<LookupList> GrantLists();

}  // namespace benivo::modUpgrade
