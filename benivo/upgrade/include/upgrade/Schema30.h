// The step to schema 30, which speaks both dialects: five sub-steps behind the gates 701 to 738
// (preparing, grant management, membership tracking, events, finalizing), run by
// `UpgradeToSchema30` (modUpgrade.h).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "schema/GrantSchema.h"
#include "schema/LetterCategories.h"
#include "schema/MembershipSchema.h"
#include "schema/StandardData.h"
#include "upgrade/LookupLists.h"

namespace benivo::modUpgrade {

class SchemaStep;

// Gates 701 to 707: list owners, SmartEntry sharing, the mailing-list membership key, the
// mailing-list aggregates, recurring donation profiles and their titles list.
void PrepareSchema30(SchemaStep& s);

// The recurring donation profile titles list as the step and new databases install it.
using schema::RecurringTitlesList;

// Gates 708 to 715 of "grant management database changes": the grants module's eight lists.
void InstallGrantLists(SchemaStep& s);
// Gates 716 to 720: the grants table, the grant columns of donors, the grant key of gifts and
// of actions, and the grant summary view `vw_donor_grants` (`AddGrantsView`).
void AddGrantTables(SchemaStep& s);
void AddGrantsView();
// Those lists, the table and the view as new databases install them too.
using schema::GrantLists;

// Gates 721 to 728 of "membership tracking database changes": the four membership lists, the
// levels' benefits, the memberships table, the gifts' membership key and the two views.
void AddMembershipTables(SchemaStep& s);
void AddMembershipViews();
// The lists, tables and views as new databases install them too.
using schema::MembershipLevelsView;
using schema::MembershipLists;
using schema::MembershipsView;

// Gates 729 to 732 of "events database changes". Gates 729, 730 and 732 act only where the
// events add-in has been set up (`EventsAddInInitialised`: the setting "events-addin-init" not
// blank).
void AddEventsLinks(SchemaStep& s);
void AddEventsViews();
bool EventsAddInInitialised();

// Gates 733 to 738 of "finalizing schema 30".
void FinalizeSchema30(SchemaStep& s);
using schema::LetterCategoriesList;
using schema::LetterCategoriesRegistration;

// The reporting views the step makes again, as (name, CREATE statement) in their order: the six
// gift and payment views (the payment summary first, which the gift list reads), then, with
// `events`, the reservations' donations (schema/ListViews.h). `AddDonorListViews` makes the
// server's two donor lists (schema/ListViews.h) and acts on a server only; `AddGiftViews` makes
// the events view where the add-in is set up.
std::vector<std::pair<std::string, std::string>> Schema30ListViews(bool server, bool events);
void AddDonorListViews();
void AddGiftViews();

}  // namespace benivo::modUpgrade
