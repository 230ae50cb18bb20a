// The memberships module's schema, installed alike by the step to schema 30 and by a new
// database: the four membership lists, the levels' benefits, the memberships table
// `donor_memberships` and the views `vw_donor_memberships` and `vw_donor_membership_levels`.
#pragma once

#include <string>
#include <vector>

#include "schema/LookupLists.h"
#include "schema/Target.h"

namespace benivo::schema {

// Statuses, benefits, levels and programs, in that order, each registered under module
// "memberships".
std::vector<LookupList> MembershipLists();

// The levels' benefits table, dropped and made anew.
std::vector<std::string> LevelBenefitsStatements(const Target& target);
// The memberships table, dropped and made anew with its indexes.
std::vector<std::string> MembershipsTableStatements(const Target& target);

// One row per membership whose program, level, status and donor exist, with the money of the
// gifts linked to it; one row per level whose program exists.
std::string MembershipsView(bool server);
std::string MembershipLevelsView(bool server);
// Each view dropped and made again.
std::vector<std::string> MembershipViewsStatements(const Target& target);

// The index of a gift's membership key (`idx_FKMembershipId`), on every database.
std::string GiftMembershipKeyIndexStatement(const Target& target);

// Everything above for a new database, in the step's order.
std::vector<std::string> MembershipSchemaStatements(const Target& target);

}  // namespace benivo::schema
