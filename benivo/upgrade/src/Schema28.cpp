// The step to schema 28: its frame, and the sub-steps of its own — the receipt letter's repairs,
// saved SmartEntry data, the fiscal-year comparison, the single-payment and donor list queries,
// list and template flags, the foreign-key indexes, map coordinates and the contact procedure
// (preparing); the audit columns of actions (interactions); and the custom field categories.
// The audit history, soft credits and field lists are in `Schema28History.cpp`.
#include <string>
#include <utility>

#include "com/late.h"
#include "procedures/common.h"
#include "procedures/text.h"
#include "upgrade/ContactProcedures.h"
#include "upgrade/Schema28.h"
#include "upgrade/SchemaChanges.h"
#include "upgrade/SchemaStep.h"
#include "upgrade/SmartListRepairs.h"
#include "upgrade/StoredQueries.h"
#include "upgrade/UpgradeSql.h"
#include "upgrade/modUpgrade.h"

namespace benivo::modUpgrade {

using com::Variant;

namespace {

std::string Text(const std::string& s) { return VToSQL(Variant(s), icSTRING); }

bool SettingDue(const char* key) { return SettingIsDue(com::Get(Document(), "Setting", std::string(key))); }

// Only the letters that change are written, row by row through an updatable record set.
void RepairReceiptTemplates() {
  Variant rs = GetDataSet("SELECT id, content FROM donor_mailing_templates WHERE name = " + Text("Canadian Gift Receipt"),
                          1, 3);
  if (!rs.IsObject() || rs.IsNothing()) return;
  for (; !com::Get(rs, "EOF").ToBool(); com::Call(rs, "MoveNext")) {
    Variant field = com::Call(rs, "Fields", std::string("content"));
    const std::string content = ValueText(com::Get(field, "Value"));
    const std::string repaired = RepairCanadianReceipt(content);
    if (repaired == content) continue;
    com::Put(field, "Value", Variant(repaired));
    com::Call(rs, "Update");
  }
  com::Call(rs, "Close");
}

void RepairsAndReportKeys() {
  if (SettingDue("update_canadian_receipt_template")) RepairReceiptTemplates();
  if (SettingDue("update_donor_saved_reports"))
    Execute("ALTER TABLE donor_saved_reports ALTER COLUMN ReportKey nvarchar(255) WITH COMPRESSION NOT NULL DEFAULT \"\"");
}

void SmartEntryDataAndQueries() {
  ExecuteIgnoringErrors("DROP TABLE donor_saved_smartentry");
  Execute("CREATE TABLE donor_saved_smartentry ([Id] IDENTITY(1,1), [UserId] INT DEFAULT 0, [smartEntryId] INT DEFAULT "
          "0, [dateEntered] DATETIME, [entryData] MEMO WITH COMPRESSION NOT NULL DEFAULT \"\", [saveType] TEXT(255) WITH "
          "COMPRESSION NOT NULL DEFAULT \"\", [name] TEXT(255) WITH COMPRESSION NOT NULL DEFAULT \"\", [sessionId] "
          "TEXT(255) WITH COMPRESSION NOT NULL DEFAULT \"\", CONSTRAINT PrimaryKey PRIMARY KEY ([Id]))");
  Execute("CREATE INDEX idx_SessionId ON donor_saved_smartentry ([sessionId])");
  ReplaceStoredQuery("sp_donor_donation_comparison_fiscal_yearly", 1);
  ReplaceStoredQuery("vw_donor_gift_payment_query", kSchema28);
  Execute("UPDATE donor_lists SET displayName = " + Text("Appeals") + " WHERE [key] = " + Text("giftsource"));
  ColumnAfresh("donor_mailing_templates", "visible", "YESNO DEFAULT -1", "-1");
  // The template update query is there from earlier schemas: its absence fails the step.
  Execute("DROP PROCEDURE sp_mailingtemplate_update");
  const StoredQuery& update = StoredQueryForm("sp_mailingtemplate_update", 2);
  Execute(std::string("CREATE PROCEDURE ") + update.name + update.definition);
  ColumnAfresh("donor_saved_lists", "allowEdit", "YESNO DEFAULT 0", "0");
}

void IndexesAndDonorList() {
  RebuildForeignKeyIndexes();
  ReplaceStoredQuery("vw_donor_list_query_nosum", 1);
}

void CoordinatesAndContactProcedure() {
  // Both columns dropped in one statement (a table lacking one of them keeps the other), then
  // added and set together.
  for (const std::string table : {"donor_donors", "donor_contactinfo_addresses"}) {
    ExecuteIgnoringErrors("ALTER TABLE " + table + " DROP COLUMN [longitude],[latitude]");
    Execute("ALTER TABLE " + table + " ADD [longitude] double DEFAULT 0, [latitude] double DEFAULT 0");
    Execute("UPDATE " + table + " SET [longitude] = 0, [latitude] = 0");
  }
  ExecuteIgnoringErrors("DROP VIEW sp_donor_contactInfo_update");
  Execute(ContactProcedure("", false));
}

// The audit columns of actions from what each kind of action already records: notes and files
// by their second date (an edit), mailings as created, tasks completed by an assignment in
// state 8, the other tasks as created by their owner.
void ActionAuditColumns() {
  DeleteOrphanedActions();
  const char* columns[][2] = {{"actionDateEntered", "DATETIME"},
                              {"actionDateLastAction", "DATETIME"},
                              {"actionLastActionBy", "INT DEFAULT 0"},
                              {"actionLastAction", "TEXT(50) WITH COMPRESSION DEFAULT \"\""},
                              {"actionCreatedBy", "INT DEFAULT 0"},
                              {"IsAlert", "YESNO DEFAULT 0"},
                              {"actionCompletedBy", "INT DEFAULT 0"},
                              {"actionDateCompleted", "DATETIME"}};
  // The eight dropped in one statement, IsAlert last; a missing one drops none of them.
  ExecuteIgnoringErrors("ALTER TABLE actions_actions DROP COLUMN [actionDateEntered], [actionDateLastAction], "
             "[actionLastActionBy], [actionLastAction], [actionCreatedBy], [actionCompletedBy], "
             "[actionDateCompleted], [IsAlert]");
  std::string add;
  for (const auto& c : columns) add += std::string(add.empty() ? "" : ", ") + "[" + c[0] + "] " + c[1];
  Execute("ALTER TABLE actions_actions ADD " + add);
  Execute("UPDATE actions_actions SET actionLastActionBy = 0, actionLastAction = '', actionCreatedBy = 0, "
          "actionCompletedBy = 0");
  const std::string notesAndFiles = "(actionGroup = 'Note' OR actionGroup = 'File')";
  const std::string zeroTime = "#12:00:00 AM#";
  const std::string created = " SET actionDateEntered = actiondatetimeprimary, actionDateLastAction = "
                              "actiondatetimeprimary, actionCreatedBy = actionowner, actionLastActionBy = actionowner, "
                              "actionLastAction = 'Created' WHERE ";
  Execute("UPDATE actions_actions SET actionDateEntered = actiondatetimeprimary, actionDateLastAction = "
          "actiondatetimesecondary, actionCreatedBy = actionowner, actionLastActionBy = actionowner, actionLastAction = "
          "'Edited' WHERE " + notesAndFiles + " AND actiondatetimesecondary IS NOT NULL AND actiondatetimesecondary <> " +
          zeroTime);
  Execute("UPDATE actions_actions" + created + notesAndFiles + " AND (actiondatetimesecondary IS NULL OR "
          "actiondatetimesecondary = " + zeroTime + ")");
  Execute("UPDATE actions_actions" + created + "actionGroup = 'Mailing'");
  // A task with a completed assignment, joined through the distinct ids of such assignments.
  Execute("UPDATE DISTINCTROW actions_actions INNER JOIN (SELECT DISTINCT actions_assignments.assignFKActionId FROM "
          "actions_assignments WHERE actions_assignments.assignState = 8) AS F1 ON actions_actions.actionId = "
          "F1.assignFKActionId SET actions_actions.actionCreatedBy = actions_actions.actionOwner, "
          "actions_actions.actionLastActionBy = actions_actions.actionOwner, actions_actions.actionCompletedBy = "
          "actions_actions.actionOwner, actions_actions.actionLastAction = 'Completed', actions_actions.actionDateEntered "
          "= actions_actions.actiondatetimeprimary, actions_actions.actionDateLastAction = "
          "actions_actions.actiondatetimeprimary, actions_actions.actionDateCompleted = "
          "actions_actions.actiondatetimeprimary WHERE actions_actions.actionGroup = 'Task'");
  Execute("UPDATE actions_actions SET actionCreatedBy = actionOwner, actionLastActionBy = actionOwner, actionLastAction = "
          "'Created', actionDateEntered = actiondatetimeprimary, actionDateLastAction = actiondatetimeprimary WHERE "
          "actionGroup = 'Task' AND (actionCreatedBy IS NULL OR actionCreatedBy = 0)");
}

void FieldCategories() {
  for (const auto& [categories, fields] : {std::pair<const char*, const char*>{"donor_field_categories", "donor_field_metadata"},
                                           {"donor_field_gifts_categories", "donor_field_gifts_metadata"}}) {
    const std::string table = categories;
    ExecuteIgnoringErrors("DROP TABLE " + table);
    Execute("CREATE TABLE " + table + " ([Id] IDENTITY(1,1), [Value] TEXT(50) WITH COMPRESSION NOT NULL DEFAULT \"\", "
            "[Description] MEMO WITH COMPRESSION NOT NULL DEFAULT \"\", [Order] INT DEFAULT 0, [Default] YESNO, "
            "[Visible] YESNO, CONSTRAINT MultiConstraint PRIMARY KEY([Id]))");
    Execute("INSERT INTO " + table + " ([Value], [Default], [Order], [Visible]) VALUES (" + Text("Custom Fields") + ", " +
            VToSQL(Variant(true), icBOOLEAN) + ", 1, " + VToSQL(Variant(true), icBOOLEAN) + ")");
    Execute("CREATE UNIQUE INDEX [Value] ON " + table + " ([value])");
    ColumnAfresh(fields, "FKcategory", "int NULL DEFAULT 0", "1");
  }
}

}  // namespace

void ColumnAfresh(const std::string& table, const std::string& column, const std::string& definition,
                  const std::string& value) {
  ExecuteIgnoringErrors("ALTER TABLE " + table + " DROP COLUMN [" + column + "]");
  Execute("ALTER TABLE " + table + " ADD [" + column + "] " + definition);
  Execute("UPDATE " + table + " SET [" + column + "] = " + value);
}

bool UpgradeToSchema28(const std::string& startSchema) {
  SchemaStep step(28, startSchema, "Upgrading the database", 500);
  return step.Run([](SchemaStep& s) {
    s.Progress("preparing schema 28");
    if (s.Gate(1)) RepairsAndReportKeys();
    if (s.Gate(2)) SmartEntryDataAndQueries();
    if (s.Gate(3)) IndexesAndDonorList();
    if (s.Gate(4)) CoordinatesAndContactProcedure();
    s.Progress("interactions");
    if (s.Gate(5)) ActionAuditColumns();
    s.Progress("custom field categories");
    if (s.Gate(6)) FieldCategories();
    s.Progress("benivo history");
    AddAuditHistory(s);
    s.Progress("soft-credit donation recognition");
    if (s.Gate(9)) AddSoftCredits();
    s.Progress("add list tables for fields");
    AddFieldLists(s);
  });
}

}  // namespace benivo::modUpgrade
