// The route table as the host meets it: what each path loads and whether the task is kept, the
// title bar the preference chooses, the mailing pages, the fallback, the paths a route refuses
// and the rights a page needs.
#include <gtest/gtest.h>

#include <filesystem>

#include "donationsmodule/DonationRoutes.h"
#include "module_fixture.h"
#include "testing/module_routes.h"

namespace donations::module::testing {
namespace {

// The counts are literals: a new route means raising 34, and 15 too when its saveTask is false.
// Today 34 - 15 = 19 routes keep their task.
TEST(DonationRouteTable, HoldsEveryPathOnceAndKeepsTheTaskOfAllButFifteen) {
  const auto& routes = DonationRoutes();
  EXPECT_EQ(routes.size(), 34u);
  std::set<std::string_view> paths;
  int notSaved = 0;
  for (const auto& r : routes) {
    // insert reports false in second for a path already in the set, so a duplicate fails under its
    // own name, which the size check alone would miss.
    EXPECT_TRUE(paths.insert(r.path).second) << r.path;
    if (!r.saveTask) ++notSaved;
    // This is the table's own value: /donation-view counts as 30 here, though the user's
    // preference can make it load the overview bar at 61.
    EXPECT_EQ(r.titlebarHeight, r.path == "/donation-overview" ? 61 : 30) << r.path;
  }
  EXPECT_EQ(notSaved, 15);
}

TEST(DonationRouteTable, NamesPagesThatAreInstalled) {
  // Where the build installs them: a step whose part is not installed gets the one "not
  // available" page under its own name there.
  // The donors module's pages ("../donor/...") are installed beside them, in its folder.
  const std::filesystem::path pages = std::filesystem::path(BV_APP_DIR) / "Cache" / "1033" / "donation";
  for (const auto& r : DonationRoutes()) {
    for (std::string_view file : {r.titlebar, r.panel, r.navbar}) {
      // A route may leave a bar out. Joining an empty name would give the folder itself, which
      // exists, so the check below would pass without looking at a page.
      if (file.empty()) continue;
      EXPECT_TRUE(std::filesystem::exists(pages / std::string(file))) << r.path << ": " << file;
    }
  }
  EXPECT_TRUE(std::filesystem::exists(pages / "donation-reports.xml"));
}

// The shell's calls (the refusal box) are read per path too.
class Routes : public testing_support::RoutesOf<ModuleFixture> {
 protected:
  // Hides the base's Go so that each visit starts with an empty shell log. The rights test visits
  // many paths on one fixture and expects one box per refusal; without the clearing the second
  // refusal would count two.
  bool Go(const std::string& url) {
    app->Child("Shell")->Log().clear();
    return RoutesOf::Go(url);
  }
};
using testing_support::RouteCase;

// Loads are compared as a whole list, so a missing, extra or reordered call fails. The
// /donation-view case relies on the preference not being true.
TEST_F(Routes, LoadTheirBarsAndPanels) {
  // The last cases show how a path outside the table gets its page: the first character is dropped
  // whatever it is and .htm is added, so donation-view becomes onation-view.htm. Matching is
  // case-sensitive, so /Donation-View ends up there as well. /mailing-email has exactly fourteen
  // characters, so /mailing-email-receipts shares its prefix and goes to the mailing server, while
  // /mailing, with eight, does not.
  const RouteCase cases[] = {
      {"/donation-overview",
       {"Context.loadtitlebar(1, titlebar-overview-donation.htm, 61)", "Context.loadpanel(1, donation-overview.htm)"},
       true},
      {"/donation-view",
       {"Context.loadtitlebar(1, titlebar-standard-donation.htm, 30)", "Context.loadpanel(1, donation-view.htm)"},
       true},
      {"/details-donation",
       {"Context.loadtitlebar(1, titlebar-standard-donation.htm, 30)", "Context.loadpanel(1, details-donation.htm)",
        "Context.loadnavbar(1, browse-navbar.htm)"},
       true},
      {"/fulledit-donation",
       {"Context.loadtitlebar(1, titlebar-standard-donation.htm, 30)", "Context.loadpanel(1, fulledit-donation.htm)",
        "Context.loadnavbar(1, edit-navbar.htm)"},
       false},
      {"/fulledit-pledge",
       {"Context.loadtitlebar(1, titlebar-standard-donation.htm, 30)", "Context.loadpanel(1, fulledit-pledge.htm)",
        "Context.loadnavbar(1, edit-navbar.htm)"},
       false},
      {"/ledger-view",
       {"Context.loadtitlebar(1, titlebar-standard-donation.htm, 30)", "Context.loadpanel(1, ledger-view.htm)"}, true},
      {"/receipt-preview",
       {"Context.loadtitlebar(1, titlebar-standard-donation.htm, 30)", "Context.loadpanel(1, receipt-preview.htm)",
        "Context.loadnavbar(1, ../donor/mailing-navbar.htm)"},
       true},
      {"/varedidadid-download-donations-25",
       {"Context.loadtitlebar(1, titlebar-standard-setup.htm, 30)",
        "Context.loadpanel(1, varedidadid-download-donations-25.htm)", "Context.loadnavbar(1, navbar-next.htm)"},
       false},
      {"/fields-manage-donation",
       {"Context.loadtitlebar(1, titlebar-standard-setup.htm, 30)", "Context.loadpanel(1, ../donor/fields-manage.htm)"},
       true},
      {"/manage-accounting-QB-configuration",
       {"Context.loadtitlebar(1, titlebar-standard-setup.htm, 30)",
        "Context.loadpanel(1, manage-accounting-quickbooks-configuration.htm)"},
       false},
      {"/manage-data-field-fund",
       {"Context.loadtitlebar(1, titlebar-standard-setup.htm, 30)", "Context.loadpanel(1, manage-data-field-fund.htm)",
        "Context.loadnavbar(1, navbar-next.htm)"},
       true},
      {"/manage-recurringprofiles-process",
       {"Context.loadtitlebar(1, titlebar-standard-setup.htm, 30)",
        "Context.loadpanel(1, manage-recurringprofiles-process.htm)"},
       true},
      // The mailing server's pages, by the path's first fourteen characters.
      {"/mailing-email",
       {"Context.loadtitlebar(1, titlebar-standard-donor.htm, 30)",
        "Context.loadpanel(3, https://mail.example/mailing/mailing-email.asp, True)",
        "Context.loadnavbar(1, navbar-next.htm)"},
       true},
      {"/mailing-email-receipts",
       {"Context.loadtitlebar(1, titlebar-standard-donor.htm, 30)",
        "Context.loadpanel(3, https://mail.example/mailing/mailing-email-receipts.asp, True)",
        "Context.loadnavbar(1, navbar-next.htm)"},
       true},
      // Any other page of the module's name form: its own page, no title bar, an empty bar.
      {"/mailing", {"Context.loadpanel(1, mailing.htm, True)", "Context.loadnavbar(1, )"}, true},
      {"/Donation-View", {"Context.loadpanel(1, Donation-View.htm, True)", "Context.loadnavbar(1, )"}, true},
      {"/donation-list-edit", {"Context.loadpanel(1, donation-list-edit.htm, True)", "Context.loadnavbar(1, )"}, true},
      {"", {"Context.loadpanel(1, .htm, True)", "Context.loadnavbar(1, )"}, true},
      {"/", {"Context.loadpanel(1, .htm, True)", "Context.loadnavbar(1, )"}, true},
      {"donation-view", {"Context.loadpanel(1, onation-view.htm, True)", "Context.loadnavbar(1, )"}, true},
  };
  for (const auto& c : cases) {
    const bool save = Go(c.url);
    EXPECT_EQ(last, com::S_OK) << c.url;
    EXPECT_EQ(context->Log(), c.loads) << c.url;
    EXPECT_EQ(save, c.saveTask) << c.url;
  }
}

TEST_F(Routes, TheDonationViewShowsTheOverviewBarWhenTheUserSkipsTheOverview) {
  // Of the four values only Boolean true picks the overview bar; the text yes does not. Each
  // expected text holds the height as well, so the right bar at the wrong height fails too.
  for (const auto& [pref, bar] : std::vector<std::pair<com::Variant, std::string>>{
           {com::Variant(), "titlebar-standard-donation.htm, 30"},
           {com::Variant(false), "titlebar-standard-donation.htm, 30"},
           {com::Variant(true), "titlebar-overview-donation.htm, 61"},
           {com::Variant("yes"), "titlebar-standard-donation.htm, 30"}}) {
    preference = pref;
    Go("/donation-view");
    // Stops the test before the next line would index an empty log.
    ASSERT_FALSE(context->Log().empty());
    EXPECT_EQ(context->Log()[0], "Context.loadtitlebar(1, " + bar + ")");
  }
}

TEST_F(Routes, RefusePathsThatWouldLeaveTheModulesFolder) {
  // Each path has a slash, backslash, dot or question mark after its leading slash. The ones that
  // begin with /mailing-email or /fulledit-donation show that a known beginning does not let the
  // rest through.
  for (const char* url : {"/../donor/details-donor", "/a/b", "/x\\y", "/mailing-email/../../etc",
                          "/mailing-email?x=1", "/fulledit-donation.htm"}) {
    Go(url);
    // A refused path ends with an error status and loads nothing, not even a title bar. A denied
    // right differs: that visit returns S_OK and shows a box.
    EXPECT_NE(last, com::S_OK) << url;
    EXPECT_TRUE(context->Log().empty()) << url;
  }
}

TEST_F(Routes, AskTheRightsTheirPagesNeed) {
  struct Case {
    const char* url;
    std::set<std::string> denied;
    bool opens;
  };
  // /donation-list-edit gets its page from the fallback, yet denying donations/view closes it, so
  // fallback pages are guarded too.
  const Case cases[] = {
      {"/donation-overview", {"donations/view"}, false},
      {"/fulledit-donation", {"donations/edit"}, false},
      {"/fulledit-donation", {"donations/view"}, true},  // the zone's dependencies are the core's
      {"/ledger-view", {"settings/accounting"}, false},
      {"/ledger-view", {"donations/view"}, true},
      {"/receipt-preview", {"donations/view"}, false},
      {"/mailing-email", {"donations/view"}, false},
      {"/donation-list-edit", {"donations/view"}, false},
      // Either operation of a page two operations guard opens it.
      {"/manage-recurringprofiles-process", {"donations/edit"}, true},
      {"/manage-recurringprofiles-process", {"donations/edit", "settings/other"}, false},
      {"/manage-accounting", {"settings/accounting"}, false},
      {"/manage-default-values", {"settings/setup"}, false},
      {"/manage-data-field-campaign", {"settings/customize"}, false},
  };
  for (const auto& c : cases) {
    // Replaces the whole set, so no denial carries over from the case before.
    denied = c.denied;
    const bool save = Go(c.url);
    EXPECT_EQ(last, com::S_OK) << c.url;
    EXPECT_EQ(!context->Log().empty(), c.opens) << c.url;
    if (!c.opens) {
      // A refused visit must not be kept as the task, even on a route such as /donation-overview
      // whose saveTask is true.
      EXPECT_FALSE(save) << c.url;
      EXPECT_EQ(app->Child("Shell")->Calls("App.shell.msgbox").size(), 1u) << c.url;
    }
  }
}

}  // namespace
}  // namespace donations::module::testing
