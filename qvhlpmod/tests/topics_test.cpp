// The help that comes with the program: every topic the table of contents names is there and
// says how to do its task (steps, links that lead to topics), the pages the program shows have
// their context help, and a search for a task's words finds its topic first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>

#include "fakehost.h"
#include "qvhlpmod/HelpTopics.h"

namespace qvhlpmod::testing {
namespace {

// Read once, at the first call, and kept for the whole run. Pointers to its topics therefore stay
// valid and can be compared between loops and tests.
const HelpLibrary& Installed() {
  static const HelpLibrary library = ReadHelpFolder(QVHLPMOD_TOPICS);
  return library;
}

// Counts exact matches, moving on by one character after each. "<li>" does not match inside
// "</li>", so opening and closing tags can be counted apart; a tag with attributes is not counted
// as "<li>".
std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A word is a run of letters outside tags. "<b>Find</b> a donor" gives 3: the tag names are
// skipped, and a tag or any other character that is no letter ends a word. "it's" therefore counts
// as two.
std::size_t Words(const std::string& html) {
  std::size_t words = 0;
  bool inTag = false, inWord = false;
  for (char c : html) {
    if (c == '<') inTag = true;
    // The cast is needed because isalpha is undefined for negative values, which the bytes of
    // UTF-8 text can be where char is signed.
    const bool letter = !inTag && std::isalpha(static_cast<unsigned char>(c));
    if (letter && !inWord) ++words;
    inWord = letter;
    if (c == '>') inTag = false;
  }
  return words;
}

TEST(InstalledHelp, TheContentsNameTopicsThatExistAndSayHowToDoTheirTask) {
  const HelpLibrary& help = Installed();
  ASSERT_FALSE(help.contents.empty()) << "no table of contents in " << QVHLPMOD_TOPICS;
  // Holds addresses, not names. This works because both loops below go over the same library
  // object; with a copy of the topics no address would match.
  std::set<const HelpTopic*> named;
  for (const ContentsEntry& row : help.contents) {
    EXPECT_FALSE(row.caption.empty()) << "a contents row without a caption";
    // A row without a key is a branch, which has a caption but leads to no topic.
    if (row.key.empty()) continue;
    const HelpTopic* topic = FindHelpTopic(help.topics, row.key);
    // Asserted and not just expected, as the next line reads the topic's title through this
    // pointer.
    ASSERT_NE(topic, nullptr) << "the contents name " << row.key << ", which is no topic";
    EXPECT_EQ(row.caption, topic->title) << row.key;
    // insert tells in its second value whether the address was new, so two rows leading to the
    // same topic are caught even if their keys are spelled differently.
    EXPECT_TRUE(named.insert(topic).second) << row.key << " is named twice";
  }
  for (const HelpTopic& topic : help.topics) {
    const std::string key = topic.module + "/" + topic.fileName;
    SCOPED_TRACE(key);
    // The other direction: each topic has to be reached from the contents, except the page shown
    // when a lookup finds nothing.
    EXPECT_TRUE(named.count(&topic) || key == "help/missing") << "a topic the contents do not reach";
    EXPECT_FALSE(topic.tasks.empty());
    EXPECT_FALSE(topic.keywords.empty());
    // Real help, not a stub: steps in order (a numbered list of two or more), and more than a
    // sentence or two.
    EXPECT_GE(Count(topic.content, "<ol>"), 1u) << "no steps";
    EXPECT_GE(Count(topic.content, "<li>"), 2u) << "fewer than two steps";
    EXPECT_EQ(Count(topic.content, "<ol>") + Count(topic.content, "<ul>"),
              Count(topic.content, "</ol>") + Count(topic.content, "</ul>"));
    EXPECT_EQ(Count(topic.content, "<li>"), Count(topic.content, "</li>"));
    EXPECT_GE(Words(topic.content), 50u) << "a stub";
    // The heading must equal the title and stand at the very start. As the contents' captions are
    // compared with the title above, a topic bears one name in all three places.
    EXPECT_EQ(topic.content.rfind("<h3>" + topic.title + "</h3>", 0), 0u) << "the text does not open with the title";
    // Links are looked up by the same function as the contents' keys, so a link has to name both
    // module and file.
    for (const std::string& link : HelpLinks(topic.content))
      EXPECT_NE(FindHelpTopic(help.topics, link), nullptr) << "a link to " << link << ", which is no topic";
  }
}

TEST(InstalledHelp, ThePagesTheProgramShowsHaveTheirContextHelp) {
  // (module, the page's help key): the first pages, the toolbar buttons' pages, the records'
  // pages the help's steps lead to.
  const std::pair<const char*, const char*> pages[] = {
      {"provider", "firstuse-welcome"},    {"provider", "firstuse-identity"},  {"provider", "firstuse-updates"},
      {"provider", "firstuse-database"},   {"provider", "missing-info-database"}, {"provider", "signin-simple"},
      {"provider", "signout"},             {"provider", "startpage"},          {"provider", "choose-db-choose-db"},
      {"provider", "choose-db-wiz-choose-db"}, {"provider", "new-db-new-db"},   {"provider", "new-db-wiz-new-db"},
      {"provider", "new-db-wiz-contact"},  {"provider", "new-db-wiz-orginfo"}, {"provider", "new-db-wiz-start"},
      {"provider", "new-db-wiz-defaults"}, {"provider", "new-db-wiz-protect"}, {"provider", "new-db-wiz-protect-password"},
      {"provider", "new-db-wiz-yourdata"}, {"provider", "new-db-wiz-finish"},  {"provider", "new-db-instructions"},
      {"provider", "database-invalid"},   {"provider", "import-decide"},
      {"donor", "donor-overview"},         {"donor", "donor-view"},            {"donor", "details-donor"},
      {"donor", "fulledit-donor"},         {"donor", "mailing-center"},        {"donor", "manage-overview"},
      {"donation", "donation-overview"},   {"donation", "donation-view"},      {"donation", "fulledit-donation"},
      {"donation", "details-donation"},    {"donation", "details-pledge"},
      {"donation", "details-donation-recurring-profile"}, {"actions", "overview"}, {"sievra", "list-overview"},
      {"reports", "report-overview"},      {"memberships", "manage-memberships-process"}, {"grants", "grants-view"},
  };
  for (const auto& [module, task] : pages) {
    const auto& topics = Installed().topics;
    // A topic can serve several pages, so the key is looked for in its whole task list, and only
    // in the page's own module. A page without a match would get "Help Topic Not Found" as its
    // context help.
    const bool found = std::any_of(topics.begin(), topics.end(), [&](const HelpTopic& t) {
      return t.module == module && std::find(t.tasks.begin(), t.tasks.end(), task) != t.tasks.end();
    });
    EXPECT_TRUE(found) << module << "/" << task << " has no help";
  }
}

// The installed help in a help folder of its own, searched and opened through the module.
class InstalledHelpPages : public HelpModuleTest {
 protected:
  void SetUp() override {
    // Copied because indexing writes into the help folder, the INDEXED file for one; the installed
    // folder stays as it is. Files of other kinds are left behind, and the copies are complete
    // before the module gets the host.
    for (const auto& entry : fs::directory_iterator(QVHLPMOD_TOPICS))
      if (entry.path().extension() == ".qvc") fs::copy_file(entry.path(), host->HelpDir() / entry.path().filename());
    module->Attach(host);
  }
};

TEST_F(InstalledHelpPages, ASearchForATasksWordsFindsItsTopicFirst) {
  // These are words a user may type, not the titles. "printing labels" is searched as "print" and
  // "label", and in "add a donor" the "a" is dropped as too short. Only the first hit is fixed, so
  // new topics may add hits behind it, but keywords that push another topic to the front break a
  // case.
  const std::pair<const char*, const char*> searches[] = {
      {"recurring gift", "Recurring Gifts"},
      {"Recurring Gifts", "Recurring Gifts"},
      {"monthly gift profile", "Recurring Gifts"},
      {"printing labels", "Mailings: Letters, Labels and Envelopes"},
      {"add a donor", "Adding or Editing a Donor"},
      {"sign out", "Signing In and Out"},
      {"import a spreadsheet", "Importing Donors and Gifts"},
      {"pledge payments", "Pledges"},
      {"backup database", "The Start Page"},
      {"renew membership", "Memberships"},
  };
  for (const auto& [words, title] : searches) {
    const std::vector<std::string> hits = HitTitles(Page("/search", {{"query", words}}));
    // An empty list is turned into an empty title, so a search without hits fails with a readable
    // message instead of calling front() on nothing.
    EXPECT_EQ(hits.empty() ? std::string() : hits.front(), title) << words;
  }
  EXPECT_NE(Page("/search", {{"query", "zebra crossing"}}).find("No help found. Please rephrase your question."),
            std::string::npos);
}

TEST_F(InstalledHelpPages, ContextHelpFindsAPageAmongTheTasksOfItsTopic) {
  const struct {
    const char* module;
    const char* task;
    const char* title;
  } cases[] = {
      {"donation", "/details-donation-recurring-profile", "<h3>Recurring Gifts</h3>"},
      {"provider", "/new-db-wiz-protect", "<h3>Setting Up a New Database Step by Step</h3>"},
      {"provider", "/new-db-wiz-protect-password", "<h3>Setting Up a New Database Step by Step</h3>"},
      {"donor", "/donor-view", "<h3>Finding a Donor</h3>"},
      {"donor", "/no-such-page", "<h3>Help Topic Not Found</h3>"},
  };
  for (const auto& c : cases) {
    const std::string page = Page("/context", {{"module", c.module}, {"task", c.task}});
    EXPECT_NE(page.find(c.title), std::string::npos) << c.module << c.task << "\n" << page.substr(0, 300);
  }
}

TEST(HelpTopics, RecordsContentsRowsAndLinksAreRead) {
  // Three records in one text: a topic, the table of contents and a second topic. Each reader has
  // to pick out its own kind, so the contents record stands between the topics.
  const std::string file =
      HelpRecord("donor", "a", "first", "k", "First", "<p>See <a onclick=\"x.OpenDocument('donor/second')\">it</a>.</p>") +
      "<html><div style=\"display:none\"><module>table-of-contents</module></div><tr depth=\"1\"><td>4</td>"
      "<td colspan=3>Donors &amp; Gifts</td></tr><tr depth=\"2\" style=\"display:none\"><td></td><td colspan=2>"
      "<a onclick=\"qvml__Help().OpenDocument('donor/first'); return false\">First</a></td></tr></html>\n" +
      "<html><div style=\"display:none\"><module>donor</module><task>XXXbXXX XXXc-dXXX</task><filename>YYYsecond.qvpYYY"
      "</filename><title>Second</title></div><content>x</content></html>";
  const std::vector<HelpTopic> topics = ReadHelpTopics(file);
  // Two topics from three records: the contents record is not taken for a topic.
  ASSERT_EQ(topics.size(), 2u);
  EXPECT_EQ(topics[0].tasks, std::vector<std::string>{"a"});
  EXPECT_EQ(topics[0].fileName, "first");
  // The task field holds several marked names parted by a blank; the XXX marks are removed, while
  // the hyphen inside "c-d" stays.
  EXPECT_EQ(topics[1].tasks, (std::vector<std::string>{"b", "c-d"}));
  EXPECT_EQ(HelpLinks(topics[0].content), std::vector<std::string>{"donor/second"});
  // The extension in the key is optional, but the module is not: the same file name under
  // "donation" or without any module finds nothing.
  EXPECT_EQ(FindHelpTopic(topics, "donor/second.qvp"), &topics[1]);
  EXPECT_EQ(FindHelpTopic(topics, "donation/second"), nullptr);
  EXPECT_EQ(FindHelpTopic(topics, "second"), nullptr);
  const std::vector<ContentsEntry> rows = ReadContentsEntries(file);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].depth, 1);
  // The caption comes from the cell with the text, not from the "4" before it, and "&amp;" is read
  // back as "&".
  EXPECT_EQ(rows[0].caption, "Donors & Gifts");
  // This row has no link and so no key, which marks it as a branch. In the next row the key is the
  // argument of OpenDocument in the link, and the row is read although it is hidden.
  EXPECT_EQ(rows[0].key, "");
  EXPECT_EQ(rows[1].depth, 2);
  EXPECT_EQ(rows[1].caption, "First");
  EXPECT_EQ(rows[1].key, "donor/first");
}

}  // namespace
}  // namespace qvhlpmod::testing
