// A whole schema-22 database file, as a program of that schema left it for a user to open: the
// schema-22 tables of the fixture (`schema22_fixture.h`) in their old shapes, the two gift queries
// of that schema, and every other table a new database has that the upgrade neither makes nor
// reshapes, with its starting rows, so the pages that read them find them after the upgrade; and
// the catalogue entries of its code lists.
#pragma once

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "ado/catalog.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "com/late.h"
#include "datastore/JetTemplate.h"
#include "schema22_fixture.h"

namespace benivo::testupgrade {

namespace schema22 {

inline std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The word after `head` at the start of `statement` ("CREATE TABLE name (" gives "name"), lower case.
inline std::string NameAfter(const std::string& statement, const std::string& head) {
  if (Lower(statement.substr(0, head.size())) != Lower(head)) return {};
  std::size_t b = head.size();
  while (b < statement.size() && statement[b] == ' ') ++b;
  std::size_t e = b;
  while (e < statement.size() && (std::isalnum(static_cast<unsigned char>(statement[e])) || statement[e] == '_')) ++e;
  return Lower(statement.substr(b, e - b));
}

// The table an index statement is on ("… ON table (").
inline std::string IndexTable(const std::string& statement) {
  const std::string lower = Lower(statement);
  const std::size_t on = lower.find(" on ");
  return on == std::string::npos ? std::string() : NameAfter(lower.substr(on + 1), "on");
}

// The tables the steps to 23–31 make (a schema-22 file never has them): new lists and tables, the
// custom field relayout's lists, and the integration tables.
inline bool MadeByTheUpgrade(const std::string& table) {
  static const std::set<std::string> made = {
      "internal_usermap", "donor_ext_aggregates", "donor_list_donortypes", "donor_list_receiptgroups",
      "donor_list_mailing_definitions", "donor_saved_smartentry", "donor_saved_reports", "history",
      "history_entities", "donor_field_categories", "donor_field_gifts_categories", "donor_saved_lists_categories",
      "donor_mailing_template_categories", "donor_recurring_donation_profiles", "donor_grants", "donor_memberships",
      "donor_list_membership_statuses", "donor_list_membership_benefits", "donor_list_membership_programs",
      "donor_list_membership_levels", "donor_list_membership_level_benefits", "donor_list_suffixes",
      "donor_list_notetitles", "donor_list_custom"};
  if (made.count(table)) return true;
  for (const char* prefix : {"donor_list_grant_", "varedidadid_"})
    if (table.rfind(prefix, 0) == 0) return true;
  // The list fields above the old six (7–12 are schema 22's) and the gifts' above twelve.
  for (const std::string prefix : {"donor_list_custom", "donor_list_gifts_custom"}) {
    if (table.rfind(prefix, 0) != 0) continue;
    const std::string number = table.substr(prefix.size());
    if (number.empty() || !std::all_of(number.begin(), number.end(), ::isdigit)) continue;
    return std::stoi(number) > 12;
  }
  return false;
}

}  // namespace schema22

inline void CreateSchema22Database(const std::string& path) {
  CreateSchema22File(path);
  auto connection = com::MakeObject<ado::Connection>();
  connection->Open(com::Variant("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"" + path + "\";"), com::Missing(),
                   com::Missing(), com::Missing());
  auto& c = *connection;
  // What the fixture adds for later tests that a schema-22 file does not have yet (fix 10 adds them).
  testds::RunSql(c, "ALTER TABLE donor_saved_lists_filters DROP COLUMN moduleId");
  testds::RunSql(c, "ALTER TABLE donor_saved_lists_filters DROP COLUMN moduleDisplay");
  // The two schema-22 queries the later gift queries read, as far as they read them.
  testds::RunSql(c, "CREATE PROCEDURE vw_donor_list_query_simple AS SELECT id, [type], display, friendlyDisplay FROM "
                    "donor_donors");
  testds::RunSql(c, "CREATE PROCEDURE vw_donor_gift_summary_query AS SELECT id AS donorId, 0 AS totalGifts, 0 AS "
                    "totalGiftAmount, 0 AS totalGiftExpectedAmount, Null AS donorSince, 0 AS averageGiftAmount, 0 AS "
                    "topGiftAmount, Null AS topGiftDate, 0 AS lastPaymentAmount, Null AS lastPaymentDate, 0 AS "
                    "lastPaymentGiftId FROM donor_donors");

  // The actions and their assignments as the actions module keeps them, which no step reshapes:
  // a donor's page reads them, and the grants summary of schema 30 reads the actions' state. The
  // columns the steps add (who made, changed and completed an action, the alert flag, the grant
  // and payment links) come later.
  testds::RunSql(c, "DROP TABLE actions_actions");
  testds::RunSql(c, "CREATE TABLE actions_actions (actionId COUNTER PRIMARY KEY, actionType LONG DEFAULT 0, "
                    "actionState LONG DEFAULT 1, actionLastState LONG DEFAULT 0, actionDateTimePrimary DATETIME, "
                    "actionDateTimeSecondary DATETIME, actionSensitivity LONG DEFAULT 1, actionTitle TEXT(255), "
                    "actionBody MEMO, actionReference TEXT(255), actionGroup TEXT(50), actionOwner LONG DEFAULT 0)");
  testds::RunSql(c, "DROP TABLE actions_assignments");
  testds::RunSql(c, "CREATE TABLE actions_assignments (assignId COUNTER PRIMARY KEY, assignFKActionId LONG NOT NULL, "
                    "assignFKEntityId LONG NOT NULL, assignIsUser YESNO DEFAULT 0, assignState LONG DEFAULT 1, "
                    "assignLastState LONG DEFAULT 0, assignReminder DATETIME, assignWasNotified YESNO DEFAULT 0)");
  // The donors' renewal date, which the donor list views of schema 30 read and no step adds.
  testds::RunSql(c, "ALTER TABLE donor_donors ADD renewalDate DATETIME");
  // The phone and fax of an address (phone ids), which a donor's page reads and no step adds.
  testds::RunSql(c, "ALTER TABLE donor_contactInfo_addresses ADD phoneNumber LONG DEFAULT 0, faxNumber LONG DEFAULT 0");
  // The assigned-to list as schema 22 has it, keyed by its id like every code list (the data
  // store's test table is keyed by its value): the new database's, made below.
  testds::RunSql(c, "DROP TABLE donor_list_assignedto");
  std::set<std::string> present, unordered, undescribed, unshown;
  {
    auto catalog = com::MakeObject<ado::Catalog>();
    catalog->SetActiveConnection(com::Variant(com::ComPtr<com::IDispatch>(connection)));
    auto tables = catalog->Tables();
    for (std::int32_t i = 0; i < tables->Count(); ++i) {
      const com::Variant table = tables->Item(com::Variant(i));
      const std::string name = schema22::Lower(com::Get(table, "Name").ToDisplayString());
      present.insert(name);
      std::set<std::string> columns;
      const com::Variant list = com::Get(table, "Columns");
      for (std::int32_t c = 0; c < com::Get(list, "Count").ToInt32(); ++c)
        columns.insert(schema22::Lower(com::Get(com::Call(list, "Item", c), "Name").ToDisplayString()));
      if (columns.count("value") && !columns.count("order")) unordered.insert(name);
      // The code lists (the contact information's phones and e-mails have a value too).
      if (!columns.count("value") || name.rfind("donor_contactinfo_", 0) == 0) continue;
      if (!columns.count("description")) undescribed.insert(name);
      if (!columns.count("visible")) unshown.insert(name);
    }
  }
  // Every code list has its items' order, which the pages and the donors module sort by.
  for (const std::string& list : unordered) testds::RunSql(c, "ALTER TABLE " + list + " ADD [order] LONG DEFAULT 0");
  // And its items' descriptions and whether each is shown, which the code lists read with every
  // item; but for the payment types' description, which the step to 23 adds.
  undescribed.erase("donor_list_gifts_payment_subtype");
  for (const std::string& list : undescribed) testds::RunSql(c, "ALTER TABLE " + list + " ADD [description] MEMO");
  for (const std::string& list : unshown) testds::RunSql(c, "ALTER TABLE " + list + " ADD [visible] YESNO DEFAULT -1");
  // The rest of a new database: the tables neither here nor made by the upgrade, their indexes and rows.
  std::set<std::string> added;
  for (const std::string& statement : JetTemplate::Statements()) {
    std::string table = schema22::NameAfter(statement, "CREATE TABLE");
    if (!table.empty()) {
      if (present.count(table) || schema22::MadeByTheUpgrade(table)) continue;
      added.insert(table);
      testds::RunSql(c, statement);
      continue;
    }
    table = schema22::NameAfter(statement, "INSERT INTO");
    if (table.empty()) table = schema22::NameAfter(statement, "SET IDENTITY_INSERT");
    if (table.empty() && schema22::Lower(statement).rfind("create", 0) == 0 &&
        schema22::Lower(statement).find(" index ") != std::string::npos)
      table = schema22::IndexTable(statement);
    if (!table.empty() && added.count(table)) testds::RunSql(c, statement);
    // The catalogue entry of each schema-22 code list, in the schema-22 catalogue's columns.
    const std::string head = "INSERT INTO donor_lists ([key], tableName, display, description";
    const std::size_t listed = statement.find("VALUES ('");
    if (statement.rfind(head, 0) == 0 && listed != std::string::npos) {
      const std::size_t b = statement.find("', '", listed) + 4, e = statement.find('\'', b);
      if (present.count(schema22::Lower(statement.substr(b, e - b))))
        testds::RunSql(c, "INSERT INTO donor_lists ([Key], TableName, DisplayName, [Description]" +
                              statement.substr(head.size()));
    }
  }
  c.Close();
}

}  // namespace benivo::testupgrade
