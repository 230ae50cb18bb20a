// What the tests compare of two databases, the same way on a file and on a server: a table's or
// view's columns (name and type, in order), its indexes, and the rows of a query, each as text.
// A database is read through a `Query`: a statement in, a record set out (a connection's or a
// document's Execute).
#pragma once

#include <algorithm>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "ado/catalog.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "com/late.h"
#include "com/strings.h"
#include "com/variant.h"
#include "procedures/text.h"

namespace benivo::testupgrade {

using Query = std::function<com::Variant(const std::string&)>;

inline Query Over(ado::Connection& connection) {
  return [&connection](const std::string& sql) {
    com::Variant affected;
    return com::Variant(com::ComPtr<com::IDispatch>(connection.Execute(sql, affected, com::Missing())));
  };
}
inline Query Over(const com::Variant& document) {
  return [document](const std::string& sql) { return com::Call(document, "Execute", sql); };
}

// The rows of a query as "a|b|c" texts (Null as "<null>").
inline std::vector<std::string> RowsOf(const Query& run, const std::string& sql) {
  std::vector<std::string> rows;
  com::Variant rs = run(sql);
  const std::int32_t count = com::Get(com::Get(rs, "Fields"), "Count").ToInt32();
  for (; !com::Get(rs, "EOF").ToBool(); com::Call(rs, "MoveNext")) {
    std::string row;
    for (std::int32_t i = 0; i < count; ++i) {
      const com::Variant v = com::Get(com::Call(rs, "Fields", i), "Value");
      row += (i ? "|" : "") + (v.IsNull() ? std::string("<null>") : ValueText(v));
    }
    rows.push_back(row);
  }
  return rows;
}

// A table's or view's columns as "name type", in order, names in lower case.
inline std::vector<std::string> ColumnsOf(const Query& run, const std::string& table) {
  com::Variant rs = run("SELECT * FROM " + table + " WHERE 1 = 0");
  com::Variant fields = com::Get(rs, "Fields");
  std::vector<std::string> columns;
  const std::int32_t count = com::Get(fields, "Count").ToInt32();
  for (std::int32_t i = 0; i < count; ++i) {
    const com::Variant field = com::Call(fields, "Item", i);
    columns.push_back(com::AsciiLower(com::Get(field, "Name").ToDisplayString()) + " " +
                      std::to_string(com::Get(field, "Type").ToInt32()));
  }
  return columns;
}

// A file table's indexes as the catalogue gives them, "name unique: column, …", sorted.
inline std::vector<std::string> FileIndexesOf(ado::Connection& connection, const std::string& table) {
  auto catalog = com::MakeObject<ado::Catalog>();
  catalog->SetActiveConnection(com::Variant(com::ComPtr<com::IDispatch>(&connection)));
  const com::Variant indexes = com::Get(catalog->Tables()->Item(com::Variant(table)), "Indexes");
  std::vector<std::string> out;
  const std::int32_t count = com::Get(indexes, "Count").ToInt32();
  for (std::int32_t i = 0; i < count; ++i) {
    const com::Variant index = com::Call(indexes, "Item", i);
    std::string text = com::Get(index, "Name").ToDisplayString() + (com::Get(index, "Unique").ToBool() ? " unique:" : ":");
    const com::Variant columns = com::Get(index, "Columns");
    const std::int32_t n = com::Get(columns, "Count").ToInt32();
    for (std::int32_t c = 0; c < n; ++c)
      text += (c ? ", " : " ") + com::AsciiLower(com::Get(com::Call(columns, "Item", c), "Name").ToDisplayString());
    out.push_back(text);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A server table's indexes other than its key, by name, sorted (what the provider's reading of
// the server catalogue answers).
inline std::vector<std::string> ServerIndexesOf(const Query& run, const std::string& table) {
  auto names = RowsOf(run,
                      "SELECT idx.name FROM sys.indexes idx INNER JOIN sys.tables tbl ON idx.object_id = tbl.object_id "
                      "INNER JOIN sys.index_columns ic ON ic.object_id = idx.object_id AND ic.index_id = idx.index_id "
                      "INNER JOIN sys.columns col ON col.object_id = ic.object_id AND col.column_id = ic.column_id WHERE "
                      "idx.is_primary_key = 0 AND tbl.name = '" + table + "' GROUP BY idx.name");
  for (auto& name : names) name = com::AsciiLower(name);
  std::sort(names.begin(), names.end());
  return names;
}

// The names of "name type" columns, and the columns two lists of the same names give different
// types ("name: mine/theirs").
inline std::vector<std::string> Names(const std::vector<std::string>& columns) {
  std::vector<std::string> names;
  for (const auto& c : columns) names.push_back(c.substr(0, c.rfind(' ')));
  return names;
}
inline std::vector<std::string> TypeDifferences(const std::vector<std::string>& mine, const std::vector<std::string>& theirs) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < mine.size() && i < theirs.size(); ++i)
    if (mine[i] != theirs[i])
      out.push_back(Names({mine[i]})[0] + ": " + mine[i].substr(mine[i].rfind(' ') + 1) + "/" +
                    theirs[i].substr(theirs[i].rfind(' ') + 1));
  return out;
}

// The names of a file catalogue's tables (`views` false: those of type TABLE but the engine's
// own) or stored select queries (`views` true), in lower case, sorted.
inline std::vector<std::string> FileCatalogNames(ado::Connection& connection, bool views) {
  auto catalog = com::MakeObject<ado::Catalog>();
  catalog->SetActiveConnection(com::Variant(com::ComPtr<com::IDispatch>(&connection)));
  auto items = views ? catalog->Views() : catalog->Tables();
  std::vector<std::string> out;
  for (std::int32_t i = 0; i < items->Count(); ++i) {
    const com::Variant item = items->Item(com::Variant(i));
    const std::string name = com::Get(item, "Name").ToDisplayString();
    if (views || (com::Get(item, "Type").ToDisplayString() == "TABLE" && name.rfind("MSys", 0) != 0))
      out.push_back(com::AsciiLower(name));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A server's tables or views by name in lower case, sorted, from the catalogue of its schema.
inline std::vector<std::string> ServerCatalogNames(const Query& run, bool views) {
  auto out = RowsOf(run, views ? "SELECT viewname FROM pg_views WHERE schemaname = 'dbo' ORDER BY viewname"
                               : "SELECT tablename FROM pg_tables WHERE schemaname = 'dbo' ORDER BY tablename");
  for (auto& name : out) name = com::AsciiLower(name);
  return out;
}

// One database as the whole comparison reads it: its queries, its tables, and a table's indexes.
struct DatabaseShape {
  Query run;
  std::vector<std::string> tables, views;
  std::function<std::vector<std::string>(const std::string&)> indexes;
};

// Every difference between an upgraded database and a new one, table by table, as texts:
// "table: upgraded only" or "new only", "table.column: upgraded only" or "new only",
// "table.column: <upgraded type>/<new type>" (ADO types), "table index <index>: upgraded only"
// or "new only". Columns are matched by name: a column a step adds stands last, where a new
// database may have it anywhere.
inline std::vector<std::string> SchemaDifferences(const DatabaseShape& mine, const DatabaseShape& theirs) {
  std::vector<std::string> out;
  const auto oneSide = [&out](const std::string& prefix, const std::vector<std::string>& a, const std::vector<std::string>& b,
                              const char* side) {
    for (const auto& item : a)
      if (std::find(b.begin(), b.end(), item) == b.end()) out.push_back(prefix + item + ": " + side);
  };
  oneSide("", mine.tables, theirs.tables, "upgraded only");
  oneSide("", theirs.tables, mine.tables, "new only");
  for (const auto& table : mine.tables) {
    if (std::find(theirs.tables.begin(), theirs.tables.end(), table) == theirs.tables.end()) continue;
    auto upgraded = ColumnsOf(mine.run, table), made = ColumnsOf(theirs.run, table);
    std::sort(upgraded.begin(), upgraded.end());
    std::sort(made.begin(), made.end());
    const auto upgradedNames = Names(upgraded), madeNames = Names(made);
    oneSide(table + ".", upgradedNames, madeNames, "upgraded only");
    oneSide(table + ".", madeNames, upgradedNames, "new only");
    for (const auto& column : upgraded) {
      const std::string name = column.substr(0, column.rfind(' '));
      const auto other = std::find_if(made.begin(), made.end(), [&name](const std::string& c) {
        return c.substr(0, c.rfind(' ')) == name;
      });
      if (other != made.end() && *other != column)
        out.push_back(table + "." + name + ": " + column.substr(column.rfind(' ') + 1) + "/" +
                      other->substr(other->rfind(' ') + 1));
    }
    oneSide(table + " index ", mine.indexes(table), theirs.indexes(table), "upgraded only");
    oneSide(table + " index ", theirs.indexes(table), mine.indexes(table), "new only");
  }
  // Views by their columns in order, then by type; one that does not compile shows no columns.
  oneSide("", mine.views, theirs.views, "upgraded only");
  oneSide("", theirs.views, mine.views, "new only");
  const auto columns = [](const Query& run, const std::string& view) {
    try {
      return ColumnsOf(run, view);
    } catch (const std::exception&) {
      return std::vector<std::string>{};
    }
  };
  for (const auto& view : mine.views) {
    if (std::find(theirs.views.begin(), theirs.views.end(), view) == theirs.views.end()) continue;
    const auto upgraded = columns(mine.run, view), made = columns(theirs.run, view);
    if (upgraded.empty() != made.empty())
      out.push_back(view + ": " + (upgraded.empty() ? "upgraded" : "new") + " does not compile");
    else if (Names(upgraded) != Names(made))
      out.push_back(view + ": other columns");
    else
      for (const auto& difference : TypeDifferences(upgraded, made)) out.push_back(view + "." + difference);
  }
  return out;
}

// A difference the whole comparison expects, as a pattern over its text, with the reason it
// stands.
struct KnownDifference {
  const char* pattern;
  const char* reason;
};

// What the known differences do not account for: each difference no pattern matches, then each
// pattern that matches none (a difference mended since, whose entry should go).
inline std::vector<std::string> Unexplained(const std::vector<std::string>& found,
                                            const std::vector<KnownDifference>& known) {
  std::vector<std::regex> patterns;
  for (const auto& k : known) patterns.emplace_back(k.pattern);
  std::vector<bool> used(known.size(), false);
  std::vector<std::string> out;
  for (const auto& difference : found) {
    bool matched = false;
    for (std::size_t i = 0; i < patterns.size(); ++i)
      if (std::regex_match(difference, patterns[i])) matched = used[i] = true;
    if (!matched) out.push_back(difference);
  }
  for (std::size_t i = 0; i < known.size(); ++i)
    if (!used[i]) out.push_back(std::string("no longer found: ") + known[i].pattern);
  return out;
}

// The differences an upgraded database and a new one show on either engine (the server
// fixture is made from the file chain's tables, so it carries their shapes).
inline std::vector<KnownDifference> KnownDifferencesOnBothEngines() {
  return {
      {R"(donor_list_((gifts_)?custom\d+|gifts_payment_subtype|contacttypes|countries|states|status|source|gifts_sources|honorariums|roles|mailinglists)\.(description|order|visible): new only)",
       "The schema-22 fixture's code lists hold an id, a value, a default and a visible mark only; whether a real "
       "schema-22 file's lists have a description and an order is not settled (a donor's page on the upgraded road "
       "file meets this as \"no such column: Description\")."},
      {R"(((actions_actions|actions_assignments|donor_campaigns|donor_contactinfo_addresses|donor_funds|donor_list_accounts|donor_saved_lists|donor_transaction_batch)\.\w+|(donor_donorgroups|donor_mailing_lists|donor_list_assignedto)\.id|donor_gifts_payments_transactions\.action): new only)",
       "Columns the modules have that the schema-22 fixture leaves out (it makes what the steps read) and no step "
       "adds: the actions' states and reminders, the batches' periods, the funds' and accounts' list columns, the "
       "saved lists' sharing, the member tables' own keys."},
      {R"((actions_actions\.actionsubject|actions_assignments\.assignfkid|donor_campaigns\.completed|donor_transaction_batch\.name|donor_list_defaultvalues\.(default|order)): upgraded only)",
       "Columns of the schema-22 fixture that no step drops, which a new database names otherwise or has not."},
      {R"(donor_lists\.\w+: (upgraded|new) only)",
       "The list catalogue keeps the steps' columns (DisplayName, Key, TableName, the update queries, moduleId); a "
       "new database keeps its own (display, key, tableName); the code lists read both."},
      {R"((donor_ext_inds|donor_ext_orgs|donor_list_(followups|gifts_solicitors|notetitles|prefixes|relationships|suffixes|titles)|probe): upgraded only)",
       "Tables of a schema-22 file that no step drops (the individuals' and organisations' rows from before they "
       "moved into donor_donors, old code lists); probe is the test store's own."},
      {R"(donor_saved_lists\.type: 3/202)",
       "The step to 23 makes the list type a text and writes the texts, but the file engine keeps a column's "
       "declared type on ALTER COLUMN, so the catalogue still reads the old whole number (the server fixture copies "
       "it); the engine's, not the step's."},
      {R"(vw_donor_recurring_donation_profiles: other columns)",
       "It takes its table's columns in the order the table was made, which the steps and a new database do not "
       "share; the row-source check compares them by name."},
  };
}

// The row sources the step to 31 shares with new databases: its seven with the simple donor list
// and the payment summary they read, the gift list's unordered twin, and the three summaries the
// program reads that no earlier step makes.
inline std::vector<std::string> SharedRowSourceNames() {
  return {"vw_varedidadid_donation_information",  "vw_donor_recurring_donation_profiles",
          "vw_donor_list_query_simple",           "vw_donor_gift_payment_query",
          "vw_donor_donation_history",            "vw_donor_donation_transaction_history",
          "vw_donor_gift_payments_query",         "vw_donor_gift_payment_summary_query",
          "vw_donor_gift_list_query",             "vw_donor_gift_list_rows",
          "donor_gift_list_updateable_query",     "vw_donor_summary",
          "vw_donor_grant_summary"};
}

// One donor with one paid gift of one payment (its ledger line) and one grant, the same
// statements in either database; `date` is the dialect's literal of the payment's day. The
// gift's grant and membership and the payment's card type are given: their defaults differ
// between the two databases' tables.
inline std::vector<std::string> OneGiftOfOneDonor(const std::string& date, const std::string& yes) {
  return {"INSERT INTO donor_donors (id, display, friendlyDisplay, deleted) VALUES (9001, 'Row, Kim', 'Kim Row', 0)",
          "INSERT INTO donor_gifts (id, donorId, FKcreditId, pledge, anonymous, deleted, notes, FKGrantId, "
          "FKMembershipId) VALUES (9001, 9001, 9001, 0, 0, 0, 'by post', 0, 0)",
          "INSERT INTO donor_gifts_payments (id, giftId, paymentType, creditCardType, expectedDate, actualDate, "
          "expectedAmount, actualAmount, receiptedAmount) VALUES (9001, 9001, 2, 1, " + date + ", " + date +
              ", 25, 25, 20)",
          "INSERT INTO donor_gifts_payments_transactions (FKPayment, amount, Active) VALUES (9001, 25, " + yes + ")",
          "INSERT INTO donor_grants (FKDonorId, requestedAmount, awardedAmount) VALUES (9001, 100, 40)"};
}

// What each shared row source shows of that donor's gift, as rows (the payment type's and card
// type's names left out: an upgraded database keeps its own lists' names).
struct RowSourceRows {
  std::string view, sql;
};
inline std::vector<RowSourceRows> OneGiftRows() {
  return {{"vw_donor_gift_payment_query",
           "SELECT id, giftId, typeId, expectedDate, actualDate, expectedAmount, actualAmount, receiptedAmount, "
           "creditTypeId, MatchingDonor, MatchedDonor FROM vw_donor_gift_payment_query WHERE giftId = 9001"},
          {"vw_donor_gift_payment_summary_query",
           "SELECT giftId, openPledge, expectedAmount, actualAmount, receiptedAmount, outstandingAmount, "
           "expectedPayments, actualPayments, outstandingPayments, startDate, endDate, nextPaymentDue FROM "
           "vw_donor_gift_payment_summary_query WHERE giftId = 9001"},
          {"vw_donor_gift_list_query",
           "SELECT giftId, donorId, donorName, donorFriendlyName, AnonymousDisplay, giftType, openPledge, expectedAmount, "
           "actualAmount, outstandingAmount, actualPayments, startDate, endDate, notes, MatchedDonor, grantName, "
           "FKGrantId, FKMembershipId, FKEventId FROM vw_donor_gift_list_query WHERE giftId = 9001"},
          {"vw_donor_gift_list_rows",
           "SELECT giftId, donorId, donorName, giftType, expectedAmount, actualAmount, startDate, endDate, MatchedDonor, "
           "grantName FROM vw_donor_gift_list_rows WHERE giftId = 9001"},
          {"vw_donor_donation_history",
           "SELECT giftId, PaymentID, donorName, donorFriendlyName, AnonymousDisplay, giftType, expectedAmount, "
           "actualAmount, nonreceiptedAmount, notes, MatchingDonor, MatchedDonor, MembershipDisplay, grantName, "
           "recurringProfileName, VaredIdadidTeamName FROM vw_donor_donation_history WHERE giftId = 9001"},
          {"vw_donor_donation_transaction_history",
           "SELECT giftId, PaymentId, donorName, giftType, expectedAmount, actualAmount, MatchedDonor, grantName FROM "
           "vw_donor_donation_transaction_history WHERE giftId = 9001"},
          {"vw_donor_gift_payments_query",
           "SELECT id, giftId, donorName, AnonymousDisplay, actualAmount, receiptedAmount, MatchingDonor, grantName, "
           "recurringProfileName FROM vw_donor_gift_payments_query WHERE giftId = 9001"},
          {"donor_gift_list_updateable_query",
           "SELECT giftId, DonorId, notes, deleted FROM donor_gift_list_updateable_query WHERE giftId = 9001"},
          {"vw_donor_summary", "SELECT id, display, deleted FROM vw_donor_summary WHERE id = 9001"},
          {"vw_donor_grant_summary",
           "SELECT FKDonorId, NumberGrants, TotalRequested, TotalAwarded FROM vw_donor_grant_summary WHERE FKDonorId = 9001"}};
}

// What differs between the shared row sources of an upgraded and a new database: a row source
// one lacks, columns by name in order (the profiles' view by name only: it takes its table's
// columns in the order that table was made, which the steps and a new database do not share),
// column types ("column: upgraded/new"), and the rows of one donor's gift written into both
// (`date` and `yes` the dialect's literals of its day and of True).
inline std::vector<std::string> SharedRowSourceDifferences(const Query& mine, const Query& theirs, const std::string& date,
                                                           const std::string& yes) {
  std::vector<std::string> out;
  for (const auto& view : SharedRowSourceNames()) {
    auto upgraded = ColumnsOf(mine, view), made = ColumnsOf(theirs, view);
    if (made.empty() || upgraded.empty()) out.push_back(view + ": no columns");
    if (view == "vw_donor_recurring_donation_profiles") {
      std::sort(upgraded.begin(), upgraded.end());
      std::sort(made.begin(), made.end());
    }
    if (Names(upgraded) != Names(made)) out.push_back(view + ": other column names or order");
    for (const auto& difference : TypeDifferences(upgraded, made)) out.push_back(view + " " + difference);
  }
  for (const auto& sql : OneGiftOfOneDonor(date, yes)) {
    mine(sql);
    theirs(sql);
  }
  for (const auto& [view, sql] : OneGiftRows()) {
    const auto made = RowsOf(theirs, sql), upgraded = RowsOf(mine, sql);
    if (made.size() != 1) out.push_back(view + ": " + std::to_string(made.size()) + " rows in the new database");
    if (upgraded != made) {
      const auto joined = [](const std::vector<std::string>& rows) {
        std::string text;
        for (const auto& row : rows) text += (text.empty() ? "" : "; ") + row;
        return text;
      };
      out.push_back(view + ": " + joined(upgraded) + " / " + joined(made));
    }
  }
  return out;
}

// The tables the shared installers make, the query that reads their rows, whether they start
// with rows (a donor list or a record table starts empty) and whether the list catalogue
// registers them.
struct SeededTable {
  std::string table, rows;
  bool seeded = true, listed = true;
};
inline std::vector<SeededTable> SharedInstallerTables() {
  std::vector<SeededTable> out = {
      {"donor_list_batchentry_definitions",
       "SELECT Id, [Name], [Description], DefinitionXML, CreateUser, LastUpdateUser, LastUpdateDate FROM "
       "donor_list_batchentry_definitions ORDER BY Id",
       true, false}};
  for (const char* list : {"donor_list_howacknowledged", "donor_list_directedto", "donor_list_addressnames",
                           "donor_list_phonenames", "donor_list_emailnames", "donor_list_recurringtitles"})
    out.push_back({list, std::string("SELECT Id, [Value], Description, [Order], [Default], [Visible] FROM ") + list +
                             " ORDER BY Id"});
  // The grants' and memberships' lists and tables and the letter categories, every column.
  const auto all = [](const std::string& table, const char* key = "Id") {
    return "SELECT * FROM " + table + " ORDER BY " + key;
  };
  for (const char* list : {"donor_list_grant_fundertypes", "donor_list_grant_ratings", "donor_list_grant_types",
                           "donor_list_grant_targets", "donor_list_grant_responsereasons", "donor_list_grant_statuses",
                           "donor_list_membership_statuses", "donor_mailing_template_categories"})
    out.push_back({list, all(list)});
  for (const char* list : {"donor_list_grant_managers", "donor_list_grant_writers"})
    out.push_back({list, all(list, "FKDonorId"), false});
  for (const char* list : {"donor_list_membership_benefits", "donor_list_membership_levels", "donor_list_membership_programs"})
    out.push_back({list, all(list), false});
  for (const char* table : {"donor_list_membership_level_benefits", "donor_grants", "donor_memberships"})
    out.push_back({table, all(table), false, false});
  return out;
}

// The online fundraising service's tables the step to 31 and a new database make alike (the
// events and teams are lists), each with one row written by naming only what the row needs, so
// that their defaults are compared too.
struct IntegrationTableCase {
  std::string table, insert, rows;
  bool listed;
};
inline std::vector<IntegrationTableCase> SharedIntegrationTables() {
  return {{"varedidadid_events", "INSERT INTO varedidadid_events ([value]) VALUES ('Walk')",
           "SELECT * FROM varedidadid_events", true},
          {"varedidadid_events_participants", "INSERT INTO varedidadid_events_participants (FKEventId, FKDonorId) VALUES (1, 1)",
           "SELECT FKEventId, FKDonorId, RegistrationId, RegistrationDate, RegistrationAmount, RegistrationPaidFor, "
           "RegistrationPaidForDonorId, RegistrationPaidBy, RegistrationPaidByDonorId, eventSource, IsFundraiser FROM "
           "varedidadid_events_participants",
           false},
          {"varedidadid_teams", "INSERT INTO varedidadid_teams ([value]) VALUES ('Runners')", "SELECT * FROM varedidadid_teams",
           true},
          {"varedidadid_teams_members", "INSERT INTO varedidadid_teams_members (FKTeamId, FKDonorId) VALUES (1, 1)",
           "SELECT FKTeamId, FKDonorId, IsCaptain, RegistrationId, teamSource FROM varedidadid_teams_members", false},
          {"varedidadid_contacts",
           "INSERT INTO varedidadid_contacts (VaredIdadidContactId, FKDonorId, ContactSource) VALUES ('c1', 1, 'pages')",
           "SELECT VaredIdadidContactId, FKDonorId, ContactSource FROM varedidadid_contacts", false}};
}

// The views the shared installers make, whose columns must stand in the same order.
inline std::vector<std::string> SharedViewNames() {
  return {"vw_donor_grants", "vw_donor_memberships", "vw_donor_membership_levels"};
}

}  // namespace benivo::testupgrade
