// The step to schema 31 on a file database: its lines and sub-steps by every first schema, the
// file's statement texts, the whole step twice on a file taken to 30 (tables, registrations,
// payment links, recurring profiles, row sources with their columns in order and their rows),
// the assigned-to entries by security model, the compaction's report, a failure at 812 and the
// run after it, and the server schema file holding every procedure the step installs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <set>

#include "xml/document.h"
#include "xml/node.h"
#include "schema/DonorAggregates.h"
#include "schema/GiftRowSources.h"
#include "schema31_rows.h"
#include "upgrade/Schema31.h"
#include "upgrade/SchemaStep.h"
#include "upgrade/StoredQueries.h"
#include "statement_recorder.h"
#include "upgrade_host.h"

namespace benivo::testupgrade {
namespace {

using namespace modUpgrade;

std::string DateLiteral(int yearsBack) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.tm_year + 1900 - yearsBack, local.tm_mon + 1, local.tm_mday);
  return text;
}

class Schema31Test : public UpgradeTest {
 protected:
  // A file taken through every step to 30 as one run from 22.
  void BringTo30() {
    RunFrom22Through(30, [this] { SetCardFields(); });
    donors->calls.clear();
    ClearPage();
  }
  bool Run(const std::string& from = "30") { return UpgradeToSchema31(from); }
  // The signed-in user may manage the database (and so compact it).
  void SetUp() override {
    UpgradeTest::SetUp();
    app->security->allowed.insert("settings/database");
  }
  std::vector<std::string> Reports() { return page().Reports("Progress"); }
  bool HasIndex(const std::string& table, const std::string& index) {
    const auto names = IndexNames(table);
    return std::find(names.begin(), names.end(), index) != names.end();
  }
};

// The four lines by the run's first schema; with every sub-step refused nothing changes.
TEST_F(Schema31Test, TheLinesAndSubStepsByFirstSchema) {
  const std::pair<const char*, const char*> cases[] = {
      {"22", "Step 50 of 53"}, {"23", "Step 36 of 39"}, {"24", "Step 31 of 34"}, {"25", "Step 27 of 30"},
      {"26", "Step 22 of 25"}, {"27", "Step 13 of 16"}, {"28", "Step 7 of 10"},  {"29", "Step 6 of 9"},
      {"30", "Step 1 of 4"},   {"31", "Step 1 of 4"},   {"x", "Step 1 of 4"}};
  page().everyGate = Variant(false);
  for (const auto& [from, first] : cases) {
    ClearPage();
    ASSERT_TRUE(Run(from)) << from;
    const auto steps = page().Steps();
    ASSERT_EQ(steps.size(), 4u) << from;
    EXPECT_EQ(steps[0], std::string("preparing schema 31|") + first) << from;
    EXPECT_EQ(steps[1].substr(0, steps[1].find('|')), "integration database changes");
    EXPECT_EQ(steps[2].substr(0, steps[2].find('|')), "finalizing schema 31");
    EXPECT_EQ(steps[3].substr(0, steps[3].find('|')), "compacting database");
  }
  std::vector<std::int32_t> asked;
  for (std::int32_t n = 801; n <= 814; ++n) asked.push_back(n);
  EXPECT_EQ(page().asked, asked);
  EXPECT_TRUE(Reports().empty());
  EXPECT_FALSE(HasTable("varedidadid_events"));
}

TEST_F(Schema31Test, TheFileStatements) {
  const auto recurring = RecurringProfileStatements(false);
  ASSERT_EQ(recurring.size(), 20u);
  EXPECT_EQ(recurring[0], "ALTER TABLE [donor_recurring_donation_profiles] ADD [currentPeriodStart] DATETIME");
  EXPECT_EQ(recurring[3],
            "ALTER TABLE [donor_recurring_donation_profiles] ADD [creditCardToken] TEXT(255) WITH COMPRESSION NOT NULL "
            "DEFAULT \"\"");
  EXPECT_EQ(recurring[10], "ALTER TABLE [donor_gifts_payments] ADD [FKRecurringProfileId] INT NULL DEFAULT 0");
  EXPECT_EQ(recurring[11], "CREATE INDEX [idx_status] ON donor_recurring_donation_profiles ([status])");
  EXPECT_EQ(recurring[17], "CREATE INDEX [idx_FKRecurringProfileId] ON donor_gifts_payments ([FKRecurringProfileId])");
  EXPECT_EQ(recurring[18],
            "UPDATE [donor_recurring_donation_profiles] SET [currentPeriodStart] = 0,[currentPeriodEnd] = "
            "0,[creditCardToken] = '',[FKHonorarium] = 0,[directedPurpose] = '',[creditAccountNumber] = "
            "'',[creditExpiresMonth] = 0,[creditExpiresYear] = 0,[creditCardType] = 1 WHERE ([currentPeriodStart] IS "
            "NULL OR [currentPeriodStart] <> 0) OR ([currentPeriodEnd] IS NULL OR [currentPeriodEnd] <> 0) OR "
            "([creditCardToken] IS NULL OR [creditCardToken] <> '') OR ([FKHonorarium] IS NULL OR [FKHonorarium] <> 0) OR "
            "([directedPurpose] IS NULL OR [directedPurpose] <> '') OR ([creditAccountNumber] IS NULL OR "
            "[creditAccountNumber] <> '') OR ([creditExpiresMonth] IS NULL OR [creditExpiresMonth] <> 0) OR "
            "([creditExpiresYear] IS NULL OR [creditExpiresYear] <> 0) OR ([creditCardType] IS NULL OR [creditCardType] "
            "<> 1)");
  EXPECT_EQ(ActionPaymentLinkStatements(false),
            (std::vector<std::string>{
                "ALTER TABLE [actions_actions] ADD [actionFKPaymentId] int NULL DEFAULT 0",
                "UPDATE [actions_actions] SET [actionFKPaymentId] = 0 WHERE ([actionFKPaymentId] IS NULL OR "
                "[actionFKPaymentId] <> 0)",
                "CREATE INDEX idx_actionFKPaymentId ON actions_actions ([actionFKPaymentId])"}));
  const auto tables = IntegrationTables(false);
  ASSERT_EQ(tables.size(), 5u);
  EXPECT_EQ(tables[0].statements,
            (std::vector<std::string>{
                "CREATE TABLE varedidadid_events ([Id] IDENTITY(1,1), [Value] TEXT(50) WITH COMPRESSION NOT NULL DEFAULT "
                "\"\", [Description] MEMO WITH COMPRESSION NOT NULL DEFAULT \"\", [Order] INT DEFAULT 0, [Default] YESNO, "
                "[Visible] YESNO, [eventSource] TEXT(50) WITH COMPRESSION NOT NULL DEFAULT \"\", [eventId] TEXT(50) WITH "
                "COMPRESSION NOT NULL DEFAULT \"\", [linkedEventId] INT DEFAULT 0, CONSTRAINT MultiConstraint PRIMARY KEY "
                "([Id]))",
                "CREATE INDEX [idx_value] ON varedidadid_events ([value])",
                "CREATE INDEX [idx_eventsource] ON varedidadid_events ([eventSource])",
                "CREATE INDEX [idx_eventid] ON varedidadid_events ([eventId])",
                "DELETE * FROM donor_lists WHERE [TableName] = 'varedidadid_events' OR [Key] = 'frontstreamevent'",
                "INSERT INTO donor_lists ([LockField], [DisplayName], [Key], [Description], [TableName], [System], "
                "[ReadOnly], [Special], [DefaultValue], [EmptyValue], [UpdateQuery1], [UpdateQuery2], [moduleId]) VALUES "
                "(Null, 'Fundraising Events', 'frontstreamevent', 'Events from VaredIdadid products', "
                "'varedidadid_events', -1, 0, -1, Null, 1, '', '', '')"}));
  EXPECT_EQ(tables[4].statements.front(),
            "CREATE TABLE varedidadid_contacts ([Id] IDENTITY(1,1), [VaredIdadidContactId] TEXT(50) WITH COMPRESSION NOT "
            "NULL, [FKDonorId] INT, [ContactSource] TEXT(50) WITH COMPRESSION NOT NULL, CONSTRAINT MultiConstraint "
            "PRIMARY KEY ([ContactSource], [VaredIdadidContactId], [FKDonorId]))");
  const auto links = PaymentLinkStatements(false);
  ASSERT_EQ(links.size(), 12u);
  EXPECT_EQ(links[0], "ALTER TABLE [donor_gifts_payments] ADD [VaredIdadidSource] TEXT(50) WITH COMPRESSION NOT NULL "
                      "DEFAULT \"\"");
  EXPECT_EQ(links[6], "CREATE INDEX [idx_frontstreamsource] ON donor_gifts_payments ([VaredIdadidSource])");
  // Every payment is reset, whatever it held: one update without a condition.
  EXPECT_EQ(links.back(), "UPDATE [donor_gifts_payments] SET [VaredIdadidSource] = '',[FundraiserId] = 0,"
                          "[VaredIdadidFundraiserId] = '',[VaredIdadidEventId] = 0,[VaredIdadidTeamId] = 0,"
                          "[VaredIdadidContactId] = ''");
  EXPECT_EQ(MembershipTypeDefaultStatements(false),
            (std::vector<std::string>{"ALTER TABLE [donor_memberships] ALTER COLUMN [MembershipType] SET DEFAULT 1"}));
  EXPECT_EQ(AssignedToVisibilityStatement(false, false),
            "UPDATE donor_list_assignedto SET [visible]=-1 WHERE [default]=-1 AND FKuserId<>0 AND NOT FKuserId IS NULL ");
  EXPECT_EQ(AssignedToVisibilityStatement(false, true),
            "UPDATE donor_list_assignedto INNER JOIN INTERNAL_Users ON donor_list_assignedto.FKuserId = "
            "INTERNAL_Users.userId SET donor_list_assignedto.[visible]=INTERNAL_users.Active WHERE "
            "donor_list_assignedto.[default]=-1 AND FKuserId<>0 AND NOT FKuserId IS NULL");
  for (const auto& source : GiftRowSources(false)) EXPECT_EQ(source.create.rfind("CREATE PROCEDURE " + source.name + " AS SELECT ", 0), 0u);
}

// Twice on a file taken to 30: the same end state, the tables empty again, one registration
// per list, every payment's links reset, the profiles' new columns set, the action link, and
// the file compacted.
TEST_F(Schema31Test, TheStepTwiceOnAFile) {
  BringTo30();
  Exec("INSERT INTO donor_recurring_donation_profiles (id, FKDonorId, name) VALUES (1, 1, 'Monthly')");
  Exec("INSERT INTO donor_gifts (id, donorId) VALUES (1, 1)");
  Exec("INSERT INTO donor_gifts_payments (id, giftId, paymentType) VALUES (1, 1, 2)");
  Exec("INSERT INTO actions_actions (actionId, actionSubject) VALUES (1, 'Call')");
  Exec("INSERT INTO donor_lists ([Key], TableName) VALUES ('frontstreamevent', 'elsewhere')");
  Exec("INSERT INTO donor_lists ([Key], TableName) VALUES ('other', 'varedidadid_teams')");
  for (int run = 0; run < 2; ++run) {
    ClearPage();
    // Every statement of the first run, sub-step by sub-step, as the file dialect's golden text.
    auto recorder = com::MakeObject<RecordingDocument>(com::ComPtr<com::IDispatch>(doc), [this] {
      return page().asked.empty() ? 0 : page().asked.back();
    });
    if (run == 0) modProvider::SetDocumentProvider(recorder);
    const bool upgraded = Run();
    modProvider::SetDocumentProvider(doc);
    ASSERT_TRUE(upgraded) << run;
    if (run == 0) EXPECT_EQ(recorder->lines, GoldenLines("schema31-jet.txt", recorder->lines));
    EXPECT_EQ(Reports(), (std::vector<std::string>{"The database was compacted."})) << run;
    Exec("INSERT INTO varedidadid_events ([value]) VALUES ('Walk')");
    Exec("INSERT INTO varedidadid_events_participants (FKEventId, FKDonorId) VALUES (1, 1)");
    Exec("UPDATE donor_gifts_payments SET VaredIdadidSource = 'pages', FundraiserId = 4, FKRecurringProfileId = 1");
    Exec("UPDATE donor_recurring_donation_profiles SET creditCardType = 5, currentPeriodLastUpdate = #2024-01-01#");
  }
  // The second run dropped and made everything again.
  Exec("DELETE FROM varedidadid_events");
  Exec("DELETE FROM varedidadid_events_participants");
  ClearPage();
  ASSERT_TRUE(Run());
  EXPECT_EQ(Rows("SELECT [Key], DisplayName, TableName, [System], [ReadOnly], Special, DefaultValue, EmptyValue, moduleId "
                 "FROM donor_lists WHERE [Key] IN ('frontstreamevent', 'frontstreamteam', 'other') OR TableName IN "
                 "('elsewhere', 'varedidadid_events', 'varedidadid_teams') ORDER BY [Key]"),
            (std::vector<std::string>{"frontstreamevent|Fundraising Events|varedidadid_events|True|False|True|<null>|1|",
                                      "frontstreamteam|Fundraising Teams|varedidadid_teams|True|False|True|<null>|1|"}));
  for (const char* table : {"varedidadid_events", "varedidadid_events_participants", "varedidadid_teams",
                            "varedidadid_teams_members", "varedidadid_contacts"})
    EXPECT_EQ(One(std::string("SELECT COUNT(*) FROM ") + table), "0") << table;
  EXPECT_EQ(Rows("SELECT VaredIdadidSource, FundraiserId, VaredIdadidFundraiserId, VaredIdadidEventId, VaredIdadidTeamId, "
                 "VaredIdadidContactId, FKRecurringProfileId FROM donor_gifts_payments"),
            (std::vector<std::string>{"|0||0|0||0"}));
  EXPECT_EQ(Rows("SELECT Format(currentPeriodStart, 'yyyy-mm-dd'), Format(currentPeriodEnd, 'yyyy-mm-dd'), "
                 "currentPeriodLastUpdate, creditCardToken, FKHonorarium, directedPurpose, creditAccountNumber, "
                 "creditExpiresMonth, creditExpiresYear, creditCardType FROM donor_recurring_donation_profiles"),
            (std::vector<std::string>{"1899-12-30|1899-12-30|<null>||0|||0|0|1"}));
  EXPECT_EQ(One("SELECT actionFKPaymentId FROM actions_actions"), "0");
  for (const char* index : {"idx_status", "idx_startDate", "idx_endDate", "idx_currentPeriodStart", "idx_currentPeriodEnd",
                            "idx_currentPeriodLastUpdate"})
    EXPECT_TRUE(HasIndex("donor_recurring_donation_profiles", index)) << index;
  for (const char* index : {"idx_FKRecurringProfileId", "idx_frontstreamsource", "idx_fundraiserid",
                            "idx_frontstreameventid", "idx_frontstreamteamid", "idx_frontstreamcontactid"})
    EXPECT_TRUE(HasIndex("donor_gifts_payments", index)) << index;
  EXPECT_TRUE(HasIndex("varedidadid_events", "idx_eventsource"));
  EXPECT_TRUE(HasIndex("actions_actions", "idx_actionFKPaymentId"));
  // A participant or member row is numbered although its key is another; a pair is held once.
  Exec("INSERT INTO varedidadid_events_participants (FKEventId, FKDonorId) VALUES (1, 1)");
  Exec("INSERT INTO varedidadid_teams_members (FKTeamId, FKDonorId) VALUES (1, 1)");
  EXPECT_EQ(One("SELECT Id FROM varedidadid_events_participants"), "1");
  EXPECT_EQ(One("SELECT Id FROM varedidadid_teams_members"), "1");
  EXPECT_THROW(Exec("INSERT INTO varedidadid_events_participants (FKEventId, FKDonorId) VALUES (1, 1)"), com::ComError);
  Exec("INSERT INTO donor_memberships (FKDonorId) VALUES (1)");
  EXPECT_EQ(One("SELECT MembershipType FROM donor_memberships"), "1");
  // The donor aggregates are the server's to refresh; a file's only when the step gave it its
  // giving figures, on the first run.
  EXPECT_EQ(donors->calls, (std::vector<std::string>{"refresh False"}));
}

// The dialect is asked afresh before each object is made, after its drop: each creation follows
// one more reading of the document type than its drop did. The two code lists' registrations
// come after one more reading still.
TEST_F(Schema31Test, TheDialectIsAskedAfreshAfterEachDrop) {
  struct Case {
    std::int32_t gate;
    std::vector<std::pair<std::string, std::string>> dropAndCreate;
  };
  std::vector<Case> cases = {{810, {}}, {804, {}}};
  for (const auto& source : GiftRowSources(false))
    cases[0].dropAndCreate.push_back({"DROP VIEW " + source.name, "CREATE PROCEDURE " + source.name + " AS "});
  for (const auto& table : IntegrationTables(false))
    cases[1].dropAndCreate.push_back({"DROP TABLE " + table.table, "CREATE TABLE " + table.table + " ("});
  BringTo30();
  for (const auto& c : cases) {
    if (c.gate == 810) OnlyGates({810});
    else OnlyGates({804, 805, 806, 807, 808});
    auto recorder = com::MakeObject<RecordingDocument>(com::ComPtr<com::IDispatch>(doc), [this] {
      return app->providerHandler->documentTypeReads;
    });
    modProvider::SetDocumentProvider(recorder);
    const bool upgraded = Run();
    modProvider::SetDocumentProvider(doc);
    ASSERT_TRUE(upgraded) << c.gate;
    // The reading count seen with the statement that begins with `start`, or -1.
    const auto readsAt = [&](const std::string& start) {
      for (const auto& line : recorder->lines) {
        const std::size_t colon = line.find(": ");
        if (line.compare(colon + 2, start.size(), start) == 0) return std::stoi(line.substr(0, colon));
      }
      return -1;
    };
    for (const auto& [drop, create] : c.dropAndCreate) {
      const int dropped = readsAt(drop);
      ASSERT_GE(dropped, 0) << drop;
      EXPECT_EQ(readsAt(create), dropped + 1) << create;
    }
    if (c.gate != 804) continue;
    for (const char* list : {"varedidadid_events", "varedidadid_teams"}) {
      const int made = readsAt(std::string("CREATE TABLE ") + list + " (");
      EXPECT_GT(readsAt(std::string("DELETE * FROM donor_lists WHERE [TableName] = '") + list + "'"), made) << list;
    }
  }
}

// Every row source with its columns in order.
TEST_F(Schema31Test, EveryRowSourceHasItsColumnsInOrder) {
  BringTo30();
  ASSERT_TRUE(Run());
  const std::string profileColumns = Columns("SELECT * FROM donor_recurring_donation_profiles");
  const std::pair<const char*, std::size_t> counts[] = {
      {"vw_varedidadid_donation_information", 4}, {"vw_donor_gift_payment_query", 60},
      {"vw_donor_donation_history", 199},         {"vw_donor_donation_transaction_history", 199},
      {"vw_donor_gift_payments_query", 184},      {"vw_donor_gift_list_query", 170}};
  auto names = [this](const std::string& source) {
    std::vector<std::string> out;
    const std::string all = Columns("SELECT * FROM " + source);
    for (std::size_t b = 0, e; b <= all.size(); b = e + 1) {
      e = all.find(' ', b);
      if (e == std::string::npos) e = all.size();
      out.push_back(all.substr(b, e - b));
    }
    return out;
  };
  for (const auto& [source, count] : counts) EXPECT_EQ(names(source).size(), count) << source;
  EXPECT_EQ(Columns("SELECT * FROM vw_donor_recurring_donation_profiles"),
            profileColumns +
                " profileCurrentExpected profileCurrentReceived profileCurrentOutstanding profileTotalReceived "
                "profileFirstPaymentDate profileLastPaymentDate");
  const auto history = names("vw_donor_donation_history");
  EXPECT_EQ(std::vector<std::string>(history.begin() + 190, history.end()),
            (std::vector<std::string>{"VaredIdadidEventId", "VaredIdadidTeamId", "VaredIdadidSource", "VaredIdadidContactId",
                                      "VaredIdadidFundraiserId", "FundraiserId", "VaredIdadidTeamName",
                                      "VaredIdadidEventName", "VaredIdadidFundraiserName"}));
  const auto list = names("vw_donor_gift_list_query");
  EXPECT_EQ(names(schema::kGiftListRows), list);
  EXPECT_EQ(list[8], "giftType");
  EXPECT_EQ(list[163], "MembershipDisplay");
  EXPECT_EQ(list.back(), "MailingListNameString");
  const auto payments = names("vw_donor_gift_payments_query");
  EXPECT_EQ(std::vector<std::string>(payments.begin() + 169, payments.begin() + 173),
            (std::vector<std::string>{"FKGrantId", "FKMembershipId", "grantName", "MembershipDisplay"}));
}

TEST_F(Schema31Test, TheRowSourcesOnOneSetOfRecords) {
  BringTo30();
  ASSERT_TRUE(Run());
  SeedGiftRows([this](const std::string& sql) { Exec(sql); }, "#" + DateLiteral(0) + "#", "#" + DateLiteral(3) + "#", "-1");
  for (const auto& expected : GiftRowsExpected()) EXPECT_EQ(Rows(expected.query), expected.rows) << expected.query;
  // The stored queries keep their order: the newest gift first.
  EXPECT_EQ(Rows("SELECT giftId FROM vw_donor_donation_history"), (std::vector<std::string>{"3", "2", "2", "1"}));
  // Each ordered stored query read with no order of the reader's own gives its rows in its own:
  // the columns of its order, as a read that asks for that order gives them.
  const struct {
    const char* source;
    const char* columns;  // the order's columns, read back
    const char* order;
  } ordered[] = {{"vw_donor_gift_payment_query", "giftId, expectedDate", "giftId, expectedDate DESC"},
                 {"vw_donor_donation_history", "createDate, giftId", "createDate DESC, giftId DESC"},
                 {"vw_donor_donation_transaction_history", "createDate, giftId", "createDate DESC, giftId DESC"},
                 {"vw_donor_gift_payments_query", "giftId, expectedDate", "giftId, expectedDate DESC"},
                 {"vw_donor_gift_list_query", "createDate, id", "createDate DESC, id DESC"}};
  for (const auto& o : ordered) {
    const std::string read = std::string("SELECT ") + o.columns + " FROM " + o.source;
    const auto rows = Rows(read);
    EXPECT_GE(rows.size(), 3u) << o.source;
    EXPECT_EQ(rows, Rows(read + " ORDER BY " + o.order)) << o.source;
  }
  EXPECT_EQ(Rows("SELECT giftId, giftType FROM vw_donor_gift_list_query ORDER BY giftId"),
            (std::vector<std::string>{"1|Gift", "2|Unfulfilled Pledge", "3|Gift"}));
  SeedGiftListNames([this](const std::string& sql) { Exec(sql); });
  const auto names = GiftListNamesExpected();
  EXPECT_EQ(Rows(names.query), names.rows);
}

// The gift list's rows for gifts written as the pages write them are those worked out from the
// records, in the file's own order: the newest gift first, of two made alike the higher key.
TEST_F(Schema31Test, TheGiftListOfGiftsAsThePagesWriteThem) {
  BringTo30();
  ASSERT_TRUE(Run());
  const auto check = SeedGiftsAsThePagesDo(
      [this](const std::string& sql) { Exec(sql); }, [this](const std::string& sql) { return Rows(sql); },
      [](const std::string& date) { return "#" + date + "#"; }, "-1",
      [](const std::string& column) { return "IIf(IsNull(" + column + "),Null,CDbl(" + column + "))"; });
  EXPECT_EQ(Rows(check.query), check.rows);
  // The list gives the newest gift first on its own; its unordered twin, which the program's
  // counts and averages read, holds the same rows, and a list asking for its own order gets it
  // from either.
  EXPECT_EQ(Rows("SELECT giftId FROM vw_donor_gift_list_query"), check.newestFirst);
  const std::string twin = schema::kGiftListRows;
  EXPECT_EQ(Rows("SELECT giftId FROM " + twin + " ORDER BY createDate DESC, id DESC"), check.newestFirst);
  EXPECT_EQ(Rows("SELECT * FROM " + twin + " ORDER BY giftId"), Rows("SELECT * FROM vw_donor_gift_list_query ORDER BY giftId"));
  for (const std::string source : {std::string("vw_donor_gift_list_query"), twin})
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM " + source), std::vector<std::string>{std::to_string(check.rows.size())}) << source;
}

// The donor summary the step writes on a file reads each donor's rows by key and gives the rows
// the summary over the gift list and the last-payment and top-gift queries gives (but for a
// second row that summary gives a donor with a dated payment of no amount): ties to the
// higher payment key, deleted gifts and payments of no listed type left out, a received payment
// of no amount, a donor whose largest payment is undated (no summary row), a donor with only a
// deleted gift, one with no gifts, and gifts of a donor with no record.
TEST_F(Schema31Test, TheDonorSummaryByKeyGivesTheRowsOfTheSummaryOverTheLists) {
  BringTo30();
  ASSERT_TRUE(Run());
  Exec("INSERT INTO donor_list_gifts_payment_type (id, [value]) VALUES (1, 'Card')");
  Exec("INSERT INTO donor_list_gifts_payment_subtype (id, [value], [type]) VALUES (1, 'Visa', 1)");
  Exec("INSERT INTO donor_list_gifts_payment_subtype (id, [value], [type]) VALUES (9, 'Barter', 99)");  // no such type
  for (const char* d : {"(1, 'Lee')", "(2, 'Kim')", "(3, 'Roe')", "(4, 'Ray')", "(5, 'Fox')"})
    Exec(std::string("INSERT INTO donor_donors (id, display) VALUES ") + d);
  for (const char* g : {"(1, 1, 0)", "(2, 1, -1)", "(5, 1, 0)", "(6, 2, -1)", "(7, 9, 0)", "(20, 5, 0)", "(21, 5, 0)",
                        "(30, 3, 0)"})
    Exec(std::string("INSERT INTO donor_gifts (id, donorId, deleted) VALUES ") + g);
  for (const char* p : {"(1, 1, 1, #2024-01-05#, 30)", "(2, 1, 1, #2024-01-05#, 30)", "(3, 2, 1, #2024-08-01#, 500)",
                        "(7, 5, 9, #2024-07-01#, 5)", "(8, 6, 1, #2024-03-01#, 8)", "(9, 7, 1, #2024-01-01#, 7)",
                        "(20, 20, 1, #2024-09-01#, Null)", "(21, 21, 1, #2024-02-01#, 12)", "(30, 30, 1, Null, 100)",
                        "(31, 30, 1, #2024-02-01#, 20)"})
    Exec(std::string("INSERT INTO donor_gifts_payments (id, giftId, paymentType, actualDate, actualAmount) VALUES ") + p);
  Exec("UPDATE donor_gifts_payments SET expectedAmount = 10 WHERE id = 20");
  Exec("UPDATE donor_gifts_payments SET expectedAmount = actualAmount WHERE id <> 20");
  Exec("CREATE PROCEDURE summary_over_lists" + StoredQueryForm("vw_donor_gift_summary_query", kFinal).definition);
  const std::string columns = "donorId, totalGifts, totalGiftAmount, totalGiftExpectedAmount, donorSince, "
                              "averageGiftAmount, topGiftAmount, topGiftDate, lastPaymentAmount, lastPaymentDate, "
                              "lastPaymentGiftId FROM ";
  // The summary over the lists groups by each donor's top and last payment, and the top-gift
  // query of 26 keeps donor 5's dated payment of no amount beside its largest one: there donor 5
  // has a second row, with no top amount and that payment's date. The summary by key takes the
  // largest.
  const auto overLists = [&] {
    return Rows("SELECT " + columns + "summary_over_lists ORDER BY donorId, topGiftAmount");
  };
  const auto withPaymentOfNoAmount = [](std::vector<std::string> rows) {
    const auto five = std::find_if(rows.begin(), rows.end(), [](const std::string& r) { return r.rfind("5|", 0) == 0; });
    rows.insert(five, "5|1|12|22|45323|12|<null>|9/1/2024|<null>|9/1/2024|20");
    return rows;
  };
  const auto byKey = Rows("SELECT " + columns + "vw_donor_gift_summary_query ORDER BY donorId");
  EXPECT_EQ(withPaymentOfNoAmount(byKey), overLists());
  EXPECT_EQ(Rows("SELECT donorId, totalGifts, totalGiftAmount, totalGiftExpectedAmount, topGiftAmount, lastPaymentAmount, "
                 "lastPaymentGiftId FROM vw_donor_gift_summary_query ORDER BY donorId"),
            (std::vector<std::string>{"1|1|60|60|30|5|5", "5|1|12|22|12|<null>|20"}));
  EXPECT_EQ(Rows("SELECT id, totalGifts, lastPaymentGiftId FROM vw_donor_list_query ORDER BY id"),
            (std::vector<std::string>{"1|1|5", "2|<null>|<null>", "3|<null>|<null>", "4|<null>|<null>", "5|1|20"}));

  // Each statement reads the rows as they stand, though a row's columns share what one read of
  // them found: a payment changed between two reads of one donor and one gift, inside one
  // transaction, shows in the second (the donor's top and last payment and sums, the gift's figures).
  const std::string donor = "SELECT donorId, totalGifts, totalGiftAmount, totalGiftExpectedAmount, topGiftAmount, "
                            "lastPaymentAmount, lastPaymentGiftId FROM vw_donor_gift_summary_query WHERE donorId = 1";
  const std::string gift = "SELECT giftId, giftType, expectedAmount, actualAmount, actualPayments, endDate FROM "
                           "vw_donor_gift_list_query WHERE giftId = 1";
  ASSERT_TRUE(com::Call(doc, "BeginTrans").ToBool());
  EXPECT_EQ(Rows(donor), std::vector<std::string>{"1|1|60|60|30|5|5"});
  EXPECT_EQ(Rows(gift), std::vector<std::string>{"1|Gift|60|60|2|45296"});  // dates as day numbers
  Exec("UPDATE donor_gifts_payments SET actualAmount = 700, actualDate = #2025-01-01# WHERE id = 1");
  EXPECT_EQ(Rows(donor), std::vector<std::string>{"1|1|730|60|700|700|1"});
  EXPECT_EQ(Rows(gift), std::vector<std::string>{"1|Gift|60|730|2|45658"});
  EXPECT_EQ(withPaymentOfNoAmount(Rows("SELECT " + columns + "vw_donor_gift_summary_query ORDER BY donorId")),
            overLists());
  com::Call(doc, "CommitTrans");
}

// The gifts' figures and the donors' giving figures a new database has: the figures derived from
// the payments, again on a run after the first; the giving figures added once, and the donors
// module's refresh asked to fill them then.
TEST_F(Schema31Test, TheGiftsFiguresComeFromTheirPaymentsOnEveryRun) {
  BringTo30();
  ASSERT_TRUE(Run());
  EXPECT_EQ(donors->calls, (std::vector<std::string>{"refresh False"}));
  SeedGiftRows([this](const std::string& sql) { Exec(sql); }, "#" + DateLiteral(0) + "#", "#" + DateLiteral(3) + "#", "-1");
  Exec("UPDATE donor_gifts SET Amount = 99, deductedAmount = 5 WHERE id = 1");
  EXPECT_EQ(GiftFiguresAfterTheStep([this](const std::string& sql) { Exec(sql); },
                                    [this](const std::string& sql) { return Rows(sql); }), kGiftFigures);
  EXPECT_EQ(donors->calls, (std::vector<std::string>{"refresh False"}));
}

// Without user accounts every account entry is shown; with them, as its account is active.
// The security model counts trimmed and in any case.
TEST_F(Schema31Test, AssignedToEntriesBySecurityModel) {
  BringTo30();
  Exec("UPDATE INTERNAL_users SET active = 0");
  Exec("INSERT INTO INTERNAL_users (userId, fullName, active) VALUES (41, 'On', -1)");
  Exec("INSERT INTO INTERNAL_users (userId, fullName, active) VALUES (42, 'Off', 0)");
  const struct {
    const char* security;
    std::vector<std::string> visible;
  } cases[] = {
      {"", {"1|True", "2|True", "3|True", "4|False", "5|False"}},
      {"none", {"1|True", "2|True", "3|True", "4|False", "5|False"}},
      {" Users ", {"1|True", "2|False", "3|False", "4|False", "5|False"}},
      {"USERSANDROLES", {"1|True", "2|False", "3|False", "4|False", "5|False"}},
  };
  for (const auto& c : cases) {
    Exec("DELETE FROM donor_list_assignedto");
    // An active account, an inactive one, an account not in the users table, an entry of no
    // account and one that is not an account entry.
    Exec("INSERT INTO donor_list_assignedto ([order], [value], [default], [visible], FKuserId) VALUES (1, 'On', -1, 0, 41)");
    Exec("INSERT INTO donor_list_assignedto ([order], [value], [default], [visible], FKuserId) VALUES (2, 'Off', -1, -1, 42)");
    Exec("INSERT INTO donor_list_assignedto ([order], [value], [default], [visible], FKuserId) VALUES (3, 'Gone', -1, 0, 99)");
    Exec("INSERT INTO donor_list_assignedto ([order], [value], [default], [visible], FKuserId) VALUES (4, 'None', -1, 0, 0)");
    Exec("INSERT INTO donor_list_assignedto ([order], [value], [default], [visible], FKuserId) VALUES (5, 'Plain', 0, 0, 41)");
    Exec(std::string("DELETE FROM INTERNAL_settings WHERE settingName = 'security'"));
    Exec(std::string("INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('security', '") + c.security + "')");
    OnlyGates({812});
    ASSERT_TRUE(Run()) << c.security;
    EXPECT_EQ(Rows("SELECT [order], [visible] FROM donor_list_assignedto ORDER BY [order]"), c.visible) << c.security;
  }
}

// A file with a database password under users and roles is not compacted; a refused compaction
// is reported with its reason and the upgrade still ends well.
TEST_F(Schema31Test, TheCompactionsReport) {
  OnlyGates({814});
  Exec("INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('security', ' UsersAndRoles ')");
  Exec("INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('db_reserved', 'x')");
  ASSERT_TRUE(Run());
  EXPECT_EQ(Reports(), (std::vector<std::string>{"The database was not able to be compacted because it has a database password."}));
  // Without the password the file is compacted for any signed-in user, whatever rights they hold.
  Exec("UPDATE INTERNAL_settings SET settingValue = ' ' WHERE settingName = 'db_reserved'");
  app->security->allowed.clear();
  ClearPage();
  ASSERT_TRUE(Run());
  EXPECT_EQ(Reports(), (std::vector<std::string>{"The database was compacted."}));
}

// A failure at 812 reports once and raises 1717; the whole step then runs again to its end,
// the row sources made before standing over the columns it drops and adds again.
TEST_F(Schema31Test, AFailureAt812AndTheRunAfterIt) {
  BringTo30();
  Exec("DROP TABLE donor_list_assignedto");
  try {
    Run();
    FAIL() << "the step went on without the assigned-to list";
  } catch (const com::ComError& e) {
    EXPECT_EQ(com::ErrorNumberFromHResult(e.hr()), 1717);
  }
  const auto reports = Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].rfind("The database upgrade from 30 to 31 experienced an error (", 0), 0u) << reports[0];
  EXPECT_TRUE(HasTable("vw_donor_gift_list_query"));
  Exec("CREATE TABLE donor_list_assignedto ([value] TEXT(100) NOT NULL PRIMARY KEY, [default] YESNO, [visible] YESNO, "
       "FKuserId LONG)");
  ClearPage();
  ASSERT_TRUE(Run());
  EXPECT_EQ(Reports(), (std::vector<std::string>{"The database was compacted."}));
  EXPECT_EQ(Columns("SELECT FKRecurringProfileId FROM vw_donor_gift_payment_query"), "FKRecurringProfileId");
}

// A drop that fails for another reason than a missing object is passed over; the creation after
// it then fails and ends the step, what came before it done: a stored query where a table of 806
// goes, a table where the gift list of 810 goes.
TEST_F(Schema31Test, ADropThatFailsOtherwiseIsPassedOverAndTheCreationEndsTheStep) {
  struct Case {
    std::vector<const char*> inTheWay;
    const char* error;   // the creation's, not the drop's ("use DROP VIEW", "use DROP TABLE")
    const char* made;    // made before the failure
    const char* missing; // not reached
  };
  const Case cases[] = {
      {{"CREATE PROCEDURE varedidadid_teams AS SELECT id FROM donor_donors"}, "view varedidadid_teams already exists",
       "varedidadid_events_participants", "varedidadid_teams_members"},
      {{"DROP VIEW vw_donor_gift_list_query", "CREATE TABLE vw_donor_gift_list_query (id LONG)"},
       "table vw_donor_gift_list_query already exists",
       "vw_donor_gift_payments_query", "donor_gift_list_updateable_query"},
  };
  for (const auto& c : cases) {
    if (&c != cases) {  // a new file for each
      TearDown();
      SetUp();
    }
    BringTo30();
    for (const char* sql : c.inTheWay) Exec(sql);
    try {
      Run();
      ADD_FAILURE() << "the step went on past " << c.inTheWay.back();
    } catch (const com::ComError& e) {
      EXPECT_EQ(com::ErrorNumberFromHResult(e.hr()), 1717);
    }
    EXPECT_EQ(Reports(), std::vector<std::string>{std::string("The database upgrade from 30 to 31 experienced an error (") +
                                                  c.error + ")"});
    EXPECT_TRUE(HasTable(c.made)) << c.made;
    EXPECT_FALSE(HasTable(c.missing)) << c.missing;
  }
}

// A column's last drop inside the step's column changes passes over a failure other than "not
// found" (here an object in use), and the step goes on to its end.
TEST_F(Schema31Test, AColumnsToleratedDropPassesOverAnyFailure) {
  BringTo30();
  const std::set<std::string> tolerated = {"ALTER TABLE [donor_gifts] DROP COLUMN [Amount]",
                                           "ALTER TABLE [donor_gifts_payments] DROP COLUMN [VaredIdadidSource]"};
  const auto failed = WithFailing(tolerated, [this] { ASSERT_TRUE(Run()); });
  EXPECT_EQ(std::set<std::string>(failed.begin(), failed.end()), tolerated);
  for (const auto& line : Reports()) EXPECT_EQ(line.find("experienced an error"), std::string::npos) << line;
  EXPECT_EQ(Columns("SELECT Amount FROM donor_gifts"), "Amount");
  EXPECT_EQ(Columns("SELECT VaredIdadidSource FROM donor_gifts_payments"), "VaredIdadidSource");
}

// Every procedure the step installs on a server is in the schema file the program ships.
TEST_F(Schema31Test, TheSchemaFileHoldsEveryProcedureTheStepInstalls) {
  auto schema = com::MakeObject<xml::Document>();
  schema->SetProperty("SelectionLanguage", Variant("XPath"));
  schema->put_async(false);
  ASSERT_TRUE(schema->Load(std::string(BV_DATASTORE_DATA) + "/data-schema-sql.xml"));
  auto install = schema->documentElement()->SelectSingleNode("schema/install");
  ASSERT_TRUE(install);
  for (const auto& id : AggregateProcedureIds()) {
    auto node = install->SelectSingleNode("procedures/procedure[@id='" + id + "']");
    ASSERT_TRUE(node) << id;
    EXPECT_EQ(node->text().rfind("CREATE OR REPLACE FUNCTION " + id + "(", 0), 0u) << id;
  }
  std::vector<std::pair<std::string, std::string>> follow;  // id, the head of its statement
  for (const auto& id : schema::FiguresFollowFunctions()) follow.push_back({id, "CREATE OR REPLACE FUNCTION " + id + "("});
  for (const auto& t : schema::FiguresFollowTriggers())
    follow.push_back({t.name, "CREATE OR REPLACE TRIGGER " + t.name + " AFTER"});
  follow.push_back({schema::FiguresNoteTable(), "CREATE UNLOGGED TABLE IF NOT EXISTS " + schema::FiguresNoteTable() + " ("});
  // A constraint trigger has no OR REPLACE, and the copy of the row function is made from its text.
  follow.push_back({schema::FiguresFewRowsFunction(), "DO '"});
  follow.push_back({schema::FiguresCommitTrigger().name, "DO '"});
  for (const auto& [id, head] : follow) {
    auto node = install->SelectSingleNode("procedures/procedure[@id='" + id + "']");
    ASSERT_TRUE(node) << id;
    EXPECT_EQ(node->text().rfind(head, 0), 0u) << id;
  }
}

}  // namespace
}  // namespace benivo::testupgrade
