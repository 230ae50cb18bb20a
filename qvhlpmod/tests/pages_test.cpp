// The help pages over a built help folder: the search page with its hits and its texts escaped,
// documents by file name, key and task with the "missing" fallback, context help, the table of
// contents, and GetDocument.
#include <gtest/gtest.h>

#include <algorithm>

#include "fakehost.h"
#include "qvhlpmod/HelpModule.h"
#include "qvhlpmod/PageFrame.h"
#include "com/registry.h"

namespace qvhlpmod::testing {
namespace {

// Arguments run module, task, file name, keywords, title, content. The word "donor" is in the
// first record's keywords, title and content, but only in the title and content of the second, and
// the ranking expected below rests on that difference.
const std::string kDonorHelp =
    HelpRecord("donor", "donor-overview", "donor-overview", "donor list", "The Donor List", "<p>Find a donor by name.</p>") +
    HelpRecord("donor", "details-donor", "details-donor", "record gift", "A Donor Record", "<p>The gifts of a donor.</p>");
const std::string kDonationHelp =
    HelpRecord("donation", "labels", "labels", "print label", "Printing Labels", "<p>Labels for a mailing.</p>");
// The fallback record, module "help" and task "missing". A lookup that names a module and a
// document but finds none shows this text; with help.qvc emptied, the lookup ends in "Document was
// not found." instead.
const std::string kMissing = HelpRecord("help", "missing", "missing", "missing", "Help Topic Not Found", "<p>No help yet.</p>");
// Two rows: a branch at depth 1 and, hidden under it, a topic at depth 2. The contents test cuts
// this text at "<html>" and "</html>", so it has to start with the one and hold the other once.
const std::string kContents =
    "<html><div style=\"display:none\"><module>table-of-contents</module></div><tr depth=\"1\"><td><span>4</span></td>"
    "<td>Donors</td></tr><tr depth=\"2\" style=\"display:none\"><td></td><td><span></span></td><td>The Donor List</td></tr></html>\n";

class HelpPagesTest : public HelpModuleTest {
 protected:
  // The files are written before the module gets the host, but no index is built here: the first
  // request that searches does that, and a test that counts shown pages or reindexings has to
  // allow for it.
  void SetUp() override {
    host->Write("donor.qvc", kDonorHelp);
    host->Write("donation.qvc", kDonationHelp);
    host->Write("help.qvc", kMissing);
    host->Write("contents.qvc", kContents);
    module->Attach(host);
  }
};

TEST_F(HelpPagesTest, TheFirstSearchIndexesOnceAndTheHitsComeBestFirst) {
  // The first search shows at least two pages, the wait notice and then the result, so the notice
  // is looked for at the front of what was shown.
  Page("/search", {{"query", "donor"}});
  ASSERT_GE(host->shown.size(), 2u);
  EXPECT_EQ(host->shown.front(), PageHeader("Help") + "<br><br>Updated help has been found. Please wait while the help files are loaded...");
  EXPECT_TRUE(fs::exists(host->HelpDir() / "INDEXED"));
  EXPECT_EQ(host->reindexes, 1);
  // Exactly one switch off followed by one switch on. A missing second entry would mean that the
  // pane was left without redrawing.
  EXPECT_EQ(host->redrawing, (std::vector<bool>{false, true}));

  // "gifts" is stemmed to "gift", which the second donor record has among its keywords "record
  // gift" and as the start of "gifts" in its content. "zebra" is in no record and gives the empty
  // result.
  struct Case {
    const char* query;
    std::vector<std::string> titles;
  } cases[] = {
      {"donor", {"The Donor List", "A Donor Record"}},  // a keyword weighs more than content
      {"printing labels", {"Printing Labels"}},
      {"gifts", {"A Donor Record"}},
      {"zebra", {}},
  };
  // With the index in place each search shows one page only, so a second page here would be the
  // wait notice of another indexing.
  for (const Case& c : cases) {
    const std::string page = Page("/search", {{"query", c.query}});
    EXPECT_EQ(host->shown.size(), 1u) << "indexed again for " << c.query;
    EXPECT_EQ(HitTitles(page), c.titles) << c.query;
    EXPECT_EQ(page.rfind(PageHeader(std::string("Search Terms: \"") + c.query + "\""), 0), 0u) << c.query;
    // Compared as two truth values, so the notice must be there when no title is expected and must
    // be absent when there are hits.
    EXPECT_EQ(page.find("No help found. Please rephrase your question.") != std::string::npos, c.titles.empty()) << c.query;
  }
  EXPECT_EQ(host->reindexes, 1);
}

TEST_F(HelpPagesTest, HostileSearchesAnswerHitsOrNoHelpFoundNeverAnError) {
  for (const char* query : {"print near label", "((", "\"", "a AND", "&& ||", "x:y/z", "\\';alert(1);//",
                            "label andnot print", "the and of", "*", "{", "donor:5)"}) {
    const std::string page = Page("/search", {{"query", query}});
    EXPECT_TRUE(!HitTitles(page).empty() || page.find("No help found. Please rephrase your question.") != std::string::npos)
        << query;
    // The footer at the very end shows that the page was written to its end. A page shorter than
    // the footer makes substr throw, which fails the test too.
    EXPECT_EQ(page.substr(page.size() - PageFooter().size()), PageFooter()) << query;
  }
}

// A host whose search service cannot be had: a page that searches ends its navigation with
// that error and shows no "No help found." in its place.
struct NoSearchHost : FakeHost {
  // Just this one ProgID is refused; other objects still come from FakeHost, so a failure seen by
  // the test stems from the search service alone.
  com::Variant CreateObject(const std::string& progId) override {
    if (progId == "QVHELP.Search") com::Raise(429, "App", "ActiveX component can't create object");
    return FakeHost::CreateObject(progId);
  }
};

// Blank means spaces here. "" and three spaces give a page without a search, while a tab or a line
// break counts as text, is searched for and ends in the notice. In both cases the page is complete
// down to its footer.
TEST_F(HelpPagesTest, OnlyBlanksAreNoSearchText) {
  struct Case {
    const char* query;
    bool searched;
  } cases[] = {{"", false}, {"   ", false}, {"\t", true}, {" \r\n ", true}};
  for (const Case& c : cases) {
    const std::string page = Page("/search", {{"query", c.query}});
    EXPECT_EQ(page.find("No help found. Please rephrase your question.") != std::string::npos, c.searched) << c.query;
    EXPECT_EQ(page.substr(page.size() - PageFooter().size()), PageFooter()) << c.query;
  }
}

TEST(HelpSearchFailure, ASearchTheServiceRefusesIsTheNavigationsError) {
  // The contents and a document page are looked up through the search service as well, so all
  // three routes have to report its refusal.
  for (const char* path : {"/search", "/contents", "/donor/donor-overview"}) {
    SCOPED_TRACE(path);
    auto host = std::make_shared<NoSearchHost>();
    host->Write("donor.qvc", kDonorHelp);
    auto module = com::MakeObject<HelpModuleStub>();
    module->Attach(host);
    host->query = {{"query", "donor"}};
    bool saveTask = true;
    EXPECT_TRUE(com::Failed(module->Navigate(path, saveTask)));
    // Pages shown before the failure, such as the wait notice, are allowed. The three texts are
    // not, because they would pass off a failed search as an empty result.
    for (const std::string& page : host->shown) {
      EXPECT_EQ(page.find("No help found."), std::string::npos);
      EXPECT_EQ(page.find("No table of contents found."), std::string::npos);
      EXPECT_EQ(page.find("Document was not found."), std::string::npos);
    }
  }
}

TEST_F(HelpPagesTest, EveryTextPutIntoThePaneIsEscaped) {
  // Characters that would end the title's markup or the link's script string; "label" finds a hit.
  const std::string search = Page("/search", {{"query", "label & ' \\ <"}});
  EXPECT_NE(search.find("<b>Search Terms: &quot;label &amp; &#39; \\ &lt;&quot;</b>"), std::string::npos) << search;
  // The searched text reaches the hit's link URI-encoded, inside an escaped attribute.
  EXPECT_NE(search.find("&amp;q=label%20%26%20%27%20%5C%20%3C&#39;); return false\""), std::string::npos) << search;
  // Only "label" is left to search for: the other parts are single characters, dropped as notation
  // or as words too short to count.
  EXPECT_EQ(HitTitles(search), std::vector<std::string>{"Printing Labels"});
  // A title from the index is text too.
  host->Write("donation.qvc", HelpRecord("donation", "labels", "labels", "print label", "Labels <i>&</i>", "x"));
  // The changed file is picked up by the next search without any call to reindex, and the new
  // title's own tags arrive as text.
  EXPECT_EQ(HitTitles(Page("/search", {{"query", "label"}})), std::vector<std::string>{"Labels &lt;i&gt;&amp;&lt;/i&gt;"});

  host->Write("help.qvc", "");  // without the "missing" page
  host->Write("contents.qvc", kContents + " ");  // changed: indexed again
  // In the first key "&amp;" is plain text like the rest, so it comes out as "&amp;amp;"; text
  // that looks escaped is escaped again. The title also gains ".qvp". In the second, module and
  // task are joined by a slash and the task brings its own, hence the two slashes.
  const struct {
    const char* path;
    std::map<std::string, std::string> query;
    const char* title;
  } lookups[] = {
      {"/open-document", {{"key", "<i>&amp;/x\"y"}}, "Locating Document: &lt;i&gt;&amp;amp;/x&quot;y.qvp"},
      {"/context", {{"module", "<script>"}, {"task", "/'a'"}}, "Locating Document: &lt;script&gt;//&#39;a&#39;"},
  };
  for (const auto& l : lookups) {
    const std::string page = Page(l.path, l.query);
    EXPECT_NE(page.find(std::string("<b>") + l.title + "</b>"), std::string::npos) << page;
    // 23 is the length of "Document was not found.", so the comparison takes that sentence plus
    // the footer from the end of the page.
    EXPECT_EQ(page.substr(page.size() - 23 - PageFooter().size()), "Document was not found." + PageFooter()) << page;
  }
}

TEST_F(HelpPagesTest, DocumentsByFileNameKeyAndPathWithTheMissingPageBeforeNotFound) {
  // A document is named by exactly two parts, module and file name, with or without the extension,
  // whose case does not matter. Two parts that match no record lead to the missing page; one part
  // or three show nothing. The module has to match too: donor-overview exists, but not under
  // "donation".
  const struct {
    const char* path;
    std::map<std::string, std::string> query;
    const char* shows;  // a text of the record shown; empty: nothing shown
  } cases[] = {
      {"/open-document", {{"key", "donor/donor-overview"}}, "Find a donor by name."},
      {"/open-document", {{"key", "donor/details-donor.QVP"}}, "The gifts of a donor."},
      {"/open-document", {{"key", "donation/donor-overview"}}, "No help yet."},  // another module's file
      {"/open-document", {{"key", "donor/nothing"}}, "No help yet."},
      {"/open-document", {{"key", "donor-overview"}}, ""},      // no module
      {"/open-document", {{"key", "a/donor/overview"}}, ""},    // three parts
      {"/open-document", {{"key", ""}, {"id", ""}}, ""},
      {"/donor/details-donor", {}, "The gifts of a donor."},
      {"/donor/details-donor/more", {}, ""},
      {"/donor/", {}, "No help yet."},  // two parts, the second empty: no such document
      {"/open-document", {{"key", "donor/"}}, "No help yet."},
      {"/Contents", {}, ""},  // routes are compared as written
  };
  for (const auto& c : cases) {
    const std::string page = Page(c.path, c.query);
    if (*c.shows) {
      EXPECT_NE(page.find(c.shows), std::string::npos) << c.path << " " << page;
      // A record is shown as it stands in the help file, with no page header in front, so the page
      // starts with the record's own "<html>".
      EXPECT_EQ(page.rfind("<html>", 0), 0u) << "not the record unchanged: " << page;
    } else {
      // The wait notice may still have been shown, as it comes from indexing and not from the
      // lookup; no document may follow it.
      EXPECT_TRUE(host->shown.empty() || host->shown.back().find("Updated help") != std::string::npos) << c.path << " " << page;
    }
  }
  // The key of a search hit, with the searched words the pane passes along.
  const std::string hits = Page("/search", {{"query", "label"}});
  // 18 is the length of "ShowDocument(&#39;", so the key starts right behind the escaped quote. It
  // ends at "&amp;q=", escaped because the call stands in an attribute.
  const std::size_t call = hits.find("ShowDocument(&#39;") + 18;
  const std::string key = hits.substr(call, hits.find("&amp;q=", call) - call);
  // The id arrives with "&q=label" still attached, and the record is found all the same, so the
  // searched words must be cut off before the lookup.
  EXPECT_NE(Page("/open-document", {{"id", key + "&q=label"}}).find("Labels for a mailing."), std::string::npos);
}

TEST_F(HelpPagesTest, ContextHelpIsNotKeptAndAModulesOwnAnswerComesFirst) {
  host->query = {{"module", "donor"}, {"task", "/donor-overview"}};
  // False from Route means that the page is not to be kept as a task. The task's leading slash
  // does not hinder the lookup of "donor-overview".
  EXPECT_FALSE(module->Route("/context"));
  EXPECT_NE(host->Shown().find("Find a donor by name."), std::string::npos);
  EXPECT_EQ(host->executed, std::vector<std::string>{"*contexthelp"});
  // Starts as true so that the false expected below can only come from Navigate writing to it.
  bool kept = true;
  EXPECT_EQ(module->Navigate("/context", kept), com::S_OK);
  EXPECT_FALSE(kept);

  // With an answer from the module the page is that answer alone: no header, and no record,
  // although one exists for this task.
  host->contextAnswer = "<p>The module's own help</p>";
  EXPECT_EQ(Page("/context", {{"module", "donor"}, {"task", "/donor-overview"}}), "<p>The module's own help</p>");
  EXPECT_EQ(host->context, "");
  // The counterpart to /context: the contents page may be kept.
  EXPECT_TRUE(module->Route("/contents"));
}

TEST_F(HelpPagesTest, NavigatingWritesNothingToTheTrace) {
  Page("/search", {{"query", "donor"}});  // the index built first
  // Whatever the indexing wrote is dropped, so that only the navigations below are measured.
  host->traces.clear();
  const struct {
    const char* path;
    std::map<std::string, std::string> query;
  } cases[] = {
      {"/search", {{"query", "label"}}},
      {"/open-document", {{"key", "donor/donor-overview"}}},
      {"/open-document", {{"key", "donor/nothing"}}},  // the missing page instead
      {"/contents", {}},
      {"/context", {{"module", "donor"}, {"task", "/donor-overview"}}},
      {"/donor/details-donor", {}},
  };
  for (const auto& c : cases) {
    host->query = c.query;
    host->shown.clear();
    bool saveTask = false;
    EXPECT_EQ(module->Navigate(c.path, saveTask), com::S_OK) << c.path;
    EXPECT_FALSE(host->shown.empty()) << c.path;
    // The streamed text is evaluated only when the expectation fails, and then traces has an
    // entry, so front() is not called on an empty vector.
    EXPECT_TRUE(host->traces.empty()) << c.path << ": " << host->traces.front();
  }
}

TEST_F(HelpPagesTest, TheContentsAreTheRowsOfTheContentsRecordsAndComeBackAsLeft) {
  const std::string page = Page("/contents");
  EXPECT_EQ(page, host->shown.back());
  // 6 is the length of "<html>"; the rest up to "</html>" is taken over unchanged, the hidden
  // block with the module name included.
  const std::string rows = kContents.substr(6, kContents.find("</html>") - 6);
  EXPECT_EQ(page, PageHeader("Contents") + "<table border=0 cellpadding=1 cellspacing=0 width=100%>" + rows +
                      "<tr depth=\"0\"><td width=10>&nbsp;</td><td width=10>&nbsp;</td><td width=10>&nbsp;</td>"
                      "<td width=100%>&nbsp;</td></tr></table>" + PageFooter());
  // What the pane holds after a branch was opened is what the next visit shows.
  host->shown.push_back("<p>branches as left</p>");
  HelpServices* services = nullptr;
  com::ComPtr<com::IDispatch> dispatch;
  ASSERT_EQ(module->Services(dispatch), com::S_OK);
  // The pointer adds no reference of its own; it is good for as long as dispatch holds the object.
  services = static_cast<HelpServices*>(dispatch.get());
  services->KeepContents();
  // Another page comes between, so the contents shown next are the kept ones and not just what was
  // still in the pane.
  Page("/search", {{"query", "donor"}});
  EXPECT_EQ(Page("/contents"), "<p>branches as left</p>");
  // A rebuilt index forgets them.
  services->UpdateIndex();
  EXPECT_EQ(Page("/contents"), page);

  host->Write("contents.qvc", "");
  // The notice must start exactly where the header ends, which leaves no room for an empty table
  // before it.
  EXPECT_EQ(Page("/contents").find("No table of contents found."), PageHeader("Contents").size());
}

TEST_F(HelpPagesTest, GetDocumentByModuleAndTask) {
  com::ComPtr<com::IDispatch> dispatch;
  ASSERT_EQ(module->Services(dispatch), com::S_OK);
  // Wrapped in a variant, the object is called by member name through IDispatch, so these calls
  // also check the names and the conversion of arguments and results.
  const com::Variant services(dispatch.get());
  EXPECT_NE(com::Call(services, "GetDocument", std::string("donor"), std::string("details-donor")).ToString().find("The gifts of a donor."),
            std::string::npos);
  // Unlike the pages, GetDocument does not fall back to the missing record, though this index has
  // one; the caller gets a sentence naming module and task.
  EXPECT_EQ(com::Call(services, "GetDocument", std::string("donor"), std::string("none")).ToString(), "Help not found for: donor/none");
  EXPECT_EQ(host->created["QVHELP.Search"], 1) << "the search object is kept";
  EXPECT_EQ(host->shown.size(), 0u) << "no progress page";
  EXPECT_TRUE(com::Call(services, "IsStopWord", std::string("Where")).ToBool());
  EXPECT_FALSE(com::Call(services, "IsStopWord", std::string("help")).ToBool());
  EXPECT_FALSE(com::Call(services, "Expanded", com::Variant()).ToBool());
}

// How the search service reads the query the module builds: every word is required, in any of
// the keywords, the title and the content, as the start of a word, so a stem finds the word's other
// forms ("printing labels" finds "printed labelling", not "reprint"); the keywords weigh most.
TEST(HelpSearchSemantics, EveryWordIsRequiredInSomeFieldAndFindsItsOtherForms) {
  auto host = std::make_shared<FakeHost>();
  // The query is (print* in some field) and (label* in some field). Record 5 passes with "Label"
  // in its title and "print" in its content; record 2 has "Print" in its title but no label and
  // fails. Record 9 has both words in the keywords, weight 5 each, against 5 and 1 for record 1.
  host->Write("q.qvc", HelpRecord("m", "1", "1", "print", "One", "label") +                 // found
                           HelpRecord("m", "2", "2", "", "Print Two", "nothing") +         // no label anywhere
                           HelpRecord("m", "3", "3", "label", "Three", "nothing") +        // no print anywhere
                           HelpRecord("m", "4", "4", "label", "Four", "print") +           // print in content
                           HelpRecord("m", "5", "5", "", "Label Five", "print") +          // label in the title
                           HelpRecord("m", "6", "6", "print", "Six", "nothing") +          // no label anywhere
                           HelpRecord("m", "7", "7", "", "Seven", "printed labelling") +   // other forms
                           HelpRecord("m", "8", "8", "", "Eight", "reprint labels") +      // not a word's start
                           HelpRecord("m", "9", "9", "print labels", "Nine", ""));         // both keywords
  const auto module = com::MakeObject<HelpModuleStub>();
  module->Attach(host);
  host->query = {{"query", "printing labels"}};
  module->Route("/search");
  std::vector<std::string> titles = HitTitles(host->Shown());
  ASSERT_FALSE(titles.empty());
  EXPECT_EQ(titles.front(), "Nine");  // both words where they weigh most
  // Sorted only after the first hit was checked, since sorting destroys the ranking. The order
  // among the other hits is left open.
  std::sort(titles.begin(), titles.end());
  EXPECT_EQ(titles, (std::vector<std::string>{"Four", "Label Five", "Nine", "One", "Seven"}));
}

// The module context's members the module uses: the help window and the page source.
class FakeContext : public com::Object {
 public:
  const com::DispatchTable& Table() const override {
    // Built at the first call and shared by all objects of the class. The module reaches the
    // members by the names given here, so they must stay as the module calls them.
    static const auto table = com::DispatchTable::Build<FakeContext>("ModuleContext")
        .Method("LoadWindow", &FakeContext::LoadWindow)
        .Property("UIDebugMode", &FakeContext::DebugMode, &FakeContext::SetDebugMode)
        .Done();
    return table;
  }
  void LoadWindow(std::int32_t from, const std::string& file, const std::string& id, const com::Variant&,
                  const std::string& title, std::int32_t width, std::int32_t height, std::int32_t flags) {
    // Each call becomes one line of text, so a single comparison checks the arguments and the
    // number of calls. The unnamed variant is left out of it.
    windows.push_back(std::to_string(from) + " " + file + " " + id + " " + title + " " + std::to_string(width) + "x" +
                      std::to_string(height) + " " + std::to_string(flags));
  }
  bool DebugMode() const { return debugMode; }
  void SetDebugMode(bool on) { debugMode = on; }
  std::vector<std::string> windows;
  bool debugMode = false;
};

TEST_F(HelpPagesTest, TheWindowCommandOpensTheHelpWindowAndDebugModeStaysOffWithoutAFolder) {
  const auto context = com::MakeObject<FakeContext>();
  ASSERT_EQ(module->Initialize(nullptr, context.get()), com::S_OK);
  module->Attach(host);
  EXPECT_FALSE(context->debugMode);
  EXPECT_EQ(module->Execute("/WINDOW", nullptr), com::S_OK);
  // An unknown command succeeds too but opens nothing: the list below holds the one window from
  // /WINDOW.
  EXPECT_EQ(module->Execute("/other", nullptr), com::S_OK);
  EXPECT_EQ(context->windows,
            std::vector<std::string>{"3 res://qvapui.dll/userpanel quorvane-help-window Help 400x300 262281"});
}

TEST(HelpModuleClasses, BothClassesAreMadeByTheirProgIds) {
  com::ClassRegistry registry;
  RegisterHelpModuleClasses(registry);
  com::ComPtr<com::IUnknown> stub, services;
  ASSERT_EQ(registry.CreateInstance("QVHELP_1_12.HelpModuleStub", stub), com::S_OK);
  EXPECT_TRUE(stub.As<quorvane::IQuorvaneUserModule>());
  ASSERT_EQ(registry.CreateInstance("QVHELP_1_12.HelpServices", services), com::S_OK);
  // A null pointer here would mean that the object has no IDispatch, so it is asserted before it
  // is used.
  auto dispatch = services.As<com::IDispatch>();
  ASSERT_TRUE(dispatch);
  com::DISPID id = 0;
  EXPECT_EQ(dispatch->GetIDsOfNames("IsStopWord", id), com::S_OK);
}

}  // namespace
}  // namespace qvhlpmod::testing
