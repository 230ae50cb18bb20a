// The program started as a user starts it, on the headless engine with its own home folders, on a
// database on a server (the test run's PostgreSQL server standing in for it): the organisation's
// database is made there through the provider handler's server creation and chosen through the
// document, as the server page does, with the program's own key for the remembered password;
// each later start opens it again and signs its user in. A server that has gone, a login it
// refuses and a database it no longer has are each named in the message, the start goes to the
// open-database page, and what the identity remembers is left as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>

#include "HostProcess.h"
#include "com/error.h"
#include "com/late.h"
#include "core/ProviderHandler.h"
#include "datastore/DocumentProvider.h"
#include "host/Application.h"
#include "procedures/accessors.h"
#include "testing/named_identity.h"
#include "testing/pg_server.h"
#include "testing/x_desktop.h"

namespace benivo::testcore {
namespace {

using com::Variant;
using quorvane::testing::HostProcess;
using quorvane::testing::ProgramTest;
using quorvane::testing::ReadText;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kLogin = "postgres";
constexpr const char* kPassword = "river;s3cret";  // the server trusts its socket; the text still travels

class ServerProgramTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    NameIdentity(home, "Ada", false);
  }
  void TearDown() override {
    modQuorvane::SetApplication(nullptr);
    ProgramTest::TearDown();
  }

  fs::path IdentityFile() const {
    return benivo::testcore::NamedIdentityFile(home);
  }
  // The identity's "provider" settings as the file holds them.
  std::map<std::string, std::string> ProviderSection() const {
    std::istringstream ini(ReadText(IdentityFile()));
    std::map<std::string, std::string> values;
    bool inside = false;
    for (std::string line; std::getline(ini, line);) {
      if (!line.empty() && line.front() == '[') inside = line == "[provider]";
      else if (const auto eq = line.find('='); inside && eq != std::string::npos)
        values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
  }
  void SetRemembered(const std::string& name, const std::string& value) {
    std::string ini = ReadText(IdentityFile());
    const std::string key = "\n" + name + "=";
    const auto at = ini.find(key);
    ASSERT_NE(at, std::string::npos) << ini;
    const auto from = at + key.size();
    ini.replace(from, ini.find('\n', from) - from, value);
    std::ofstream(IdentityFile(), std::ios::trunc) << ini;
  }

  // Makes the organisation's database on `host` as the server page does: the provider handler
  // creates it, the document chooses it for the identity. The password is protected with the
  // key of the program's home; the identity's settings get what the document remembered. A
  // `security` model other than the one made ("protected") is set as its administrator would.
  std::string CreateOnServer(const std::string& host, const std::string& organisation,
                             const std::string& security = "") {
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    auto app = com::MakeObject<hostdouble::Application>();
    app->appDir = BV_APP_DIR;  // the program's own Data folder
    app->providerHandler->documentType = 1;
    app->security->signedIn = app->security->hasSession = app->security->allowAll = true;
    app->security->currentUser = com::MakeObject<hostdouble::User>();
    app->security->currentUser->userId = 1;
    app->security->currentUser->name = "Ada";
    app->security->currentUser->role = 4;  // the database's administrator
    modQuorvane::SetApplication(app);
    auto handler = com::MakeObject<ProviderHandler>();
    Variant login(kLogin), password(kPassword), sample(false), progress(false), script;
    auto store =
        handler->CreateDataStoreSQL(organisation, host, "Ada", login, password, sample, progress, script);
    const std::string database = com::Get(store, "Path").ToDisplayString();
    com::Call(store, "Disconnect");
    auto doc = com::MakeObject<DocumentProvider>();
    doc->SetDocumentType(1, true);
    doc->Load(database, "Ada", Variant(host), Variant(kLogin), Variant(kPassword));
    if (!security.empty()) {
      doc->OpenDataStore();
      doc->SetSetting("security", Variant(security));
      doc->CloseDataStore();
    }
    std::string section = "[provider]\n";
    for (const auto& [key, value] : app->preferences->values)
      if (key.first == "provider") section += key.second + "=" + value.ToDisplayString() + "\n";
    std::ofstream(IdentityFile(), std::ios::app) << section;
    modQuorvane::SetApplication(nullptr);
    return database;
  }

  // Runs the program until it closes itself; its standard error.
  std::string Run(const std::string& name) {
    HostProcess program(home, name, "3", true);
    EXPECT_EQ(program.WaitExit(60s), 0) << program.Stderr();
    return program.Stderr();
  }
  // The same for a start whose message box waits for the user: once the program has traced
  // `told`, the box's OK is pressed (the smallest window named "Benivo", at its lower middle).
  std::string RunPastTheMessage(const std::string& name, const std::string& told) {
    HostProcess program(home, name, "6", true);
    EXPECT_TRUE(program.WaitFor(told, 40s)) << program.Stderr();
    std::optional<testing_support::desktop::NamedWindow> box;
    for (auto end = std::chrono::steady_clock::now() + 10s; !box && std::chrono::steady_clock::now() < end;) {
      std::this_thread::sleep_for(500ms);
      for (const auto& top : testing_support::desktop::TopLevels()) {
        XWindowAttributes a{};
        if (top.title != "Benivo" || !XGetWindowAttributes(testing_support::desktop::X(), top.window, &a)) continue;
        if (!box || a.width * a.height < box->width * box->height) box = {top.window, a.width, a.height};
      }
    }
    EXPECT_TRUE(box) << "no message box\n" << program.Stderr();
    if (box) testing_support::desktop::Click(box->window, {box->width / 2, box->height - 16});
    EXPECT_EQ(program.WaitExit(60s), 0) << program.Stderr();
    return program.Stderr();
  }
};

TEST_F(ServerProgramTest, TheServerDatabaseIsOpenedAgainAtEachStart) {
  const std::string host = testing_support::PgServer::Shared().SocketDir().string();
  const std::string database = CreateOnServer(host, "River Trust");
  auto remembered = ProviderSection();
  EXPECT_EQ(remembered["last-database-host"], host);
  EXPECT_EQ(remembered["last-database-path"], database);
  EXPECT_EQ(remembered["last-database-username"], kLogin);
  EXPECT_EQ(remembered["last-database-password"].rfind("bvsec1:", 0), 0u) << "the password is kept protected";

  // As made, without accounts to check (the protection model): each start signs its user in.
  for (const char* start : {"first", "second"}) {
    SCOPED_TRACE(start);
    const std::string err = Run(start);
    EXPECT_NE(err.find("PROVIDER:Signed in to " + database + " on " + host + " as Ada"), std::string::npos) << err;
    EXPECT_NE(err.find("startpage.htm"), std::string::npos) << err;
    EXPECT_EQ(err.find("Created the default database"), std::string::npos) << err;
    EXPECT_EQ(err.find(kPassword), std::string::npos) << "no clear password in the trace";
    EXPECT_EQ(ReadText(IdentityFile()).find(kPassword), std::string::npos);
  }
  EXPECT_FALSE(fs::exists(home / "data" / "Benivo" / "benivo.bds")) << "no default database beside the server's";
}

// A server database whose administrator turned on user accounts has passwords to check: the
// start opens it and shows the sign-in page, which asks for the password.
TEST_F(ServerProgramTest, AServerDatabaseWithUserAccountsOpensOnTheSignInPage) {
  const std::string host = testing_support::PgServer::Shared().SocketDir().string();
  const std::string database = CreateOnServer(host, "Lark Society", "usersandroles");
  const std::string err = Run("accounts");
  EXPECT_NE(err.find("PROVIDER:The database asks for a password: " + database + " on " + host), std::string::npos)
      << err;
  EXPECT_NE(err.find("signin-simple.htm"), std::string::npos) << err;
  EXPECT_EQ(err.find("Signed in to"), std::string::npos) << err;
}

TEST_F(ServerProgramTest, AServerGoneALoginRefusedOrADatabaseDroppedIsNamedAndNothingIsLost) {
  auto& shared = testing_support::PgServer::Shared();
  struct Case {
    const char* name;
    const char* organisation;
    const char* message;
  };
  const Case cases[] = {
      {"server gone", "Elm Club", "\" could not be reached, so the Benivo database \"Elm Club\" could not be opened."},
      {"login refused", "Oak Circle", "\" refused the login \"nobody\" for the Benivo database \"Oak Circle\"."},
      {"database dropped", "Ash Fund", "\" has no database \""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NameIdentity(home, "Ada", false);
    const std::string which = c.name;
    std::string database;
    if (which == "server gone") {
      // A server of its own, stopped once the database is on it.
      testing_support::PgServer own;
      database = CreateOnServer(own.SocketDir().string(), c.organisation);
      own.Stop();
    } else {
      database = CreateOnServer(shared.SocketDir().string(), c.organisation);
      if (which == "login refused") SetRemembered("last-database-username", "nobody");
      else EXPECT_EQ(testing_support::PgClient().Exec("DROP DATABASE \"" + database + "\" WITH (FORCE)"), "");
    }
    const auto before = ProviderSection();
    ASSERT_EQ(before.at("last-database-path"), database);
    const std::string err = RunPastTheMessage(c.name, c.message);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_NE(err.find("Nothing was changed: Benivo still remembers the database as it was."), std::string::npos) << err;
    EXPECT_NE(err.find("choose-database.htm"), std::string::npos) << err;
    EXPECT_EQ(err.find("Signed in to"), std::string::npos) << err;
    EXPECT_EQ(err.find("Created the default database"), std::string::npos) << err;
    EXPECT_EQ(ProviderSection(), before);
  }
}

}  // namespace
}  // namespace benivo::testcore
