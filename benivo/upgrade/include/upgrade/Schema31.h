// The step to schema 31, the last one, in both dialects: four progress lines and fourteen
// sub-steps (801 to 814) — the pledge aggregate columns and aggregate procedures, the recurring
// profiles' period, card and purpose columns, the payment links of actions and recurring
// profiles; the online fundraising service's tables and payment links; the gift and donation
// row sources; the membership type default, the assigned-to entries of user accounts, the
// donor aggregates refreshed; and the compaction of a file.
//
// Each sub-step's statements are built first (`…Statements`, by dialect) so the tests compare
// their texts; the sub-step drops what it is about to make, then runs them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "schema/DonorAggregates.h"
#include "schema/IntegrationSchema.h"
#include "schema/RowSources.h"

namespace benivo::modUpgrade {

class SchemaStep;

// "UPDATE [t] SET [a] = x,[b] = y" over every row of the table.
std::string UpdateEveryRow(const std::string& table, const std::vector<std::pair<std::string, std::string>>& values);

// The same update over the rows where any of the columns does not hold its
// value yet (a Null counts as not holding it): the same end state as an update of every row,
// without rewriting the rows that hold it.
std::string UpdateWhereDiffers(const std::string& table, const std::vector<std::pair<std::string, std::string>>& values);

// The nine procedures the server's aggregate refresh is made of, in the order they are installed.
const std::vector<std::string>& AggregateProcedureIds();
// Drops and makes again each of them from the installed schema file, in that order, then the
// functions and triggers that keep the giving figures in step with each change (the step does
// this; a sign-in does it where a server database's figures functions lack their own settings or
// those triggers).
void InstallAggregateProcedures();

// Columns a new database has and no earlier step makes, made first (before the server's
// aggregate procedures, which read the gifts' figures): the gift's received amount, first
// payment date and deducted amount with their indexes, the values derived from the payments;
// the donors' giving figures (those of the `present` columns missing; on a file the donors
// module's refresh fills them) and the users' last sign-in time where they are missing.
std::vector<std::string> GiftFigureStatements(bool server);
std::vector<std::string> GivingColumnStatements(bool server, const std::vector<std::string>& present);
std::string SignInColumnStatement(bool server);
// On a server, the group names' column made a long text where it is bounded.
std::string GroupNamesWideningStatement();
void AddOwnColumns();

// "preparing schema 31" (801 to 803); the pledge columns are the ones a new server database takes
// too (schema/DonorAggregates.h).
using schema::PledgeAggregateStatements;
std::vector<std::string> RecurringProfileStatements(bool server);
std::vector<std::string> ActionPaymentLinkStatements(bool server);
void PrepareSchema31(SchemaStep& s);

// "integration database changes" (804 to 809): the five tables, each with its create, defaults
// and indexes (and for the events and teams their list registration), and the payment links.
using schema::IntegrationTable;
std::vector<IntegrationTable> IntegrationTables(bool server);
std::vector<std::string> PaymentLinkStatements(bool server);
void AddIntegrationTables(SchemaStep& s);

// The seven gift and donation row sources (810), in the order they are made: a view on the
// server, a stored query on a file.
using schema::RowSource;
std::vector<RowSource> GiftRowSources(bool server);
// The payments' index the gift list reads its figures from (made before the list, on both
// engines), under the name and columns a new database has.
std::string GiftFigureIndexStatement();
void ReplaceGiftRowSources(SchemaStep& s);

// "finalizing schema 31" after the row sources (811 to 813) and "compacting database" (814).
std::vector<std::string> MembershipTypeDefaultStatements(bool server);
std::string AssignedToVisibilityStatement(bool server, bool userAccounts);
void FinalizeSchema31(SchemaStep& s);
void CompactSchema31(SchemaStep& s);

}  // namespace benivo::modUpgrade
