// The program started as a user starts it, on the headless engine with its own home folders:
// the first start creates the default database and signs its user in, the second opens the same
// file again, and a file there that is not a database of this program is reported and left
// exactly as it was.
#include <gtest/gtest.h>

#include "HostProcess.h"

namespace benivo::testcore {
namespace {

using quorvane::testing::HostProcess;
using quorvane::testing::ProgramTest;
using quorvane::testing::ReadText;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

class CoreProgramTest : public ProgramTest {
 protected:
  fs::path Database() const { return home / "data" / "Benivo" / "benivo.bds"; }
  // Runs the program until it closes itself; its standard error.
  std::string Run(const std::string& name) {
    HostProcess program(home, name, "2");
    EXPECT_EQ(program.WaitExit(60s), 0) << program.Stderr();
    return program.Stderr();
  }
  static std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

TEST_F(CoreProgramTest, FirstStartCreatesTheDatabaseAndTheSecondOpensIt) {
  const std::string first = Run("first");
  EXPECT_NE(first.find("PROVIDER:Created the default database " + Database().string()), std::string::npos) << first;
  EXPECT_NE(first.find("PROVIDER:Signed in to " + Database().string()), std::string::npos) << first;
  EXPECT_NE(first.find("startpage.htm"), std::string::npos) << first;
  ASSERT_TRUE(fs::exists(Database()));

  const std::string second = Run("second");
  EXPECT_EQ(second.find("Created the default database"), std::string::npos) << second;
  EXPECT_NE(second.find("PROVIDER:Signed in to " + Database().string()), std::string::npos) << second;
  EXPECT_NE(second.find("startpage.htm"), std::string::npos) << second;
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
    const std::string err = Run(c.name);
    EXPECT_NE(err.find("could not be opened"), std::string::npos) << err;
    EXPECT_NE(err.find("The file was left as it is."), std::string::npos) << err;
    EXPECT_EQ(err.find("Signed in to"), std::string::npos) << err;
    EXPECT_EQ(Bytes(Database()), c.content);
  }
}

}  // namespace
}  // namespace benivo::testcore
