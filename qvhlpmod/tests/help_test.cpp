// The help library and the help module's answers: documents read into topics (safe to show),
// the folders read in title order, the word search, and the pane's content for each help path
// over the topics that come with the program.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "qvhlpmod/HelpLibrary.h"
#include "qvhlpmod/HelpModule.h"
#include "qvfsl/qvfsl.h"

namespace qvhlpmod {
namespace {

namespace fs = std::filesystem;

// The file-system library the help module reads its folders through, made by its ProgID.
com::Variant FileSystem() {
  // The initialiser of a local static runs once in the process, on the first call, so the classes
  // are registered before the first object is made and later tests don't register them again.
  static const bool registered = [] {
    qvfsl::RegisterFileSystemClasses(com::ClassRegistry::Instance());
    return true;
  }();
  (void)registered;
  return com::Variant(com::ClassRegistry::Instance().CreateObject("QVFSL.FileSystemLib"));
}

// The ids keep the order of the search result, so comparing them checks the ranking as well as
// which topics were found. The pointers are read without a null check, and the library they came
// from must still be alive.
std::vector<std::string> Ids(const std::vector<const HelpTopic*>& topics) {
  std::vector<std::string> ids;
  for (const HelpTopic* t : topics) ids.push_back(t->id);
  return ids;
}

// Each test gets its own temporary folder, emptied before and removed after, so a topic written by
// one test can't turn up in another's library.
class HelpFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("qvhlpmod-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                        "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An interrupted run may have left a folder of the same name, and its files would be read as
    // extra topics. Removing a path that doesn't exist does nothing.
    fs::remove_all(root);
    // The two names differ only in letter case; where the file system tells them apart, they are
    // two folders that can each hold a gifts topic.
    fs::create_directories(root / "Help");
    fs::create_directories(root / "help");
  }
  void TearDown() override { fs::remove_all(root); }
  // The path is relative to the root and its folder must exist, since a stream creates none. The
  // temporary stream closes at the end of the statement, so the text is on disk before a library
  // reads it.
  void Write(const fs::path& file, const std::string& text) { std::ofstream(root / file) << text; }
  fs::path root;
};

TEST(HelpTopic, ReadsTitleAndBodyWithoutScripts) {
  // Bodies are compared exactly. In the last row the script and iframe go whole, the image keeps
  // its src but loses its handler, and the script link stays as a link to "#".
  struct Case {
    const char* name;
    const char* html;
    const char* title;
    const char* body;
  } cases[] = {
      {"title element", "<html><head><title> Gift  Aid </title></head><body><p>Claim it.</p></body></html>", "Gift Aid",
       "<p>Claim it.</p>"},
      {"first heading without a title", "<body><h1>Funds</h1><h1>Other</h1></body>", "Funds", "<h1>Funds</h1><h1>Other</h1>"},
      {"the id without either", "<p>Plain</p>", "topic", "<p>Plain</p>"},
      {"scripts, handlers and script links taken out",
       "<body><p onclick=\"steal()\">A</p><script>steal()</script><img src=x onerror=steal()>"
       "<a href=\"javascript:steal()\">B</a><iframe src=\"http://x\"></iframe></body>",
       "topic", "<p>A</p><img src=x><a href=\"#\">B</a>"},
  };
  for (const Case& c : cases) {
    // The first argument is the id, which becomes the title when the text has neither a title
    // element nor a heading.
    const HelpTopic topic = ReadTopic("topic", c.html);
    EXPECT_EQ(topic.title, c.title) << c.name;
    EXPECT_EQ(topic.body, c.body) << c.name;
  }
}

TEST_F(HelpFolder, ReadsBothFoldersInTitleOrderAndSearchesEveryWord) {
  // The bodies hold "gift" three times here, twice in funds and once, within "gifts", in addin,
  // which gives the order expected for that search.
  Write("Help/gifts.htm", "<title>Recording Gifts</title><body>A gift is recorded with its fund. Gift gift.</body>");
  Write("Help/funds.html", "<title>Funds</title><body>Every gift goes to a fund; a gift may be split.</body>");
  Write("Help/notes.txt", "<title>Not help</title>");
  Write("help/addin.qvc", "<title>Events Add-in</title><body>Events and their gifts.</body>");
  Write("help/GIFTS.htm", "<title>A second gifts topic</title>");  // the id came first in Help
  // The folder order matters: Help comes first, so its gifts.htm wins over GIFTS.htm. The third
  // folder doesn't exist and must be passed over without an error.
  const HelpLibrary library(FileSystem(), {root.string() + "\\Help", root.string() + "\\help", root.string() + "\\missing"});

  std::vector<std::string> titles;
  for (const HelpTopic& t : library.Topics()) titles.push_back(t.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"Events Add-in", "Funds", "Recording Gifts"}));
  // Ids are found in any letter case. The assertion ends the test here on null, before the next
  // line reads through the pointer.
  ASSERT_NE(library.Find("Gifts"), nullptr);
  EXPECT_EQ(library.Find("Gifts")->title, "Recording Gifts");
  EXPECT_EQ(library.Find("notes"), nullptr);

  // Words are joined by "and": addin has gifts but no fund, so the second search drops it. A query
  // left with no words finds nothing, not every topic.
  const std::map<std::string, std::vector<std::string>> searches = {
      {"gift", {"gifts", "funds", "addin"}},  // most occurrences first
      {"GIFT fund", {"gifts", "funds"}},      // every word, in any letter case
      {"the gift and a fund", {"gifts", "funds"}},  // stop words are no search words
      {"gift payroll", {}},
      {"the and", {}},
      {"  ", {}},
  };
  for (const auto& [query, ids] : searches) EXPECT_EQ(Ids(library.Search(query)), ids) << query;
}

TEST_F(HelpFolder, AnEmptyLibraryStillAnswersEveryRequest) {
  const HelpLibrary library(FileSystem(), {root.string() + "\\Help"});
  // Every query value reads as empty, so the search has no words and the context no task.
  auto none = [](const std::string&) { return std::string(); };
  EXPECT_NE(HelpModuleStub::ContentFor(library, "/contents", none).find("No help topics are installed yet."),
            std::string::npos);
  EXPECT_NE(HelpModuleStub::ContentFor(library, "/search", none).find("No help topics were found"), std::string::npos);
  EXPECT_NE(HelpModuleStub::ContentFor(library, "/context", none).find("There is no help for this page yet."),
            std::string::npos);
}

TEST(HelpModule, AnswersEachHelpPathFromTheProgramsTopics) {
  const HelpLibrary library(FileSystem(), {QVHLPMOD_TOPICS});
  ASSERT_GE(library.Topics().size(), 4u);
  // A topic without a title takes its id as one, so equal values show that the title is missing.
  for (const HelpTopic& topic : library.Topics()) EXPECT_NE(topic.title, topic.id) << topic.id << " has no title";
  // All texts in shows must be in the page. The zebra row checks that the query comes back
  // escaped, and the last row has no query values, so its topic must come from the path alone.
  struct Case {
    const char* path;
    std::map<std::string, std::string> query;
    std::vector<const char*> shows;
    const char* absent;
  } cases[] = {
      {"/contents", {}, {"Table of Contents", "ShowDocument('help-pane')", ">Using Help</a>", ">Signing In and Out</a>"}, nullptr},
      {"/search", {{"query", "sign in"}}, {"Search Results for &quot;sign in&quot;", "ShowDocument('signout')"}, "help-pane'"},
      {"/search", {{"query", "<b>zebra</b>"}}, {"No help topics were found for &quot;&lt;b&gt;zebra&lt;/b&gt;&quot;."}, "<b>zebra"},
      {"/open-document", {{"key", "help/more"}}, {"Getting More Help", "Contact Us"}, nullptr},
      {"/open-document", {{"id", "help-pane"}}, {"Hide Help"}, nullptr},
      {"/open-document", {{"key", "help/nothing"}}, {"This help topic is not installed.", "ShowHelpContents()"}, nullptr},
      {"/context", {{"task", "/startpage"}, {"module", "provider"}}, {"The Start Page"}, nullptr},
      {"/context", {{"task", "/get-data"}, {"module", "provider"}}, {"There is no help for this page yet."}, nullptr},
      {"/benivo/signout", {}, {"Sign Out"}, nullptr},
  };
  for (const Case& c : cases) {
    const std::string html = HelpModuleStub::ContentFor(library, c.path, [&](const std::string& name) {
      auto it = c.query.find(name);
      return it == c.query.end() ? std::string() : it->second;
    });
    for (const char* text : c.shows) EXPECT_NE(html.find(text), std::string::npos) << c.path << ": " << text << "\n" << html;
    // Null means the row has nothing to rule out; it must not reach find, which needs a real
    // string.
    if (c.absent) {
      EXPECT_EQ(html.find(c.absent), std::string::npos) << c.path << ": " << c.absent;
    }
  }
}

TEST(HelpModule, KnowsTheStopWordsInAnyCase) {
  for (const char* word : {"the", "AND", "Of"}) EXPECT_TRUE(IsStopWord(word)) << word;
  // The empty word is not a stop word either.
  for (const char* word : {"gift", "donor", ""}) EXPECT_FALSE(IsStopWord(word)) << word;
}

}  // namespace
}  // namespace qvhlpmod
