// The step to schema 30 on a file database, as far as it is built: the lookup-list installer's
// statements (value and donor lists, the registration's forms) and their effect, and the
// preparing sub-step on a file taken through every step to 29, run twice.
#include <gtest/gtest.h>

#include <algorithm>

#include "upgrade/LookupLists.h"
#include "upgrade/Schema30.h"
#include "upgrade/SchemaStep.h"
#include "upgrade_host.h"

namespace benivo::testupgrade {
namespace {

using namespace modUpgrade;

// The funder types list with one seed item, registered under the grants module.
LookupList FunderTypes() {
  LookupList list;
  list.table = "donor_list_grant_fundertypes";
  // The fields are value, default, order and visible, with a last one left empty here. True is
  // written as -1 and false as 0, so the second row becomes ('Foundations-Independent',0,2,-1).
  list.seedRows = {{"", true, 1, true, {}}, {"Foundations-Independent", false, 2, true, {}}};
  ListRegistration r;
  r.displayName = "Funder Types";
  r.key = "grantfundertype";
  // The apostrophe has to be doubled in the SQL text, 'Funder''s', and come back single when the
  // catalogue row is read.
  r.description = "Funder's";
  r.table = list.table;
  // The ## and %% marks are stored as they stand; installing the list does not fill them in.
  r.updateQuery1 = "UPDATE donor_grants SET FKFunderType = ## WHERE FKFunderType=%%;";
  r.moduleId = "grants";
  // The registration is optional. A list without one issues no statement on donor_lists, as the
  // managers list below shows.
  list.registration = r;
  return list;
}

class Schema30Test : public UpgradeTest {
 protected:
  // Builds a new step on every call, so a second run in the same test starts its progress from the
  // beginning. The result is that of Run, for the caller to assert.
  bool RunPreparing() {
    SchemaStep step(30, "29", "Upgrading the database", 700);
    return step.Run([](SchemaStep& s) {
      s.Progress("preparing schema 30");
      PrepareSchema30(s);
    });
  }
};

TEST_F(Schema30Test, TheInstallersStatementsOnAFileDatabase) {
  // The order matters: the old table goes before the new one is created, the unique index is there
  // before the items go in, and the catalogue rows matching the table name or the key are deleted
  // before the one new row is inserted.
  EXPECT_EQ(InstallLookupListStatements(FunderTypes()),
            (std::vector<std::string>{
                "DROP TABLE donor_list_grant_fundertypes",
                "CREATE TABLE donor_list_grant_fundertypes (Id IDENTITY(1,1), [Value] TEXT(50) WITH COMPRESSION NOT NULL "
                "DEFAULT \"\", Description MEMO WITH COMPRESSION NOT NULL DEFAULT \"\", [Order] INT DEFAULT 0, [Default] "
                "YESNO, [Visible] YESNO, CONSTRAINT MultiConstraint PRIMARY KEY(Id) )",
                "CREATE UNIQUE INDEX idx_value ON donor_list_grant_fundertypes ([value])",
                "INSERT INTO donor_list_grant_fundertypes ([Value], [Default], [Order], [Visible]) VALUES ('',-1,1,-1)",
                "INSERT INTO donor_list_grant_fundertypes ([Value], [Default], [Order], [Visible]) VALUES "
                "('Foundations-Independent',0,2,-1)",
                "DELETE * FROM donor_lists WHERE [TableName] = 'donor_list_grant_fundertypes' OR [Key]= 'grantfundertype'",
                "INSERT INTO donor_lists ([LockField], [DisplayName], [Key], [Description], [TableName], [System], "
                "[ReadOnly], [Special], [DefaultValue], [EmptyValue], [UpdateQuery1], [UpdateQuery2], [moduleId]) VALUES "
                "(Null,'Funder Types','grantfundertype','Funder''s','donor_list_grant_fundertypes',-1,0,0,Null,1,'UPDATE "
                "donor_grants SET FKFunderType = ## WHERE FKFunderType=%%;','','grants')"}));
  LookupList managers;
  managers.table = "donor_list_grant_managers";
  // This shape has FKDonorId as its primary key in place of a counter, and no Value or Default
  // column, so there is no idx_value statement either.
  managers.shape = ListShape::Donors;
  managers.seedRows = {{"ignored", true, 1, true, {}}};  // a donor list has no items to seed
  // Two statements are all that is left: the seed row is passed over, and with no registration set
  // donor_lists is not touched.
  EXPECT_EQ(InstallLookupListStatements(managers),
            (std::vector<std::string>{"DROP TABLE donor_list_grant_managers",
                                      "CREATE TABLE donor_list_grant_managers ([FKDonorId] INT NOT NULL, Description MEMO "
                                      "WITH COMPRESSION NOT NULL DEFAULT \"\", [Order] INT DEFAULT 0, [Visible] YESNO, "
                                      "CONSTRAINT MultiConstraint PRIMARY KEY(FKDonorId) )"}));
  // The two other forms of a registration: with a default value, and the short one.
  ListRegistration r = *FunderTypes().registration;
  // The default value is written as a bare number where Null stood before: system -1, read-only 0,
  // special 0, default 3, empty value 1.
  r.defaultValue = 3;
  EXPECT_NE(RegisterLookupListStatements(r).back().find("-1,0,0,3,1,'UPDATE"), std::string::npos);
  // The default value of 3 is still set at this point, yet the short form writes Null for both the
  // default and the empty value. It also leaves out the update queries and moduleId.
  r.shortForm = true;
  EXPECT_EQ(RegisterLookupListStatements(r).back(),
            "INSERT INTO donor_lists ([LockField], [DisplayName], [Key], [Description], [TableName], [System], [ReadOnly], "
            "[Special], [DefaultValue], [EmptyValue]) VALUES (Null,'Funder Types','grantfundertype','Funder''s',"
            "'donor_list_grant_fundertypes',-1,0,0, Null, Null)");
}

// Installed twice over a catalogue holding rows with its key and its table name: its items once,
// numbered from 1, and one catalogue row.
TEST_F(Schema30Test, InstallingAListTwiceLeavesItOnce) {
  // The registration's INSERT names moduleId, which the fixture's donor_lists does not have yet.
  // The column is nullable here, so the row that is kept shows <null> in it.
  Exec("ALTER TABLE donor_lists ADD moduleId TEXT(50)");
  // This row matches by key alone and the next by table name alone, so each half of the
  // installer's OR condition has a row to delete. The third matches neither and must survive.
  Exec("INSERT INTO donor_lists ([Key], TableName) VALUES ('grantfundertype', 'elsewhere')");
  Exec("INSERT INTO donor_lists ([Key], TableName) VALUES ('other', 'donor_list_grant_fundertypes')");
  Exec("INSERT INTO donor_lists ([Key], TableName) VALUES ('kept', 'donor_list_kept')");
  // The second run meets the table, the index and the catalogue row of the first. Without the
  // drop, the same values would run into the unique index, and the Ids would not start from 1
  // again.
  for (int run = 0; run < 2; ++run) InstallLookupList(FunderTypes());
  EXPECT_EQ(Rows("SELECT Id, [Value], Description, [Order], [Default], [Visible] FROM donor_list_grant_fundertypes ORDER BY Id"),
            (std::vector<std::string>{"1|||1|True|True", "2|Foundations-Independent||2|False|True"}));
  // An empty text prints as nothing and a null as <null>: the installed row has an empty
  // UpdateQuery2, while the kept row never had one. The kept row comes first because it was
  // inserted before the registration.
  EXPECT_EQ(Rows("SELECT [Key], DisplayName, [Description], TableName, [System], DefaultValue, EmptyValue, UpdateQuery2, "
                 "moduleId FROM donor_lists ORDER BY Id"),
            (std::vector<std::string>{"kept|<null>|<null>|donor_list_kept|False|<null>|<null>|<null>|<null>",
                                      "grantfundertype|Funder Types|Funder's|donor_list_grant_fundertypes|True|<null>|1||grants"}));
}

// The preparing sub-step on a file taken to 29, twice: the same end state, the aggregates
// written by the donors module for every donor, the membership key over three columns.
TEST_F(Schema30Test, PreparingSchema30OnAFileTwice) {
  SeedRecordsToKeep();
  RunFrom22Through(29, [this] { SetCardFields(); });
  // Put in without a ListGuid, before the preparing sub-step, to see what an existing membership
  // row gets in that column.
  Exec("INSERT INTO donor_mailing_lists (FKListId, FKContentId) VALUES (3, 1)");
  for (int run = 0; run < 2; ++run) {
    // The page and the recorded calls are emptied before each run, so the expectations after the
    // loop describe the second run alone.
    ClearPage();
    donors->calls.clear();
    ASSERT_TRUE(RunPreparing()) << run;
    // Written after each run: the row of the first run must be gone after the second, and the row
    // of the second shows the column defaults. Both statements also fail if their table or column
    // is not there.
    Exec("INSERT INTO donor_recurring_donation_profiles (FKDonorId) VALUES (1)");
    Exec("UPDATE donor_saved_smartentry SET [shared] = -1");
  }
  EXPECT_EQ(page().Steps(), (std::vector<std::string>{"preparing schema 30|Step 1 of 9"}));
  std::vector<std::int32_t> gates;
  // Gates 701 to 707, both ends included; the comparison needs each to be asked once and in this
  // order.
  for (std::int32_t n = 701; n <= 707; ++n) gates.push_back(n);
  EXPECT_EQ(page().asked, gates);
  EXPECT_EQ(donors->calls, (std::vector<std::string>{"mailing-list aggregates of 3 donors from 1"}));
  // A single empty value from DISTINCT means that every catalogue row has an empty moduleId and
  // none has a null.
  EXPECT_EQ(Rows("SELECT DISTINCT moduleId FROM donor_lists"), (std::vector<std::string>{""}));
  // The old membership row now has an empty ListGuid, not a null, which a primary key column could
  // not hold.
  EXPECT_EQ(Rows("SELECT FKListId, FKContentId, ListGuid FROM donor_mailing_lists"), (std::vector<std::string>{"3|1|"}));
  // Accepted beside the row (3, 1, ''), since the third column differs. The same three values once
  // more must be refused.
  Exec("INSERT INTO donor_mailing_lists (FKListId, FKContentId, ListGuid) VALUES (3, 1, '{guid}')");
  EXPECT_THROW(Exec("INSERT INTO donor_mailing_lists (FKListId, FKContentId, ListGuid) VALUES (3, 1, '{guid}')"),
               com::ComError);
  // The id is 1 again although a row was inserted after each run. The name is empty and the amount
  // and status are 0, all from defaults, as the INSERT gave just the donor.
  EXPECT_EQ(Rows("SELECT id, FKDonorId, name, amount, status FROM donor_recurring_donation_profiles"),
            (std::vector<std::string>{"1|1||0|0"}))
      << "the second run starts the table empty";
  EXPECT_EQ(Rows("SELECT [Value], [Default], [Order] FROM donor_list_recurringtitles"),
            (std::vector<std::string>{"|True|1"}));
  EXPECT_EQ(Rows("SELECT DisplayName, TableName, moduleId FROM donor_lists WHERE [Key] = 'recurringtitles'"),
            (std::vector<std::string>{"Recurring Donation Profile Titles|donor_list_recurringtitles|"}));
  EXPECT_EQ(Columns("SELECT FKMailingListIdString, MailingListNameString FROM donor_ext_aggregates"),
            "FKMailingListIdString MailingListNameString");
  const auto indexes = IndexNames("donor_recurring_donation_profiles");
  // Looks for this one name and not for an exact set, so further indexes on the table do not
  // matter.
  EXPECT_NE(std::find(indexes.begin(), indexes.end(), "idx_FKDonorId"), indexes.end());
}

TEST_F(Schema30Test, AFileWithoutDonorsAsksTheDonorsModuleNothing) {
  // The earlier steps are not run here, so the aggregates table is made by hand with its donor
  // column alone.
  Exec("CREATE TABLE donor_ext_aggregates (FKDonorId INT)");
  OnlyGates({705});
  ASSERT_TRUE(RunPreparing());
  // With no donors there is nothing to aggregate and no call is made, but the two text columns are
  // still added to the table.
  EXPECT_TRUE(donors->calls.empty());
  EXPECT_EQ(Columns("SELECT * FROM donor_ext_aggregates"), "FKDonorId FKMailingListIdString MailingListNameString");
}

}  // namespace
}  // namespace benivo::testupgrade

namespace benivo::testupgrade {
namespace {

// The eight grant lists with gate 710 refused: the grant types' table and catalogue row stay as
// they were; the lists before and after it are installed with their items and registrations.
TEST_F(Schema30Test, TheGrantListsWithOneGateRefused) {
  // Made by hand because InstallGrantLists runs here without the preparing sub-step, and the
  // lists' registrations write moduleId.
  Exec("ALTER TABLE donor_lists ADD moduleId TEXT(50) WITH COMPRESSION NOT NULL DEFAULT ''");
  // Has the key of the grant types list, so its registration would delete this row. That it is
  // still there with 'old_types' shows that nothing behind gate 710 ran.
  Exec("INSERT INTO donor_lists ([Key], TableName) VALUES ('granttype', 'old_types')");
  page().everyGate = Variant(true);
  // The answer for a single gate goes before the general one, so 710 is refused and the other
  // seven pass.
  page().gates[710] = Variant(false);
  SchemaStep step(30, "29", "Upgrading the database", 700);
  ASSERT_TRUE(step.Run([](SchemaStep& s) {
    s.Progress("grant management database changes");
    InstallGrantLists(s);
  }));
  // The refused gate is asked like the others, and the refusal neither stops the lists after it
  // nor makes the step fail.
  EXPECT_EQ(page().asked, (std::vector<std::int32_t>{708, 709, 710, 711, 712, 713, 714, 715}));
  EXPECT_FALSE(HasTable("donor_list_grant_types"));
  EXPECT_EQ(One("SELECT TableName FROM donor_lists WHERE [Key] = 'granttype'"), "old_types");
  const struct {
    const char* table;
    const char* count;
  } counts[] = {{"donor_list_grant_fundertypes", "10"}, {"donor_list_grant_ratings", "5"},
                {"donor_list_grant_targets", "14"},     {"donor_list_grant_responsereasons", "9"},
                {"donor_list_grant_statuses", "7"},     {"donor_list_grant_managers", "0"},
                {"donor_list_grant_writers", "0"}};
  // The managers and writers lists hold donors and have no items to seed, so they exist but are
  // empty.
  for (const auto& c : counts) EXPECT_EQ(One(std::string("SELECT COUNT(*) FROM ") + c.table), c.count) << c.table;
  // The first and the last of the ten items, which shows that the Ids run from 1 to 10 in seeding
  // order.
  EXPECT_EQ(Rows("SELECT Id, [Value], [Default] FROM donor_list_grant_fundertypes WHERE Id IN (1, 10) ORDER BY Id"),
            (std::vector<std::string>{"1||True", "10|State Grants and Loans|False"}));
  // This list has a StatusType column of its own, running from 0 to 6, and here every item is
  // marked as default, not just one.
  EXPECT_EQ(Rows("SELECT [Value], [Default], StatusType FROM donor_list_grant_statuses ORDER BY Id"),
            (std::vector<std::string>{"New|True|0", "In Process|True|1", "Submitted|True|2", "Approved|True|3",
                                      "Closed-Declined|True|4", "Closed-Approved|True|5", "Closed|True|6"}));
  // The writer is stored with donors and with grants, so its registration has two update queries,
  // where the funder type has one and the response reason none. Its empty value is 0, while the
  // two value lists have 1.
  EXPECT_EQ(Rows("SELECT [Key], [System], [ReadOnly], Special, DefaultValue, EmptyValue, UpdateQuery1, UpdateQuery2, "
                 "moduleId FROM donor_lists WHERE [Key] IN ('grantfundertype', 'grantresponsereason', 'grantwriter') "
                 "ORDER BY [Key]"),
            (std::vector<std::string>{
                "grantfundertype|True|False|False|<null>|1|UPDATE donor_donors SET FKGrantFunderType = ## WHERE "
                "FKGrantFunderType=%%;||grants",
                "grantresponsereason|True|False|False|<null>|1|||grants",
                "grantwriter|True|False|True|<null>|0|UPDATE donor_donors SET FKGrantWriter = ## WHERE "
                "FKGrantWriter=%%;|UPDATE donor_grants SET FKGrantWriter = ## WHERE FKGrantWriter=%%;|grants"}));
  // The funder types list issues exactly the installer's general statements.
  EXPECT_EQ(InstallLookupListStatements(GrantLists()[0]).size(), 2u + 1u + 10u + 2u);
}

}  // namespace
}  // namespace benivo::testupgrade

namespace benivo::testupgrade {
namespace {

// Gates 716 to 719 twice: the grants table starts empty again, every donor, gift and action is
// back at the initial values, and a file database gets no index on the donors' grant columns.
TEST_F(Schema30Test, TheGrantTablesTwice) {
  // One existing row in each table that gets grant columns, so the initial values can be checked
  // on records older than the columns.
  Exec("INSERT INTO donor_donors (id, display) VALUES (1, 'Lee')");
  Exec("INSERT INTO donor_gifts (id, donorId) VALUES (1, 1)");
  Exec("INSERT INTO actions_actions (actionId, actionGroup) VALUES (1, 'Task')");
  OnlyGates({716, 717, 718, 719});
  for (int run = 0; run < 2; ++run) {
    SchemaStep step(30, "29", "Upgrading the database", 700);
    ASSERT_TRUE(step.Run([](SchemaStep& s) { AddGrantTables(s); })) << run;
    // These writes follow each run, so the next run has a grant to remove and changed values to
    // put back.
    Exec("INSERT INTO donor_grants (name) VALUES ('Arts council')");
    Exec("UPDATE donor_donors SET grantFunder = -1, FKGrantManager = 4");
    Exec("UPDATE donor_gifts SET FKGrantId = 1");
  }
  // One row with Id 1 after two inserts shows that the second run made the table anew. Only the
  // name was given; the numbers are 0, the texts empty and the due date null by default.
  EXPECT_EQ(Rows("SELECT Id, FKDonorId, name, description, FKGrantStatus, responseReason, requestedAmount, dueDate FROM "
                 "donor_grants"),
            (std::vector<std::string>{"1|0|Arts council||0||0|<null>"}));
  Exec("UPDATE donor_donors SET grantFunder = 0, FKGrantManager = 0");
  // Gate 716 is left out this time, so the grants table stays while the donor, gift and action
  // columns are done a third time.
  OnlyGates({717, 718, 719});
  SchemaStep again(30, "29", "Upgrading the database", 700);
  ASSERT_TRUE(again.Run([](SchemaStep& s) { AddGrantTables(s); }));
  // The funder type starts at 1, which is the Id of the empty item in its list and that list's
  // registered empty value. The manager and the writer start at 0, meaning no donor.
  EXPECT_EQ(One("SELECT grantFunder, FKGrantFunderType, FKGrantManager, FKGrantWriter, FKGrantRating FROM donor_donors"),
            "False|1|0|0|1");
  // The loop left this at 1, so 0 can only come from the third run.
  EXPECT_EQ(One("SELECT FKGrantId FROM donor_gifts"), "0");
  EXPECT_EQ(One("SELECT actionFKGrantId FROM actions_actions"), "0");
  const auto donorIndexes = IndexNames("donor_donors");
  EXPECT_EQ(std::count_if(donorIndexes.begin(), donorIndexes.end(),
                          [](const std::string& n) { return n.find("Grant") != std::string::npos; }),
            0);
  // The first element spells out its type because the element type of the list is deduced from it;
  // the bare braces after it convert to the same pair.
  for (const auto& [table, index] : {std::pair<const char*, const char*>{"donor_gifts", "idx_FKGrantId"},
                                     {"actions_actions", "idx_actionFKGrantId"}, {"donor_grants", "idx_FKGrantTarget"}}) {
    const auto names = IndexNames(table);
    EXPECT_NE(std::find(names.begin(), names.end(), index), names.end()) << index;
  }
}

}  // namespace
}  // namespace benivo::testupgrade

namespace benivo::testupgrade {
namespace {

// The grant summary on one fixture: received money only from dated payments of gifts that are
// not deleted and belong to a grant, pledged money and the next payment from pledges, the next
// task the earliest qualifying one with the smaller key; a grant without a donor or money.
TEST_F(Schema30Test, TheGrantSummaryView) {
  // The fixture's actions table lacks these two columns, which the summary needs for the title and
  // state of the next task.
  Exec("ALTER TABLE actions_actions ADD actionTitle TEXT(255), actionState LONG DEFAULT 1");
  Exec("INSERT INTO donor_donors (id, display) VALUES (1, 'Arts Fund')");
  // Gate 720 adds the view. Gate 717 is left out, so the view has to work without it.
  OnlyGates({716, 718, 719, 720});
  SchemaStep step(30, "29", "Upgrading the database", 700);
  ASSERT_TRUE(step.Run([](SchemaStep& s) { AddGrantTables(s); }));
  // The grants get Ids 1 and 2 from their insertion order, and the gifts and tasks below refer to
  // 1, so Mural must stay first. Choir names donor 99, who does not exist.
  for (const char* sql : {
           "INSERT INTO donor_grants (name, FKDonorId, awardedAmount) VALUES ('Mural', 1, 1000)",
           "INSERT INTO donor_grants (name, FKDonorId, awardedAmount) VALUES ('Choir', 99, 500)",
           "INSERT INTO donor_gifts (id, donorId, FKGrantId, pledge, deleted) VALUES (1, 1, 1, 0, 0)",
           "INSERT INTO donor_gifts (id, donorId, FKGrantId, pledge, deleted) VALUES (2, 1, 1, 1, 0)",
           "INSERT INTO donor_gifts (id, donorId, FKGrantId, pledge, deleted) VALUES (3, 1, 1, 0, 1)",
           "INSERT INTO donor_gifts (id, donorId, FKGrantId, pledge, deleted) VALUES (4, 1, 0, 0, 0)",
           "INSERT INTO donor_gifts_payments (giftId, expectedAmount, actualAmount, expectedDate, actualDate) VALUES "
           "(1, 100, 100, #2024-01-02#, #2024-01-02#)",
           "INSERT INTO donor_gifts_payments (giftId, expectedAmount, actualAmount, expectedDate, actualDate) VALUES "
           "(1, 50, 0, #2024-02-02#, NULL)",
           "INSERT INTO donor_gifts_payments (giftId, expectedAmount, actualAmount, expectedDate, actualDate) VALUES "
           "(2, 200, 0, #2024-05-01#, NULL)",
           "INSERT INTO donor_gifts_payments (giftId, expectedAmount, actualAmount, expectedDate, actualDate) VALUES "
           "(2, 300, 300, #2024-06-01#, #2024-03-01#)",
           "INSERT INTO donor_gifts_payments (giftId, expectedAmount, actualAmount, expectedDate, actualDate) VALUES "
           "(3, 999, 999, #2024-01-05#, #2024-01-05#)",
           "INSERT INTO donor_gifts_payments (giftId, expectedAmount, actualAmount, expectedDate, actualDate) VALUES "
           "(4, 777, 777, #2024-01-05#, #2024-01-05#)",
           // Tasks of grant 1: two at the earliest counting date (the smaller key wins), an earlier
           // one assigned to a user only, an earlier cancelled one, and an earlier note.
           "INSERT INTO actions_actions (actionId, actionType, actionState, actiondatetimeprimary, actionTitle, "
           "actionFKGrantId) VALUES (11, 2, 1, #2024-06-01#, 'Report', 1)",
           "INSERT INTO actions_actions (actionId, actionType, actionState, actiondatetimeprimary, actionTitle, "
           "actionFKGrantId) VALUES (12, 2, 1, #2024-06-01#, 'Later key', 1)",
           "INSERT INTO actions_actions (actionId, actionType, actionState, actiondatetimeprimary, actionTitle, "
           "actionFKGrantId) VALUES (13, 2, 1, #2024-05-01#, 'Users only', 1)",
           "INSERT INTO actions_actions (actionId, actionType, actionState, actiondatetimeprimary, actionTitle, "
           "actionFKGrantId) VALUES (14, 2, 1, #2024-04-01#, 'Cancelled', 1)",
           "INSERT INTO actions_actions (actionId, actionType, actionState, actiondatetimeprimary, actionTitle, "
           "actionFKGrantId) VALUES (15, 4, 1, #2024-03-01#, 'A note', 1)",
           "INSERT INTO actions_assignments (assignFKActionId, assignIsUser, assignState) VALUES (11, 0, 1)",
           "INSERT INTO actions_assignments (assignFKActionId, assignIsUser, assignState) VALUES (12, 0, 1)",
           "INSERT INTO actions_assignments (assignFKActionId, assignIsUser, assignState) VALUES (13, -1, 1)",
           "INSERT INTO actions_assignments (assignFKActionId, assignIsUser, assignState) VALUES (14, 0, 8)",
           "INSERT INTO actions_assignments (assignFKActionId, assignIsUser, assignState) VALUES (15, 0, 1)"})
    Exec(sql);
  // Received is 100 + 300 = 400, leaving 1000 - 400 = 600 outstanding, with 300 the largest and
  // 200 the average. Pledged is 200 + 300 = 500. The unpaid 50 is due earliest but belongs to no
  // pledge, so the next payment is 2024-05-01. The paid pledge payment counts by its actual date,
  // 2024-03-01, not its expected one in June, which makes May the last. Choir keeps its row with
  // zeros, and its donor id is null.
  EXPECT_EQ(Rows("SELECT grantId, grantName, grantReceivedAmount, grantOutstandingAmount, grantNumberDonations, "
                 "grantLargestDonation, grantAverageDonation, grantTotalPledged, Format(grantNextPaymentDue, "
                 "'yyyy-mm-dd'), Format(grantFirstPledgePayment, 'yyyy-mm-dd'), Format(grantLastPledgePayment, "
                 "'yyyy-mm-dd'), grantNextTask, Format(grantNextTaskDate, 'yyyy-mm-dd'), donorName, donorId FROM "
                 "vw_donor_grants ORDER BY grantId"),
            (std::vector<std::string>{"1|Mural|400|600|2|300|200|500|2024-05-01|2024-03-01|2024-05-01|Report|2024-06-01|Arts "
                                      "Fund|1",
                                      "2|Choir|0|500|0|0|0|0|||||||<null>"}));
  const std::string columns = Columns("SELECT * FROM vw_donor_grants");
  // The names are joined by single spaces, so 36 spaces mean 37 columns.
  EXPECT_EQ(std::count(columns.begin(), columns.end(), ' ') + 1, 37) << columns;
  // The first 36 characters hold three whole names and the start of a fourth, enough to fix the
  // order in which the view's columns begin.
  EXPECT_EQ(columns.substr(0, 36), "grantId grantFKDonorId grantName gra");
}

}  // namespace
}  // namespace benivo::testupgrade
