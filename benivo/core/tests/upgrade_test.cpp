// The database upgrade driver on a Jet file: the prompt, the progress page, the copy and the
// archive kept beside the file, the chain of schema steps from the stored version, the new
// version and identity rows, and the file put back when a step fails. The schema steps are the
// test's own.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "com/error.h"
#include "com/late.h"
#include "core/ProviderServices.h"
#include "core_fakes.h"
#include "datastore/DataStoreJet.h"
#include "datastore/DocumentProvider.h"
#include "lock_holder.h"
#include "store_fixture.h"
#include "zipfile/Zip.h"

namespace benivo::testcore {
namespace {

namespace fs = std::filesystem;

class UpgradeTest : public testds::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    // The zip component the driver creates by ProgID, as the program's folder registers it.
    if (!com::ClassRegistry::Instance().IsRegistered("XStandard.Zip"))
      zipfile::RegisterZipClasses(com::ClassRegistry::Instance());
    // The store's own test host, with the dialog and shell parts the driver uses.
    host = std::make_unique<FakeHost>();
    auto& security = *host->app->fakeSecurity;
    security.signedIn = security.hasSession = true;
    security.currentUser = app->security->currentUser;
    host->context->page = [this](const LoadCall& call) {
      pages.push_back(call.file);
      if (call.file == "dialog-update-database-prompt.htm") host->dialog().returnValue = Variant(accept);
      if (call.file == "dialog-update-database.htm") host->dialog().isOpen = true;
    };
    doc = com::MakeObject<DocumentProvider>();
    doc->SetDocumentType(0, true);
    doc->Load(path, "Ada");
    doc->OpenDataStore();
    modProvider::SetDocumentProvider(doc);
    ClearUpgradeSteps();
  }
  void TearDown() override {
    ClearUpgradeSteps();
    modProvider::SetDocumentProvider(nullptr);
    doc = nullptr;
    host.reset();
    StoreTest::TearDown();
  }
  std::string Setting(const std::string& name) { return DocumentSetting(doc.get(), name); }
  bool HasTable(const std::string& table) { return DocumentHasTable(doc.get(), table); }
  void StoreVersion(const char* version) {
    com::Call(doc, "Execute", "INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('db_schema', '" +
                                  std::string(version) + "')");
  }
  // Steps to 29..31 that record themselves; `failAt` answers false after making a table.
  void RegisterSteps(std::int32_t failAt = 0) {
    for (std::int32_t to = 23; to <= 31; ++to)
      SetUpgradeStep(to, [this, to, failAt](const std::string& from) {
        ran.push_back(std::to_string(to) + "<" + from);
        com::Call(doc, "Execute", "CREATE TABLE step_" + std::to_string(to) + " (id LONG)");
        return to != failAt;
      });
  }
  // The file at `from`, upgraded with the recording steps: it reaches the current version.
  void UpgradeFrom(std::int16_t from) {
    StoreVersion(std::to_string(from).c_str());
    RegisterSteps();
    std::int16_t version = from;
    EXPECT_TRUE(com::MakeObject<ProviderServices>()->UpdateDBSchema(version, path));
    EXPECT_EQ(version, 31);
  }
  std::unique_ptr<FakeHost> host;
  com::ComPtr<DocumentProvider> doc;
  bool accept = true;
  std::vector<std::string> pages, ran;
};

// The steps report through the progress page; a page that cannot take the report fails the
// step's call rather than passing unseen.
TEST_F(UpgradeTest, AStepReportsItselfOnTheProgressPage) {
  auto& script = *host->dialog().document->script;
  EXPECT_TRUE(ReportUpgradeStep(Variant("preparing schema 28")));
  EXPECT_EQ(script.calls, (std::vector<std::string>{"ExecuteStep|preparing schema 28"}));
  script.failing.insert("ExecuteStep");
  EXPECT_THROW(ReportUpgradeStep(Variant("preparing schema 29")), com::ComError);
}

TEST_F(UpgradeTest, AnOlderJetFileIsBackedUpAndUpgradedStepByStep) {
  UpgradeFrom(28);
  EXPECT_EQ(ran, (std::vector<std::string>{"29<28", "30<28", "31<28"}));
  EXPECT_EQ(Setting("db_schema"), "31");
  EXPECT_EQ(Setting("db_guid").size(), 32u);
  EXPECT_TRUE(HasTable("step_31"));
  EXPECT_FALSE(fs::exists(path + ".bak"));
  EXPECT_TRUE(fs::exists(dir / "Org Data-28.bbf"));
  EXPECT_EQ(pages, (std::vector<std::string>{"dialog-update-database-prompt.htm", "dialog-update-database.htm"}));
  const auto& script = host->dialog().document->script->calls;
  ASSERT_FALSE(script.empty());
  EXPECT_EQ(script.front(), "SetValue|12");
  EXPECT_EQ(script[2], "Increment|Backing up database|" + path + "|");
  EXPECT_EQ(script.back(), "CloseReport");
  EXPECT_TRUE(host->shell().messageBoxes.empty());
  // The next archive of the same version gets a number; the copy of an earlier try is replaced.
  std::ofstream(path + ".bak") << "left from an earlier try";
  EXPECT_EQ(UpgradeArchivePath(path, "28"), (dir / "Org Data-28(1).bbf").string());
}

// The oldest version runs the whole chain in order, and its users are welcomed afterwards.
TEST_F(UpgradeTest, TheOldestVersionRunsEveryStepAndIsWelcomedAfterwards) {
  UpgradeFrom(22);
  EXPECT_EQ(ran, (std::vector<std::string>{"23<22", "24<22", "25<22", "26<22", "27<22", "28<22", "29<22", "30<22",
                                           "31<22"}));
  EXPECT_EQ(host->dialog().document->script->calls.front(), "SetValue|55");
  EXPECT_EQ(pages, (std::vector<std::string>{"dialog-update-database-prompt.htm", "dialog-update-database.htm",
                                             "dialog-update-database-news.htm"}));
  EXPECT_TRUE(fs::exists(dir / "Org Data-22.bbf"));
}

TEST_F(UpgradeTest, AFailingStepPutsTheFileBackAndSaysSo) {
  StoreVersion("29");
  RegisterSteps(31);
  auto services = com::MakeObject<ProviderServices>();
  std::int16_t version = 29;
  EXPECT_FALSE(services->UpdateDBSchema(version, path));
  EXPECT_EQ(version, 29);
  EXPECT_EQ(ran, (std::vector<std::string>{"30<29", "31<29"}));
  // What the steps did is gone; the version is the old one; the archive stays, the copy goes.
  EXPECT_FALSE(HasTable("step_30"));
  EXPECT_EQ(Setting("db_schema"), "29");
  EXPECT_FALSE(fs::exists(path + ".bak"));
  const fs::path archive = dir / "Org Data-29.bbf";
  EXPECT_TRUE(fs::exists(archive));
  ASSERT_EQ(host->shell().messageBoxes.size(), 1u);
  const auto& box = host->shell().messageBoxes[0];
  EXPECT_EQ(box.title, "Error Upgrading Benivo Database");
  EXPECT_EQ(box.message,
            "There was an error upgrading this Benivo database.  Please contact Tessaly Support.\r\n\r\n"
            "Did not upgrade successfully");
  // The document works on after the restore.
  EXPECT_EQ(Setting("dbname"), "Friends of the Park");
}

// An upgrade stopped dead inside a step (the program killed) leaves the file with part of the
// upgrade and the untouched copy beside it; the next try puts the copy back and runs every step
// once from the recorded version, and the copy is never replaced by the damaged file.
TEST_F(UpgradeTest, AnUpgradeKilledInAStepIsRunAgainFromTheUntouchedCopy) {
  for (const std::int32_t killedIn : {30, 31}) {
    SCOPED_TRACE("killed in the step to " + std::to_string(killedIn));
    if (killedIn != 30) {
      com::Call(doc, "Execute", std::string("DROP TABLE step_30"));
      com::Call(doc, "Execute", std::string("DROP TABLE step_31"));
      com::Call(doc, "Execute", std::string("DELETE FROM INTERNAL_settings WHERE settingName='db_schema'"));
    }
    StoreVersion("29");
    ClearUpgradeSteps();
    for (std::int32_t to = 23; to <= 31; ++to)
      SetUpgradeStep(to, [this, to, killedIn](const std::string&) {
        com::Call(doc, "Execute", "CREATE TABLE step_" + std::to_string(to) + " (id LONG)");
        if (to == killedIn) ::kill(::getpid(), SIGKILL);
        return true;
      });
    auto services = com::MakeObject<ProviderServices>();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::int16_t version = 29;
      services->UpdateDBSchema(version, path);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the upgrade was not stopped in its step";
    // What the killed program left: a step's table in a file that still says 29, and the copy.
    com::Call(doc, "Disconnect");
    com::Call(doc, "Connect");
    EXPECT_TRUE(HasTable("step_" + std::to_string(killedIn)));
    EXPECT_EQ(Setting("db_schema"), "29");
    ASSERT_TRUE(fs::exists(path + ".bak"));
    // The file keeps an identity, so the copy is put back for matching it as well as the version.
    EXPECT_EQ(Setting("db_guid").size(), 32u);

    ClearUpgradeSteps();
    ran.clear();
    RegisterSteps();
    std::int16_t version = 29;
    EXPECT_TRUE(services->UpdateDBSchema(version, path));
    EXPECT_EQ(ran, (std::vector<std::string>{"30<29", "31<29"}));
    EXPECT_EQ(Setting("db_schema"), "31");
    EXPECT_TRUE(HasTable("step_30") && HasTable("step_31"));
    EXPECT_FALSE(fs::exists(path + ".bak"));
    EXPECT_FALSE(fs::exists(path + ".bak.part"));
  }
}

// A copy beside the file that is not the untouched file of this database at its version is
// stale: a copy of an older state left by an upgrade stopped after it recorded the new version,
// one of another database restored over the path since, or no database at all. Putting it back
// would lose the file's data, so it is kept aside, said in one line, and the file is upgraded.
enum class Stale { OlderVersion, AnotherDatabase, Unreadable };
struct StaleCase {
  const char* name;
  Stale kind;
  const char* why;        // the reason the line gives, from its start
  bool earlierKept;       // a copy kept aside by an earlier upgrade is there already
};

void PrintTo(const StaleCase& c, std::ostream* os) { *os << c.name; }

class StaleCopyTest : public UpgradeTest, public ::testing::WithParamInterface<StaleCase> {};

TEST_P(StaleCopyTest, IsKeptAsideAndTheFileIsUpgradedAsItIs) {
  const StaleCase& c = GetParam();
  const std::string copy = path + ".bak";
  StoreVersion(c.kind == Stale::OlderVersion ? "28" : "29");
  if (c.kind == Stale::Unreadable) {
    std::ofstream(copy) << "not a database";
  } else {
    fs::copy_file(path, copy);
    if (c.kind == Stale::OlderVersion)
      com::Call(doc, "Execute", std::string("UPDATE INTERNAL_settings SET settingValue='29' WHERE settingName='db_schema'"));
    else
      com::Call(doc, "Execute",
                std::string("UPDATE INTERNAL_settings SET settingValue='0123456789ABCDEF0123456789ABCDEF' "
                            "WHERE settingName='db_guid'"));
  }
  // What only the file holds.
  com::Call(doc, "Execute", std::string("CREATE TABLE restored_data (id LONG)"));
  com::Call(doc, "Execute", std::string("INSERT INTO restored_data (id) VALUES (7)"));
  const auto copyBytes = [](const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string staleBytes = copyBytes(copy);
  std::string aside = copy + ".kept";
  if (c.earlierKept) {
    std::ofstream(aside) << "kept by an earlier upgrade";
    aside = copy + ".kept(1)";
  }

  RegisterSteps();
  std::int16_t version = 29;
  EXPECT_TRUE(com::MakeObject<ProviderServices>()->UpdateDBSchema(version, path));
  EXPECT_EQ(version, 31);
  EXPECT_EQ(ran, (std::vector<std::string>{"30<29", "31<29"}));
  EXPECT_EQ(Setting("db_schema"), "31");
  EXPECT_EQ(Setting("dbname"), "Friends of the Park");
  Variant rs = com::Call(doc, "GetDataSet", std::string("SELECT id FROM restored_data"));
  ASSERT_FALSE(com::Get(rs, "EOF").ToBool());
  EXPECT_EQ(com::Get(rs, "Collect", std::int32_t{0}).ToInt32(), 7);
  com::Call(rs, "Close");
  // The stale copy is kept byte for byte under its own name; nothing else is left of the probe.
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_FALSE(fs::exists(copy + ".presence"));
  ASSERT_TRUE(fs::exists(aside));
  EXPECT_EQ(copyBytes(aside), staleBytes);
  if (c.earlierKept) {
    EXPECT_EQ(copyBytes(copy + ".kept"), "kept by an earlier upgrade");
  }
  // One line in the trace and the same in the report.
  const std::string line = "The copy " + copy + " was not put back (" + c.why;
  std::vector<std::string> traced;
  for (const auto& t : host->shell().traces)
    if (t.message.rfind("The copy ", 0) == 0) traced.push_back(t.filter + "|" + t.message);
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_EQ(traced[0].rfind("PROVIDER|" + line, 0), 0u) << traced[0];
  EXPECT_NE(traced[0].find("; it was kept as " + aside + " and the upgrade goes on from the file as it is"),
            std::string::npos)
      << traced[0];
  std::vector<std::string> reported;
  for (const auto& call : host->dialog().document->script->calls)
    if (call.rfind("AddReport|Progress|The copy ", 0) == 0) reported.push_back(call);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].rfind("AddReport|Progress|" + traced[0].substr(9) + " - ", 0), 0u) << reported[0];
  EXPECT_TRUE(host->shell().messageBoxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Upgrade, StaleCopyTest,
    ::testing::Values(StaleCase{"OlderVersion", Stale::OlderVersion, "it records version 28, the file 29)", false},
                      StaleCase{"AnotherDatabase", Stale::AnotherDatabase, "it is a copy of another database)", true},
                      StaleCase{"Unreadable", Stale::Unreadable, "it could not be read: ", false}),
    [](const ::testing::TestParamInfo<StaleCase>& param) { return std::string(param.param.name); });

TEST_F(UpgradeTest, DecliningOrNothingToUpgrade) {
  StoreVersion("30");
  RegisterSteps();
  auto services = com::MakeObject<ProviderServices>();
  com::Call(doc, "Execute", std::string("DELETE FROM INTERNAL_settings WHERE settingName='db_guid'"));
  accept = false;
  std::int16_t version = 30;
  EXPECT_FALSE(services->UpdateDBSchema(version, path));
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(Setting("db_guid"), "<none>");
  EXPECT_EQ(Setting("db_schema"), "30");
  EXPECT_FALSE(fs::exists(dir / "Org Data-30.bbf"));
  // A version the driver has no steps from runs none, but the identity is still ensured.
  accept = true;
  std::int16_t current = 31;
  EXPECT_FALSE(services->UpdateDBSchema(current, path));
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(Setting("db_guid").size(), 32u);
  // An empty identity gets one; an existing one is kept.
  com::Call(doc, "Execute", std::string("UPDATE INTERNAL_settings SET settingValue='' WHERE settingName='db_guid'"));
  services->UpdateDBSchema(current, path);
  const std::string made = Setting("db_guid");
  EXPECT_EQ(made.size(), 32u);
  services->UpdateDBSchema(current, path);
  EXPECT_EQ(Setting("db_guid"), made);
}

// Another program on the file keeps the upgrade from starting: when it holds the whole-database
// lock it is told as users connected, and otherwise the lock is refused with the lock's own
// message. Neither asks the question, and nothing changes.
TEST_F(UpgradeTest, AnotherProgramOnTheFileStopsTheUpgradeBeforeTheQuestion) {
  struct Case {
    bool holdsDatabase;
    const char* box;
  } cases[] = {{true, "Users Connected"}, {false, nullptr}};
  StoreVersion("28");
  RegisterSteps();
  host->shell().pageHandlesStop = true;  // the page takes the lock's report and the call goes on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.holdsDatabase ? "the database lock held" : "connected only");
    host->shell().messageBoxes.clear();
    host->shell().errors.clear();
    pages.clear();
    testds::JetLockHolder holder(path, "PC-OTHER", *app);
    ASSERT_TRUE(holder.Locked());
    if (c.holdsDatabase)
      com::Call(doc, "Execute",
                std::string("INSERT INTO INTERNAL_locks ([key],[record],[user],computername) VALUES "
                            "('database',1,9,'PC-OTHER')"));
    std::int16_t version = 28;
    EXPECT_FALSE(com::MakeObject<ProviderServices>()->UpdateDBSchema(version, path));
    EXPECT_EQ(version, 28);
    EXPECT_TRUE(pages.empty()) << "no question, no progress page";
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(Setting("db_schema"), "28");
    EXPECT_FALSE(fs::exists(path + ".bak"));
    if (c.box) {
      ASSERT_EQ(host->shell().messageBoxes.size(), 1u);
      EXPECT_EQ(host->shell().messageBoxes[0].title, c.box);
      EXPECT_EQ(host->shell().messageBoxes[0].message,
                "This database must be upgraded.  Other users are connected to this database.  To upgrade this "
                "database, all users must close Benivo.");
      EXPECT_TRUE(host->shell().errors.empty());
    } else {
      EXPECT_TRUE(host->shell().messageBoxes.empty());
      ASSERT_EQ(host->shell().errors.size(), 1u);
      // The users still connected are listed as the lock writes them.
      EXPECT_EQ(host->shell().errors[0].message.rfind(
                    "To upgrade this database, all users must exit Benivo.  The following users are still using "
                    "Benivo: PC-OTHER",
                    0),
                0u)
          << host->shell().errors[0].message;
    }
    holder.Kill();
    com::Call(doc, "Execute", std::string("DELETE FROM INTERNAL_locks"));
  }
}

// The zipped backup's name: the file's name without its extension, the version, and the first
// free count when that name is taken.
TEST_F(UpgradeTest, ArchiveNamesTakeTheFirstFreeCount) {
  const std::string club = (dir / "My.Club.bds").string();
  struct Case {
    const char* existing;  // made before the name is asked for
    const char* expected;
  } cases[] = {{nullptr, "My.Club-28.bbf"}, {"My.Club-28.bbf", "My.Club-28(1).bbf"},
               {"My.Club-28(1).bbf", "My.Club-28(2).bbf"}, {"My.Club-29.bbf", "My.Club-28(2).bbf"}};
  for (const auto& c : cases) {
    if (c.existing) std::ofstream(dir / c.existing) << "an earlier archive";
    EXPECT_EQ(UpgradeArchivePath(club, "28"), (dir / c.expected).string()) << (c.existing ? c.existing : "none");
  }
  EXPECT_EQ(UpgradeArchivePath((dir / "Club").string(), "22"), (dir / "Club-22.bbf").string());
}

// An identity row whose value is Null is not an empty one: it is left as it is, and no second
// row is added beside it.
TEST_F(UpgradeTest, AnIdentityHeldAsNullIsLeftAlone) {
  com::Call(doc, "Execute", std::string("UPDATE INTERNAL_settings SET settingValue=NULL WHERE settingName='db_guid'"));
  std::int16_t current = 31;
  EXPECT_FALSE(com::MakeObject<ProviderServices>()->UpdateDBSchema(current, path));
  Variant rs = com::Call(doc, "GetDataSet",
                         std::string("SELECT settingValue FROM INTERNAL_settings WHERE settingName='db_guid'"));
  ASSERT_FALSE(com::Get(rs, "EOF").ToBool());
  EXPECT_TRUE(com::Get(rs, "Collect", std::int32_t{0}).IsNull());
  com::Call(rs, "MoveNext");
  EXPECT_TRUE(com::Get(rs, "EOF").ToBool());
  EXPECT_TRUE(host->shell().messageBoxes.empty());
}

TEST(UpgradeTotals, ByStoredVersionAndEngine) {
  struct Case {
    std::int32_t version, jet, server;
  } cases[] = {{22, 55, 53}, {23, 41, 39}, {26, 27, 25}, {29, 11, 9}, {30, 6, 4}, {12, 6, 4}};
  for (const auto& c : cases) {
    EXPECT_EQ(UpgradeProgressTotal(c.version, false), c.jet) << c.version;
    EXPECT_EQ(UpgradeProgressTotal(c.version, true), c.server) << c.version;
  }
}

}  // namespace
}  // namespace benivo::testcore
