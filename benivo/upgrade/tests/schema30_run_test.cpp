// The step to schema 30 from its third sub-step on, on file databases: the membership lists,
// tables and views, the events links and views, the finalizing groups, the gift and payment
// views, a whole run from schema 22 keeping every record, and a late failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "views_fixture.h"
#include "schema/GiftRowSources.h"
#include "statement_recorder.h"
#include "upgrade/LookupLists.h"
#include "upgrade/Schema30.h"
#include "upgrade/SchemaStep.h"
#include "upgrade_host.h"

namespace benivo::testupgrade {
namespace {

using namespace modUpgrade;

std::string JetDate(const char* iso) { return std::string("#") + iso + "#"; }

long ColumnCount(const std::string& columns) { return static_cast<long>(std::count(columns.begin(), columns.end(), ' ')) + 1; }

class Schema30RunTest : public UpgradeTest {
 protected:
  bool RunGroups(const std::function<void(SchemaStep&)>& body, const std::string& start = "29") {
    SchemaStep step(30, start, "Upgrading the database", 700);
    return step.Run(body);
  }
  void EventsTables() {
    for (const auto& sql : testupgrade::EventsTables(false)) Exec(sql);
  }
};

// The four lists' statements where they leave the installer's standard layout: the levels'
// columns between the value and the description, their index not unique and the program key's.
TEST_F(Schema30RunTest, TheMembershipListsOnAFile) {
  const auto lists = MembershipLists();
  ASSERT_EQ(lists.size(), 4u);
  const auto levels = InstallLookupListStatements(lists[2]);
  EXPECT_EQ(levels[1],
            "CREATE TABLE donor_list_membership_levels (Id IDENTITY(1,1), [Value] TEXT(50) WITH COMPRESSION NOT NULL DEFAULT "
            "\"\", [FKProgram] INT DEFAULT 0, [Dues] CURRENCY DEFAULT 0, [Units] INT DEFAULT 0, [Duration] INT DEFAULT 0, "
            "[Start] INT DEFAULT 0, Description MEMO WITH COMPRESSION NOT NULL DEFAULT \"\", [Order] INT DEFAULT 0, "
            "[Default] YESNO, [Visible] YESNO, CONSTRAINT MultiConstraint PRIMARY KEY(Id) )");
  EXPECT_EQ(levels[2], "CREATE INDEX idx_value ON donor_list_membership_levels ([value])");
  EXPECT_EQ(levels[3], "CREATE INDEX idx_FKProgram ON donor_list_membership_levels ([FKProgram])");
  EXPECT_NE(levels.back().find("'Membership Levels','membershiplevel','Levels of membership','donor_list_membership_levels',"
                               "-1,-1,-1,Null,1,'','','memberships')"),
            std::string::npos)
      << levels.back();
  const auto statuses = InstallLookupListStatements(lists[0]);
  EXPECT_EQ(statuses[3], "INSERT INTO donor_list_membership_statuses ([Value], [Default], [Order], [Visible], [StatusType]) "
                         "VALUES ('Active',-1,1,-1,1)");
  const auto benefits = InstallLookupListStatements(lists[1]);
  EXPECT_NE(benefits[1].find("Description MEMO WITH COMPRESSION NOT NULL DEFAULT \"\", [Cost] CURRENCY DEFAULT 0, [Order]"),
            std::string::npos);
}

// Gates 721 to 728 twice over a file: every list back with its seed rows only, the tables
// empty, every gift's membership key 0; then the two views on one fixture.
TEST_F(Schema30RunTest, TheMembershipTablesTwiceAndTheirViews) {
  Exec("ALTER TABLE donor_lists ADD moduleId TEXT(50) WITH COMPRESSION NOT NULL DEFAULT ''");
  Exec("INSERT INTO donor_gifts (id, donorId) VALUES (9, 1)");
  for (int run = 0; run < 2; ++run) {
    ClearPage();
    ASSERT_TRUE(RunGroups([](SchemaStep& s) {
      s.Progress("membership tracking database changes");
      AddMembershipTables(s);
    })) << run;
    Exec("INSERT INTO donor_memberships (FKDonorId) VALUES (1)");
    Exec("INSERT INTO donor_list_membership_level_benefits (FKBenefit, FKLevel) VALUES (1, 1)");
    Exec("INSERT INTO donor_list_membership_benefits ([Value]) VALUES ('Mug')");
    Exec("UPDATE donor_gifts SET FKMembershipId = 1");
  }
  std::vector<std::int32_t> gates;
  for (std::int32_t n = 721; n <= 728; ++n) gates.push_back(n);
  EXPECT_EQ(page().asked, gates);
  EXPECT_EQ(page().Steps(), (std::vector<std::string>{"membership tracking database changes|Step 1 of 9"}));
  EXPECT_EQ(Rows("SELECT Id, [Value], [Default], [Order], [Visible], StatusType FROM donor_list_membership_statuses ORDER BY Id"),
            (std::vector<std::string>{"1|Active|True|1|True|1", "2|Pending|True|2|True|2", "3|Inactive|True|3|True|3"}));
  EXPECT_EQ(One("SELECT COUNT(*) FROM donor_memberships"), "1");
  EXPECT_EQ(One("SELECT Id FROM donor_memberships"), "1") << "numbered from 1 again";
  EXPECT_EQ(One("SELECT COUNT(*) FROM donor_list_membership_level_benefits"), "1");
  EXPECT_EQ(One("SELECT COUNT(*) FROM donor_lists WHERE moduleId = 'memberships'"), "4");
  EXPECT_EQ(Rows("SELECT [Key], [ReadOnly], Special, EmptyValue FROM donor_lists WHERE moduleId = 'memberships' ORDER BY [Key]"),
            (std::vector<std::string>{"membershipbenefit|False|True|1", "membershiplevel|True|True|1",
                                      "membershipprogram|False|True|1", "membershipstatus|False|True|1"}));
  // Two levels may share a name, two programs may not.
  Exec("INSERT INTO donor_list_membership_levels ([Value]) VALUES ('Gold')");
  Exec("INSERT INTO donor_list_membership_levels ([Value]) VALUES ('Gold')");
  Exec("INSERT INTO donor_list_membership_programs ([Value]) VALUES ('Family')");
  EXPECT_THROW(Exec("INSERT INTO donor_list_membership_programs ([Value]) VALUES ('Family')"), com::ComError);

  for (const char* table : {"donor_gifts", "donor_donors", "donor_gifts_payments"}) Exec(std::string("DELETE * FROM ") + table);
  ASSERT_TRUE(RunGroups([](SchemaStep& s) { AddMembershipTables(s); }));
  for (const auto& sql : MembershipFixture(JetDate)) Exec(sql);
  EXPECT_EQ(Rows(kMembershipRowsQuery), kMembershipRows);
  EXPECT_EQ(Rows(kLevelRowsQuery), kLevelRows);
  // The file's own displays: one blank before the date, the empty text for an unknown type and
  // the two hyphens alone without a start date.
  EXPECT_EQ(Rows("SELECT MembershipDisplay, MembershipTypeDisplay FROM vw_donor_memberships ORDER BY MembershipId"),
            (std::vector<std::string>{"Family - Gold 2009-1-5|New", "Family - Gold --|"}));
  EXPECT_EQ(ColumnCount(Columns("SELECT * FROM vw_donor_memberships")), 36);
  EXPECT_EQ(Columns("SELECT * FROM vw_donor_membership_levels"),
            "Display Id Value FKProgram Dues Units Duration Start Description Order Default Visible ProgramOrder");
}

// Without the events add-in the gifts get their two keys and nothing else is touched; a setting
// of blanks counts as not set.
TEST_F(Schema30RunTest, EventsLinksWithoutTheAddIn) {
  Exec("INSERT INTO donor_gifts (id, donorId) VALUES (1, 1)");
  com::Put(doc, "Setting", std::string("events-addin-init"), std::string("   "));
  ASSERT_TRUE(RunGroups([](SchemaStep& s) { AddEventsLinks(s); }));
  EXPECT_EQ(page().asked, (std::vector<std::int32_t>{729, 730, 731, 732}));
  EXPECT_EQ(One("SELECT FKEventId, FKReservationId FROM donor_gifts"), "0|0");
  const auto indexes = IndexNames("donor_gifts");
  for (const char* index : {"idx_FKEventId", "idx_FKReservationId"})
    EXPECT_NE(std::find(indexes.begin(), indexes.end(), index), indexes.end()) << index;
  EXPECT_FALSE(HasTable("vw_events_events"));
}

// With the add-in: the event and activity columns, and both views on an event with money and
// attendance beside an event with nothing; a donor without rows totals 0.
TEST_F(Schema30RunTest, EventsLinksAndViewsWithTheAddIn) {
  EventsTables();
  com::Put(doc, "Setting", std::string("events-addin-init"), std::string("1"));
  Exec("INSERT INTO events_event_activities (Id, FKEventId) VALUES (5, 1)");
  for (int run = 0; run < 2; ++run) ASSERT_TRUE(RunGroups([](SchemaStep& s) { AddEventsLinks(s); })) << run;
  EXPECT_EQ(One("SELECT FKCampaignId, FKAppealId, FKFundId FROM events_event_activities"), "1|1|0");
  Exec("DELETE * FROM events_event_activities");
  for (const auto& sql : EventsFixture(JetDate)) Exec(sql);
  EXPECT_EQ(Rows(kEventsQuery), kEventsRows);
  EXPECT_EQ(Rows("SELECT Format(StartDate, 'yyyy-mm-dd hh:nn'), Format(StartTime, 'yyyy-mm-dd hh:nn'), "
                 "Format(EndDate, 'yyyy-mm-dd'), EndTime FROM vw_events_events WHERE Id = 1"),
            (std::vector<std::string>{"2024-05-01 00:00|1899-12-30 14:30|2024-05-01|<null>"}));
  EXPECT_EQ(Rows(kDonorSummaryQuery), kDonorSummaryRows);
  // Reservation lines worth nothing or less, and a pledge linked to neither an event nor a
  // reservation, add to none of the donor's totals.
  for (const char* line : {"(1, 1, -1, 15)", "(1, 1, 3, 0)"})
    Exec(std::string("INSERT INTO events_event_reservations_activities (FKReservationId, FKActivityId, Quantity, Price) "
                     "VALUES ") + line);
  Exec("INSERT INTO donor_gifts (id, donorId, FKEventId, FKReservationId, pledge, deleted) VALUES (4, 1, 0, 0, -1, 0)");
  Exec("INSERT INTO donor_gifts_payments (giftId, expectedAmount, actualAmount, actualDate) VALUES (4, 40, 40, #2024-05-01#)");
  EXPECT_EQ(Rows(kDonorSummaryQuery), kDonorSummaryRows);
  EXPECT_EQ(One("SELECT totalpledgedamount, totalpledgereceived FROM vw_events_donor_summary WHERE donorid = 1"), "0|0");
  const std::string columns = Columns("SELECT * FROM vw_events_donor_summary");
  EXPECT_EQ(ColumnCount(columns), 13);
  EXPECT_EQ(columns.substr(0, 28), "donorid totalreservationpaid");
}

// A table in the way of the events view: its drop fails otherwise than "not found" and is
// passed over, and the creation ends the step with its own error; the view before it is made.
TEST_F(Schema30RunTest, ATableInTheWayOfAnEventsViewEndsTheStepAtItsCreation) {
  EventsTables();
  com::Put(doc, "Setting", std::string("events-addin-init"), std::string("1"));
  Exec("CREATE TABLE vw_events_donor_summary (id LONG)");
  page().calls.clear();
  try {
    RunGroups([](SchemaStep& s) { AddEventsLinks(s); });
    ADD_FAILURE() << "the step went on past the table in the way";
  } catch (const com::ComError& e) {
    EXPECT_EQ(com::ErrorNumberFromHResult(e.hr()), 1717);
  }
  EXPECT_EQ(page().Reports("Progress"),
            std::vector<std::string>{"The database upgrade from 29 to 30 experienced an error (table "
                                     "vw_events_donor_summary already exists)"});
  EXPECT_TRUE(HasTable("vw_events_events"));
}

// Every kind of tolerated statement of the step passes over a failure other than "not found"
// (here an object in use) and the step goes on to its end: a column's last drop, the profiles'
// table, a lookup list's and a keyed table's drop, the grants' and memberships' views' drops.
TEST_F(Schema30RunTest, AToleratedStatementPassesOverAnyFailure) {
  RunFrom22Through(29, [this] { SetCardFields(); });
  ClearPage();
  const std::set<std::string> tolerated = {
      "ALTER TABLE [donor_lists] DROP COLUMN [moduleId]", "DROP TABLE donor_recurring_donation_profiles",
      "DROP TABLE donor_list_recurringtitles",            "DROP TABLE donor_grants",
      "DROP VIEW vw_donor_grants",                        "DROP VIEW vw_donor_memberships",
      "DROP VIEW vw_donor_membership_levels"};
  const auto failed = WithFailing(tolerated, [] { ASSERT_TRUE(modUpgrade::UpgradeToSchema30("29")); });
  EXPECT_EQ(std::set<std::string>(failed.begin(), failed.end()), tolerated);
  EXPECT_TRUE(page().Reports("Progress").empty());
  for (const char* table : {"donor_recurring_donation_profiles", "donor_list_recurringtitles", "donor_grants"})
    EXPECT_TRUE(HasTable(table)) << table;
  EXPECT_EQ(Columns("SELECT moduleId FROM donor_lists"), "moduleId");
}

// Gates 733, 734 and 738 on a file: the catalogue's rows, the letters filed, the setup right.
TEST_F(Schema30RunTest, TheCatalogueTheLetterCategoriesAndTheSetupRight) {
  Exec("ALTER TABLE donor_lists ADD moduleId TEXT(50) WITH COMPRESSION NOT NULL DEFAULT ''");
  for (const char* key : {"fund", "campaign", "giftsource", "honorarium", "smartlistcategories"})
    Exec(std::string("INSERT INTO donor_lists ([Key], UpdateQuery1, EmptyValue, [ReadOnly]) VALUES ('") + key +
         "', 'first', 1, -1)");
  Exec("INSERT INTO donor_lists ([Key], TableName) VALUES ('group', 'donor_list_group')");
  for (const char* name : {"Welcome", "Thanks", "Receipt"})
    Exec(std::string("INSERT INTO donor_mailing_templates (name) VALUES ('") + name + "')");
  Exec("ALTER TABLE INTERNAL_rolemap ADD mapOperationKey TEXT(50), mapZoneKey TEXT(50)");
  Exec("CREATE TABLE INTERNAL_usermap (mapId COUNTER PRIMARY KEY, mapUserId LONG, mapOperationKey TEXT(50), mapZoneKey "
       "TEXT(50))");
  for (const char* sql : {
           // Role 2: "customize" (right 3) and "other" (right 2); role 3 held "setup" only; role 4 other zones.
           "INSERT INTO INTERNAL_rolemap VALUES (2, 3, 'customize', 'settings')",
           "INSERT INTO INTERNAL_rolemap VALUES (2, 2, 'other', 'settings')",
           "INSERT INTO INTERNAL_rolemap VALUES (3, 5, 'setup', 'settings')",
           "INSERT INTO INTERNAL_rolemap VALUES (4, 1, 'database', 'donors')",
           "INSERT INTO INTERNAL_usermap (mapUserId, mapOperationKey, mapZoneKey) VALUES (7, 'database', 'settings')",
           "INSERT INTO INTERNAL_usermap (mapUserId, mapOperationKey, mapZoneKey) VALUES (8, 'setup', 'settings')"})
    Exec(sql);
  OnlyGates({733, 734, 735, 738});
  for (int run = 0; run < 2; ++run)
    ASSERT_TRUE(RunGroups([](SchemaStep& s) {
      s.Progress("finalizing schema 30");
      FinalizeSchema30(s);
    })) << run;
  EXPECT_EQ(page().asked.size(), 12u) << "six gates, twice";
  EXPECT_EQ(Rows("SELECT [Key], UpdateQuery1, UpdateQuery2, UpdateQuery3, UpdateQuery4, EmptyValue FROM donor_lists WHERE "
                 "[Key] IN ('fund', 'campaign', 'giftsource') ORDER BY [Key]"),
            (std::vector<std::string>{
                "campaign|first|UPDATE donor_grants SET FKCampaign = ## WHERE FKCampaign=%%;|UPDATE "
                "donor_recurring_donation_profiles SET FKCampaign = ## WHERE FKCampaign=%%;|UPDATE "
                "donor_list_membership_programs SET FKCampaign = ## WHERE FKCampaign=%%;|1",
                "fund|UPDATE donor_grants SET FKFund = ## WHERE FKFund=%%;|UPDATE donor_recurring_donation_profiles SET "
                "FKFund = ## WHERE FKFund=%%;|UPDATE donor_list_membership_programs SET FKFund = ## WHERE "
                "FKFund=%%;|<null>|0",
                "giftsource|first|UPDATE donor_grants SET FKAppeal = ## WHERE FKAppeal=%%;|UPDATE "
                "donor_recurring_donation_profiles SET FKAppeal = ## WHERE FKAppeal=%%;|UPDATE "
                "donor_list_membership_programs SET FKAppeal = ## WHERE FKAppeal=%%;|1"}));
  EXPECT_EQ(Rows("SELECT [Key], TableName, DisplayName, DefaultValue, EmptyValue, Special FROM donor_lists WHERE [Key] IN "
                 "('lettercategories', 'group') ORDER BY [Key]"),
            (std::vector<std::string>{"group|donor_list_group|Donor Groups|<null>|<null>|True",
                                      "lettercategories|donor_mailing_template_categories|Letter Categories|0|1|True"}));
  EXPECT_EQ(Rows("SELECT [ReadOnly] FROM donor_lists WHERE [Key] IN ('honorarium', 'smartlistcategories')"),
            (std::vector<std::string>{"False", "False"}));
  EXPECT_EQ(Rows("SELECT Id, [Value], [Order], [Default], Reserved FROM donor_mailing_template_categories ORDER BY Id"),
            (std::vector<std::string>{"1|Uncategorized|4|True|False", "2|Welcome Letters|1|False|False",
                                      "3|Thank-You Letters|2|False|False", "4|Receipts|3|False|False",
                                      "5|Archived Letters|5|False|False"}));
  EXPECT_EQ(Rows("SELECT id, FKCategory, [order] FROM donor_mailing_templates ORDER BY id"),
            (std::vector<std::string>{"1|1|1", "2|1|2", "3|1|3"}));
  EXPECT_EQ(Rows("SELECT mapRoleId, mapRightId FROM INTERNAL_rolemap WHERE mapOperationKey = 'setup' ORDER BY mapRoleId"),
            (std::vector<std::string>{"2|2"}));
  EXPECT_EQ(Rows("SELECT mapUserId FROM INTERNAL_usermap WHERE mapOperationKey = 'setup'"), (std::vector<std::string>{"7"}));
  EXPECT_FALSE(HasTable("vw_donor_list_query_nosum")) << "the donor list views are the server's";
}

// Gate 734 refused: the catalogue names the letter categories' table all the same, the table is
// not made, and the templates keep their columns; the six gates share the one progress line.
TEST_F(Schema30RunTest, TheLetterCategoriesRefusedLeaveTheTemplatesAsTheyWere) {
  Exec("ALTER TABLE donor_lists ADD moduleId TEXT(50) WITH COMPRESSION NOT NULL DEFAULT ''");
  Exec("INSERT INTO donor_mailing_templates (name) VALUES ('Welcome')");
  const std::string columns = Columns("SELECT * FROM donor_mailing_templates");
  OnlyGates({733});
  ASSERT_TRUE(RunGroups([](SchemaStep& s) {
    s.Progress("finalizing schema 30");
    FinalizeSchema30(s);
  }));
  EXPECT_EQ(page().asked, (std::vector<std::int32_t>{733, 734, 735, 736, 737, 738}));
  EXPECT_EQ(page().Steps(), (std::vector<std::string>{"finalizing schema 30|Step 1 of 9"}));
  EXPECT_EQ(One("SELECT TableName FROM donor_lists WHERE [Key] = 'lettercategories'"),
            "donor_mailing_template_categories");
  EXPECT_FALSE(HasTable("donor_mailing_template_categories"));
  EXPECT_EQ(Columns("SELECT * FROM donor_mailing_templates"), columns);
}

// A pledge's original amount is the sum of its expected amounts, whatever the number of its
// payments; other gifts and a pledge without payments hold 0.
TEST_F(Schema30RunTest, OriginalPledgeAmounts) {
  const struct {
    int gift;
    bool pledge;
    std::vector<int> expected;
    const char* amount;
  } cases[] = {{1, false, {100}, "0"}, {2, true, {100, 50}, "150"}, {3, true, {}, "0"}, {4, true, {70}, "70"},
               {5, true, {10, 20, 30}, "60"}};
  for (const auto& c : cases) {
    Exec("INSERT INTO donor_gifts (id, donorId, pledge) VALUES (" + std::to_string(c.gift) + ", 1, " +
         (c.pledge ? "-1" : "0") + ")");
    for (int amount : c.expected)
      Exec("INSERT INTO donor_gifts_payments (giftId, expectedAmount) VALUES (" + std::to_string(c.gift) + ", " +
           std::to_string(amount) + ")");
  }
  OnlyGates({736});
  for (int run = 0; run < 2; ++run) ASSERT_TRUE(RunGroups([](SchemaStep& s) { FinalizeSchema30(s); })) << run;
  for (const auto& c : cases)
    EXPECT_EQ(One("SELECT OriginalPledgeAmount FROM donor_gifts WHERE id = " + std::to_string(c.gift)), c.amount) << c.gift;
}

}  // namespace
}  // namespace benivo::testupgrade

namespace benivo::testupgrade {
namespace {

// The schema-22 fixture, with the events add-in's tables, through every step to 30 in one run:
// every donor, gift, payment, transaction, list item and action kept with its values, five more
// progress lines numbered on to 49 of 53, every statement as the golden file has it, and every
// view of the step compiling with its columns.
TEST_F(Schema30RunTest, AWholeRunFrom22Through30KeepsTheRecords) {
  SeedRecordsToKeep();
  for (int d = 1; d <= 3; ++d) {
    const std::string id = std::to_string(d);
    Exec("INSERT INTO donor_gifts_payments_transactions (FKPayment, amount, lastactionby, transactiondate) VALUES (" + id +
         ", " + id + "0, " + id + ", #2024-01-0" + id + "#)");
  }
  Exec("INSERT INTO donor_mailing_templates (name) VALUES ('Welcome')");
  Exec("ALTER TABLE actions_actions ADD actionTitle TEXT(255), actionState LONG DEFAULT 1");  // the grant summary reads them
  RunFrom22Through(29, [this] { SetCardFields(); });
  const char* const kept[] = {
      "SELECT id, display, custom1, custom51, FKcustom100, createdBy FROM donor_donors ORDER BY id",
      "SELECT id, donorId, FKcreditId, custom1, createdBy, lastAction FROM donor_gifts ORDER BY id",
      "SELECT id, giftId, expectedAmount, actualAmount, creditCardType FROM donor_gifts_payments ORDER BY id",
      "SELECT id, FKPayment, amount, active FROM donor_gifts_payments_transactions ORDER BY id",
      "SELECT id, [value] FROM donor_list_custom100 ORDER BY id",
      "SELECT actionId, actionLastAction FROM actions_actions ORDER BY actionId",
      "SELECT id, name FROM donor_mailing_templates ORDER BY id",
      "SELECT [Key], TableName FROM donor_lists WHERE [Key] NOT LIKE 'grant%' AND [Key] NOT LIKE 'membership%' AND [Key] NOT IN ('lettercategories', 'group', "
      "'recurringtitles') ORDER BY [Key]"};
  EventsTables();
  com::Put(doc, "Setting", std::string("events-addin-init"), std::string("1"));
  std::vector<std::vector<std::string>> before;
  for (const char* query : kept) before.push_back(Rows(query));
  auto recorder = com::MakeObject<RecordingDocument>(com::ComPtr<com::IDispatch>(doc), [this] {
    return page().asked.empty() ? 0 : page().asked.back();
  });
  modProvider::SetDocumentProvider(recorder);
  page().asked.clear();
  const bool upgraded = modUpgrade::UpgradeToSchema30("22");
  modProvider::SetDocumentProvider(doc);
  ASSERT_TRUE(upgraded);
  // Every statement of the step, gate by gate, as the golden file of the file dialect has it.
  EXPECT_EQ(recorder->lines, GoldenLines("schema30-jet.txt", recorder->lines));
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(Rows(kept[i]), before[i]) << kept[i];
  const auto steps = page().Steps();
  ASSERT_GE(steps.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(steps.end() - 5, steps.end()),
            (std::vector<std::string>{"preparing schema 30|Step 45 of 53", "grant management database changes|Step 46 of 53",
                                      "membership tracking database changes|Step 47 of 53",
                                      "events database changes|Step 48 of 53", "finalizing schema 30|Step 49 of 53"}));
  EXPECT_EQ(One("SELECT FKMembershipId, FKEventId, FKReservationId, FKGrantId, OriginalPledgeAmount FROM donor_gifts WHERE "
                "id = 1"),
            "0|0|0|0|0");
  EXPECT_EQ(One("SELECT FKCategory FROM donor_mailing_templates"), "1");
  const struct {
    const char* view;
    long columns;
  } views[] = {{"vw_donor_gift_list_query", 168},           {"vw_donor_donation_history", 185},
               {"vw_donor_donation_transaction_history", 185}, {"vw_donor_gift_payment_query", 52},
               {"vw_donor_gift_payments_query", 173},        {"vw_donor_gift_payment_summary_query", 18},
               {"vw_donor_memberships", 36},                 {"vw_donor_membership_levels", 13},
               {"vw_donor_grants", 37},                      {"vw_events_reservations_donations", 44},
               {"vw_events_donor_summary", 13}};
  for (const auto& v : views) {
    EXPECT_EQ(ColumnCount(Columns(std::string("SELECT * FROM ") + v.view)), v.columns) << v.view;
  }
  for (const char* view : {"vw_donor_gift_list_query", "vw_donor_donation_history", "vw_donor_donation_transaction_history",
                           "vw_donor_gift_payment_query", "vw_donor_gift_payments_query"})
    EXPECT_EQ(One(std::string("SELECT COUNT(*) FROM ") + view), "3") << view;
  Exec("UPDATE donor_gifts SET pledge = -1 WHERE id = 2");
  Exec("UPDATE donor_gifts_payments SET actualAmount = 5 WHERE id = 3");
  EXPECT_EQ(Rows("SELECT giftId, giftType, openPledge, outstandingAmount FROM vw_donor_gift_list_query ORDER BY giftId"),
            (std::vector<std::string>{"1|Gift|0|0", "2|Fulfilled Pledge|0|0", "3|Gift|1|25"}));
  EXPECT_EQ(Rows("SELECT giftId, giftType FROM vw_donor_donation_history ORDER BY giftId"),
            (std::vector<std::string>{"1|Gift", "2|Pledge Payment", "3|Gift"}));
}

}  // namespace
}  // namespace benivo::testupgrade

namespace benivo::testupgrade {
namespace {

// Gate 737: each view is dropped, then made after one more reading of the document type, the
// reservations' donations (the events add-in being set up) last.
TEST_F(Schema30RunTest, TheDialectIsAskedBeforeEachGiftViewIsMade) {
  RunFrom22Through(29, [this] { SetCardFields(); });
  EventsTables();
  com::Put(doc, "Setting", std::string("events-addin-init"), std::string("1"));
  OnlyGates({737});
  auto recorder = com::MakeObject<RecordingDocument>(com::ComPtr<com::IDispatch>(doc), [this] {
    return app->providerHandler->documentTypeReads;
  });
  modProvider::SetDocumentProvider(recorder);
  const bool upgraded = RunGroups([](SchemaStep& s) { FinalizeSchema30(s); });
  modProvider::SetDocumentProvider(doc);
  ASSERT_TRUE(upgraded);
  std::vector<std::string> order;
  const auto readsAt = [&](const std::string& start) {
    for (const auto& line : recorder->lines) {
      const std::size_t colon = line.find(": ");
      if (line.compare(colon + 2, start.size(), start) == 0) return std::stoi(line.substr(0, colon));
    }
    return -1;
  };
  for (const auto& line : recorder->lines)
    if (const auto at = line.find(": DROP VIEW "); at != std::string::npos) order.push_back(line.substr(at + 12));
  EXPECT_EQ(order, (std::vector<std::string>{"vw_donor_gift_list_query", "vw_donor_donation_history",
                                             "vw_donor_donation_transaction_history", "vw_donor_gift_payment_query",
                                             "vw_donor_gift_payments_query", "vw_donor_gift_payment_summary_query",
                                             "vw_events_reservations_donations"}));
  for (const auto& view : order) {
    const int dropped = readsAt("DROP VIEW " + view);
    EXPECT_EQ(readsAt("CREATE PROCEDURE " + view + " AS "), dropped + 1) << view;
  }
}

TEST_F(Schema30RunTest, ThePaymentSummaryOpensAGiftOnlyWhileMoneyIsExpected) {
  for (const auto& sql : PaymentSummaryFixture()) Exec(sql);
  OnlyGates({736});
  ASSERT_TRUE(RunGroups([](SchemaStep& s) { FinalizeSchema30(s); }));
  Exec(schema::GiftPaymentSummary(false).create);
  EXPECT_EQ(Rows(kPaymentSummaryQuery), kPaymentSummaryRows);
}

// A failure in the last gate of a whole step: its report line and error 1717, the groups before
// it applied (the driver then puts the file's copy back).
TEST_F(Schema30RunTest, ALateFailureIsReportedAsTheStepsError) {
  page().everyGate = Variant(false);
  page().gates[738] = Variant(true);
  Exec("DROP TABLE INTERNAL_rolemap");
  try {
    modUpgrade::UpgradeToSchema30("29");
    FAIL() << "no error";
  } catch (const com::ComError& error) {
    EXPECT_EQ(error.number(), 1717);
  }
  const auto reports = page().Reports("Progress");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports.back().rfind("The database upgrade from 29 to 30 experienced an error (", 0), 0u) << reports.back();
}

}  // namespace
}  // namespace benivo::testupgrade

namespace benivo::testupgrade {
namespace {

// Every list the step installs, by the number of its statements on a file: the drop, the table,
// the indexes, the seed items and the registration (the server's counts are in the server test).
const std::pair<const char*, std::size_t> kListCounts[] = {
    {"donor_list_recurringtitles", 6},     {"donor_list_grant_fundertypes", 15},   {"donor_list_grant_statuses", 12},
    {"donor_list_grant_managers", 4},      {"donor_list_membership_statuses", 8},  {"donor_list_membership_benefits", 5},
    {"donor_list_membership_levels", 6},   {"donor_list_membership_programs", 5},  {"donor_mailing_template_categories", 8},
};

std::vector<LookupList> InstalledLists() {
  std::vector<LookupList> lists = {RecurringTitlesList()};
  for (const auto& list : GrantLists()) lists.push_back(list);
  for (const auto& list : MembershipLists()) lists.push_back(list);
  lists.push_back(LetterCategoriesList());
  return lists;
}

TEST_F(Schema30RunTest, TheInstallersStatementCountsOnAFile) {
  const auto lists = InstalledLists();
  for (const auto& [table, count] : kListCounts) {
    const auto it = std::find_if(lists.begin(), lists.end(), [&](const LookupList& l) { return l.table == table; });
    ASSERT_NE(it, lists.end()) << table;
    EXPECT_EQ(InstallLookupListStatements(*it).size(), count) << table;
  }
}

}  // namespace
}  // namespace benivo::testupgrade
