// The step to schema 30 on a database server (the test run's PostgreSQL server), as far as it is
// built: the lookup-list installer's server statements and their effect, and the preparing
// sub-step run twice on a new database.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <regex>
#include <set>

#include "com/error.h"
#include "com/late.h"
#include "database_shape.h"
#include "datastore/DataStoreJet.h"
#include "datastore/DatabaseUpsize.h"
#include "datastore/DatastoreSQL.h"
#include "datastore/DocumentProvider.h"
#include "upgrade/SchemaChanges.h"
#include "procedures/text.h"
#include "schema/DonorAggregates.h"
#include "schema/GiftRowSources.h"
#include "schema/ListViews.h"
#include "sql_fixture.h"
#include "views_fixture.h"
#include "schema29_server_fixture.h"
#include "statement_recorder.h"
#include "upgrade/LookupLists.h"
#include "upgrade/Schema30.h"
#include "upgrade/Schema31.h"
#include "upgrade/SchemaStep.h"
#include "upgrade/UpgradeSql.h"
#include "upgrade/modUpgrade.h"
#include "upgrade_host.h"

namespace benivo::testupgrade {
namespace {

using com::Variant;
using namespace modUpgrade;

class Schema30SqlTest : public testds::SqlStoreTest {
 protected:
  void SetUp() override {
    SqlStoreTest::SetUp();
    app->shell->dialog = dialog;
    doc = com::MakeObject<DocumentProvider>();
    doc->SetDocumentType(1, true);
    doc->Load(database, "Ada", Variant(host), Variant(kLogin), Variant(kPassword));
    doc->OpenDataStore();
    modProvider::SetDocumentProvider(doc);
    // The schema-29 shapes of what the sub-step changes (the new database has today's).
    for (const char* table : {"donor_lists", "donor_saved_smartentry", "donor_mailing_lists", "donor_ext_aggregates"})
      Fails(std::string("DROP TABLE ") + table);
    Exec("CREATE TABLE [dbo].[donor_lists]([Id] [int] IDENTITY(1,1) NOT NULL, [LockField] [nvarchar](50) NULL, "
         "[DisplayName] [nvarchar](100) NULL, [Key] [nvarchar](50) NULL, [Description] [ntext] NULL, [TableName] "
         "[nvarchar](100) NULL, [System] [bit] NULL, [ReadOnly] [bit] NULL, [Special] [bit] NULL, [DefaultValue] [int] "
         "NULL, [EmptyValue] [int] NULL, [UpdateQuery1] [ntext] NULL, [UpdateQuery2] [ntext] NULL, CONSTRAINT "
         "[aaaaadonor_lists_PK] PRIMARY KEY CLUSTERED ([Id] ASC))");
    Exec("CREATE TABLE [dbo].[donor_saved_smartentry]([Id] [int] IDENTITY(1,1) NOT NULL, [name] [nvarchar](255) NOT NULL "
         "DEFAULT (''), CONSTRAINT [PrimaryKey] PRIMARY KEY CLUSTERED ([Id] ASC))");
    Exec("CREATE TABLE [dbo].[donor_mailing_lists]([FKListId] [int] NOT NULL, [FKContentId] [int] NOT NULL, CONSTRAINT "
         "[aaaaadonor_mailing_lists_PK] PRIMARY KEY CLUSTERED ([FKListId] ASC, [FKContentId] ASC))");
    Exec("CREATE TABLE [dbo].[donor_ext_aggregates]([FKDonorId] [int] NOT NULL)");
    // Nor has it the triggers the step to 31 makes, which write the figures this table lacks.
    for (const auto& trigger : schema::FiguresFollowTriggers()) Exec("DROP TRIGGER " + trigger.name + " ON " + trigger.table);
  }
  void TearDown() override {
    modProvider::SetDocumentProvider(nullptr);
    doc = nullptr;
    SqlStoreTest::TearDown();
  }
  Variant Exec(const std::string& sql) { return com::Call(doc, "Execute", sql); }
  std::vector<std::string> Rows(const std::string& sql) {
    std::vector<std::string> values;
    for (Variant rs = Exec(sql); !com::Get(rs, "EOF").ToBool(); com::Call(rs, "MoveNext")) {
      std::string row;
      const std::int32_t count = com::Get(com::Get(rs, "Fields"), "Count").ToInt32();
      for (std::int32_t i = 0; i < count; ++i) {
        const Variant v = com::Get(com::Call(rs, "Fields", i), "Value");
        row += (i ? "|" : "") + (v.IsNull() ? std::string("<null>") : ValueText(v));
      }
      values.push_back(row);
    }
    return values;
  }
  bool Fails(const std::string& sql) {
    try {
      Exec(sql);
      return false;
    } catch (const com::ComError&) {
      return true;
    }
  }

  com::ComPtr<UpgradeDialog> dialog = com::MakeObject<UpgradeDialog>();
  com::ComPtr<DocumentProvider> doc;
};

LookupList StatusList() {
  LookupList list;
  list.table = "donor_list_grant_statuses";
  list.extraColumns = {{"statustype", "StatusType", "[int] NULL", "INT DEFAULT 0", "((0))"}};
  list.seedRows = {{"", true, 1, true, {Variant(std::int32_t{0})}}, {"Awarded", false, 2, true, {Variant(std::int32_t{4})}}};
  ListRegistration r;
  r.displayName = "Grant Statuses";
  r.key = "grantstatus";
  r.description = "Statuses";
  r.table = list.table;
  r.moduleId = "grants";
  list.registration = r;
  return list;
}

TEST_F(Schema30SqlTest, TheInstallersServerStatementsAndTheirEffect) {
  const auto statements = InstallLookupListStatements(StatusList());
  const std::string t = "ALTER TABLE [dbo].[donor_list_grant_statuses] ADD  DEFAULT ";
  EXPECT_EQ(statements,
            (std::vector<std::string>{
                "DROP TABLE donor_list_grant_statuses",
                "CREATE TABLE [dbo].[donor_list_grant_statuses]([id] [int] IDENTITY(1,1) NOT NULL, [value] [nvarchar](50) "
                "NOT NULL, [description] [ntext] NULL, [order] [int] NULL, [default] [bit] NOT NULL, [visible] [bit] NOT "
                "NULL, [statustype] [int] NULL, CONSTRAINT [aaaaadonor_list_grant_statuses_PK] PRIMARY KEY CLUSTERED ([id] "
                "Asc))",
                t + "('') FOR [value]", t + "('') FOR [description]", t + "((0)) FOR [order]", t + "((0)) FOR [default]",
                t + "((0)) FOR [visible]", t + "((0)) FOR [statustype]",
                "CREATE UNIQUE NONCLUSTERED INDEX [idx_value] ON [dbo].[donor_list_grant_statuses] ([value] ASC)",
                "INSERT INTO donor_list_grant_statuses ([Value], [Default], [Order], [Visible], [StatusType]) VALUES "
                "('',1,1,1,0)",
                "INSERT INTO donor_list_grant_statuses ([Value], [Default], [Order], [Visible], [StatusType]) VALUES "
                "('Awarded',0,2,1,4)",
                "DELETE  FROM donor_lists WHERE [TableName] = 'donor_list_grant_statuses' OR [Key]= 'grantstatus'",
                "INSERT INTO donor_lists ([LockField], [DisplayName], [Key], [Description], [TableName], [System], "
                "[ReadOnly], [Special], [DefaultValue], [EmptyValue], [UpdateQuery1], [UpdateQuery2], [moduleId]) VALUES "
                "(Null,'Grant Statuses','grantstatus','Statuses','donor_list_grant_statuses',1,0,0,Null,1,'','','grants')"}));
  Exec("ALTER TABLE [donor_lists] ADD [moduleId] [nvarchar](50) NOT NULL DEFAULT ('')");  // as gate 702 leaves it
  for (int run = 0; run < 2; ++run) InstallLookupList(StatusList());
  EXPECT_EQ(Rows("SELECT id, value, description, [order], statustype FROM donor_list_grant_statuses ORDER BY id"),
            (std::vector<std::string>{"1|||1|0", "2|Awarded||2|4"}));
  EXPECT_EQ(Rows("SELECT displayname, moduleid FROM donor_lists WHERE [key] = 'grantstatus'"),
            (std::vector<std::string>{"Grant Statuses|grants"}));
  EXPECT_TRUE(Fails("INSERT INTO donor_list_grant_statuses (value) VALUES ('Awarded')")) << "the value index is unique";
  Exec("INSERT INTO donor_list_grant_statuses (value) VALUES ('Declined')");
  EXPECT_EQ(Rows("SELECT [order], [default], visible, statustype FROM donor_list_grant_statuses WHERE value = 'Declined'"),
            (std::vector<std::string>{"0|False|False|0"}))
      << "the defaults stand as separate constraints";
}

// On a new database, twice: the same end state; the mailing-list aggregates are not read on a
// server (no donors module is registered here: a call would fail the step).
TEST_F(Schema30SqlTest, PreparingSchema30Twice) {
  Exec("INSERT INTO donor_lists ([Key], TableName) VALUES ('fund', 'donor_funds')");
  for (int run = 0; run < 2; ++run) {
    dialog->script->calls.clear();
    dialog->script->asked.clear();
    SchemaStep step(30, "28", "Upgrading the database", 700);
    ASSERT_TRUE(step.Run([](SchemaStep& s) {
      s.Progress("preparing schema 30");
      PrepareSchema30(s);
    })) << run;
    Exec("INSERT INTO donor_recurring_donation_profiles (FKDonorId) VALUES (5)");
  }
  EXPECT_EQ(dialog->script->Steps(), (std::vector<std::string>{"preparing schema 30|Step 2 of 10"}));
  EXPECT_EQ(Rows("SELECT id, FKDonorId, name, amount, status, startDate FROM donor_recurring_donation_profiles"),
            (std::vector<std::string>{"1|5||0|0|<null>"}));
  EXPECT_EQ(Rows("SELECT value, [default], [order], visible FROM donor_list_recurringtitles"),
            (std::vector<std::string>{"|True|1|True"}));
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM donor_lists WHERE [key] = 'recurringtitles' OR tablename = "
                 "'donor_list_recurringtitles'"),
            (std::vector<std::string>{"1"}));
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM donor_lists WHERE moduleId IS NULL"), (std::vector<std::string>{"0"}));
  Exec("INSERT INTO donor_mailing_lists (FKListId, FKContentId) VALUES (3, 1)");
  Exec("INSERT INTO donor_mailing_lists (FKListId, FKContentId, ListGuid) VALUES (3, 1, '{guid}')");
  EXPECT_TRUE(Fails("INSERT INTO donor_mailing_lists (FKListId, FKContentId, ListGuid) VALUES (3, 1, '{guid}')"));
  Exec("INSERT INTO donor_saved_smartentry (name) VALUES ('form')");
  EXPECT_EQ(Rows("SELECT shared, allowEdit FROM donor_saved_smartentry"), (std::vector<std::string>{"False|False"}));
  Exec("INSERT INTO donor_ext_aggregates (FKDonorId) VALUES (9)");
  EXPECT_EQ(Rows("SELECT FKMailingListIdString, MailingListNameString FROM donor_ext_aggregates WHERE FKDonorId = 9"),
            (std::vector<std::string>{"|"}));
}

}  // namespace
}  // namespace benivo::testupgrade

namespace benivo::testupgrade {
namespace {

TEST_F(Schema30SqlTest, TheGrantListsOnTheServer) {
  Exec("ALTER TABLE [donor_lists] ADD [moduleId] [nvarchar](50) NOT NULL DEFAULT ('')");
  SchemaStep step(30, "29", "Upgrading the database", 700);
  ASSERT_TRUE(step.Run([](SchemaStep& s) {
    s.Progress("grant management database changes");
    InstallGrantLists(s);
  }));
  EXPECT_EQ(Rows("SELECT COUNT(*), MIN(id), MAX(id) FROM donor_list_grant_types"), (std::vector<std::string>{"34|1|34"}));
  EXPECT_EQ(Rows("SELECT value, [default], statustype FROM donor_list_grant_statuses ORDER BY id"),
            (std::vector<std::string>{"New|True|0", "In Process|True|1", "Submitted|True|2", "Approved|True|3", "Closed-Declined|True|4",
                                      "Closed-Approved|True|5", "Closed|True|6"}));
  EXPECT_EQ(Rows("SELECT [system], [readonly], special, emptyvalue, moduleid FROM donor_lists WHERE [key] = "
                 "'grantmanager'"),
            (std::vector<std::string>{"True|False|True|0|grants"}));
  Exec("INSERT INTO donor_list_grant_managers (FKDonorId) VALUES (4)");
  EXPECT_TRUE(Fails("INSERT INTO donor_list_grant_managers (FKDonorId) VALUES (4)")) << "keyed on the donor";
  EXPECT_EQ(Rows("SELECT description, [order], visible FROM donor_list_grant_managers"),
            (std::vector<std::string>{"|0|False"}));
}

}  // namespace
}  // namespace benivo::testupgrade

namespace benivo::testupgrade {
namespace {

// Twice on a new database taken back to schema 29's donors, gifts and actions (no grant
// columns): the columns made again over the step's own indexes, five indexes on the donors'
// grant columns, the table empty again.
TEST_F(Schema30SqlTest, TheGrantTablesTwiceOnTheServer) {
  for (const auto& [table, columns] :
       {std::pair<const char*, std::vector<const char*>>{"donor_donors", {"GrantFunder", "FKGrantFunderType", "FKGrantManager",
                                                                          "FKGrantWriter", "FKGrantRating"}},
        {"donor_gifts", {"FKGrantId"}}, {"actions_actions", {"actionFKGrantId"}}})
    for (const char* column : columns) Fails(std::string("ALTER TABLE ") + table + " DROP COLUMN " + column);
  Exec("INSERT INTO donor_donors (display) VALUES ('Lee')");
  for (int run = 0; run < 2; ++run) {
    dialog->script->gates.clear();
    dialog->script->everyGate = Variant(true);
    SchemaStep step(30, "29", "Upgrading the database", 700);
    ASSERT_TRUE(step.Run([](SchemaStep& s) { AddGrantTables(s); })) << run;
    EXPECT_EQ(Rows("SELECT grantFunder, FKGrantFunderType, FKGrantManager, FKGrantWriter, FKGrantRating FROM donor_donors"),
              (std::vector<std::string>{"False|1|0|0|1"}))
        << run;
    Exec("INSERT INTO donor_grants (name) VALUES ('Arts council')");
    Exec("UPDATE donor_donors SET grantFunder = 1, FKGrantWriter = 3");
  }
  EXPECT_EQ(Rows("SELECT id, FKDonorId, name, responseReason, awardedAmount FROM donor_grants"),
            (std::vector<std::string>{"1|0|Arts council||0"}));
  std::vector<std::string> indexes;
  for (const auto& name : Rows("SELECT idx.name FROM sys.indexes idx INNER JOIN sys.tables tbl ON idx.object_id = "
                               "tbl.object_id INNER JOIN sys.index_columns ic ON ic.object_id = idx.object_id AND "
                               "ic.index_id = idx.index_id INNER JOIN sys.columns col ON col.object_id = ic.object_id AND "
                               "col.column_id = ic.column_id WHERE idx.is_primary_key = 0 AND tbl.name = 'donor_donors' "
                               "GROUP BY idx.name"))
    if (com::ToLower(name).find("grant") != std::string::npos) indexes.push_back(com::ToLower(name));
  std::sort(indexes.begin(), indexes.end());
  EXPECT_EQ(indexes, (std::vector<std::string>{"idx_fkgrantfundertype", "idx_fkgrantmanager", "idx_fkgrantrating",
                                               "idx_fkgrantwriter", "idx_grantfunder"}));
  Exec("INSERT INTO donor_gifts (donorId) VALUES (1)");
  EXPECT_EQ(Rows("SELECT DISTINCT FKGrantId FROM donor_gifts"), (std::vector<std::string>{"0"}));
}

}  // namespace
}  // namespace benivo::testupgrade

namespace benivo::testupgrade {
namespace {

// The grant summary on the server: a grant with one received payment of a grant gift and one
// unpaid, and a grant with no donor and no money.
TEST_F(Schema30SqlTest, TheGrantSummaryViewOnTheServer) {
  for (const char* column : {"FKGrantId"}) Fails(std::string("ALTER TABLE donor_gifts DROP COLUMN ") + column);
  Fails("ALTER TABLE actions_actions DROP COLUMN actionFKGrantId");
  dialog->script->everyGate = Variant(false);
  for (int gate : {716, 718, 719, 720}) dialog->script->gates[gate] = Variant(true);
  SchemaStep step(30, "29", "Upgrading the database", 700);
  ASSERT_TRUE(step.Run([](SchemaStep& s) { AddGrantTables(s); }));
  Exec("INSERT INTO donor_donors (display) VALUES ('Arts Fund')");
  const std::string donor = Rows("SELECT MAX(id) FROM donor_donors").front();
  Exec("INSERT INTO donor_grants (name, FKDonorId, awardedAmount) VALUES ('Mural', " + donor + ", 1000)");
  Exec("INSERT INTO donor_grants (name, FKDonorId, awardedAmount) VALUES ('Choir', 0, 500)");
  Exec("INSERT INTO donor_gifts (DonorId, FKGrantId) VALUES (" + donor + ", 1)");
  const std::string gift = Rows("SELECT MAX(Id) FROM donor_gifts").front();
  Exec("INSERT INTO donor_gifts_payments (giftId, expectedAmount, actualAmount, actualDate) VALUES (" + gift +
       ", 100, 100, '2024-01-02')");
  Exec("INSERT INTO donor_gifts_payments (giftId, expectedAmount, actualAmount) VALUES (" + gift + ", 50, 0)");
  EXPECT_EQ(Rows("SELECT grantId, grantName, grantReceivedAmount, grantOutstandingAmount, grantNumberDonations, "
                 "grantTotalPledged, grantNextTask, donorName FROM vw_donor_grants ORDER BY grantId"),
            (std::vector<std::string>{"1|Mural|100|900|1|0||Arts Fund", "2|Choir|0|500|0|0||"}));
  EXPECT_EQ(Rows("SELECT donorId FROM vw_donor_grants WHERE grantId = 2"), (std::vector<std::string>{"<null>"}));
}

}  // namespace
}  // namespace benivo::testupgrade

namespace benivo::testupgrade {
namespace {

std::string ServerDate(const char* iso) { return std::string("'") + iso + "'"; }

// The membership sub-step twice on the server, then both views on the fixture the file test
// reads: the same rows, the server's own displays (two blanks before the date, Null for an
// unknown type and without a start date).
TEST_F(Schema30SqlTest, TheMembershipTablesAndViewsOnTheServer) {
  Fails("ALTER TABLE donor_lists ADD moduleId nvarchar(50) NOT NULL DEFAULT ''");
  for (int run = 0; run < 2; ++run) {
    dialog->script->everyGate = Variant(true);
    SchemaStep step(30, "29", "Upgrading the database", 700);
    ASSERT_TRUE(step.Run([](SchemaStep& s) { AddMembershipTables(s); })) << run;
  }
  EXPECT_EQ(Rows("SELECT Id, [Value], StatusType FROM donor_list_membership_statuses ORDER BY Id"),
            (std::vector<std::string>{"1|Active|1", "2|Pending|2", "3|Inactive|3"}));
  for (const char* table : {"donor_gifts_payments", "donor_gifts", "donor_donors"}) Exec(std::string("DELETE FROM ") + table);
  Exec("SET IDENTITY_INSERT donor_donors ON");
  Exec("SET IDENTITY_INSERT donor_gifts ON");
  for (const auto& sql : MembershipFixture(ServerDate)) Exec(sql);
  EXPECT_EQ(Rows(kMembershipRowsQuery), kMembershipRows);
  EXPECT_EQ(Rows(kLevelRowsQuery), kLevelRows);
  EXPECT_EQ(Rows("SELECT MembershipDisplay, MembershipTypeDisplay FROM vw_donor_memberships ORDER BY MembershipId"),
            (std::vector<std::string>{"Family - Gold  2009-1-5|New", "<null>|<null>"}));
}

}  // namespace
}  // namespace benivo::testupgrade

namespace benivo::testupgrade {
namespace {

// The payment summary on the server over the file test's fixture: the same rows, an overpaid
// pledge not open.
TEST_F(Schema30SqlTest, ThePaymentSummaryOnTheServer) {
  for (const char* table : {"donor_gifts_payments", "donor_gifts", "donor_list_gifts_payment_subtype",
                            "donor_list_gifts_payment_type"})
    Exec(std::string("DELETE FROM ") + table);
  Exec("SET IDENTITY_INSERT donor_gifts ON");
  Exec("SET IDENTITY_INSERT donor_list_gifts_payment_type ON");
  Exec("SET IDENTITY_INSERT donor_list_gifts_payment_subtype ON");
  for (const auto& sql : PaymentSummaryFixture()) Exec(sql);
  dialog->script->everyGate = Variant(false);
  dialog->script->gates[736] = Variant(true);
  SchemaStep step(30, "29", "Upgrading the database", 700);
  ASSERT_TRUE(step.Run([](SchemaStep& s) { FinalizeSchema30(s); }));
  ExecuteIgnoringErrors("DROP VIEW vw_donor_gift_payment_summary_query");
  Exec(schema::GiftPaymentSummary(true).create);
  EXPECT_EQ(Rows(kPaymentSummaryQuery), kPaymentSummaryRows);
}

// The driver's one transaction: a failure in the step's last gate, after the membership tables
// and the setup right's first statement, leaves the server database as it was.
TEST_F(Schema30SqlTest, ALateFailureLeavesTheServerDatabaseAsItWas) {
  Fails("ALTER TABLE donor_lists ADD moduleId nvarchar(50) NOT NULL DEFAULT ''");
  Fails("DROP VIEW vw_donor_membership_levels");
  Fails("DROP VIEW vw_donor_memberships");
  Fails("DROP TABLE donor_memberships");
  Exec("INSERT INTO INTERNAL_rolemap (mapRoleId, mapZoneKey, mapOperationKey, mapRightId) VALUES (2, 'settings', 'setup', 5)");
  Exec("DROP TABLE INTERNAL_usermap");
  dialog->script->everyGate = Variant(false);
  for (int gate : {721, 726, 738}) dialog->script->gates[gate] = Variant(true);
  ASSERT_TRUE(com::Call(doc, "BeginTrans").ToBool());
  EXPECT_THROW(UpgradeToSchema30("29"), com::ComError);
  com::Call(doc, "RollbackTrans");
  EXPECT_TRUE(Fails("SELECT COUNT(*) FROM donor_memberships"));
  EXPECT_EQ(Rows("SELECT mapRightId FROM INTERNAL_rolemap WHERE mapOperationKey = 'setup'"), (std::vector<std::string>{"5"}));
}

}  // namespace
}  // namespace benivo::testupgrade

namespace benivo::testupgrade {
namespace {

// A schema-29 server database made from the file chain's catalogue and rows, taken through the
// step to 30 with every gate open: every row of every table keeps its values, and every view of
// the step answers with its columns.
class Schema30ServerRunTest : public Schema30SqlTest {
 protected:
  // The file chain to 29 on a Jet file of this test's folder; its tables as the file holds them.
  std::vector<CopiedTable> FileAt29() {
    const std::string path = (dir / "Org Data.bds").string();
    CreateSchema22File(path);
    app->modules->Register("Provider", com::ComPtr<com::IDispatch>(com::MakeObject<ProviderModuleServices>()));
    app->modules->Register("Donor", com::ComPtr<com::IDispatch>(com::MakeObject<DonorModuleDouble>()));
    app->modules->Register("Donation", com::ComPtr<com::IDispatch>(com::MakeObject<DonationModuleDouble>()));
    app->providerHandler->documentType = 0;
    modUpgrade::AddUpgradeSqlFunctions();
    auto file = com::MakeObject<DocumentProvider>();
    file->SetDocumentType(0, true);
    file->Load(path, "Ada");
    file->OpenDataStore();
    modProvider::SetDocumentProvider(file);
    auto sql = [&](const std::string& s) { com::Call(file, "Execute", s); };
    sql("INSERT INTO donor_list_gifts_payment_type (id, [value]) VALUES (1, 'Card')");
    sql("INSERT INTO donor_list_gifts_payment_subtype (id, [value], [type]) VALUES (2, 'Visa', 1)");
    for (int d = 1; d <= 3; ++d) {
      const std::string id = std::to_string(d);
      sql("INSERT INTO donor_donors (id, [type], display, custom1) VALUES (" + id + ", 0, 'Donor " + id + "', 'text " + id + "')");
      sql("INSERT INTO donor_ext_inds (FKdonorId, fname, lName) VALUES (" + id + ", 'F" + id + "', 'L" + id + "')");
      sql("INSERT INTO donor_gifts (id, donorId, FKcreditId, created, pledge) VALUES (" + id + ", " + id + ", " + id +
          ", #2024-01-0" + id + "#, " + (d == 2 ? "-1" : "0") + ")");
      sql("INSERT INTO donor_gifts_payments (id, giftId, paymentType, actualDate, expectedAmount, actualAmount) VALUES (" +
          id + ", " + id + ", 2, #2024-01-0" + id + "#, " + id + "0, " + id + "0)");
      sql("INSERT INTO donor_gifts_payments_transactions (FKPayment, amount) VALUES (" + id + ", " + id + "0)");
    }
    sql("INSERT INTO donor_mailing_templates (name) VALUES ('Welcome')");
    sql("ALTER TABLE actions_actions ADD actionTitle TEXT(255), actionState LONG DEFAULT 1");
    sql("CREATE PROCEDURE vw_donor_list_query_simple AS SELECT id, [type], display, friendlyDisplay FROM donor_donors");
    sql("CREATE PROCEDURE vw_donor_gift_summary_query AS SELECT id AS donorId, 0 AS totalGifts, 0 AS totalGiftAmount, 0 AS "
        "totalGiftExpectedAmount, Null AS donorSince, 0 AS averageGiftAmount, 0 AS topGiftAmount, Null AS topGiftDate, 0 AS "
        "lastPaymentAmount, Null AS lastPaymentDate, 0 AS lastPaymentGiftId FROM donor_donors");
    sql("ALTER TABLE donor_saved_lists_filters DROP COLUMN moduleId");
    sql("ALTER TABLE donor_saved_lists_filters DROP COLUMN moduleDisplay");
    dialog->script->everyGate = Variant(true);
    EXPECT_TRUE(modUpgrade::UpgradeToSchema23());
    for (auto step : {modUpgrade::UpgradeToSchema24, modUpgrade::UpgradeToSchema25, modUpgrade::UpgradeToSchema26,
                      modUpgrade::UpgradeToSchema27, modUpgrade::UpgradeToSchema28, modUpgrade::UpgradeToSchema29})
      EXPECT_TRUE(step("22"));
    CompleteSchema29File(sql);
    auto tables = ReadFileTables();
    modProvider::SetDocumentProvider(doc);
    app->providerHandler->documentType = 1;
    return tables;
  }
  // The file chain's tables made on the server as a schema-29 server install has them: the
  // server's simple donor list query, the events add-in's tables and its setting.
  std::vector<CopiedTable> ServerDatabaseAt29() {
    auto tables = FileAt29();
    for (const auto& t : tables) WriteServerTable(t);
    // Nor has it the table in which the figures' triggers note their donors (the step to 31 makes
    // it); the gift tables made again above carry no trigger that would write it.
    Exec("DROP TABLE " + schema::FiguresNoteTable());
    Fails("DROP VIEW vw_donor_list_query_simple");
    Exec("CREATE VIEW dbo.vw_donor_list_query_simple AS SELECT dbo.donor_donors.id, dbo.donor_donors.display, "
         "dbo.donor_donors.friendlyDisplay, dbo.donor_donors.FKdonortype, dbo.donor_list_donortypes.[value] AS DonorType "
         "FROM dbo.donor_donors LEFT OUTER JOIN dbo.donor_list_donortypes ON dbo.donor_donors.FKdonortype = "
         "dbo.donor_list_donortypes.id");
    for (const char* table : {"events_event_info", "events_event_activities", "events_event_reservations",
                              "events_event_reservations_activities", "events_event_expenses", "events_event_participants",
                              "events_list_eventlocations", "events_list_eventstatuses", "events_list_eventcategories"})
      Fails(std::string("DROP TABLE ") + table);
    for (const auto& sql : EventsTables(true)) Exec(sql);
    com::Put(doc, "Setting", std::string("events-addin-init"), std::string("1"));
    return tables;
  }  // A new server database made as the program makes one, open beside the upgraded one.
  com::ComPtr<DocumentProvider> NewServerDatabase() {
    // A name of its own (the test's name is as long as the server keeps a database name).
    const std::string name = "New " + std::to_string(::getpid()) + " " + std::to_string(std::time(nullptr));
    com::MakeObject<DatastoreSQL>()->CreateDatabase(name, host, "Ada", kLogin, kPassword, false, false, com::Missing());
    auto fresh = com::MakeObject<DocumentProvider>();
    fresh->SetDocumentType(1, true);
    fresh->Load(ConnectionManagerSQL::GetFixedName(name), "Ada", Variant(host), Variant(kLogin), Variant(kPassword));
    fresh->OpenDataStore();
    return fresh;
  }
  // The schema-29 server database taken through 30 and 31, with the gift columns of a new
  // database the shipped aggregate procedures read and no step makes (see the test below).
  void ServerDatabaseAt31() {
    dialog->script->everyGate = Variant(true);
    ASSERT_TRUE(UpgradeToSchema30("29"));
    auto donors = com::MakeObject<RefreshingDonors>();
    app->modules->Register("Donor", com::ComPtr<com::IDispatch>(donors));
    // The mailing lists' item order, which a schema-29 list has and the file fixture's list lacks.
    Exec("ALTER TABLE [donor_list_mailinglists] ADD [order] int NULL DEFAULT 0");
    Exec("ALTER TABLE [donor_gifts] ADD [Amount] money NULL, [GiftDate] datetime NULL");
    Exec("UPDATE donor_gifts SET Amount = p.actualAmount, GiftDate = p.actualDate FROM donor_gifts INNER JOIN "
         "donor_gifts_payments p ON p.giftId = donor_gifts.id");
    ASSERT_TRUE(UpgradeToSchema31("29"));
  }

  // Every table's rows on the file's columns.
  std::vector<std::vector<std::string>> Snapshot(const std::vector<CopiedTable>& tables) {
    std::vector<std::vector<std::string>> all;
    for (const auto& t : tables) {
      std::string columns;
      for (const auto& [name, type] : t.columns) columns += (columns.empty() ? "[" : ", [") + name + "]";
      all.push_back(Rows("SELECT " + columns + " FROM [" + t.name + "] ORDER BY 1"));
    }
    return all;
  }
};

TEST_F(Schema30ServerRunTest, ASchema29ServerDatabaseThroughTheStepKeepsEveryRow) {
  const auto tables = ServerDatabaseAt29();
  ASSERT_FALSE(tables.empty());
  auto snapshot = [&] { return Snapshot(tables); };
  const auto before = snapshot();
  dialog->script->calls.clear();
  dialog->script->everyGate = Variant(true);
  auto recorder = com::MakeObject<RecordingDocument>(com::ComPtr<com::IDispatch>(doc), [this] {
    return dialog->script->asked.empty() ? 0 : dialog->script->asked.back();
  });
  modProvider::SetDocumentProvider(recorder);
  dialog->script->asked.clear();
  const bool upgraded = UpgradeToSchema30("29");
  modProvider::SetDocumentProvider(doc);
  ASSERT_TRUE(upgraded);
  // Every statement of the step, gate by gate, as the golden file of the server dialect has it.
  EXPECT_EQ(recorder->lines, GoldenLines("schema30-server.txt", recorder->lines));
  const auto after = snapshot();
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const std::string& name = tables[i].name;
    if (name == "donor_lists") continue;  // the catalogue's rows are the step's to change (below)
    EXPECT_EQ(after[i], before[i]) << name;
  }
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM donor_mailing_templates WHERE FKCategory <> 1 OR [order] <> id"),
            (std::vector<std::string>{"0"}));
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM donor_lists WHERE [Key] IN ('paymenttype', 'creditcard', 'suffix', 'notetitle', "
                 "'grantstatus', 'membershiplevel', 'recurringtitles', 'lettercategories', 'group')"),
            (std::vector<std::string>{"9"}));
  EXPECT_EQ(Rows("SELECT id, OriginalPledgeAmount FROM donor_gifts ORDER BY id"),
            (std::vector<std::string>{"1|0", "2|20", "3|0"}));
  const struct {
    const char* view;
    std::size_t columns;
  } views[] = {{"vw_donor_list_query_nosum", 197},   {"vw_donor_list_query", 285},
               {"vw_donor_gift_list_query", 168},      {"vw_donor_donation_history", 185},
               {"vw_donor_donation_transaction_history", 185}, {"vw_donor_gift_payment_query", 52},
               {"vw_donor_gift_payments_query", 173},  {"vw_donor_gift_payment_summary_query", 18},
               {"vw_donor_memberships", 36},           {"vw_donor_membership_levels", 13},
               {"vw_donor_grants", 37},                {"vw_events_events", 56},
               {"vw_events_donor_summary", 13},        {"vw_events_reservations_donations", 44}};
  for (const auto& v : views) {
    Variant rs = Exec(std::string("SELECT * FROM ") + v.view);
    EXPECT_EQ(static_cast<std::size_t>(com::Get(com::Get(rs, "Fields"), "Count").ToInt32()), v.columns) << v.view;
  }
  EXPECT_EQ(Rows("SELECT giftId, giftType FROM vw_donor_gift_list_query ORDER BY giftId"),
            (std::vector<std::string>{"1|Gift", "2|Fulfilled Pledge", "3|Gift"}));
  EXPECT_EQ(Rows("SELECT giftId, giftType FROM vw_donor_donation_history ORDER BY giftId"),
            (std::vector<std::string>{"1|Gift", "2|Pledge Payment", "3|Gift"}));
}

// The same schema-29 server database carried on through the step to 31, the chain's last: every
// row of every table keeps its values (but the catalogue's, and the donor aggregates the refresh
// writes), the gifts get their received amount, first payment date and deducted amount (which the
// aggregate procedures read), the users their last sign-in time (a schema-29 server database has
// none), the row sources of 31 stand with their columns and give the database's records, and the
// refresh writes every donor's giving figures.
TEST_F(Schema30ServerRunTest, ASchema29ServerDatabaseThroughTheStepsTo31KeepsEveryRow) {
  const auto tables = ServerDatabaseAt29();
  ASSERT_FALSE(tables.empty());
  const auto before = Snapshot(tables);
  Exec("ALTER TABLE [INTERNAL_users] DROP COLUMN [lastSignin]");
  dialog->script->everyGate = Variant(true);
  ASSERT_TRUE(UpgradeToSchema30("29"));
  auto donors = com::MakeObject<RefreshingDonors>();
  app->modules->Register("Donor", com::ComPtr<com::IDispatch>(donors));
  // The mailing lists' item order, which a schema-29 list has and the file fixture's list lacks.
  Exec("ALTER TABLE [donor_list_mailinglists] ADD [order] int NULL DEFAULT 0");
  ASSERT_TRUE(UpgradeToSchema31("29"));
  EXPECT_EQ(Rows("SELECT g.id, g.Amount, g.deductedAmount, CASE WHEN g.GiftDate = p.actualDate THEN 1 ELSE 0 END FROM "
                 "donor_gifts g INNER JOIN donor_gifts_payments p ON p.giftId = g.id ORDER BY g.id"),
            (std::vector<std::string>{"1|10|0|1", "2|20|0|1", "3|30|0|1"}));
  // The users can sign in again: their sign-in time is there to be written.
  Exec("UPDATE INTERNAL_users SET lastSignin = '2026-03-01 09:00:00'");
  const auto users = Rows("SELECT COUNT(*) FROM INTERNAL_users");
  ASSERT_NE(users, (std::vector<std::string>{"0"}));
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM INTERNAL_users WHERE lastSignin IS NOT NULL"), users);
  Exec("UPDATE INTERNAL_users SET lastSignin = NULL");
  const auto after = Snapshot(tables);
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const std::string& name = tables[i].name;
    if (name == "donor_lists" || name == "donor_ext_aggregates") continue;
    EXPECT_EQ(after[i], before[i]) << name;
  }
  EXPECT_EQ(donors->calls, (std::vector<std::string>{"refresh False"}));
  EXPECT_EQ(Rows("SELECT FKDonorId, TotalDonations, NumberDonations FROM donor_ext_aggregates ORDER BY FKDonorId"),
            (std::vector<std::string>{"1|10|1", "2|20|1", "3|30|1"}));
  // A donor's group names are held whole, past the 255 characters of the fixture's column, as
  // the aggregate procedures write them.
  Exec("UPDATE donor_ext_aggregates SET GroupNameString = '" + std::string(300, 'g') + "' WHERE FKDonorId = 1");
  EXPECT_EQ(Rows("SELECT LEN(GroupNameString) FROM donor_ext_aggregates WHERE FKDonorId = 1"),
            (std::vector<std::string>{"300"}));
  const struct {
    const char* view;
    std::size_t columns;
  } views[] = {{"vw_varedidadid_donation_information", 4}, {"vw_donor_gift_payment_query", 60},
               {"vw_donor_donation_history", 199},         {"vw_donor_donation_transaction_history", 199},
               {"vw_donor_gift_payments_query", 184},      {"vw_donor_gift_list_query", 170}};
  for (const auto& v : views) {
    Variant rs = Exec(std::string("SELECT * FROM ") + v.view);
    EXPECT_EQ(static_cast<std::size_t>(com::Get(com::Get(rs, "Fields"), "Count").ToInt32()), v.columns) << v.view;
  }
  EXPECT_EQ(Rows("SELECT giftId, giftType FROM vw_donor_gift_list_query ORDER BY giftId"),
            (std::vector<std::string>{"1|Gift", "2|Fulfilled Pledge", "3|Gift"}));
  EXPECT_EQ(Rows("SELECT PaymentID, giftId, giftType, donorName FROM vw_donor_donation_history ORDER BY PaymentID"),
            (std::vector<std::string>{"1|1|Gift|Donor 1", "2|2|Pledge Payment|Donor 2", "3|3|Gift|Donor 3"}));
}

// The differences left between a schema-29 server database taken through 31 and a new server
// database, besides those of both engines, each with the reason it stands.
const std::vector<KnownDifference> kServerDifferences = {
    {R"((events_\w+|vw_events_\w+): upgraded only)",
     "The events add-in's tables, made as a schema-29 server install with the add-in has them, and the step to "
     "30's events views over them; a new server database makes them when the add-in is installed."},
    {R"((donor_recurring_donation_profiles|varedidadid_\w+) index .*: (upgraded|new) only)",
     "The recurring profiles' and Vared Idadid tables' indexes the step to 31 makes as its description names "
     "them; a new server database has one index on a profile's donor and none on the Vared Idadid tables. Left "
     "open."},
};

// The provider's own prefix index beside a text index, of either form: over the case-blind fold
// it makes now, or over lower() as older databases have it.
bool IsPrefixIndex(const std::string& held) {
  return held.starts_with("lower(") || held.starts_with("bv_casefold(") || held.starts_with("tsql.bv_casefold(");
}

// A server database's indexes by what they hold, "table unique: columns" in key order (a key and
// the provider's own prefix indexes beside text indexes left out), sorted.
std::vector<std::string> IndexShapes(const Query& run) {
  static const std::regex def(R"(CREATE (UNIQUE )?INDEX \S+ ON \S+ USING \w+ \((.*)\))");
  std::vector<std::string> out;
  for (const auto& row : RowsOf(run, "SELECT tablename, indexname, indexdef FROM pg_indexes WHERE schemaname = 'dbo'")) {
    const auto bar = row.find('|'), second = row.find('|', bar + 1);
    const std::string table = row.substr(0, bar), name = row.substr(bar + 1, second - bar - 1), text = row.substr(second + 1);
    std::smatch m;
    if (name.ends_with("_pkey") || !std::regex_match(text, m, def) || IsPrefixIndex(m[2].str())) continue;
    out.push_back(com::AsciiLower(table) + (m[1].matched ? " unique: " : ": ") + com::AsciiLower(m[2].str()));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The whole of both databases, table by table (columns, types, indexes) and view by view: every
// difference is one listed above, and every one listed is still there. The schema-29 fixture
// copies the file chain's tables with their columns and rows but not their indexes, so indexes
// are compared on the tables it does not copy (those the steps to 30 and 31 make); the file
// comparison covers the others.
TEST_F(Schema30ServerRunTest, AnUpgradedServerDatabaseDiffersFromANewOneOnlyAsListed) {
  const auto copied = ServerDatabaseAt29();
  ServerDatabaseAt31();
  auto fresh = NewServerDatabase();
  std::set<std::string> fixtureTables;
  for (const auto& t : copied) fixtureTables.insert(com::AsciiLower(t.name));
  const auto shape = [&fixtureTables](const Query& run) {
    return DatabaseShape{run, ServerCatalogNames(run, false), ServerCatalogNames(run, true), [run, &fixtureTables](const std::string& t) {
                           return fixtureTables.count(t) ? std::vector<std::string>{} : ServerIndexesOf(run, t);
                         }};
  };
  auto known = KnownDifferencesOnBothEngines();
  known.insert(known.end(), kServerDifferences.begin(), kServerDifferences.end());
  EXPECT_EQ(Unexplained(SchemaDifferences(shape(Over(Variant(com::ComPtr<com::IDispatch>(doc)))),
                                          shape(Over(Variant(com::ComPtr<com::IDispatch>(fresh))))),
                        known),
            std::vector<std::string>{});
  // It holds every index of a new server database, by table, columns in order and uniqueness,
  // but those listed: the tables the fixture copies from the file chain come without the indexes
  // and unique constraints the steps before 30 made there. Running the index sub-step again makes
  // no index (a name longer than the server keeps is found as the server keeps it) and leaves
  // the same indexes.
  const Query mine = Over(Variant(com::ComPtr<com::IDispatch>(doc))), theirs = Over(Variant(com::ComPtr<com::IDispatch>(fresh)));
  const auto tables = ServerCatalogNames(mine, false);
  const auto upgraded = IndexShapes(mine);
  std::vector<std::string> lacking;
  for (const auto& index : IndexShapes(theirs))
    if (std::binary_search(tables.begin(), tables.end(), index.substr(0, index.find_first_of(" :"))) &&
        !std::binary_search(upgraded.begin(), upgraded.end(), index))
      lacking.push_back(index);
  // (The fixture's assignments lack the entity column that two of their indexes hold.)
  EXPECT_EQ(lacking, (std::vector<std::string>{
                         "actions_assignments: assignfkentityid nulls first, assignisuser nulls first",
                         "actions_assignments: assignfkentityid nulls first, assignwasnotified nulls first, assignreminder "
                         "nulls first",
                         "donor_field_categories unique: value", "donor_field_gifts_categories unique: value",
                         "donor_list_addressnames unique: id", "donor_list_addressnames unique: value nulls first",
                         "donor_list_assignedto unique: value", "donor_list_directedto unique: id",
                         "donor_list_directedto unique: value nulls first", "donor_list_emailnames unique: id",
                         "donor_list_emailnames unique: value nulls first", "donor_list_howacknowledged unique: id",
                         "donor_list_howacknowledged unique: value nulls first", "donor_list_phonenames unique: id",
                         "donor_list_phonenames unique: value nulls first"}));
  EXPECT_EQ(AddNewDatabaseIndexes(), std::vector<std::string>{});
  EXPECT_EQ(IndexShapes(mine), upgraded);
  fresh->CloseDataStore();
}

// The indexes of the tables a user's first pages read (the donor list, the gift lists, a donor's
// gifts, the receipts waiting, the smart lists), each "table: definition" without its name (a
// name longer than the server keeps comes back cut), the key and the provider's prefix indexes
// left out, sorted.
std::vector<std::string> FirstPageIndexes(const Query& run) {
  static const std::regex def(R"(CREATE (UNIQUE )?INDEX \S+ ON \S+ (USING \w+ \((.*)\).*))");
  std::vector<std::string> out;
  for (const auto& row : RowsOf(run, "SELECT tablename, indexname, indexdef FROM pg_indexes WHERE schemaname = 'dbo' AND "
                                     "lower(tablename) IN ('donor_donors', 'donor_gifts', 'donor_gifts_payments')")) {
    const auto bar = row.find('|'), second = row.find('|', bar + 1);
    const std::string name = row.substr(bar + 1, second - bar - 1);
    std::smatch m;
    const std::string text = row.substr(second + 1);
    if (name.ends_with("_pkey") || !std::regex_match(text, m, def) || IsPrefixIndex(m[3].str())) continue;
    out.push_back(com::AsciiLower(row.substr(0, bar)) + (m[1].matched ? " unique: " : ": ") + com::AsciiLower(m[2].str()));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A file moved to the server holds the indexes on the donors, gifts and payments a new server
// database holds, and a schema-29 server database taken to 31 holds every one of them too: among
// them each one a first page reads its rows in order from.
TEST_F(Schema30ServerRunTest, ANewAMovedAndAnUpgradedServerDatabaseHoldTheFirstPagesIndexes) {
  auto fresh = NewServerDatabase();
  const auto made = FirstPageIndexes(Over(Variant(com::ComPtr<com::IDispatch>(fresh))));
  fresh->CloseDataStore();
  for (const char* index :
       {"donor_donors: using btree (display nulls first, id nulls first)",        // the donor list, the smart lists of donors
        "donor_gifts: using btree (created nulls first, id nulls first)",         // the gift list by creation, smart lists of gifts
        "donor_gifts: using btree (donorid nulls first, giftdate nulls first, id nulls first, deleted nulls first, pledge "
        "nulls first, acknowledged nulls first)",                                 // a donor's gifts
        "donor_gifts_payments: using btree (actualdate nulls first, giftid nulls first)",  // the gift list by day
        "donor_gifts_payments: using btree (giftid nulls first, paymenttype nulls first, expectedamount nulls first, "
        "actualamount nulls first, receiptedamount nulls first, expecteddate nulls first, actualdate nulls first)",
        "donor_gifts_payments: using btree (id nulls first) where ((receipt <> 0) and (receiptnumber = 0) and (receiptdate "
        "is null))"})                                                             // the receipts waiting
    EXPECT_TRUE(std::binary_search(made.begin(), made.end(), std::string(index))) << index;

  // A new file moved to the server ("Move this database to a server").
  app->cacheDir = (dir / "cache").string();
  app->providerHandler->documentType = 0;
  auto file = com::MakeObject<DataStoreJet>();
  file->CreateDatabase("Moved Friends", (dir / "").string(), "Ada");
  file->Connect();
  const std::string moved = "Moved " + std::to_string(::getpid()) + " " + std::to_string(std::time(nullptr));
  UpsizeDatabase(*file, {moved, host, kLogin, kPassword, "Ada", (dir / "no-addins").string()}, com::Missing());
  file->Disconnect();
  app->providerHandler->documentType = 1;
  auto movedDoc = com::MakeObject<DocumentProvider>();
  movedDoc->SetDocumentType(1, true);
  movedDoc->Load(ConnectionManagerSQL::GetFixedName(moved), "Ada", Variant(host), Variant(kLogin), Variant(kPassword));
  movedDoc->OpenDataStore();
  EXPECT_EQ(FirstPageIndexes(Over(Variant(com::ComPtr<com::IDispatch>(movedDoc)))), made);
  movedDoc->CloseDataStore();

  // The upgraded one: the fixture's tables come without indexes, so every one is the upgrade's
  // (the steps' indexes on their own columns come beside them, as the comparison above lists).
  ServerDatabaseAt29();
  ServerDatabaseAt31();
  const auto upgraded = FirstPageIndexes(Over(Variant(com::ComPtr<com::IDispatch>(doc))));
  std::vector<std::string> lacking;
  std::set_difference(made.begin(), made.end(), upgraded.begin(), upgraded.end(), std::back_inserter(lacking));
  EXPECT_EQ(lacking, std::vector<std::string>{});
}

// The index step run on a new server database makes no index: those whose names (with their
// table in front) are longer than PostgreSQL keeps are found under the names the server stores.
TEST_F(Schema30ServerRunTest, TheIndexStepMakesNoIndexANewServerDatabaseHolds) {
  auto fresh = NewServerDatabase();
  app->providerHandler->documentType = 1;
  modProvider::SetDocumentProvider(fresh);
  const auto described = SchemaFileIndexes();
  EXPECT_TRUE(std::any_of(described.begin(), described.end(), [](const SchemaFileIndex& index) {
    return index.table.size() + 1 + index.name.size() > 63;
  }));
  EXPECT_EQ(AddNewDatabaseIndexes(), std::vector<std::string>{});
  modProvider::SetDocumentProvider(doc);
  fresh->CloseDataStore();
}

// A new server database beside a schema-29 one taken through 31: the row sources they share have
// the same columns, and one donor's gift reads the same through each of them.
TEST_F(Schema30ServerRunTest, TheSharedRowSourcesStandAlikeInANewAndAnUpgradedServerDatabase) {
  ServerDatabaseAt29();
  ServerDatabaseAt31();
  auto fresh = NewServerDatabase();
  const Query mine = Over(Variant(com::ComPtr<com::IDispatch>(doc))), theirs = Over(Variant(com::ComPtr<com::IDispatch>(fresh)));
  // Their columns and one donor's gift through each of them.
  EXPECT_EQ(SharedRowSourceDifferences(mine, theirs, "'2024-03-01'", "1"), std::vector<std::string>{});
  fresh->CloseDataStore();
}

}  // namespace
}  // namespace benivo::testupgrade

namespace benivo::testupgrade {
namespace {

// The events sub-step on the server with the add-in's tables, twice, then both views over the
// file test's fixture: the same rows; the start's time of day on 30 December 1899.
TEST_F(Schema30SqlTest, TheEventsLinksAndViewsOnTheServer) {
  for (const char* table : {"events_event_info", "events_event_activities", "events_event_reservations",
                            "events_event_reservations_activities", "events_event_expenses", "events_event_participants",
                            "events_list_eventlocations", "events_list_eventstatuses", "events_list_eventcategories"})
    Fails(std::string("DROP TABLE ") + table);
  for (const auto& sql : EventsTables(true)) Exec(sql);
  com::Put(doc, "Setting", std::string("events-addin-init"), std::string("1"));
  dialog->script->everyGate = Variant(true);
  for (int run = 0; run < 2; ++run) {
    SchemaStep step(30, "29", "Upgrading the database", 700);
    ASSERT_TRUE(step.Run([](SchemaStep& s) { AddEventsLinks(s); })) << run;
  }
  for (const char* table : {"donor_gifts_payments", "donor_gifts", "donor_donors"}) Exec(std::string("DELETE FROM ") + table);
  for (const char* table : {"donor_donors", "donor_gifts", "events_event_activities"})
    Exec(std::string("SET IDENTITY_INSERT ") + table + " ON");
  for (const auto& sql : EventsFixture(ServerDate)) Exec(sql);
  EXPECT_EQ(Rows("SELECT FKCampaignId, FKAppealId, FKFundId FROM events_event_activities"), (std::vector<std::string>{"0|0|0"}))
      << "added after the step: the columns' defaults";
  EXPECT_EQ(Rows(kEventsQuery), kEventsRows);
  EXPECT_EQ(Rows(kDonorSummaryQuery), kDonorSummaryRows);
  EXPECT_EQ(Rows("SELECT CONVERT(varchar(16), StartDate, 120), CONVERT(varchar(16), StartTime, 120), EndTime FROM "
                 "vw_events_events WHERE Name = 'Gala'"),
            (std::vector<std::string>{"2024-05-01 00:00|1899-12-30 14:30|<null>"}));
}

}  // namespace
}  // namespace benivo::testupgrade

namespace benivo::testupgrade {
namespace {

// The server's statement counts of the lists the step installs (the file's are in the file test).
TEST_F(Schema30SqlTest, TheInstallersStatementCountsOnTheServer) {
  std::vector<LookupList> lists = {RecurringTitlesList()};
  for (const auto& list : GrantLists()) lists.push_back(list);
  for (const auto& list : MembershipLists()) lists.push_back(list);
  lists.push_back(LetterCategoriesList());
  const std::pair<const char*, std::size_t> counts[] = {
      {"donor_list_recurringtitles", 11},     {"donor_list_grant_fundertypes", 20},  {"donor_list_grant_statuses", 18},
      {"donor_list_grant_managers", 7},       {"donor_list_membership_statuses", 14}, {"donor_list_membership_benefits", 11},
      {"donor_list_membership_levels", 16},   {"donor_list_membership_programs", 13}, {"donor_mailing_template_categories", 14}};
  for (const auto& [table, count] : counts) {
    const auto it = std::find_if(lists.begin(), lists.end(), [&](const LookupList& l) { return l.table == table; });
    ASSERT_NE(it, lists.end()) << table;
    EXPECT_EQ(InstallLookupListStatements(*it).size(), count) << table;
  }
}

// A new server database beside a schema-29 one taken through the steps to 30 and 31: what the
// installers they share make has the same columns and rows, and the same catalogue entries. The
// titles list, which the step to 30 makes on the server, has the same indexes too (the fixture
// copies the other tables' columns and rows only), and so do the online fundraising tables of
// the step to 31, with one row written alike in each.
TEST_F(Schema30ServerRunTest, TheSharedInstallersStandAlikeInANewAndAnUpgradedServerDatabase) {
  ServerDatabaseAt29();
  ServerDatabaseAt31();
  auto fresh = NewServerDatabase();
  const Query mine = Over(Variant(com::ComPtr<com::IDispatch>(doc))), theirs = Over(Variant(com::ComPtr<com::IDispatch>(fresh)));
  // The designs and the field lists come from steps before 30, which the fixture carries without
  // their indexes: the indexes are compared where the step to 30 makes the table.
  const std::set<std::string> earlier = {"donor_list_batchentry_definitions", "donor_list_howacknowledged",
                                         "donor_list_directedto", "donor_list_addressnames", "donor_list_phonenames",
                                         "donor_list_emailnames"};
  for (const auto& [table, rows, seeded, listed] : SharedInstallerTables()) {
    EXPECT_EQ(ColumnsOf(mine, table), ColumnsOf(theirs, table)) << table;
    if (!earlier.count(table)) EXPECT_EQ(ServerIndexesOf(mine, table), ServerIndexesOf(theirs, table)) << table;
    const auto made = RowsOf(theirs, rows);
    EXPECT_EQ(made.empty(), !seeded) << table;
    EXPECT_EQ(RowsOf(mine, rows), made) << table;
    if (!listed) continue;
    const auto entry = RowsOf(mine, "SELECT [Key], TableName, DisplayName, Description FROM donor_lists WHERE TableName = '" +
                                        table + "'");
    EXPECT_EQ(entry.size(), 1u) << table;
    EXPECT_EQ(entry, RowsOf(theirs, "SELECT [key], tableName, display, description FROM donor_lists WHERE tableName = '" +
                                        table + "'"))
        << table;
  }
  for (const auto& [table, insert, rows, listed] : SharedIntegrationTables()) {
    EXPECT_EQ(ColumnsOf(mine, table), ColumnsOf(theirs, table)) << table;
    EXPECT_EQ(ServerIndexesOf(mine, table), ServerIndexesOf(theirs, table)) << table;
    mine(insert);
    theirs(insert);
    const auto made = RowsOf(theirs, rows);
    EXPECT_EQ(made.size(), 1u) << table;
    EXPECT_EQ(RowsOf(mine, rows), made) << table;
    if (!listed) continue;
    EXPECT_EQ(RowsOf(mine, "SELECT [Key], TableName, DisplayName, Description FROM donor_lists WHERE TableName = '" + table + "'"),
              RowsOf(theirs, "SELECT [key], tableName, display, description FROM donor_lists WHERE tableName = '" + table + "'"))
        << table;
  }
  // The gifts' event, reservation, grant and membership keys are indexed alike, under the same
  // names (a new database's other gift indexes are its own two).
  EXPECT_EQ(ServerIndexesOf(theirs, "donor_gifts"),
            (std::vector<std::string>{"idx_donor_gifts_created", "idx_donor_gifts_date", "idx_donor_gifts_donor",
                                      "idx_fkeventid", "idx_fkgrantid", "idx_fkmembershipid", "idx_fkreservationid"}));
  auto keyIndexes = [](const Query& run) {
    std::vector<std::string> out;
    for (const auto& index : ServerIndexesOf(run, "donor_gifts"))
      if (index.rfind("idx_fk", 0) == 0) out.push_back(index);
    return out;
  };
  EXPECT_EQ(keyIndexes(theirs), (std::vector<std::string>{"idx_fkeventid", "idx_fkgrantid", "idx_fkmembershipid",
                                                          "idx_fkreservationid"}));
  EXPECT_EQ(keyIndexes(mine), keyIndexes(theirs));
  // The payments' index the gift list reads each gift's figures from, and the one by the day
  // received its first page by day starts from, stand in both (the fixture carries the payments
  // without indexes: the upgrade makes them).
  auto figureIndex = [](const Query& run) {
    std::vector<std::string> out;
    for (const auto& index : ServerIndexesOf(run, "donor_gifts_payments"))
      if (index == "idx_gift_figures" || index == "idx_donor_gifts_payments_actual") out.push_back(index);
    return out;
  };
  EXPECT_EQ(figureIndex(theirs), (std::vector<std::string>{"idx_donor_gifts_payments_actual", "idx_gift_figures"}));
  EXPECT_EQ(figureIndex(mine), figureIndex(theirs));
  // The payments waiting for a receipt, indexed alone under the same condition in both.
  auto dueIndex = [](const Query& run) {
    return RowsOf(run, "SELECT indexdef FROM pg_indexes WHERE schemaname = 'dbo' AND tablename = 'donor_gifts_payments' "
                       "AND indexname = 'donor_gifts_payments.idx_donor_gifts_payments_receipt_due'");
  };
  EXPECT_EQ(dueIndex(theirs), std::vector<std::string>{
                                 "CREATE INDEX \"donor_gifts_payments.idx_donor_gifts_payments_receipt_due\" ON "
                                 "dbo.donor_gifts_payments USING btree (id NULLS FIRST) WHERE ((receipt <> 0) AND "
                                 "(receiptnumber = 0) AND (receiptdate IS NULL))"});
  EXPECT_EQ(dueIndex(mine), dueIndex(theirs));
  // The server's donor list without figures, by its columns' names in order (the full list waits
  // for the giving figures a new database's aggregates do not hold).
  const auto donorList = ColumnsOf(theirs, "vw_donor_list_query_nosum");
  EXPECT_EQ(donorList.size(), 197u);
  EXPECT_EQ(Names(ColumnsOf(mine, "vw_donor_list_query_nosum")), Names(donorList));
  // The reservations' donations, once the events add-in's tables stand in the new database as
  // they do in the upgraded one (with the events' fund, as the add-in makes them).
  for (const auto& sql : EventsTables(true)) theirs(sql);
  theirs("ALTER TABLE events_event_info ADD FKFundId int NULL");
  schema::InstallReservationsDonations(schema::Target{true, schema::Catalogue::New, theirs});
  const auto reservations = ColumnsOf(theirs, "vw_events_reservations_donations");
  EXPECT_EQ(reservations.size(), 44u);
  EXPECT_EQ(Names(ColumnsOf(mine, "vw_events_reservations_donations")), Names(reservations));
  for (const auto& view : SharedViewNames()) {
    EXPECT_FALSE(ColumnsOf(theirs, view).empty()) << view;
    EXPECT_EQ(ColumnsOf(mine, view), ColumnsOf(theirs, view)) << view;
  }
  // The row sources the step to 31 shares stand in a new database with their columns.
  EXPECT_EQ(ColumnsOf(theirs, "vw_varedidadid_donation_information").size(), 4u);
  EXPECT_EQ(ColumnsOf(theirs, "vw_donor_recurring_donation_profiles").size(),
            ColumnsOf(theirs, "donor_recurring_donation_profiles").size() + 6);
  EXPECT_EQ(ServerIndexesOf(mine, "donor_list_recurringtitles"), (std::vector<std::string>{"idx_value"}));
  EXPECT_EQ(ServerIndexesOf(theirs, "donor_list_recurringtitles"), ServerIndexesOf(mine, "donor_list_recurringtitles"));
  EXPECT_EQ(RowsOf(theirs, "SELECT [Name] FROM donor_list_batchentry_definitions ORDER BY Id"),
            (std::vector<std::string>{"Simple Donors", "Simple Donations", "Simple Donors and Donations"}));
  // The receipt letter and the soft-credit letter, by name, type and content.
  const std::string letters = "SELECT [name], [type], content FROM donor_mailing_templates WHERE [name] IN ('Canadian "
                              "Gift Receipt', 'Soft-Credit Thank You Letter') ORDER BY [name]";
  const auto madeLetters = RowsOf(theirs, letters);
  EXPECT_EQ(madeLetters.size(), 2u);
  EXPECT_EQ(RowsOf(mine, letters), madeLetters);
  fresh->CloseDataStore();
}

}  // namespace
}  // namespace benivo::testupgrade
