// The step to schema 31: its four progress lines with their sub-steps, and the first of them,
// "preparing schema 31" — the server's pledge aggregate columns and aggregate procedures, the
// recurring profiles' new columns and indexes, and the payment links of actions and of recurring
// profiles.
//
// The full-table updates write only rows that do not hold the value yet: both engines give an
// added column its default on every row, so an unconditional update would rewrite every payment
// or action to what it holds (and double the table on the server until its next vacuum).
#include <string>
#include <utility>
#include <vector>

#include "com/variant.h"
#include "procedures/common.h"
#include "schema/DonorAggregates.h"
#include "upgrade/IndexHelpers.h"
#include "upgrade/Schema31.h"
#include "upgrade/SchemaChanges.h"
#include "upgrade/SchemaStep.h"
#include "upgrade/UpgradeSql.h"
#include "upgrade/modUpgrade.h"

namespace benivo::modUpgrade {

using com::Variant;

namespace {

const char* const kProfiles = "donor_recurring_donation_profiles";

std::string Number(std::int32_t n) { return VToSQL(Variant(n), icNUMBER); }
std::string Text(const std::string& s) { return VToSQL(Variant(s), icSTRING); }

// The columns 802 adds, with each dialect's definition.
struct AddedColumn {
  const char* table;
  const char* column;
  const char* server;
  const char* jet;
};
const AddedColumn kRecurringColumns[] = {
    {kProfiles, "currentPeriodStart", "[DATETIME] NULL", "DATETIME"},
    {kProfiles, "currentPeriodEnd", "[DATETIME] NULL", "DATETIME"},
    {kProfiles, "currentPeriodLastUpdate", "[DATETIME] NULL", "DATETIME"},
    {kProfiles, "creditCardToken", "[NVARCHAR](255) NOT NULL DEFAULT ('')", "TEXT(255) WITH COMPRESSION NOT NULL DEFAULT \"\""},
    {kProfiles, "FKHonorarium", "[INT] NULL DEFAULT 0", "INT NULL DEFAULT 0"},
    {kProfiles, "directedPurpose", "[NVARCHAR](255) NOT NULL DEFAULT ('')", "TEXT(255) WITH COMPRESSION NOT NULL DEFAULT \"\""},
    {kProfiles, "creditAccountNumber", "[NVARCHAR](10) NOT NULL DEFAULT ('')", "TEXT(10) WITH COMPRESSION NOT NULL DEFAULT \"\""},
    {kProfiles, "creditExpiresMonth", "[INT] NULL DEFAULT 0", "INT NULL DEFAULT 0"},
    {kProfiles, "creditExpiresYear", "[INT] NULL DEFAULT 0", "INT NULL DEFAULT 0"},
    {kProfiles, "creditCardType", "[INT] NULL DEFAULT 0", "INT NULL DEFAULT 0"},
    {"donor_gifts_payments", "FKRecurringProfileId", "[INT] NULL DEFAULT 0", "INT NULL DEFAULT 0"},
};

const std::pair<const char*, const char*> kRecurringIndexes[] = {
    {"idx_status", "status"},
    {"idx_startDate", "startDate"},
    {"idx_endDate", "endDate"},
    {"idx_currentPeriodStart", "currentPeriodStart"},
    {"idx_currentPeriodEnd", "currentPeriodEnd"},
    {"idx_currentPeriodLastUpdate", "currentPeriodLastUpdate"},
};

void AddPledgeAggregates() {
  if (!modCommon::IsSqlServerDocument()) return;
  // Dropped group by group, a prefixed group's largest pledge first; whatever they held is
  // refilled by the refresh at the end of the step.
  for (const auto& group : schema::PledgeAggregateGroups()) {
    if (group.size() > 5) DropColumn("donor_ext_aggregates", group.back().name);
    for (std::size_t i = 0; i < 5; ++i) DropColumn("donor_ext_aggregates", group[i].name);
  }
  for (const auto& sql : schema::PledgeAggregateStatements()) Execute(sql);
  InstallAggregateProcedures();
}

void AddRecurringProfileColumns() {
  for (const auto& c : kRecurringColumns) DropColumn(c.table, c.column);
  for (const char* index : {"idx_status", "idx_startDate", "idx_endDate"}) DropIndex(index, kProfiles);
  for (const auto& sql : RecurringProfileStatements(modCommon::IsSqlServerDocument())) Execute(sql);
}

void AddActionPaymentLink() {
  DropColumn("actions_actions", "actionFKPaymentId");
  for (const auto& sql : ActionPaymentLinkStatements(modCommon::IsSqlServerDocument())) Execute(sql);
}

}  // namespace

std::string UpdateEveryRow(const std::string& table, const std::vector<std::pair<std::string, std::string>>& values) {
  std::string set;
  for (const auto& [column, value] : values) set += (set.empty() ? "" : ",") + Bracket(column) + " = " + value;
  return "UPDATE " + Bracket(table) + " SET " + set;
}

// The update of every row, narrowed to the rows where any of the columns does not hold its
// value yet (a Null counts as not holding it).
std::string UpdateWhereDiffers(const std::string& table, const std::vector<std::pair<std::string, std::string>>& values) {
  std::string differs;
  for (const auto& [column, value] : values)
    differs += (differs.empty() ? "" : " OR ") + ("(" + Bracket(column) + " IS NULL OR " + Bracket(column) + " <> " +
                                                  value + ")");
  return UpdateEveryRow(table, values) + " WHERE " + differs;
}

const std::vector<std::string>& AggregateProcedureIds() {
  static const std::vector<std::string> ids = {
      "sp_update_temp_donor_aggregates", "sp_update_donor_aggregates",    "sp_update_aggregate_temp_table",
      "sp_refresh_batch_commit",         "sp_build_aggregate_temp_table", "sp_donor_aggregate_rows",
      "sp_gift_received_rows",           "sp_refresh_donor_aggregates",
      "sp_refresh_groups_prepare"};
  return ids;
}

void InstallAggregateProcedures() {
  for (const auto& id : AggregateProcedureIds()) InstallSqlProcedure(id, "");
  // The giving figures follow each change of gifts, payments and soft credits in its own
  // statement. The earlier trigger that followed deleted soft credits alone goes: these cover it.
  ExecuteIgnoringErrors("DROP TRIGGER IF EXISTS bv_credit_donors_follow ON donor_gifts_payments_credits");
  ExecuteIgnoringErrors("DROP FUNCTION IF EXISTS bv_credit_donors_follow()");
  // Each statement notes the donors it leads to; a deferred trigger rewrites them once a transaction.
  InstallSqlProcedure(schema::FiguresNoteTable(), "");
  InstallSqlProcedure(schema::FiguresFewRowsFunction(), "");  // a copy of the row function installed above
  for (const auto& id : schema::FiguresFollowFunctions()) InstallSqlProcedure(id, "");
  for (const auto& trigger : schema::FiguresFollowTriggers()) InstallSqlProcedure(trigger.name, "");
  InstallSqlProcedure(schema::FiguresCommitTrigger().name, "");
  // Room on the pages for the received money and the figures those triggers write.
  InstallSqlProcedure(schema::FiguresRoomStatement(), "");
}

std::vector<std::string> RecurringProfileStatements(bool server) {
  std::vector<std::string> out;
  for (const auto& c : kRecurringColumns)
    out.push_back("ALTER TABLE " + Bracket(c.table) + " ADD " + Bracket(c.column) + " " + (server ? c.server : c.jet));
  auto index = [&](const char* name, const char* table, const char* column) {
    out.push_back(server ? std::string("CREATE NONCLUSTERED INDEX [") + name + "] ON [dbo].[" + table + "] ([" + column +
                               "] ASC)"
                         : std::string("CREATE INDEX [") + name + "] ON " + table + " ([" + column + "])");
  };
  for (const auto& [name, column] : kRecurringIndexes) index(name, kProfiles, column);
  index("idx_FKRecurringProfileId", "donor_gifts_payments", "FKRecurringProfileId");
  // A number assigned to a date is the server's zero date there (1900-01-01) and the file
  // engine's (1899-12-30) on a file; the server's own provider takes no number for a date, so
  // the server text converts it.
  const std::string zeroDate = server ? "CONVERT(DATETIME, 0)" : Number(0);
  out.push_back(UpdateWhereDiffers(kProfiles, {{"currentPeriodStart", zeroDate},
                                               {"currentPeriodEnd", zeroDate},
                                               {"creditCardToken", Text("")},
                                               {"FKHonorarium", Number(0)},
                                               {"directedPurpose", Text("")},
                                               {"creditAccountNumber", Text("")},
                                               {"creditExpiresMonth", Number(0)},
                                               {"creditExpiresYear", Number(0)},
                                               {"creditCardType", Number(1)}}));
  out.push_back(UpdateWhereDiffers("donor_gifts_payments", {{"FKRecurringProfileId", Number(0)}}));
  return out;
}

std::vector<std::string> ActionPaymentLinkStatements(bool server) {
  return {"ALTER TABLE [actions_actions] ADD [actionFKPaymentId] int NULL DEFAULT 0",
          UpdateWhereDiffers("actions_actions", {{"actionFKPaymentId", Number(0)}}),
          server ? "CREATE NONCLUSTERED INDEX [idx_actionFKPaymentId] ON [dbo].[actions_actions] ([actionFKPaymentId] ASC)"
                 : "CREATE INDEX idx_actionFKPaymentId ON actions_actions ([actionFKPaymentId])"};
}

void PrepareSchema31(SchemaStep& s) {
  if (s.Gate(1)) {
    // What a new database has and the earlier steps did not make, first: the server's
    // aggregate procedures read the gifts' figures.
    AddOwnColumns();
    AddPledgeAggregates();
  }
  if (s.Gate(2)) AddRecurringProfileColumns();
  if (s.Gate(3)) AddActionPaymentLink();
}

bool UpgradeToSchema31(const std::string& startSchema) {
  SchemaStep step(31, startSchema, "Upgrading the database", 800);
  return step.Run([](SchemaStep& s) {
    s.Progress("preparing schema 31");
    PrepareSchema31(s);
    s.Progress("integration database changes");
    AddIntegrationTables(s);
    s.Progress("finalizing schema 31");
    ReplaceGiftRowSources(s);
    FinalizeSchema31(s);
    s.Progress("compacting database");
    CompactSchema31(s);
  });
}

}  // namespace benivo::modUpgrade
