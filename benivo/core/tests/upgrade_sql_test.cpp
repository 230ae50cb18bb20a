// The database upgrade driver on SQL Server (the test run's PostgreSQL server): no file copies,
// the steps from the stored version in one transaction, and a failing step rolls every change
// back. The schema steps are the test's own.
#include <gtest/gtest.h>

#include "com/error.h"
#include "com/late.h"
#include "core/ProviderHandler.h"
#include "core/ProviderServices.h"
#include "core_fakes.h"
#include "datastore/DocumentProvider.h"
#include "sql_fixture.h"

namespace benivo::testcore {
namespace {

class UpgradeSqlTest : public testds::SqlStoreTest {
 protected:
  void SetUp() override {
    SqlStoreTest::SetUp();
    fake = std::make_unique<FakeHost>();
    fake->app->appDir = app->appDir;
    fake->app->providerHandler->documentType = 1;
    auto& security = *fake->app->fakeSecurity;
    security.signedIn = security.hasSession = security.allowAll = true;
    security.currentUser = app->security->currentUser;
    security.users = app->security->users;
    fake->context->page = [this](const LoadCall& call) {
      if (call.file == "dialog-update-database-prompt.htm") fake->dialog().returnValue = Variant(true);
      if (call.file == "dialog-update-database.htm") fake->dialog().isOpen = true;
    };
    doc = com::MakeObject<DocumentProvider>();
    doc->SetDocumentType(1, true);
    doc->Load(database, "Ada", Variant(host), Variant(kLogin), Variant(kPassword));
    doc->OpenDataStore();
    modProvider::SetDocumentProvider(doc);
    com::Call(doc, "Execute", std::string("UPDATE INTERNAL_settings SET settingValue='29' WHERE settingName='db_schema'"));
    ClearUpgradeSteps();
    for (std::int32_t to = 30; to <= 31; ++to)
      SetUpgradeStep(to, [this, to](const std::string& from) {
        ran.push_back(std::to_string(to) + "<" + from);
        com::Call(doc, "Execute", "CREATE TABLE step_" + std::to_string(to) + " (id INT)");
        com::Call(doc, "Execute", std::string("UPDATE INTERNAL_settings SET settingValue='changed' WHERE settingName='dbname'"));
        return to != failAt;
      });
  }
  void TearDown() override {
    ClearUpgradeSteps();
    modProvider::SetDocumentProvider(nullptr);
    doc = nullptr;
    fake.reset();
    SqlStoreTest::TearDown();
  }
  std::string Setting(const std::string& name) { return DocumentSetting(doc.get(), name); }
  bool HasTable(const std::string& table) { return DocumentHasTable(doc.get(), table); }
  std::unique_ptr<FakeHost> fake;
  com::ComPtr<DocumentProvider> doc;
  std::vector<std::string> ran;
  std::int32_t failAt = 0;
};

TEST_F(UpgradeSqlTest, TheStepsRunInOneTransaction) {
  auto services = com::MakeObject<ProviderServices>();
  std::int16_t version = 29;
  EXPECT_TRUE(services->UpdateDBSchema(version, database));
  EXPECT_EQ(version, 31);
  EXPECT_EQ(ran, (std::vector<std::string>{"30<29", "31<29"}));
  EXPECT_EQ(Setting("db_schema"), "31");
  EXPECT_TRUE(HasTable("step_31"));
  EXPECT_EQ(fake->dialog().document->script->calls.front(), "SetValue|9");
  for (const auto& call : fake->dialog().document->script->calls)
    EXPECT_EQ(call.find("Backing up"), std::string::npos) << "no file copy on a server";
  EXPECT_EQ(Setting("dbname"), "changed") << "the steps' changes are committed";
}

TEST_F(UpgradeSqlTest, AFailingStepRollsEveryStepBack) {
  failAt = 31;
  const std::string name = Setting("dbname");
  auto services = com::MakeObject<ProviderServices>();
  std::int16_t version = 29;
  EXPECT_FALSE(services->UpdateDBSchema(version, database));
  EXPECT_EQ(ran.size(), 2u);
  EXPECT_FALSE(HasTable("step_30"));
  EXPECT_FALSE(HasTable("step_31"));
  EXPECT_EQ(Setting("dbname"), name);
  EXPECT_EQ(Setting("db_schema"), "29");
  ASSERT_EQ(fake->shell().messageBoxes.size(), 1u);
  EXPECT_EQ(fake->shell().messageBoxes[0].message,
            "There was an error upgrading this Benivo database.  Please contact Tessaly Support.\r\n\r\n"
            "Did not upgrade successfully");
  // No lock is left behind: the database can be locked again.
  Variant message("busy");
  Variant lock = com::Call(doc, "GetDatabaseLock", com::Ref(message));
  EXPECT_TRUE(com::Get(lock, "Locked").ToBool());
}

// The steps below schema 29 speak Jet only: an older server database is refused at once, with no
// prompt, no step and no change.
TEST_F(UpgradeSqlTest, AServerDatabaseBelowSchema29IsRefusedUnchanged) {
  com::Call(doc, "Execute", std::string("UPDATE INTERNAL_settings SET settingValue='22' WHERE settingName='db_schema'"));
  const std::string identity = Setting("db_guid");
  std::vector<std::string> pages;
  fake->context->page = [&pages](const LoadCall& call) { pages.push_back(call.file); };
  auto services = com::MakeObject<ProviderServices>();
  std::int16_t version = 22;
  EXPECT_FALSE(services->UpdateDBSchema(version, database));
  EXPECT_EQ(version, 22);
  EXPECT_TRUE(pages.empty());
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(Setting("db_schema"), "22");
  EXPECT_EQ(Setting("db_guid"), identity);
  ASSERT_EQ(fake->shell().messageBoxes.size(), 1u);
  EXPECT_EQ(fake->shell().messageBoxes[0].message,
            "This database is too old to be upgraded on a database server. Upgrade it with a file database first.");
}

// A version no step starts from is no upgrade that could fail half-way: it is asked about as on a
// file database, runs no step, and the identity is still ensured.
TEST_F(UpgradeSqlTest, AServerDatabaseNoStepStartsFromIsAskedAboutAndGetsItsIdentity) {
  com::Call(doc, "Execute", std::string("UPDATE INTERNAL_settings SET settingValue='21' WHERE settingName='db_schema'"));
  com::Call(doc, "Execute", std::string("DELETE FROM INTERNAL_settings WHERE settingName='db_guid'"));
  std::vector<std::string> pages;
  fake->context->page = [this, &pages](const LoadCall& call) {
    pages.push_back(call.file);
    if (call.file == "dialog-update-database-prompt.htm") fake->dialog().returnValue = Variant(true);
  };
  auto services = com::MakeObject<ProviderServices>();
  std::int16_t version = 21;
  EXPECT_FALSE(services->UpdateDBSchema(version, database));
  EXPECT_EQ(version, 21);
  EXPECT_EQ(pages, (std::vector<std::string>{"dialog-update-database-prompt.htm", "dialog-update-database.htm"}));
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(Setting("db_schema"), "21");
  EXPECT_EQ(Setting("db_guid").size(), 32u);
  EXPECT_TRUE(fake->shell().messageBoxes.empty());
}

TEST_F(UpgradeSqlTest, TheHandlerCreatesServerDatabases) {
  auto handler = com::MakeObject<ProviderHandler>();
  handler->SetDocumentType(Variant(std::int32_t{1}));
  EXPECT_EQ(fake->app->fakeDocument->documentTypes, std::vector<std::int32_t>{1});
  // The database on the server is named by the fixed form of the organization's name.
  Variant login(kLogin), password(kPassword), sample(false), callback(false), script;
  auto store = handler->CreateDataStore("Org Handler Made", host, "Ada", login, password, sample, callback, script);
  ASSERT_TRUE(store);
  EXPECT_EQ(com::Get(store, "Path").ToDisplayString(), "org-handler-made");
  // The new database is there and valid; loading it goes through the same handler.
  auto loaded = handler->LoadDataStore("org-handler-made", host, kLogin, kPassword);
  auto* sql = dynamic_cast<DatastoreSQL*>(static_cast<com::Object*>(loaded.get()));
  ASSERT_NE(sql, nullptr);
  EXPECT_TRUE(sql->IsValid());
}

}  // namespace
}  // namespace benivo::testcore
