// The route table as the host meets it: what each path loads and whether the task is kept,
// the special rows, the prefix rules and the fallback, and the paths a route refuses.
#include <gtest/gtest.h>

#include <filesystem>

#include "donorsmodule/DonorRoutes.h"
#include "donorsmodule/StartedMailing.h"
#include "module_fixture.h"
#include "testing/module_routes.h"

namespace donors::module::testing {
namespace {

// Both totals are fixed on purpose: a row added to the table changes the first, and also the
// second when its saveTask is false. The set's insert reports false for a path it already holds,
// which names the duplicate. Paths that differ in letter case count as different, as they do when
// routes are looked up.
TEST(DonorRouteTable, HoldsEveryPathOnceAndKeepsTheTaskOfAllButThirtyFive) {
  const auto& routes = DonorRoutes();
  EXPECT_EQ(routes.size(), 111u);
  std::set<std::string_view> paths;
  int notSaved = 0;
  for (const auto& r : routes) {
    EXPECT_TRUE(paths.insert(r.path).second) << r.path;
    if (!r.saveTask) ++notSaved;
  }
  EXPECT_EQ(notSaved, 35);
}

TEST(DonorRouteTable, NamesOnlyBarsThatAreInstalled) {
  const std::filesystem::path pages = BV_DONOR_PAGES;
  for (const auto& r : DonorRoutes()) {
    std::string title(r.titlebar);
    // Some rows name their bar from a neighbouring folder. Cutting the 9 characters of "../donor/"
    // turns "../donor/titlebar-standard-setup.htm" into a name that can be looked up in the pages
    // folder itself.
    if (title.rfind("../donor/", 0) == 0) title = title.substr(9);
    // A row may have no title bar, as "/feedback" loads none, so an empty name is passed over.
    // Without this check the folder itself would be looked up, and would be found.
    if (!title.empty()) EXPECT_TRUE(std::filesystem::exists(pages / title)) << r.path << ": " << title;
    if (!r.navbar.empty()) EXPECT_TRUE(std::filesystem::exists(pages / std::string(r.navbar))) << r.path;
  }
  // The main road's panels and the toolbar buttons' pages.
  for (const char* panel : {"donor-overview.htm", "donor-view.htm", "details-donor.htm", "fulledit-donor.htm",
                            "mailing-center.htm", "manage-overview.htm"})
    EXPECT_TRUE(std::filesystem::exists(pages / panel)) << panel;
}

// The SmartEntry pages: each route's panel is installed, with the bars its group names.
TEST(DonorRouteTable, ServesEverySmartEntryPage) {
  const std::filesystem::path pages = BV_DONOR_PAGES;
  int found = 0;
  for (const auto& r : DonorRoutes()) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (r.path.rfind("/manage-smartentry-", 0) != 0) continue;
    ++found;
    EXPECT_TRUE(std::filesystem::exists(pages / r.Panel())) << r.path << ": " << r.Panel();
  }
  // The count keeps the loop honest: if the prefix matched no row, the loop would check nothing
  // and still pass. A new SmartEntry route has to raise it.
  EXPECT_EQ(found, 9);
  // What the pages load besides the module's own script and style sheet.
  for (const char* file : {"smartentry-fields.js", "smartentry-pages.js", "smartentry-wizard.js"})
    EXPECT_TRUE(std::filesystem::exists(pages / file)) << file;
}

using Routes = testing_support::RoutesOf<ModuleFixture>;
using testing_support::RouteCase;

// Each row gives a path, the loads expected in their order, and whether the task is kept. A
// panel's file need not carry the path's name: "/import-online-donations" opens
// import-donations.htm.
TEST_F(Routes, LoadTheirBarsAndPanels) {
  const RouteCase cases[] = {
      {"/details-donor",
       {"Context.loadtitlebar(1, titlebar-standard-donor.htm, 30)", "Context.loadpanel(1, details-donor.htm)",
        "Context.loadnavbar(1, browse-navbar.htm)"},
       true},
      {"/fulledit-donor",
       {"Context.loadtitlebar(1, titlebar-standard-donor.htm, 30)", "Context.loadpanel(1, fulledit-donor.htm)",
        "Context.loadnavbar(1, edit-navbar.htm)"},
       false},
      {"/manage-data-field-group",
       {"Context.loadtitlebar(1, titlebar-standard-setup.htm, 30)", "Context.loadpanel(1, manage-data-field-group.htm)",
        "Context.loadnavbar(1, edit-navbar.htm)"},
       true},
      {"/donor-overview",
       {"Context.loadtitlebar(1, titlebar-overview-donor.htm, 61)", "Context.loadpanel(1, donor-overview.htm)"}, true},
      {"/mailing-preview",
       {"Context.loadtitlebar(1, titlebar-standard-mailing.htm, 30)", "Context.loadpanel(1, mailing-preview.htm)",
        "Context.loadnavbar(1, wizard-navbar.htm)"},
       false},
      {"/manage-users",
       {"Context.loadtitlebar(1, titlebar-standard-setup.htm, 30)", "Context.loadpanel(1, manage-users.htm)",
        "Context.loadstdnavbar(2)"},
       true},
      {"/manage-merge-donors",
       {"Context.loadtitlebar(1, ../donor/titlebar-standard-setup.htm, 30)", "Context.loadpanel(1, manage-merge-donors.htm)",
        "Context.loadnavbar(1, navbar-next.htm)"},
       true},
      {"/import-online-donations",
       {"Context.loadtitlebar(1, titlebar-standard-donation.htm, 30)", "Context.loadpanel(1, import-donations.htm)",
        "Context.loadnavbar(1, navbar-next.htm)"},
       true},
      {"/manage-smartentry-entry",
       {"Context.loadtitlebar(1, titlebar-standard-setup.htm, 30)", "Context.loadpanel(1, manage-smartentry-entry.htm)"},
       false},
      {"/manage-smartentry-wizard-choosefields",
       {"Context.loadtitlebar(1, titlebar-standard-setup.htm, 30)",
        "Context.loadpanel(1, manage-smartentry-wizard-choosefields.htm)", "Context.loadnavbar(1, navbar-next.htm)"},
       false},
      {"/feedback", {"Context.loadpanel(1, feedback.htm, True)"}, true},
      {"/manage-emailservice-wizard2",
       {"Context.loadtitlebar(1, titlebar-standard-setup.htm, 30)", "Context.loadpanel(1, manage-emailservice-wizard2.htm)",
        "Context.loadnavbar(1, navbar-next.htm)"},
       false},
      // The prefix rule: another number of the same wizard, with TitleBar true.
      {"/manage-emailservice-wizard7",
       {"Context.loadtitlebar(1, titlebar-standard-setup.htm, 30)",
        "Context.loadpanel(1, manage-emailservice-wizard7.htm, True)", "Context.loadnavbar(1, navbar-next.htm)"},
       false},
      // Letter case makes another path: the fallback opens the page of that name.
      {"/Details-Donor", {"Context.loadpanel(1, Details-Donor.htm, True)", "Context.loadnavbar(1, )"}, true},
      {"/fulledit-individual", {"Context.loadpanel(1, fulledit-individual.htm, True)", "Context.loadnavbar(1, )"}, true},
      // A page of the module that has no row of its own opens by its name alone.
      {"/manage-mailing-receipts", {"Context.loadpanel(1, manage-mailing-receipts.htm, True)", "Context.loadnavbar(1, )"},
       true},
  };
  for (const auto& c : cases) {
    // Go returns whether the task is kept and leaves the call's result code in last, so a route
    // that loads the right pages but reports a failure is caught too.
    EXPECT_EQ(Go(c.url), c.saveTask) << c.url;
    EXPECT_EQ(last, com::S_OK) << c.url;
    EXPECT_EQ(ContextCalls(), c.loads) << c.url;
  }
}

// The same path opens with the standard title bar until the preference is true, then with the
// overview one. Just the bar changes; the panel stays donor-view.htm.
TEST_F(Routes, ChooseTheViewTitleBarByPreference) {
  EXPECT_TRUE(Go("/donor-view"));
  EXPECT_EQ(ContextCalls()[0], "Context.loadtitlebar(1, titlebar-standard-donor.htm, 30)");
  preference = com::Variant(true);
  Go("/donor-view");
  EXPECT_EQ(ContextCalls()[0], "Context.loadtitlebar(1, titlebar-overview-donor.htm, 61)");
  EXPECT_EQ(ContextCalls()[1], "Context.loadpanel(1, donor-view.htm)");
}

// The step in the query string becomes the end of the page's name: "mapping" opens
// manage-database-import-mapping.htm. With no step given, the Empty Variant below, the import
// starts at its source page.
TEST_F(Routes, TurnTheImportStepIntoItsPage) {
  app->Child("Shell")->Child("QueryString")->On("Item", [](std::span<com::Variant>) { return com::Variant("mapping"); });
  Go("/manage-database-import");
  EXPECT_EQ(ContextCalls()[1], "Context.loadpanel(1, manage-database-import-mapping.htm)");
  app->Child("Shell")->Child("QueryString")->On("Item", [](std::span<com::Variant>) { return com::Variant(); });
  Go("/manage-database-import");
  EXPECT_EQ(ContextCalls()[1], "Context.loadpanel(1, manage-database-import-source.htm)");
}

// These panels come from the configured server instead of the module's folder: its address is put
// before "/mailing/" and the page's .asp name. Their title bars are still the module's own.
TEST_F(Routes, UseTheServerForMailingPages) {
  app->Value("Server", com::Variant("https://mail.example.org"));
  Go("/mailing-email");
  EXPECT_EQ(ContextCalls()[1], "Context.loadpanel(3, https://mail.example.org/mailing/mailing-email.asp)");
  EXPECT_TRUE(Go("/mailing-email-stats"));
  EXPECT_EQ(ContextCalls()[0], "Context.loadtitlebar(1, titlebar-standard-donor.htm, 30)");
  EXPECT_EQ(ContextCalls()[1], "Context.loadpanel(3, https://mail.example.org/mailing/mailing-email-stats.asp, True)");
}

TEST_F(Routes, RefuseWhatIsNoPageOfTheModule) {
  // This step is for the last path of the list. "/manage-database-import" is a proper route, but
  // its step goes into the panel's file name, so "../../x" has to be refused like a bad path.
  app->Child("Shell")->Child("QueryString")->On("Item", [](std::span<com::Variant>) { return com::Variant("../../x"); });
  for (const char* url : {"/../../etc/passwd", "/a/b", "/x.htm", "/manage-x?y=1", "", "donor-view", "/manage-database-import"}) {
    Go(url);
    EXPECT_TRUE(com::Failed(last)) << url;
    // Only panels are looked for, so a title bar loaded before the refusal would not fail the
    // test.
    for (const auto& call : ContextCalls()) EXPECT_EQ(call.find("loadpanel"), std::string::npos) << url << ": " << call;
  }
}

// The mailbox name is percent-encoded and the "@" before the domain is kept: "ada&x" becomes
// "ada%26x", and in the quoted name the inner "@" becomes "%40" while the last one still divides
// the address. Go returns false either way, as a mail link is no page to come back to.
TEST_F(Routes, OpenAMailLinkOnlyToOneEncodedAddress) {
  auto query = app->Child("Shell")->Child("QueryString");
  const std::pair<const char*, const char*> links[] = {
      {"ada@example.org", "App.shell.navigate(mailto:ada@example.org)"},
      {"ada&x@example.org", "App.shell.navigate(mailto:ada%26x@example.org)"},
      // A quoted mailbox name holding an "@": the link splits at the domain's.
      {"\"ada@home\"@example.org", "App.shell.navigate(mailto:%22ada%40home%22@example.org)"},
  };
  for (const auto& [to, navigated] : links) {
    query->On("Item", [to](std::span<com::Variant>) { return com::Variant(to); });
    // The calls are counted per link, so the log of the one before must go first.
    app->Log().clear();
    EXPECT_FALSE(Go("/email")) << to;
    EXPECT_EQ(app->Calls("App.shell.navigate"), std::vector<std::string>{navigated}) << to;
  }
  // Not one address: a list (with ";" or ","), headers after the address, separators alone.
  for (const char* to : {"ada@example.org?cc=eve@example.org", "ada@example.org;eve@example.org",
                         "ada@example.org,eve@example.org", ";;"}) {
    // A list such as ";;" passes IsValidEmailAddress when ";" is its separator, so that check used
    // with a separator would not be enough here. Each of these must end in one error message and
    // no navigation.
    query->On("Item", [to](std::span<com::Variant>) { return com::Variant(to); });
    app->Log().clear();
    EXPECT_FALSE(Go("/email")) << to;
    EXPECT_TRUE(app->Calls("App.shell.navigate").empty()) << to;
    EXPECT_EQ(app->Calls("App.shell.erroruser").size(), 1u) << to;
  }
}

// With these rights denied, a write page is refused before anything loads, not even its title bar,
// and the user gets one message. "/fulledit-individual" is opened by the fallback, so the check
// has to cover paths that have no row of their own as well.
TEST_F(Routes, AskTheRightOfWritePagesThatNoTaskGuards) {
  denied = {"settings/customize", "settings/setup", "donors/edit"};
  for (const char* url : {"/manage-data-field-orggroup", "/manage-something-new", "/fulledit-donor",
                          "/fulledit-individual", "/fulledit-organization"}) {
    app->Log().clear();
    EXPECT_FALSE(Go(url)) << url;
    EXPECT_TRUE(ContextCalls().empty()) << url;
    EXPECT_EQ(app->Calls("App.shell.msgbox").size(), 1u) << url;
  }
  // The same denied rights leave a page that only shows a donor open.
  Go("/details-donor");
  EXPECT_FALSE(ContextCalls().empty());
}

// A started mailing lives while its pages are shown: the route table lets it go when it opens
// another page, and the mailing's pages through the services when the shell leaves them for a
// page of another module, the web, a return or the program's close.
TEST_F(Routes, LetTheStartedMailingGoWhenTheShellLeavesItsPages) {
  // Letting the mailing go shows in the log as an assignment to this session value, so the count
  // since the log was last cleared is 0 or 1.
  const auto released = [&] { return app->Calls("App.session.value=mailing-process-list").size(); };
  const struct {
    const char* url;
    bool keeps;
  } cases[] = {
      {"quorvane://donor/mailing-preview", true},
      {"QUORVANE://Donor/mailing-edit-options?step=2", true},
      {"quorvane://donor/mailing-select-template", true},
      {"quorvane://donor/details-donor?id=3", false},
      {"quorvane://actions/overview", false},
      {"quorvane://sievra/list-overview", false},
      {"quorvane://donation/mailing-x", false},
      {"https://example.org/donor/mailing-preview", false},
      {"", false},
      {"close", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(IsMailingPage(c.url), c.keeps);
    app->Log().clear();
    LeaveMailingPagesFor(c.url);
    EXPECT_EQ(released(), c.keeps ? 0u : 1u);
  }
  // The same rule seen from the route table: opening a mailing path through Go keeps the started
  // mailing, and opening another page of the module lets it go exactly once.
  for (const auto& [route, keeps] : {std::pair{"/mailing-labels", true}, {"/mailing-history", true},
                                     {"/donor-overview", false}, {"/manage-overview", false}}) {
    app->Log().clear();
    Go(route);
    EXPECT_EQ(released(), keeps ? 0u : 1u) << route;
  }
}

}  // namespace
}  // namespace donors::module::testing
