// The document on a SQL Server database: choosing it remembers the server and login (the
// password only protected), open and close, client-side data sets, settings, preferences and
// blobs written through, files into fields, backup through the provider's dump, and the
// members that act on the whole database refused to anyone but the administrator.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <tuple>
#include <functional>

#include "ado/constants.h"
#include "com/error.h"
#include "com/late.h"
#include "datastore/ConnectionHolder.h"
#include "datastore/DocumentProvider.h"
#include "host/ListItems.h"
#include "not_implemented.h"
#include "procedures/win_functions.h"
#include "sql_fixture.h"

namespace benivo::testds {
namespace {

using com::Variant;

class SqlDocumentTest : public SqlStoreTest {
 protected:
  void SetUp() override {
    SqlStoreTest::SetUp();
    doc = com::MakeObject<DocumentProvider>();
    doc->SetDocumentType(1, true);
    doc->Load(database, "Ada", Variant(host), Variant(kLogin), Variant(kPassword));
    doc->OpenDataStore();
  }
  void TearDown() override {
    doc = nullptr;
    SqlStoreTest::TearDown();
  }
  std::string Remembered(const char* name) {
    return app->preferences->GetValue("provider", name, Variant()).ToDisplayString();
  }
  com::ComPtr<DocumentProvider> doc;
};

TEST_F(SqlDocumentTest, LoadRemembersTheServerWithoutTheClearPassword) {
  EXPECT_EQ(doc->DocumentType(), 1);
  EXPECT_EQ(Remembered("last-database-path"), database);
  EXPECT_EQ(Remembered("last-database-host"), host);
  EXPECT_EQ(Remembered("last-database-username"), kLogin);
  EXPECT_EQ(Remembered("last-database-name"), displayName);
  std::string stored = Remembered("last-database-password");
  EXPECT_EQ(stored.rfind("bvsec1:", 0), 0u);
  EXPECT_EQ(stored.find(kPassword), std::string::npos);
  EXPECT_EQ(doc->password().find(kPassword), std::string::npos);
  EXPECT_EQ(doc->GetName(), displayName);
  EXPECT_EQ(doc->Host(), host);
  // The remembered (protected) password opens the database again.
  doc->CloseDataStore();
  EXPECT_FALSE(doc->DataStore());
  doc->OpenDataStore();
  EXPECT_EQ(doc->GetName(), displayName);
  // Jet documents have no server.
  auto jet = com::MakeObject<DocumentProvider>();
  jet->SetDocumentType(0, true);
  EXPECT_THROW(jet->Host(), com::ComError);
}

// The server goes away under an open document, on each statement path. A query finds the
// session gone and reconnects at once; a statement without rows (or an empty new row) fails with
// the provider's message, since it is not run twice, and the next call reconnects. Reconnecting
// tries a few times, telling the user each time, asks once whether to sign out and then fails;
// the UI thread is never held in a loop of messages while the page handles the stop.
struct StatementPath {
  const char* name;
  std::function<void(DocumentProvider&)> run;
  bool firstCallReconnects;
};

void PrintTo(const StatementPath& path, std::ostream* os) { *os << path.name; }

class SqlServerGoneTest : public SqlDocumentTest, public ::testing::WithParamInterface<StatementPath> {
 protected:
  const testing_support::PgServer& Server() override { return own; }
  testing_support::PgServer own;  // a server of this test's own, to stop
};

const StatementPath kStatementPaths[] = {
    {"GetDataSet",
     [](DocumentProvider& doc) {
       Variant type, lock, location;
       doc.GetDataSet("SELECT settingValue FROM INTERNAL_settings WHERE settingName='dbname'", type, lock, location)
           ->Close();
     },
     true},
    {"Execute", [](DocumentProvider& doc) { doc.Execute("DELETE FROM INTERNAL_settings WHERE settingName='bv_none'"); },
     false},
    {"GetNewRecord", [](DocumentProvider& doc) { doc.GetNewRecord("INTERNAL_settings")->CancelUpdate(); }, false},
};

TEST_P(SqlServerGoneTest, ReconnectingGivesUpAfterAFewAttemptsAndOffersToSignOut) {
  const StatementPath& path = GetParam();
  path.run(*doc);
  own.Stop();
  app->shell->pageHandlesStop = true;
  auto call = [&] {
    app->shell->errors.clear();
    app->shell->prompts.clear();
    app->shell->promptAnswers = {6};  // yes, sign out
    std::string error;
    try {
      path.run(*doc);
    } catch (const com::ComError& e) {
      error = e.description();
    }
    std::size_t lostReports = 0, signOuts = 0;
    for (const auto& e : app->shell->errors) {
      if (e.message.find("The connection to your database has been lost.") != std::string::npos) ++lostReports;
      if (e.message == "FORCESIGNOUT") ++signOuts;
    }
    return std::tuple(error, lostReports, signOuts, app->shell->prompts.size());
  };
  if (!path.firstCallReconnects) {
    auto [error, lostReports, signOuts, prompts] = call();
    EXPECT_NE(error.find("server closed the connection unexpectedly"), std::string::npos) << error;
    EXPECT_EQ(lostReports, 0u);
    EXPECT_EQ(prompts, 0u);
    auto connection = com::Call(modDocHelper::GetConnectionManager(), "GetConnection");
    EXPECT_EQ(com::Get(connection, "State").ToInt32(), ado::adStateClosed);
  }
  auto [error, lostReports, signOuts, prompts] = call();
  EXPECT_NE(error.find("could not be restored"), std::string::npos) << error;
  EXPECT_EQ(lostReports, static_cast<std::size_t>(ConnectionHolder::kReopenAttempts));
  EXPECT_EQ(signOuts, 1u);
  EXPECT_EQ(prompts, 1u);
}

INSTANTIATE_TEST_SUITE_P(Paths, SqlServerGoneTest, ::testing::ValuesIn(kStatementPaths),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqlDocumentTest, DataSetsAreClientSideAndSettingsRoundTrip) {
  // A location left out becomes client-side in the caller's variable; one the caller named stays
  // as named, and the record set is client-side either way.
  const struct {
    Variant given;
    std::int32_t after;
  } locations[] = {{Variant(), 3}, {Variant(std::int32_t{2}), 2}, {Variant(std::int32_t{3}), 3}};
  Variant type, lock, location;
  for (const auto& c : locations) {
    location = c.given;
    auto rs = doc->GetDataSet("SELECT settingValue FROM INTERNAL_settings WHERE settingName='dbname'", type, lock, location);
    EXPECT_EQ(location.ToInt32(), c.after) << c.given.ToDisplayString();
    EXPECT_EQ(rs->CursorLocation(), 3) << c.given.ToDisplayString();
    EXPECT_EQ(rs->Value(0).ToString(), displayName);
    rs->Close();
  }
  EXPECT_TRUE(doc->Setting("no-such-setting").IsEmpty());
  doc->SetSetting("o'neil-mode", Variant("on"));
  doc->SetSetting("o'neil-mode", Variant(""));
  EXPECT_EQ(doc->Setting("o'neil-mode").ToString(), "");
  auto count = doc->GetDataSet("SELECT COUNT(*) FROM INTERNAL_settings WHERE settingName='o''neil-mode'", type, lock, location);
  EXPECT_EQ(count->Value(0).ToInt32(), 1);
  count->Close();
  // The server does not nest: the second BeginTrans answers false, one commit ends both.
  EXPECT_EQ(doc->BeginTrans().ToInt32(), 1);
  Variant inner = doc->BeginTrans();
  EXPECT_TRUE(inner.IsBool());
  EXPECT_FALSE(inner.ToBool());
  doc->CommitTrans();
  EXPECT_THROW(doc->CommitTrans(), com::ComError);
  EXPECT_FALSE(doc->id().empty());
}

// Blobs are stored at once; preference changes wait in the loaded document until the document
// closes, and a second program reads them from then on.
TEST_F(SqlDocumentTest, BlobsAreWrittenThroughAndPreferencesWhenTheDocumentCloses) {
  doc->SetPreferences("Mailing", "Server", Variant("smtp.example.org"), com::Missing());
  doc->SetPreferencesBlob("Benivo-Settings", "Columns", Variant("<cols/>"));
  doc->SetPreferencesBlob("benivo-settings", "Empty", Variant(""));
  auto other = com::MakeObject<DocumentProvider>();
  other->SetDocumentType(1, true);
  other->OpenDataStore();
  EXPECT_EQ(other->Preferences("mailing", "SERVER", Variant("none")).ToString(), "none");
  EXPECT_EQ(other->PreferencesBlob("BENIVO-SETTINGS", "columns").ToString(), "<cols/>");
  EXPECT_EQ(other->PreferencesBlob("benivo-settings", "empty").ToString(), "");
  EXPECT_EQ(other->PreferencesBlobForUser("benivo-settings", "columns", 99).vt(), com::VT_EMPTY);
  doc->SetPreferencesBlob("benivo-settings", "columns", Variant());
  EXPECT_EQ(other->PreferencesBlob("benivo-settings", "columns").vt(), com::VT_EMPTY);
  doc->CloseDataStore();
  other->LoadPreferences();
  EXPECT_EQ(other->Preferences("mailing", "SERVER", Variant()).ToString(), "smtp.example.org");
  doc->OpenDataStore();
  doc->SetPreferences("mailing", "server", Variant(), com::Missing());
  doc->CloseDataStore();
  other->LoadPreferences();
  EXPECT_EQ(other->Preferences("mailing", "server", Variant("none")).ToString(), "none");
  doc->OpenDataStore();
}

TEST_F(SqlDocumentTest, FileBytesRoundTripThroughAField) {
  doc->Execute("CREATE TABLE probe (id int PRIMARY KEY, picture varbinary(max) NULL)");
  std::string bytes("\x00\x01\xff picture", 11);
  std::ofstream((dir / "in.bin").string(), std::ios::binary) << bytes;
  auto rs = doc->GetNewRecord("probe");
  rs->SetValue(*rs->FieldIndex("id"), Variant(std::int32_t{1}));
  doc->PutBLOB(Variant(rs), "picture", (dir / "in.bin").string());
  rs->Update(com::Missing(), com::Missing());
  rs->Close();
  Variant type, lock, location;
  auto back = doc->GetDataSet("SELECT picture FROM probe WHERE id=1", type, lock, location);
  doc->GetBLOB(Variant(back), "picture", (dir / "out.bin").string());
  back->Close();
  std::ifstream in((dir / "out.bin").string(), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
}

TEST_F(SqlDocumentTest, BackupWritesTheDumpAndAsksBeforeReplacingIt) {
  std::string file = (dir / "org's backup.bak").string();
  Variant temp;
  EXPECT_TRUE(doc->Backup(file, Variant(true), temp, com::Missing()));
  EXPECT_GT(std::filesystem::file_size(file), 0u);
  app->shell->promptAnswers.push_back(7);  // No: keep the old one
  EXPECT_FALSE(doc->Backup(file, Variant(true), temp, com::Missing()));
  EXPECT_EQ(app->shell->prompts.back().title, "Overwrite Backup");
  std::string missing = (dir / "gone" / "x.bak").string();
  try {
    doc->Backup(missing, Variant(true), temp, com::Missing());
    ADD_FAILURE() << "a missing folder is refused";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.description(), "The folder '" + (dir / "gone").string() +
                                   "' no longer exists.\r\nPlease choose a valid folder and try again.");
  }
}

// The core's own settings and Protected are the administrator's; removing every lock, the
// backup and the table list ask no role and no right.
TEST_F(SqlDocumentTest, OnlyTheCoresSettingsAndProtectedNeedTheAdministrator) {
  app->security->currentUser->role = 2;
  app->security->allowAll = false;
  const std::function<void()> members[] = {
      [&] { doc->SetSetting("security", Variant("users")); },
      [&] { doc->Protected(); },
  };
  for (const auto& member : members) {
    try {
      member();
      ADD_FAILURE() << "refused";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.description(), "Access denied");
    }
  }
  doc->Execute("INSERT INTO INTERNAL_locks ([key],[record],[user],computername) VALUES ('donor',1,8,'PC-OTHER')");
  EXPECT_NO_THROW(doc->RemoveAllLocks());
  EXPECT_EQ(doc->Execute("SELECT COUNT(*) FROM INTERNAL_locks")->Value(0).ToInt32(), 0);
  Variant temp;
  EXPECT_TRUE(doc->Backup((dir / "x.bak").string(), Variant(true), temp, com::Missing()));
  app->providerHandler->utils = com::MakeObject<hostdouble::ProviderUtils>();
  doc->Execute("CREATE TABLE donor_loose (id int)");
  doc->Execute("CREATE TABLE scratch_loose (id int)");
  auto list = doc->GetTablesWithNoPrimaryKeys();
  auto* keyless = dynamic_cast<hostdouble::ListItems*>(list.get());
  ASSERT_TRUE(keyless);
  EXPECT_EQ(keyless->keys, std::vector<std::string>{"donor_loose"});
  EXPECT_EQ(keyless->items[0]->Info("Table").ToString(), "donor_loose");
  app->security->currentUser->role = 4;
  EXPECT_FALSE(doc->Protected());
  Variant in, out, why;
  EXPECT_TRUE(doc->Compact(com::Missing(), com::Missing(), com::Missing(), in, out, why, com::Missing()).IsEmpty());
  EXPECT_EQ(doc->Size(), 0);
}

TEST_F(SqlDocumentTest, ThePasswordMembersAndTheTableRenameAnswerNotImplemented) {
  app->security->currentUser->role = 4;
  ExpectFileOnlyMembersAnswerNotImplemented(doc, *app);
}

TEST_F(SqlDocumentTest, ARenameIsShownBeforeItIsRemembered) {
  app->security->allowAll = true;
  std::vector<std::string> shown;  // the name and the remembered one, when the caption is told
  SetDatabaseRenamedListener([&] { shown.push_back(doc->GetName() + "|" + Remembered("last-database-name")); });
  const std::string before = Remembered("last-database-name");
  doc->ChangeName("Park Friends");
  SetDatabaseRenamedListener(nullptr);
  EXPECT_EQ(shown, std::vector<std::string>{"Park Friends|" + before});
  EXPECT_EQ(Remembered("last-database-name"), "Park Friends");
}

TEST_F(SqlDocumentTest, ClosingWritesAndDropsTheStore) {
  doc->SetPreferences("ui", "theme", Variant("dark"), com::Missing());
  doc->CloseDataStore();
  EXPECT_EQ(doc->GetPath(), database);  // the remembered one
  const std::function<void()> closed[] = {[&] { doc->Execute("SELECT 1"); },
                                          [&] { doc->BeginTrans(); }};
  for (const auto& member : closed) {
    try {
      member();
      ADD_FAILURE();
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.description(), "Operation failed. A datastore is not open.");
    }
  }
  doc->OpenDataStore();
  EXPECT_EQ(doc->Preferences("ui", "theme", Variant()).ToString(), "dark");
}

}  // namespace
}  // namespace benivo::testds
