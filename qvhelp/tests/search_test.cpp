// The help search: the help module's queries over built help, documents read back, the group
// opened once, group files, and the failures each member answers.
#include <gtest/gtest.h>
#include <unistd.h>

#include "helpfixture.h"
#include "idb/Synonyms.h"

namespace {

using Strings = std::vector<std::string>;

// Two pages in one file, so the record of the second starts in the middle of a.qvc.
const std::string kDonorPages =
    HelpPage("donors", "donor gift", "XXX1XXX", "Adding a donor", "Enter the donor's name and address.") +
    HelpPage("donors", "merge", "XXX2XXX", "Merging donors", "Two donor records become one.");
// Has "donor" in its content but not in its title or keywords, which puts it last in the weighted
// donor query.
const std::string kEventPage =
    HelpPage("events", "event", "XXX3XXX", "Planning an event", "An event has guests and a donor list.");
const std::string kReportPages = HelpPage("reports", "report", "XXX4XXX", "Printing reports", "Reports list every gift.") +
                                 "<html><module>reports</module><content>Untitled gift text</content></html>";

// GoogleTest constructs a new fixture for each test, so a test has its own folder and a search
// object that has not opened a database yet.
class HelpSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("a.qvc", kDonorPages);
    dir.Write("b.qvc", kEventPage);
    dir.Write("c.qvc", kReportPages);
    // A failed build ends SetUp with a fatal failure, and GoogleTest then skips the test body.
    ASSERT_EQ(BuildHelp(dir), com::S_OK);
  }
  std::vector<Hit> Find(const std::string& query) {
    const auto answer = search->Execute(dir.File("qvp"), query);
    EXPECT_EQ(answer.hr, com::S_OK) << query;
    return Hits(answer.value.ToString());
  }
  // Searches for the first word of the title as a prefix ("Planning an event" becomes
  // title/Planning*), then compares whole titles, since other pages may share that word. Returns
  // an empty key when no title is equal, so callers check for it before use.
  std::string KeyOf(const std::string& title) {
    for (const Hit& h : Find("title/" + title.substr(0, title.find(' ')) + "*"))
      if (h.title == title) return h.key;
    return "";
  }
  std::string Read(const std::string& id) { return search->ReadDocument(dir.File("qvp"), id).value.ToString(); }

  // Members are destroyed in reverse order, so the search object goes before the folder that holds
  // its database.
  TempDir dir;
  com::ComPtr<qvhelp::CSearch> search = com::MakeObject<qvhelp::CSearch>();
};

TEST_F(HelpSearchTest, TheHelpModulesQueriesFindTheirPagesBestFirst) {
  // The weights set the order checked below: "Adding a donor" matches in keywords, title and
  // content, "Merging donors" in title and content, and the event page in content alone. The same
  // shape is used for "gift", and the two joined by "and" leave the one page that has both words.
  const std::string donor = "keywords/donor*:5 or title/donor*:4 or content/donor*:1";
  const std::string gift = "keywords/gift*:5 or title/gift*:4 or content/gift*:1";
  struct Case {
    std::string query;
    Strings titles;
  } cases[] = {
      {"task/XXX3XXX:3", {"Planning an event"}},
      {"module/donors", {"Adding a donor", "Merging donors"}},
      {"task/XXX4XXX:3 and module/reports", {"Printing reports"}},
      {donor, {"Adding a donor", "Merging donors", "Planning an event"}},
      {"(" + donor + ") and (" + gift + ")", {"Adding a donor"}},
      // A page without a title shows its file name.
      {"content/untitled", {"c.qvc"}},
      {"nothing", {}},
  };
  // Titles are compared as a list, so a wrong order fails as well as a wrong set.
  for (const Case& c : cases) EXPECT_EQ(Titles(Find(c.query)), c.titles) << c.query;
}

TEST_F(HelpSearchTest, ExecuteRefusesWhatItCannotRun) {
  // No query at all, an operator without its right or left operand, and a parenthesis left open.
  for (const char* query : {"", "a AND", "AND a", "(a"}) {
    const auto answer = search->Execute(dir.File("qvp"), query);
    EXPECT_EQ(answer.hr, com::E_UNEXPECTED) << query;
    // A refused query leaves the value empty, while a query without hits answers S_OK and an empty
    // string.
    EXPECT_TRUE(answer.value.IsEmpty()) << query;
  }
  EXPECT_EQ(search->Execute(dir.File("nosuch"), "donor").hr, com::E_UNEXPECTED);
  // Windows-style paths name the same database.
  std::string backslashed = dir.File("qvp");
  std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
  // Needs a new object: the fixture's own has already opened the database and would answer from it
  // without trying this path.
  EXPECT_EQ(Titles(Hits(com::MakeObject<qvhelp::CSearch>()->Execute(backslashed, "task/XXX3XXX:3").value.ToString())),
            Strings{"Planning an event"});
}

TEST_F(HelpSearchTest, ReadDocumentAnswersTheRecordOrAMessage) {
  const std::string event = KeyOf("Planning an event"), merging = KeyOf("Merging donors");
  ASSERT_FALSE(event.empty());
  ASSERT_FALSE(merging.empty());
  // A comma list answers its first key alone. "0:" names the single member and "1:" names none.
  // The message repeats the id as it was given, so an empty id leaves two spaces in a row.
  struct Case {
    std::string id, text;
  } cases[] = {
      {event, kEventPage},
      {event + "," + merging, kEventPage},
      {"0:" + event, kEventPage},
      {"1:" + event, "ERROR: Record 1:" + event + " not found.\n"},
      {"nosuch", "ERROR: Record nosuch not found.\n"},
      {"", "ERROR: Record  not found.\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Read(c.id), c.text) << c.id;
  const std::string second = search->ReadDocument(dir.File("qvp"), merging).value.ToString();
  // Searching from position 1 skips the "<html>" that opens the first page, so the expected text
  // runs from the second page to the end of the file.
  EXPECT_EQ(second, kDonorPages.substr(kDonorPages.find("<html>", 1)));
  const auto missing = com::MakeObject<qvhelp::CSearch>()->ReadDocument(dir.File("gone"), "1");
  // A missing database is told in the text with S_OK here, where Execute answers E_UNEXPECTED.
  EXPECT_EQ(missing.hr, com::S_OK);
  EXPECT_EQ(missing.value.ToString(), "The specified database was not found: " + dir.File("gone") + "\n");
}

TEST_F(HelpSearchTest, AnObjectKeepsItsFirstDatabase) {
  TempDir other;
  other.Write("x.qvc", HelpPage("other", "pear", "XXX9XXX", "Pears", "Only pears here."));
  ASSERT_EQ(BuildHelp(other), com::S_OK);
  // This first call ties the object to the fixture's database.
  EXPECT_EQ(Titles(Find("task/XXX3XXX:3")), Strings{"Planning an event"});
  // The second database exists, so the call runs, on the first one.
  EXPECT_EQ(Titles(Hits(search->Execute(other.File("qvp"), "task/XXX3XXX:3").value.ToString())),
            Strings{"Planning an event"});
  // "pear" stands in the second database alone, so no hits means the first was searched.
  EXPECT_EQ(Hits(search->Execute(other.File("qvp"), "pear").value.ToString()).size(), 0u);
  auto fresh = com::MakeObject<qvhelp::CSearch>();
  // The same path and query find the page on a new object, so the empty answer above comes from
  // the object and not from the database.
  EXPECT_EQ(Titles(Hits(fresh->Execute(other.File("qvp"), "pear").value.ToString())), Strings{"Pears"});
}

TEST_F(HelpSearchTest, AnIncompatibleDatabaseIsRefusedAndNotKept) {
  std::string info = ReadAll(dir.File("qvp.dbi"));
  // Keeps the file's length. If "+7" were not there, find would return npos and replace would
  // throw, so the test cannot pass on an unchanged file.
  info.replace(info.find("+7"), 2, "+6");
  dir.Write("qvp.dbi", info);
  EXPECT_EQ(search->Execute(dir.File("qvp"), "donor").hr, com::E_UNEXPECTED);
  // No group is held after the refusal, so the read below tries the database again and gives its
  // own message.
  EXPECT_EQ(search->GetGroup(), nullptr);
  EXPECT_EQ(Read("1"), "ERROR: The specified database is not compatible with this version of Duvo.\n");
}

TEST_F(HelpSearchTest, ASynonymDictionaryBesideTheDatabaseDoesNotWidenTheQuery) {
  const STRING folder(dir.Path().c_str());
  // The temporary object is made for what its constructor does, which is to write the dictionary
  // qvp.spx from the definitions.
  SYNONYMS(STRING(dir.Write("defs.txt", "event=donor\n").c_str()), folder, STRING("qvp"));
  ASSERT_TRUE(Exists(dir.File("qvp.spx")));
  // Widened by the dictionary, the query would also find "Adding a donor", whose keywords hold
  // "donor".
  EXPECT_EQ(Titles(Find("keywords/event")), Strings{"Planning an event"});
}

// An empty database name is the database DEROZAV of the current folder.
TEST(HelpDefaultDatabaseTest, AnEmptyNameIsDerozavInTheCurrentFolder) {
  TempDir work;
  char previous[4096];
  ASSERT_TRUE(getcwd(previous, sizeof previous));
  // The current folder belongs to the whole process, so it is saved first and put back at the end
  // for the tests that follow.
  ASSERT_EQ(chdir(work.Path().c_str()), 0);
  auto search = com::MakeObject<qvhelp::CSearch>();
  // Nothing is built yet, so both calls fail. The failure is not kept: the same object finds the
  // database once it exists.
  EXPECT_EQ(search->Execute("", "apple").hr, com::E_UNEXPECTED);
  EXPECT_EQ(search->ReadDocument("", "1").value.ToString(), "The specified database was not found: DEROZAV\n");
  work.Write("a.qvc", HelpPage("m", "apple", "XXX1XXX", "Apples", "apple text"));
  // The name is spelled out because the index builder refuses an empty one.
  ASSERT_EQ(com::MakeObject<qvhelp::CIndex>()->Execute("DEROZAV", "*.qvc").hr, com::S_OK);
  EXPECT_TRUE(Exists(work.File("DEROZAV.dbi")));
  const std::vector<Hit> hits = Hits(search->Execute("", "apple").value.ToString());
  ASSERT_EQ(Titles(hits), Strings{"Apples"});
  EXPECT_EQ(search->ReadDocument("", hits[0].key).value.ToString(),
            HelpPage("m", "apple", "XXX1XXX", "Apples", "apple text"));
  ASSERT_EQ(chdir(previous), 0);
}

// Runs in a folder of its own: group lines without a folder live beside the group file, others
// are taken from the current folder.
TEST(HelpGroupTest, AGroupFileOfFourLinesOpensTwoDatabases) {
  TempDir work;
  char previous[4096];
  ASSERT_TRUE(getcwd(previous, sizeof previous));
  ASSERT_EQ(chdir(work.Path().c_str()), 0);
  std::filesystem::create_directories(work.File("groups/pages"));
  std::filesystem::create_directories(work.File("sub/pages"));
  // The temporary stream closes at the end of the statement, so the page is on disk before the
  // build reads it.
  std::ofstream(work.File("groups/pages/a.qvc")) << HelpPage("m", "apple", "XXX1XXX", "Apples", "apple text");
  std::ofstream(work.File("sub/pages/b.qvc")) << HelpPage("m", "pear", "XXX2XXX", "Pears", "pear and apple text");
  auto index = com::MakeObject<qvhelp::CIndex>();
  ASSERT_EQ(index->Execute(work.File("groups/a"), work.File("groups/pages/*.qvc")).hr, com::S_OK);
  ASSERT_EQ(index->Execute(work.File("sub/b"), work.File("sub/pages/*.qvc")).hr, com::S_OK);
  // "a" has no folder and means groups/a. The comment line and the blank line name nothing.
  // "sub\b" has a folder, so it is taken from the current one as sub/b, with the spaces and
  // comment after it dropped; beside the group file there is no such database.
  std::ofstream(work.File("groups/both.vdb")) << "a\n   # only a comment\n\nsub\\b   # the second\n";

  auto search = com::MakeObject<qvhelp::CSearch>();
  const std::vector<Hit> hits = Hits(search->Execute(work.File("groups/both"), "apple").value.ToString());
  ASSERT_NE(search->GetGroup(), nullptr);
  ASSERT_EQ(search->GetGroup()->GetCount(), 2);
  STRING stem;
  // Index 1 is the second name in the file, since the skipped lines take no position. Its stem
  // comes back with the full path and forward slashes.
  search->GetGroup()->GetDatabase(1)->GetFileStem(&stem);
  EXPECT_EQ(stem.Str(), work.File("sub/b"));
  // One hit from each member; equal scores leave their order open.
  ASSERT_EQ(hits.size(), 2u);
  const Hit& pears = hits[0].title == "Pears" ? hits[0] : hits[1];
  EXPECT_EQ(pears.title, "Pears");
  // The prefix picks the second member; a bare key would be looked up in member 0, which holds the
  // apple page.
  EXPECT_EQ(search->ReadDocument(work.File("groups/both"), "1:" + pears.key).value.ToString(),
            HelpPage("m", "pear", "XXX2XXX", "Pears", "pear and apple text"));
  ASSERT_EQ(chdir(previous), 0);
}

// An empty group file names no database: searches find nothing and every record is missing.
TEST(HelpGroupTest, AnEmptyGroupFileHoldsNoDatabase) {
  TempDir work;
  std::ofstream(work.File("none.vdb")) << "";
  auto search = com::MakeObject<qvhelp::CSearch>();
  const auto answer = search->Execute(work.File("none"), "apple");
  // A group without members counts as compatible, so the search runs and gives no hits where a
  // missing database would be refused.
  EXPECT_EQ(answer.hr, com::S_OK);
  EXPECT_EQ(answer.value.ToString(), "");
  ASSERT_NE(search->GetGroup(), nullptr);
  EXPECT_EQ(search->GetGroup()->GetCount(), 0);
  EXPECT_EQ(search->ReadDocument(work.File("none"), "7").value.ToString(), "ERROR: Record 7 not found.\n");
}

}  // namespace
