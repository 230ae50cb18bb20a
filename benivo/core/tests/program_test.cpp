// The program started as a user starts it, on a private display with its own home folders:
// somebody new meets the welcome and no database yet; once named, the program asks for a
// database; with the default one chosen, the sign-in page of the first start creates it and
// signs its user in, the second opens the same file again, a file there that is not a database of this program is reported and left exactly
// as it was, and a database the user chose instead is opened on later starts (or asked for when
// it has gone).
#include <gtest/gtest.h>

#include "HostProcess.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "com/object.h"
#include "datastore/ConnectionManagerJet.h"
#include "testing/named_identity.h"

namespace benivo::testcore {
namespace {

using quorvane::testing::HostProcess;
using quorvane::testing::ProgramTest;
using quorvane::testing::ReadText;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

class CoreProgramTest : public ProgramTest {
 protected:
  // Somebody who has been through the welcome pages and chose the default database.
  void SetUp() override {
    ProgramTest::SetUp();
    NameIdentity(home, "Ada");
  }
  fs::path Database() const { return home / "data" / "Benivo" / "benivo.bds"; }
  // Runs the program until it closes itself; its standard error.
  std::string Run(const std::string& name) {
    HostProcess program(home, name, "4", true);
    EXPECT_EQ(program.WaitExit(60s), 0) << program.Stderr();
    return program.Stderr();
  }
  static std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

TEST_F(CoreProgramTest, SomebodyNewIsWelcomedBeforeAnyDatabaseIsMade) {
  fs::remove_all(home / "data");
  const std::string err = Run("welcome");
  EXPECT_NE(err.find("firstuse.htm"), std::string::npos) << err;
  EXPECT_EQ(err.find("Created the default database"), std::string::npos) << err;
  EXPECT_EQ(err.find("Signed in to"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(Database()));
  // The program made the default identity, still without a name of its own: welcomed again.
  const std::string again = Run("again");
  EXPECT_NE(again.find("firstuse.htm"), std::string::npos) << again;
  EXPECT_FALSE(fs::exists(Database()));
}

TEST_F(CoreProgramTest, SomebodyNamedWithoutADatabaseIsAskedForOneAndNothingIsMade) {
  NameIdentity(home, "Ada", false);
  const std::string err = Run("no-database");
  EXPECT_NE(err.find("get-data.htm"), std::string::npos) << err;
  EXPECT_EQ(err.find("signin-simple.htm"), std::string::npos) << err;
  EXPECT_EQ(err.find("Created the default database"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(Database()));
}

TEST_F(CoreProgramTest, FirstStartCreatesTheDatabaseAndTheSecondOpensIt) {
  const std::string first = Run("first");
  EXPECT_NE(first.find("signin-simple.htm"), std::string::npos) << first;
  EXPECT_NE(first.find("PROVIDER:Created the default database " + Database().string()), std::string::npos) << first;
  EXPECT_NE(first.find("PROVIDER:Signed in to " + Database().string()), std::string::npos) << first;
  EXPECT_NE(first.find("startpage.htm"), std::string::npos) << first;
  ASSERT_TRUE(fs::exists(Database()));

  const std::string second = Run("second");
  EXPECT_EQ(second.find("Created the default database"), std::string::npos) << second;
  EXPECT_NE(second.find("PROVIDER:Signed in to " + Database().string()), std::string::npos) << second;
  EXPECT_NE(second.find("startpage.htm"), std::string::npos) << second;
}

TEST_F(CoreProgramTest, ADatabaseWhoseAccountsNeedAPasswordOpensOnTheSignInPage) {
  Run("create");
  ASSERT_TRUE(fs::exists(Database()));
  {
    auto connection = com::MakeObject<ado::Connection>();
    connection->Open(com::Variant(ConnectionManagerJet::ConnectionString(Database().string(), false)),
                     com::Variant(""), com::Variant(""), com::Missing());
    com::Variant affected;
    connection->Execute("UPDATE INTERNAL_settings SET settingValue = 'users' WHERE settingName = 'security'",
                        affected, com::Missing());
    connection->Close();
  }
  const std::string again = Run("again");
  EXPECT_NE(again.find("PROVIDER:The database asks for a password: " + Database().string()), std::string::npos)
      << again;
  EXPECT_EQ(again.find("Signed in to"), std::string::npos) << again;
  EXPECT_NE(again.find("signin-simple.htm"), std::string::npos) << again;
}

TEST_F(CoreProgramTest, AFileThatIsNoDatabaseIsReportedAndLeftUntouched) {
  Run("create");
  ASSERT_TRUE(fs::exists(Database()));
  const std::string database = Bytes(Database());
  struct Case {
    const char* name;
    std::string content;
  };
  const Case cases[] = {
      {"foreign", "This is a letter to the board, not a database.\n"},
      {"truncated", database.substr(0, database.size() / 2)},
      {"empty-header", std::string(4096, '\0')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(Database(), std::ios::binary | std::ios::trunc) << c.content;
    // The message box waits for the user: the program is ended once it has said why.
    std::string err;
    {
      HostProcess program(home, c.name, "30", true);
      EXPECT_TRUE(program.WaitFor("The file was left as it is.", 40s)) << program.Stderr();
      err = program.Stderr();
    }
    EXPECT_NE(err.find("could not be opened"), std::string::npos) << err;
    EXPECT_NE(err.find("The file was left as it is."), std::string::npos) << err;
    EXPECT_EQ(err.find("Signed in to"), std::string::npos) << err;
    EXPECT_EQ(Bytes(Database()), c.content);
  }
}

TEST_F(CoreProgramTest, TheDatabaseChosenLastIsOpenedAndAMissingOneIsAskedFor) {
  Run("create");
  // The identity's settings name another database, as the open-database page leaves them.
  const fs::path chosen = home / "club" / "club.bds";
  fs::create_directories(chosen.parent_path());
  fs::copy_file(Database(), chosen);
  fs::path identity;
  for (const auto& entry : fs::recursive_directory_iterator(home / "data"))
    if (entry.path().filename() == "identity.ini") identity = entry.path();
  ASSERT_FALSE(identity.empty());
  std::string ini = ReadText(identity);
  const std::string key = "last-database-path=";
  const auto at = ini.find(key);
  ASSERT_NE(at, std::string::npos) << ini;
  ini.replace(at + key.size(), ini.find('\n', at) - at - key.size(), chosen.string());
  std::ofstream(identity, std::ios::trunc) << ini;

  const std::string opened = Run("chosen");
  EXPECT_NE(opened.find("PROVIDER:Signed in to " + chosen.string()), std::string::npos) << opened;

  fs::remove(chosen);
  const std::string missing = Run("missing");
  EXPECT_NE(missing.find("get-data.htm"), std::string::npos) << missing;
  EXPECT_EQ(missing.find("Signed in to"), std::string::npos) << missing;
  EXPECT_FALSE(fs::exists(chosen)) << "a missing database is never made again";
}

// Two people on one computer each with a home of their own, both working in one database file
// that has no password security: the second one's program never signs in under the name of
// the one who made the file. It asks the second person to join the database under their own
// name (the sign-in's dialog for a new or unknown user), and their identity keeps that name.
TEST_F(CoreProgramTest, ASecondUserOnTheSameFileIsNeverSignedInAsTheFirst) {
  Run("ada");
  ASSERT_TRUE(fs::exists(Database()));
  const fs::path bob = home / "bob";
  NameIdentity(bob, "Bob", false);
  fs::path identity;
  for (const auto& entry : fs::recursive_directory_iterator(bob / "data"))
    if (entry.path().filename() == "identity.ini") identity = entry.path();
  std::ofstream(identity, std::ios::app) << "[provider]\nlast-database-path=" << Database().string() << "\n";

  HostProcess program(bob, "bob", "30", true);
  EXPECT_TRUE(program.WaitFor("Load complete 'file://", 30s) && program.WaitFor("dialog-signin1.htm", 30s))
      << program.Stderr();
  const std::string err = program.Stderr();
  EXPECT_EQ(err.find("Signed in to"), std::string::npos) << err;
  const std::string ini = ReadText(identity);
  EXPECT_NE(ini.find("name=Bob"), std::string::npos) << ini;
  EXPECT_EQ(ini.find("name=Ada"), std::string::npos) << ini;
}

}  // namespace
}  // namespace benivo::testcore
