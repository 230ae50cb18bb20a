// The step to schema 31 on a database server (the test run's PostgreSQL server): the server's
// statement texts, the whole step twice on a new database with the schema-29 shapes of the
// row sources it reads, the aggregate procedures installed and computing the same figures
// whichever way the refresh is run, the row sources giving the same rows as on a file, and a
// failure at 812 inside the driver's transaction leaving the database as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "com/error.h"
#include "com/late.h"
#include "datastore/DatastoreSQL.h"
#include "datastore/DocumentProvider.h"
#include "procedures/text.h"
#include "schema/DonorAggregates.h"
#include "schema/GiftRowSources.h"
#include "schema31_rows.h"
#include "sql_fixture.h"
#include "upgrade/NewDatabaseIndexes.h"
#include "upgrade/Schema31.h"
#include "upgrade/SchemaStep.h"
#include "upgrade/modUpgrade.h"
#include "statement_recorder.h"
#include "upgrade_host.h"

namespace benivo::testupgrade {
namespace {

using com::Variant;
using namespace modUpgrade;

class Schema31SqlTest : public testds::SqlStoreTest {
 protected:
  void SetUp() override {
    SqlStoreTest::SetUp();
    app->shell->dialog = dialog;
    app->modules->Register("Donor", com::ComPtr<com::IDispatch>(donors));
    doc = com::MakeObject<DocumentProvider>();
    doc->SetDocumentType(1, true);
    doc->Load(database, "Ada", Variant(host), Variant(kLogin), Variant(kPassword));
    doc->OpenDataStore();
    modProvider::SetDocumentProvider(doc);
    AddSchema29Columns();
  }
  void TearDown() override {
    modProvider::SetDocumentProvider(nullptr);
    doc = nullptr;
    SqlStoreTest::TearDown();
  }
  Variant Exec(const std::string& sql) { return com::Call(doc, "Execute", sql); }
  // The columns a schema-29 database has and a new one lacks (the new database's tables are the
  // modules' own, narrower ones); a column it has already is left as it is.
  void AddSchema29Columns() {
    auto add = [this](const char* table, const std::vector<std::string>& columns, const std::string& type) {
      for (const auto& column : columns) {
        try {
          Exec(std::string("ALTER TABLE [") + table + "] ADD [" + column + "] " + type);
        } catch (const com::ComError&) {
        }
      }
    };
    auto range = [](const char* stem, int from, int to) {
      std::vector<std::string> out;
      for (int n = from; n <= to; ++n) out.push_back(stem + std::to_string(n));
      return out;
    };
    add("donor_donors", {"friendlyDisplay", "address", "citystate", "title", "fName", "mName", "lName", "suffix", "nickname",
                         "companyname", "gender", "maritalStatus", "url", "addressName", "address1", "address2", "city",
                         "state", "zip", "country"},
        "[nvarchar](255) NULL");
    add("donor_donors", {"FKdonortype", "FKsource", "FKstatus", "assignedTo"}, "[int] NULL DEFAULT 0");
    add("donor_gifts", range("custom", 1, 25), "[nvarchar](255) NULL");
    add("donor_gifts", range("custom", 50, 59), "[datetime] NULL");
    add("donor_gifts", range("FKcustom", 100, 119), "[int] NULL DEFAULT 0");
    add("donor_gifts", range("custom", 150, 159), "[float] NULL DEFAULT 0");
    add("donor_gifts", range("custom", 200, 209), "[money] NULL DEFAULT 0");
    add("donor_gifts", {"dateEntered", "dateLastAction"}, "[datetime] NULL");
    add("donor_gifts", {"lastAction"}, "[nvarchar](255) NULL");
    add("donor_gifts", {"lastActionBy", "createdBy", "FKMatch", "FKdefaultReceiptGroup", "FKEventId", "FKReservationId"},
        "[int] NULL DEFAULT 0");
    add("donor_gifts", {"pledge", "closed", "deleted", "receiptPayments"}, "[bit] NOT NULL DEFAULT 0");
    add("donor_gifts", {"OriginalPledgeAmount"}, "[money] NULL DEFAULT 0");
    add("donor_gifts_payments", {"receiptNumber", "receiptHistory", "appraiserName", "appraiserAddress", "appraiserCity",
                                 "appraiserState", "appraiserZip", "securityCompany", "howAcknowledged", "checkNumber"},
        "[nvarchar](255) NULL");
    add("donor_gifts_payments", {"receiptDate", "acknowledgedDate", "checkDate"}, "[datetime] NULL");
    add("donor_gifts_payments", {"FKreceiptGroup", "FKReceiptAction", "FKMatch", "FKFund"}, "[int] NULL DEFAULT 0");
    add("donor_gifts_payments", {"receipt", "acknowledged", "acknowledgedMailingList"}, "[bit] NOT NULL DEFAULT 0");
    add("donor_gifts_payments", {"securityShares"}, "[float] NULL DEFAULT 0");
    // The list catalogue of a schema-30 database in place of the new database's narrower one.
    Exec("DROP TABLE donor_lists");
    Exec("CREATE TABLE [dbo].[donor_lists]([Id] [int] IDENTITY(1,1) NOT NULL, [LockField] [nvarchar](50) NULL, "
         "[DisplayName] [nvarchar](100) NULL, [Key] [nvarchar](50) NULL, [Description] [ntext] NULL, [TableName] "
         "[nvarchar](100) NULL, [System] [bit] NULL, [ReadOnly] [bit] NULL, [Special] [bit] NULL, [DefaultValue] [int] "
         "NULL, [EmptyValue] [int] NULL, [UpdateQuery1] [ntext] NULL, [UpdateQuery2] [ntext] NULL, [moduleId] "
         "[nvarchar](50) NOT NULL DEFAULT (''), CONSTRAINT [aaaaadonor_lists_PK] PRIMARY KEY CLUSTERED ([Id] ASC))");
  }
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
  std::size_t ColumnCount(const std::string& source) {
    Variant rs = Exec("SELECT * FROM " + source);
    return static_cast<std::size_t>(com::Get(com::Get(rs, "Fields"), "Count").ToInt32());
  }
  PageScript& page() { return *dialog->script; }
  void OnlyServerGates(std::initializer_list<std::int32_t> open) {
    page().everyGate = Variant(false);
    for (auto n : open) page().gates[n] = Variant(true);
    ASSERT_TRUE(UpgradeToSchema31("30"));
  }
  std::vector<std::string> Reports() { return page().Reports("Progress"); }
  void ClearPage() {
    page().calls.clear();
    page().asked.clear();
  }

  // Rows written by plain statements as on a file, which writes no donor figures for them: the
  // server's triggers that follow each change stand aside while `seed` runs.
  void AsOnAFile(const std::function<void()>& seed) {
    Exec("SELECT set_config('bv.figures_deferred', 'on', false)");
    seed();
    Exec("SELECT set_config('bv.figures_deferred', 'off', false)");
  }

  com::ComPtr<UpgradeDialog> dialog = com::MakeObject<UpgradeDialog>();
  // Two donors' gifts and payments, one in a group.
  void SeedFigures() {
    SeedGiftRows([this](const std::string& sql) { Exec(sql); }, "CONVERT(DATETIME, '2026-01-15')",
                 "CONVERT(DATETIME, '2020-03-01')", "1");
    Exec("UPDATE donor_gifts_payments SET actualDate = expectedDate WHERE id = 3");
    Exec("INSERT INTO donor_list_group (id, [value], [order]) VALUES (1, 'Board', 1)");
    Exec("INSERT INTO donor_donorgroups (FKdonorId, FKGroupId) VALUES (2, 1)");
  }
  static constexpr const char* kFigures =
      "SELECT FKDonorId, TotalDonations, NumberDonations, LargestDonation, FirstDonationAmount, LastDonationAmount, "
      "HasUnacknowledgedDonations, FKGroupIdString, GroupNameString, MailingListNameString FROM donor_ext_aggregates ORDER "
      "BY FKDonorId";
  // The figures functions' own settings as the schema file gives them, by name.
  inline static const std::vector<std::string> kFunctionSettings = {
      "sp_build_aggregate_temp_table|jit=off,enable_hashagg=off",
      "sp_donor_aggregate_rows|jit=off,enable_hashagg=off,work_mem=64MB,max_parallel_workers_per_gather=0,plan_cache_mode=auto",
      "sp_gift_received_rows|jit=off,enable_hashagg=off,max_parallel_workers_per_gather=0",
      "sp_refresh_donor_aggregates|jit=off,enable_hashagg=off,max_parallel_workers_per_gather=7,parallel_tuple_cost=0.001",
      "sp_update_donor_aggregates|jit=off"};
  static std::string FunctionSettings() {
    std::string names;
    for (const auto& row : kFunctionSettings) names += (names.empty() ? "'" : ", '") + row.substr(0, row.find('|')) + "'";
    return "SELECT proname, COALESCE(array_to_string(proconfig, ','), '') FROM pg_proc WHERE proname IN (" + names +
           ") ORDER BY proname";
  }

  com::ComPtr<RefreshingDonors> donors = com::MakeObject<RefreshingDonors>();
  com::ComPtr<DocumentProvider> doc;
};

TEST_F(Schema31SqlTest, TheServerStatements) {
  EXPECT_EQ(PledgeAggregateStatements(),
            (std::vector<std::string>{
                "ALTER TABLE [donor_ext_aggregates] ADD [AveragePledge] [MONEY] NULL DEFAULT 0, [NumberPledges] [INT] NULL "
                "DEFAULT 0, [TotalOutstandingPledge] [MONEY] NULL DEFAULT 0, [TotalReceivedPledge] [MONEY] NULL DEFAULT 0, "
                "[TotalPledged] [MONEY] NULL DEFAULT 0",
                "ALTER TABLE [donor_ext_aggregates] ADD [CYAveragePledge] [MONEY] NULL DEFAULT 0, [CYNumberPledges] [INT] "
                "NULL DEFAULT 0, [CYTotalOutstandingPledge] [MONEY] NULL DEFAULT 0, [CYTotalReceivedPledge] [MONEY] NULL "
                "DEFAULT 0, [CYTotalPledged] [MONEY] NULL DEFAULT 0, [CYLargestPledge] [MONEY] NULL DEFAULT 0",
                "ALTER TABLE [donor_ext_aggregates] ADD [PYAveragePledge] [MONEY] NULL DEFAULT 0, [PYNumberPledges] [INT] "
                "NULL DEFAULT 0, [PYTotalOutstandingPledge] [MONEY] NULL DEFAULT 0, [PYTotalReceivedPledge] [MONEY] NULL "
                "DEFAULT 0, [PYTotalPledged] [MONEY] NULL DEFAULT 0, [PYLargestPledge] [MONEY] NULL DEFAULT 0",
                "ALTER TABLE [donor_ext_aggregates] ADD [CFYAveragePledge] [MONEY] NULL DEFAULT 0, [CFYNumberPledges] [INT] "
                "NULL DEFAULT 0, [CFYTotalOutstandingPledge] [MONEY] NULL DEFAULT 0, [CFYTotalReceivedPledge] [MONEY] NULL "
                "DEFAULT 0, [CFYTotalPledged] [MONEY] NULL DEFAULT 0, [CFYLargestPledge] [MONEY] NULL DEFAULT 0",
                "ALTER TABLE [donor_ext_aggregates] ADD [PFYAveragePledge] [MONEY] NULL DEFAULT 0, [PFYNumberPledges] [INT] "
                "NULL DEFAULT 0, [PFYTotalOutstandingPledge] [MONEY] NULL DEFAULT 0, [PFYTotalReceivedPledge] [MONEY] NULL "
                "DEFAULT 0, [PFYTotalPledged] [MONEY] NULL DEFAULT 0, [PFYLargestPledge] [MONEY] NULL DEFAULT 0"}));
  const auto recurring = RecurringProfileStatements(true);
  EXPECT_EQ(recurring[0], "ALTER TABLE [donor_recurring_donation_profiles] ADD [currentPeriodStart] [DATETIME] NULL");
  EXPECT_EQ(recurring[6],
            "ALTER TABLE [donor_recurring_donation_profiles] ADD [creditAccountNumber] [NVARCHAR](10) NOT NULL DEFAULT ('')");
  EXPECT_EQ(recurring[11],
            "CREATE NONCLUSTERED INDEX [idx_status] ON [dbo].[donor_recurring_donation_profiles] ([status] ASC)");
  EXPECT_EQ(recurring[18].rfind("UPDATE [donor_recurring_donation_profiles] SET [currentPeriodStart] = CONVERT(DATETIME, "
                                "0),[currentPeriodEnd] = CONVERT(DATETIME, 0),[creditCardToken] = '',",
                                0),
            0u);
  EXPECT_EQ(ActionPaymentLinkStatements(true).back(),
            "CREATE NONCLUSTERED INDEX [idx_actionFKPaymentId] ON [dbo].[actions_actions] ([actionFKPaymentId] ASC)");
  const auto tables = IntegrationTables(true);
  EXPECT_EQ(tables[1].statements,
            (std::vector<std::string>{
                "CREATE TABLE [dbo].[varedidadid_events_participants]([id] [int] IDENTITY(1,1) NOT NULL, [FKEventId] [int] "
                "NOT NULL, [FKDonorId] [int] NOT NULL, [RegistrationId] [nvarchar](50) NOT NULL, [RegistrationDate] "
                "[datetime] NULL, [RegistrationAmount] [money] NOT NULL, [RegistrationPaidFor] [nvarchar](50) NOT NULL, "
                "[RegistrationPaidForDonorId] [int] NOT NULL, [RegistrationPaidBy] [nvarchar](50) NOT NULL, "
                "[RegistrationPaidByDonorId] [int] NOT NULL, [eventSource] [nvarchar](50) NULL, [IsFundraiser] [bit] NOT "
                "NULL, CONSTRAINT [aaaaavaredidadid_events_participants_PK] PRIMARY KEY CLUSTERED ([FKEventId] ASC, "
                "[FKDonorId] ASC))",
                "ALTER TABLE [dbo].[varedidadid_events_participants] ADD DEFAULT ('') FOR [RegistrationId]",
                "ALTER TABLE [dbo].[varedidadid_events_participants] ADD DEFAULT ('') FOR [RegistrationPaidFor]",
                "ALTER TABLE [dbo].[varedidadid_events_participants] ADD DEFAULT ('') FOR [RegistrationPaidBy]",
                "ALTER TABLE [dbo].[varedidadid_events_participants] ADD DEFAULT ((0)) FOR [RegistrationAmount]",
                "ALTER TABLE [dbo].[varedidadid_events_participants] ADD DEFAULT ((0)) FOR [RegistrationPaidForDonorId]",
                "ALTER TABLE [dbo].[varedidadid_events_participants] ADD DEFAULT ((0)) FOR [RegistrationPaidByDonorId]",
                "ALTER TABLE [dbo].[varedidadid_events_participants] ADD DEFAULT ('') FOR [eventSource]",
                "ALTER TABLE [dbo].[varedidadid_events_participants] ADD DEFAULT ((0)) FOR [IsFundraiser]",
                "CREATE NONCLUSTERED INDEX [idx_eventid] ON [dbo].[varedidadid_events_participants] ([FKEventId] ASC)",
                "CREATE NONCLUSTERED INDEX [idx_donorid] ON [dbo].[varedidadid_events_participants] ([FKDonorId] ASC)",
                "CREATE NONCLUSTERED INDEX [idx_eventsource] ON [dbo].[varedidadid_events_participants] ([eventSource] ASC)",
                "CREATE NONCLUSTERED INDEX [idx_isfundraiser] ON [dbo].[varedidadid_events_participants] ([IsFundraiser] "
                "ASC)"}));
  EXPECT_EQ(tables[0].statements.back(),
            "INSERT INTO donor_lists ([LockField], [DisplayName], [Key], [Description], [TableName], [System], [ReadOnly], "
            "[Special], [DefaultValue], [EmptyValue], [UpdateQuery1], [UpdateQuery2], [moduleId]) VALUES (Null, "
            "'Fundraising Events', 'frontstreamevent', 'Events from VaredIdadid products', 'varedidadid_events', 1, 0, 1, "
            "Null, 1, '', '', '')");
  EXPECT_EQ(tables[0].statements[tables[0].statements.size() - 2],
            "DELETE FROM donor_lists WHERE [TableName] = 'varedidadid_events' OR [Key] = 'frontstreamevent'");
  EXPECT_NE(std::find(tables[0].statements.begin(), tables[0].statements.end(),
                      "CREATE NONCLUSTERED INDEX [idx_source] ON [dbo].[varedidadid_events] ([eventSource] ASC)"),
            tables[0].statements.end());
  EXPECT_EQ(PaymentLinkStatements(true)[1], "ALTER TABLE [donor_gifts_payments] ADD [FundraiserId] INT NOT NULL DEFAULT 0");
  EXPECT_EQ(MembershipTypeDefaultStatements(true),
            (std::vector<std::string>{"ALTER TABLE [dbo].[donor_memberships] ADD DEFAULT ((1)) FOR [MembershipType]"}));
  EXPECT_EQ(AssignedToVisibilityStatement(true, true),
            "UPDATE donor_list_assignedto SET donor_list_assignedto.[visible]=INTERNAL_users.Active FROM "
            "donor_list_assignedto INNER JOIN INTERNAL_Users ON donor_list_assignedto.FKuserId = INTERNAL_Users.userId "
            "WHERE donor_list_assignedto.[default]=1 AND FKuserId<>0 AND NOT FKuserId IS NULL");
  const auto sources = GiftRowSources(true);
  EXPECT_EQ(sources[0].create.rfind("CREATE VIEW vw_varedidadid_donation_information AS SELECT ISNULL(varedidadid_teams.value, "
                                    "'') AS VaredIdadidTeam, ISNULL(varedidadid_events.value, '') AS VaredIdadidEvent, ",
                                    0),
            0u);
  EXPECT_EQ(sources[5].create.rfind("CREATE VIEW dbo.vw_donor_gift_payments_query AS SELECT TOP (100) PERCENT CASE", 0), 0u);
}

// Twice on a new database: the procedures, the tables, the payment links and profiles, the
// row sources with their columns, the refresh and its report.
TEST_F(Schema31SqlTest, TheStepTwiceOnTheServer) {
  Exec("INSERT INTO donor_donors (id, display) VALUES (1, 'Ada Lane')");
  Exec("INSERT INTO donor_recurring_donation_profiles (FKDonorId, name) VALUES (1, 'Monthly')");
  for (int run = 0; run < 2; ++run) {
    ClearPage();
    Exec("INSERT INTO varedidadid_teams ([value], [default], [visible]) VALUES ('Runners " + std::to_string(run) + "', 0, 1)");
    // Every statement of the first run, sub-step by sub-step, as the server dialect's golden text.
    auto recorder = com::MakeObject<RecordingDocument>(com::ComPtr<com::IDispatch>(doc), [this] {
      return page().asked.empty() ? 0 : page().asked.back();
    });
    if (run == 0) modProvider::SetDocumentProvider(recorder);
    const bool upgraded = UpgradeToSchema31("30");
    modProvider::SetDocumentProvider(doc);
    ASSERT_TRUE(upgraded) << run;
    if (run == 0) EXPECT_EQ(recorder->lines, GoldenLines("schema31-server.txt", recorder->lines));
    EXPECT_EQ(Reports(), (std::vector<std::string>{"The donor aggregate information was updated.",
                                                   "The database compact step is not relevant for Benivo Pro."}))
        << run;
  }
  EXPECT_EQ(donors->calls, (std::vector<std::string>{"refresh False", "refresh False"}));
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM varedidadid_teams"), (std::vector<std::string>{"0"}));
  EXPECT_EQ(Rows("SELECT [Key], [System], [ReadOnly], Special, EmptyValue FROM donor_lists WHERE [Key] LIKE 'frontstream%' "
                 "ORDER BY [Key]"),
            (std::vector<std::string>{"frontstreamevent|True|False|True|1", "frontstreamteam|True|False|True|1"}));
  EXPECT_EQ(Rows("SELECT CONVERT(VARCHAR(10), currentPeriodStart, 120), currentPeriodLastUpdate, creditCardToken, "
                 "creditCardType FROM donor_recurring_donation_profiles"),
            (std::vector<std::string>{"1900-01-01|<null>||1"}));
  EXPECT_EQ(Rows("SELECT TotalPledged, CYLargestPledge, PFYNumberPledges FROM donor_ext_aggregates WHERE FKDonorId = 1"),
            (std::vector<std::string>{"0|0|0"}));
  Exec("INSERT INTO varedidadid_contacts (VaredIdadidContactId, FKDonorId, ContactSource) VALUES ('c1', 1, 'pages')");
  EXPECT_EQ(Rows("SELECT id FROM varedidadid_contacts"), (std::vector<std::string>{"1"}));
  const std::pair<const char*, std::size_t> counts[] = {
      {"vw_varedidadid_donation_information", 4}, {"vw_donor_gift_payment_query", 60},
      {"vw_donor_donation_history", 199},         {"vw_donor_donation_transaction_history", 199},
      {"vw_donor_gift_payments_query", 184},      {"vw_donor_gift_list_query", 170}};
  for (const auto& [source, count] : counts) EXPECT_EQ(ColumnCount(source), count) << source;
  EXPECT_EQ(ColumnCount("vw_donor_recurring_donation_profiles"), ColumnCount("donor_recurring_donation_profiles") + 6);
}

// The assigned-to entries of user accounts on the server: all shown without accounts, each as
// its account is active with them; an entry whose account is gone, one of no account and one
// that is no account entry keep what they showed.
TEST_F(Schema31SqlTest, AssignedToEntriesBySecurityModel) {
  Exec("DELETE FROM INTERNAL_users WHERE userId IN (41, 42)");
  Exec("INSERT INTO INTERNAL_users (userId, fullName, active) VALUES (41, 'On', 1)");
  Exec("INSERT INTO INTERNAL_users (userId, fullName, active) VALUES (42, 'Off', 0)");
  const struct {
    const char* security;
    std::vector<std::string> visible;
  } cases[] = {
      {"", {"1|True", "2|True", "3|True", "4|False", "5|False"}},
      {" Users ", {"1|True", "2|False", "3|False", "4|False", "5|False"}},
      {"USERSANDROLES", {"1|True", "2|False", "3|False", "4|False", "5|False"}},
  };
  for (const auto& c : cases) {
    Exec("DELETE FROM donor_list_assignedto");
    Exec("INSERT INTO donor_list_assignedto ([order], [value], [default], [visible], FKuserId) VALUES (1, 'On', 1, 0, 41)");
    Exec("INSERT INTO donor_list_assignedto ([order], [value], [default], [visible], FKuserId) VALUES (2, 'Off', 1, 1, 42)");
    Exec("INSERT INTO donor_list_assignedto ([order], [value], [default], [visible], FKuserId) VALUES (3, 'Gone', 1, 0, 99)");
    Exec("INSERT INTO donor_list_assignedto ([order], [value], [default], [visible], FKuserId) VALUES (4, 'None', 1, 0, 0)");
    Exec("INSERT INTO donor_list_assignedto ([order], [value], [default], [visible], FKuserId) VALUES (5, 'Plain', 0, 0, 41)");
    Exec("DELETE FROM INTERNAL_settings WHERE settingName = 'security'");
    Exec(std::string("INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('security', '") + c.security + "')");
    ClearPage();
    OnlyServerGates({812});
    EXPECT_EQ(Rows("SELECT [order], [visible] FROM donor_list_assignedto ORDER BY [order]"), c.visible) << c.security;
  }
}

// The refresh run as one procedure or through its work table gives the same figures.
TEST_F(Schema31SqlTest, TheAggregateProceduresComputeTheSameFigures) {
  OnlyServerGates({801});
  SeedFigures();
  Exec("exec sp_refresh_donor_aggregates");
  const auto once = Rows(kFigures);
  ASSERT_EQ(once.size(), 2u);
  EXPECT_EQ(once[1], "2|15|1|15|15|15|True|~1~|Board|");
  Exec("DELETE FROM donor_ext_aggregates");
  Exec("exec sp_build_aggregate_temp_table");
  Exec("exec sp_update_aggregate_temp_table");
  Exec("exec sp_update_temp_donor_aggregates");
  EXPECT_EQ(Rows(kFigures), once);
}

// Each function of the donors' figures that also runs on its own (the work table, a donor's
// update, the per-range rows) carries the settings it needs, JIT off first: on a new database as
// it is made, and on one whose functions were made without them once the step has run.
TEST_F(Schema31SqlTest, TheAggregateFunctionsCarryTheirOwnSettings) {
  EXPECT_EQ(Rows(FunctionSettings()), kFunctionSettings) << "a new database";
  for (const auto& row : kFunctionSettings) Exec("ALTER FUNCTION " + row.substr(0, row.find('|')) + " RESET ALL");
  for (const auto& row : Rows(FunctionSettings())) EXPECT_EQ(row.substr(row.find('|')), "|") << row;
  OnlyServerGates({801});
  EXPECT_EQ(Rows(FunctionSettings()), kFunctionSettings) << "an upgraded database";
}

// A database already at 31 whose figures functions were made before they carried their settings
// gets them back at the sign-in's mend, whichever one lacks JIT off, and computes the same
// figures with them; once they carry them the mend only reads the catalogue.
TEST_F(Schema31SqlTest, TheSigninGivesTheFiguresFunctionsTheirSettingsBack) {
  InstallSchemaSteps();
  OnlyServerGates({801});
  SeedFigures();
  Exec("exec sp_refresh_donor_aggregates");
  const auto expected = Rows(kFigures);
  ASSERT_EQ(expected.size(), 2u);
  auto& store = dynamic_cast<DatastoreSQL&>(*doc->DataStore());
  EXPECT_FALSE(store.MendFiguresFunctions()) << "nothing lacks them";
  for (const char* lacking : kFiguresFunctions) {
    for (const char* name : kFiguresFunctions) Exec(std::string("ALTER FUNCTION ") + name + " RESET jit");
    for (const char* name : kFiguresFunctions)
      if (std::string(name) != lacking) Exec(std::string("ALTER FUNCTION ") + name + " SET jit = off");
    const auto settings = Rows(FunctionSettings());
    ASSERT_NE(settings, kFunctionSettings) << lacking;
    store.MendDatabase();
    EXPECT_EQ(Rows(FunctionSettings()), kFunctionSettings) << lacking;
    EXPECT_EQ(Rows("SELECT settingValue FROM INTERNAL_settings WHERE settingName = 'db_schema'"),
              std::vector<std::string>{"31"});
    Exec("DELETE FROM donor_ext_aggregates");
    Exec("exec sp_refresh_donor_aggregates");
    EXPECT_EQ(Rows(kFigures), expected) << lacking;
  }
  EXPECT_FALSE(store.MendFiguresFunctions()) << "mended";
  // An install that fails half-way is undone whole, and the sign-in goes on.
  Exec("ALTER FUNCTION sp_update_donor_aggregates RESET jit");
  SetFiguresFunctionsInstaller([this] {
    Exec("ALTER FUNCTION sp_update_donor_aggregates SET jit = off");
    com::Raise(1717, "Upgrade", "The schema file holds no procedures to install.");
  });
  EXPECT_NO_THROW(store.MendDatabase());
  EXPECT_EQ(Rows("SELECT COALESCE(array_to_string(proconfig, ','), '') FROM pg_proc WHERE proname = "
                 "'sp_update_donor_aggregates'"),
            std::vector<std::string>{""});
  SetFiguresFunctionsInstaller(nullptr);
}

// The triggers that keep the giving figures in step with each change: the step makes them on a
// database that has none (and drops the earlier trigger that followed deleted soft credits alone),
// the sign-in's mend gives them back, once, to a database at 31 that lacks any (or has the
// earlier ones, which rewrote each statement's donors at once), and with them a payment written by
// a plain statement moves its donor's figures by the end of its transaction.
TEST_F(Schema31SqlTest, TheStepAndTheSigninGiveTheFiguresTriggers) {
  std::vector<std::string> expected;
  for (const auto& trigger : schema::FiguresFollowTriggers()) expected.push_back(trigger.name);
  expected.push_back(schema::FiguresCommitTrigger().name);
  std::sort(expected.begin(), expected.end());
  std::string names = "'bv_credit_donors_follow'";
  for (const auto& name : expected) names += ", '" + name + "'";
  const std::string held = "SELECT tgname FROM pg_trigger WHERE NOT tgisinternal AND tgname IN (" + names + ") ORDER BY tgname";
  ASSERT_EQ(Rows(held), expected) << "a new database";
  InstallSchemaSteps();
  auto& store = dynamic_cast<DatastoreSQL&>(*doc->DataStore());
  EXPECT_FALSE(store.MendFiguresFunctions()) << "nothing lacking";
  const auto dropAll = [&] {
    for (const auto& trigger : schema::FiguresFollowTriggers()) Exec("DROP TRIGGER " + trigger.name + " ON " + trigger.table);
  };
  dropAll();
  Exec("CREATE OR REPLACE FUNCTION bv_credit_donors_follow() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN RETURN NULL; END'");
  Exec("CREATE OR REPLACE TRIGGER bv_credit_donors_follow AFTER DELETE ON donor_gifts_payments_credits REFERENCING OLD "
       "TABLE AS bv_gone_credits FOR EACH STATEMENT EXECUTE FUNCTION bv_credit_donors_follow()");
  OnlyServerGates({801});
  EXPECT_EQ(Rows(held), expected) << "an upgraded database";
  // The last two: a database whose statement triggers rewrote their donors at once, before they
  // noted them for the commit, has neither the notes' table nor its deferred trigger, nor the copy
  // of the row function that the rewrite at the commit reads. One whose deferred trigger fired for
  // every noted donor lacks its condition and the rewrite of many donors at once.
  const std::string commit = schema::FiguresCommitTrigger().name, few = schema::FiguresFewRowsFunction(),
                    many = schema::FiguresManyDonorsFunction(), everyNote = commit + " for every note";
  for (const std::string& lacking : {std::string("bv_payment_figures_insert"), std::string(""), commit, few, many, everyNote}) {
    SCOPED_TRACE(lacking.empty() ? "none left" : lacking);
    if (lacking.empty())
      dropAll();
    else if (lacking == commit)
      Exec("DROP TABLE " + schema::FiguresNoteTable());
    else if (lacking == few || lacking == many)
      Exec("DROP FUNCTION " + lacking);
    else if (lacking == everyNote) {
      Exec("DROP TRIGGER " + commit + " ON " + schema::FiguresNoteTable());
      Exec("CREATE CONSTRAINT TRIGGER " + commit + " AFTER INSERT ON " + schema::FiguresNoteTable() +
           " DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION bv_noted_figures_follow()");
    } else
      Exec("DROP TRIGGER " + lacking + " ON donor_gifts_payments");
    EXPECT_TRUE(store.MendFiguresFunctions());
    EXPECT_EQ(Rows(held), expected);
  }
  EXPECT_FALSE(store.MendFiguresFunctions()) << "mended";
  Exec("INSERT INTO donor_donors (id, display) VALUES (7, 'Ada Lane')");
  Exec("INSERT INTO donor_gifts (donorId, pledge, acknowledged, deleted) VALUES (7, 0, 1, 0)");
  Exec("INSERT INTO donor_gifts_payments (giftId, expectedAmount, actualAmount, expectedDate, actualDate) SELECT MAX(id), 25, "
       "25, CONVERT(DATETIME, '2025-05-01'), CONVERT(DATETIME, '2025-05-01') FROM donor_gifts");
  EXPECT_EQ(Rows("SELECT TotalDonations, NumberDonations FROM donor_ext_aggregates WHERE FKDonorId = 7"),
            (std::vector<std::string>{"25|1"}));
}

// A server database that reached 31 before an index joined the list a new one is made with gets
// it at its next sign-in, with its table's statistics, once; a new database lacks none. A mend that fails half-way is undone
// whole and the sign-in goes on.
TEST_F(Schema31SqlTest, TheSigninGivesADatabaseAt31TheIndexItLacksOnce) {
  const std::string held = "SELECT indexname FROM pg_indexes WHERE schemaname = 'dbo' AND tablename = 'donor_donors' AND "
                           "indexname LIKE '%idx_donor_donors_display_id'";
  ASSERT_EQ(Rows(held).size(), 1u);
  auto& store = dynamic_cast<DatastoreSQL&>(*doc->DataStore());
  SetNewDatabaseIndexesMender(NewDatabaseIndexesLacking, MendNewDatabaseIndexes);
  EXPECT_FALSE(store.MendNewDatabaseIndexes()) << "a new database";
  Exec("DROP INDEX [idx_donor_donors_display_id] ON [donor_donors]");
  ASSERT_EQ(Rows(held).size(), 0u);
  // The table's statistics are made with the index (the server counts a table it never
  // analysed as -1 rows).
  const std::string counted = "SELECT c.reltuples FROM pg_class c INNER JOIN pg_namespace n ON n.oid = c.relnamespace WHERE "
                              "n.nspname = 'dbo' AND c.relname = 'donor_donors'";
  ASSERT_EQ(Rows(counted), std::vector<std::string>{"-1"});
  store.MendDatabase();
  EXPECT_EQ(Rows(held).size(), 1u);
  EXPECT_EQ(Rows(counted), std::vector<std::string>{"0"});
  EXPECT_FALSE(store.MendNewDatabaseIndexes()) << "a second sign-in";
  Exec("DROP INDEX [idx_donor_donors_display_id] ON [donor_donors]");
  SetNewDatabaseIndexesMender(NewDatabaseIndexesLacking, [] {
    MendNewDatabaseIndexes();
    com::Raise(1717, "Upgrade", "The schema file holds no indexes to install.");
    return true;
  });
  EXPECT_NO_THROW(store.MendDatabase());
  EXPECT_EQ(Rows(held).size(), 0u);
  SetNewDatabaseIndexesMender(nullptr, nullptr);
}

// The same records give the same rows as on a file.
TEST_F(Schema31SqlTest, TheRowSourcesGiveTheFilesRows) {
  ASSERT_TRUE(UpgradeToSchema31("30"));
  AsOnAFile([this] {
    SeedGiftRows([this](const std::string& sql) { Exec(sql); }, "CONVERT(DATETIME,CONVERT(INT,CONVERT(FLOAT,GetDate())))",
                 "DATEADD(year, -3, GetDate())", "1");
  });
  for (const auto& expected : GiftRowsExpected()) EXPECT_EQ(Rows(expected.query), expected.rows) << expected.query;
  EXPECT_EQ(Rows("SELECT giftId, giftType FROM vw_donor_gift_list_query ORDER BY giftId"),
            (std::vector<std::string>{"1|Gift", "2|Unfulfilled Pledge", "3|Gift"}));
  AsOnAFile([this] { SeedGiftListNames([this](const std::string& sql) { Exec(sql); }); });
  const auto names = GiftListNamesExpected();
  EXPECT_EQ(Rows(names.query), names.rows);
}

// The gift list's rows for gifts written as the pages write them are those worked out from the
// records, as on a file.
TEST_F(Schema31SqlTest, TheGiftListOfGiftsAsThePagesWriteThem) {
  ASSERT_TRUE(UpgradeToSchema31("30"));
  GiftListCheck check;
  AsOnAFile([&] {
    check = SeedGiftsAsThePagesDo(
        [this](const std::string& sql) { Exec(sql); }, [this](const std::string& sql) { return Rows(sql); },
        [](const std::string& date) { return "'" + date + "'"; }, "1", [](const std::string& column) { return column; });
  });
  EXPECT_EQ(Rows(check.query), check.rows);
  // The unordered twin the program's readers read holds the same rows (a server's list has no
  // order of its own either).
  const std::string twin = schema::kGiftListRows;
  EXPECT_EQ(Rows("SELECT * FROM " + twin + " ORDER BY giftId"), Rows("SELECT * FROM vw_donor_gift_list_query ORDER BY giftId"));
  for (const std::string source : {std::string("vw_donor_gift_list_query"), twin})
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM " + source), std::vector<std::string>{std::to_string(check.rows.size())}) << source;
}

// The gift list reads each gift's figures from its own payments: the same rows and figures as the
// payment summary joined with the gifts and their donors gives, a payment of a type outside the
// type list left out of the figures, a gift with no listed payment or no donor left out of the
// list and of its count.
TEST_F(Schema31SqlTest, TheGiftListsFiguresAreThePaymentSummarysGiftByGift) {
  ASSERT_TRUE(UpgradeToSchema31("30"));
  AsOnAFile([this] {
    SeedGiftRows([this](const std::string& sql) { Exec(sql); }, "CONVERT(DATETIME,CONVERT(INT,CONVERT(FLOAT,GetDate())))",
                 "DATEADD(year, -3, GetDate())", "1");
  });
  Exec("DELETE FROM donor_list_gifts_payment_subtype WHERE id = 7");
  Exec("INSERT INTO donor_list_gifts_payment_subtype (id, [value], [type]) VALUES (7, 'Unlisted', 77)");
  Exec("INSERT INTO donor_gifts (id, donorId, pledge, anonymous, deleted) VALUES (5, 2, 0, 0, 0)");
  Exec("INSERT INTO donor_gifts (id, donorId, pledge, anonymous, deleted) VALUES (6, 99, 0, 0, 0)");
  for (const char* values : {"(5, 2, 1, '2099-02-01', NULL, 30, 0)", "(6, 2, 7, '2026-01-01', '2026-01-02', 500, 500)",
                             "(7, 5, 7, '2026-01-01', '2026-01-02', 9, 9)", "(8, 6, 1, '2026-01-01', '2026-01-02', 8, 8)"})
    Exec(std::string("INSERT INTO donor_gifts_payments (id, giftId, paymentType, expectedDate, actualDate, expectedAmount, "
                     "actualAmount) VALUES ") + values);
  const std::string figures = "openPledge, expectedAmount, actualAmount, receiptedAmount, outstandingAmount, primaryType, "
                              "subType, expectedPayments, actualPayments, outstandingPayments, startDate, endDate, "
                              "nextPaymentDue, nextPaymentAmount";
  const auto summary = Rows("SELECT s.giftId, " + figures + " FROM vw_donor_gift_payment_summary_query AS s INNER JOIN "
                            "donor_gifts AS g ON s.giftId = g.id INNER JOIN donor_donors AS d ON g.donorId = d.id ORDER BY "
                            "s.giftId");
  ASSERT_EQ(summary.size(), 3u);
  EXPECT_EQ(Rows("SELECT giftId, " + figures + " FROM vw_donor_gift_list_query ORDER BY giftId"), summary);
  EXPECT_EQ(Rows("SELECT giftId, giftType, expectedAmount, actualPayments, outstandingPayments, nextPaymentAmount FROM "
                 "vw_donor_gift_list_query ORDER BY giftId"),
            (std::vector<std::string>{"1|Gift|25|1|0|<null>", "2|Unfulfilled Pledge|130|1|2|60", "3|Gift|15|1|0|<null>"}));
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM vw_donor_gift_list_query"), std::vector<std::string>{"3"});
}

// The gifts' figures derived from the payments on the server as on a file, on every run.
TEST_F(Schema31SqlTest, TheGiftsFiguresComeFromTheirPaymentsOnEveryRun) {
  ASSERT_TRUE(UpgradeToSchema31("30"));
  SeedGiftRows([this](const std::string& sql) { Exec(sql); }, "CONVERT(DATETIME, '2026-01-15')",
               "CONVERT(DATETIME, '2020-03-01')", "1");
  Exec("UPDATE donor_gifts SET Amount = 99, deductedAmount = 5 WHERE id = 1");
  EXPECT_EQ(GiftFiguresAfterTheStep([this](const std::string& sql) { Exec(sql); },
                                    [this](const std::string& sql) { return Rows(sql); }), kGiftFigures);
}

// A failure at 812 inside the driver's one transaction: rolled back, the profiles, payments and
// lists are as they were; the step then runs again to its end.
TEST_F(Schema31SqlTest, AFailureAt812LeavesTheDatabaseAsItWas) {
  Exec("INSERT INTO donor_donors (id, display) VALUES (1, 'Ada Lane')");
  Exec("INSERT INTO donor_gifts (id, donorId) VALUES (1, 1)");
  Exec("INSERT INTO donor_gifts_payments (id, giftId, VaredIdadidSource, FundraiserId) VALUES (1, 1, 'pages', 1)");
  Exec("INSERT INTO donor_recurring_donation_profiles (FKDonorId, name, creditCardType) VALUES (1, 'Monthly', 5)");
  Exec("INSERT INTO varedidadid_teams ([value]) VALUES ('Runners')");
  const std::string state =
      "SELECT p.VaredIdadidSource, p.FundraiserId, r.creditCardType, (SELECT COUNT(*) FROM varedidadid_teams) FROM "
      "donor_gifts_payments p, donor_recurring_donation_profiles r";
  const auto before = Rows(state);
  ASSERT_EQ(before, (std::vector<std::string>{"pages|1|5|1"}));
  Exec("EXEC sp_rename 'donor_list_assignedto', 'donor_list_assignedto_away'");
  ASSERT_TRUE(com::Call(doc, "BeginTrans").ToBool());
  EXPECT_THROW(UpgradeToSchema31("30"), com::ComError);
  com::Call(doc, "RollbackTrans");
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0].rfind("The database upgrade from 30 to 31 experienced an error (", 0), 0u) << Reports()[0];
  EXPECT_EQ(Rows(state), before);
  Exec("EXEC sp_rename 'donor_list_assignedto_away', 'donor_list_assignedto'");
  ClearPage();
  ASSERT_TRUE(com::Call(doc, "BeginTrans").ToBool());
  ASSERT_TRUE(UpgradeToSchema31("30"));
  com::Call(doc, "CommitTrans");
  EXPECT_EQ(Rows(state), (std::vector<std::string>{"|0|1|0"}));
}

}  // namespace
}  // namespace benivo::testupgrade
