// Source files served as connections: which connection strings need it, the copy read back
// through the ADO layer with Jet statements the readers alone cannot run (WHERE, ORDER BY,
// a column list), the index made once, and the copy gone with the object.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "ado/catalog.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "com/error.h"
#include "fixtures.h"
#include "imports/served_source.h"
#include "testing/temp_dir.h"

namespace imports {
namespace {

namespace fx = fixtures;
using Strings = std::vector<std::string>;

// Runs a statement on a connection of its own and returns each row as one string, with fields
// joined by a bar. Null is spelled out, so it differs from empty text, and a number shows in its
// short form, 7 and not 7.0.
Strings Read(const ServedSource& served, const std::string& statement) {
  auto cn = com::MakeObject<ado::Connection>();
  cn->Open(served.ConnectionString(), std::string(), std::string(), std::int32_t{-1});
  com::Variant affected;
  auto rs = cn->Execute(statement, affected, com::Variant(std::int32_t{-1}));
  Strings out;
  for (; !rs->EOF_(); rs->MoveNext()) {
    std::string line;
    for (std::size_t c = 0; c < rs->FieldCount(); ++c) {
      const auto& v = rs->Value(c);
      line += (c ? "|" : "") + (v.IsNull() ? std::string("Null") : v.ToString());
    }
    out.push_back(line);
  }
  // Both are closed before returning, so that no open handle on the copy is left to outlive the
  // object that owns it.
  rs->Close();
  cn->Close();
  return out;
}

// googletest builds a new fixture for each test, so each one starts with a temporary folder of its
// own.
class Served : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  std::string P(const std::string& n) const { return (dir / n).string(); }
  std::string Jet(const std::string& file) const { return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + P(file); }
};

TEST_F(Served, WhichConnectionStringsNeedACopy) {
  // Created through the ADO layer itself, so this file is already in a form that the layer opens
  // without a copy.
  com::MakeObject<ado::Catalog>()->Create(Jet("document.bds"))->Close();
  // The content is no database, yet a copy is expected: the answer must not depend on reading the
  // file successfully.
  std::ofstream(dir / "old.mdb") << "not yet read";
  struct Case { std::string connection; bool serve; };
  const Case cases[] = {
      {Jet("document.bds"), false},
      {Jet("old.mdb"), true},
      {Jet("missing.mdb"), false},  // the ADO layer reports the missing file
      {Jet("book.xls") + ";Extended Properties=\"Excel 8.0;HDR=Yes\"", true},
      {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + dir.path().string() + ";Extended Properties=text", true},
      {"Provider=SQLOLEDB;Data Source=server;Initial Catalog=x", false},
  };
  // book.xls is never created and still expects true, whereas missing.mdb expects false. The
  // connection string is printed to show which case failed.
  for (const auto& c : cases) EXPECT_EQ(ServedSource::NeedsServing(c.connection), c.serve) << c.connection;
}

TEST_F(Served, EachKindOfFileAnswersJetStatements) {
  // Amounts above 5 leave Ada and O'Hara, in ascending order 7, 10.5. Serial 45293 is 2 January
  // 2024, so the date condition finds Bob alone: Ada is a day earlier and O'Hara has no date.
  fx::WriteXlsx(dir / "book.xlsx", {{"Gifts",
                                     {{std::string("Donor"), std::string("Amount"), std::string("Given")},
                                      {std::string("Ada"), 10.5, fx::DateSerial{45292}},
                                      {std::string("Bob"), 3.0, fx::DateSerial{45293}},
                                      {std::string("O'Hara"), 7.0, std::monostate{}}}}});
  // Only the first row meets both conditions: the second is inactive and the third has a Null
  // name.
  fx::WriteMdb(dir / "donors.mdb", "Donors", {{"Id", 4}, {"Name", 10}, {"Active", 1}},
               {{1.0, std::string("Ada"), true}, {2.0, std::string("Bob"), false}, {3.0, std::monostate{}, true}});
  // Binary mode keeps the line ends as written. The leading zero of 01234 would be lost if the
  // column were taken for numbers.
  std::ofstream(dir / "people.csv", std::ios::binary) << "Zip,Name\r\n01234,Ada\r\n,Bob\r\n";
  struct Case { std::string connection, statement; Strings rows; };
  const Case cases[] = {
      {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=" + P("book.xlsx") + ";Extended Properties=\"Excel 12.0 Xml;HDR=Yes\"",
       "SELECT [Donor],[Amount] FROM [Gifts$] WHERE Amount > 5 ORDER BY Amount", {"O'Hara|7", "Ada|10.5"}},
      {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=" + P("book.xlsx") + ";Extended Properties=\"Excel 12.0 Xml;HDR=Yes\"",
       "SELECT Donor FROM [Gifts$] WHERE Given = #1/2/2024#", {"Bob"}},
      {Jet("donors.mdb"), "SELECT [Id] FROM Donors WHERE Active = True AND Name IS NOT NULL", {"1"}},
      {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + dir.path().string() + ";Extended Properties=\"text;HDR=Yes\"",
       "SELECT Zip FROM [people#csv] WHERE Name = 'Ada'", {"01234"}},  // text stays text
  };
  for (const auto& c : cases) {
    // Stops the test here, so that no copy is made from a string that should not be served.
    ASSERT_TRUE(ServedSource::NeedsServing(c.connection));
    // Must live until Read has finished. Each case makes its own copy, which goes at the end of
    // the iteration.
    ServedSource served(c.connection);
    EXPECT_EQ(Read(served, c.statement), c.rows) << c.statement;
  }
}

TEST_F(Served, TheCopyIsReadOnlyAndGoesWithTheObject) {
  std::ofstream(dir / "people.csv", std::ios::binary) << "Name\r\nAda\r\n";
  const std::string text = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + dir.path().string() + ";Extended Properties=text";
  // Declared outside the block so that the path can still be examined after the object is gone.
  std::string copy;
  {
    ServedSource served(text);
    copy = served.ConnectionString();
    served.EnsureIndex("people#csv", "Name");
    served.EnsureIndex("PEOPLE#CSV", "name");  // once
    // Finding exactly one index shows that the second call, which differs only in case, added
    // nothing.
    EXPECT_EQ(Read(served, "SELECT name FROM sqlite_master WHERE type = 'index'"), (Strings{"people#csv.ix1"}));  // indexes are named within their table
    served.EnsureIndex("nothing", "Name");     // left to the statement that reads it
    auto cn = com::MakeObject<ado::Connection>();
    cn->Open(copy, std::string(), std::string(), std::int32_t{-1});
    com::Variant affected;
    // The deletion has to fail, and the query after it checks that the row is still there.
    EXPECT_THROW(cn->Execute("DELETE FROM [people#csv]", affected, com::Variant(std::int32_t{-1})), com::ComError);
    cn->Close();
    EXPECT_EQ(Read(served, "SELECT Name FROM [people#csv] WHERE Name = 'Ada'"), (Strings{"Ada"}));
  }
  // Skips the 12 characters of "Data Source=" and takes the rest, so the path must be the last
  // item of the string.
  const auto file = copy.substr(copy.find("Data Source=") + 12);
  // Tests the folder and not just the file, as the folder made for the copy has to go too.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(file).parent_path()));
  std::ofstream(dir / "bad.mdb") << "not a database";
  // The error must come from the constructor, before any statement is run.
  EXPECT_THROW(ServedSource(Jet("bad.mdb")), com::ComError);
}


// The copies programs that ended left in the temporary folder go (a killed import's copy of the
// source's rows); a running program's, an earlier form's copy younger than a day and other
// folders stay.
TEST_F(Served, CopiesThatEndedProgramsLeftGoAndTheOthersStay) {
  // A folder inside the test's own, so the clean-up never runs over the machine's real temporary
  // folder.
  const std::filesystem::path temp = dir / "tmp";
  std::filesystem::create_directories(temp);
  const char* before = std::getenv("TMPDIR");
  // Copied at once, because setenv may invalidate the pointer from getenv. Later `before` is only
  // compared with null, to tell an unset variable from an empty one.
  const std::string saved = before ? before : "";
  ::setenv("TMPDIR", temp.c_str(), 1);
  // Yields the id of a process that has surely ended. waitpid matters: until the child is reaped,
  // its id still counts as existing. _exit keeps the child from running the test program's exit
  // handlers.
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ::waitpid(ended, nullptr, 0);
  // A name with a process id is judged by whether that process runs, one without by its age. An id
  // too large to be a process id leaves the folder alone, and so does another prefix, however old.
  const struct {
    std::string name;
    bool old, stays;
  } cases[] = {
      {"benivo-import-" + std::to_string(ended) + "-a1b2c3", false, false},
      {"benivo-import-" + std::to_string(::getpid()) + "-d4e5f6", false, true},
      {"benivo-import-Q1w2E3", false, true},
      {"benivo-import-Z9y8X7", true, false},
      {"benivo-import-99999999999999999999-x", false, true},
      {"other-folder", true, true},
  };
  for (const auto& c : cases) {
    std::filesystem::create_directories(temp / c.name);
    std::ofstream(temp / c.name / "source.bds") << "rows";
    // Set after the file is written, since creating a file in the folder renews the folder's time.
    // 48 hours is well past the one-day limit.
    if (c.old)
      std::filesystem::last_write_time(temp / c.name, std::filesystem::file_time_type::clock::now() - std::chrono::hours(48));
  }
  ServedSource::RemoveLeftCopies();
  for (const auto& c : cases) EXPECT_EQ(std::filesystem::exists(temp / c.name), c.stays) << c.name;
  // The variable belongs to the whole process, so later tests would otherwise use a deleted
  // folder. EXPECT_EQ does not end the test, so this runs after a failed case too.
  if (before) ::setenv("TMPDIR", saved.c_str(), 1);
  else ::unsetenv("TMPDIR");
}

}  // namespace
}  // namespace imports
