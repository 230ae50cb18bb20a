// The real program on the desktop under a private Xvfb, on the roads of the report chooser: a
// saved SmartList of two donors (a third outside it) opened from the SmartLists button, its
// "Reports…", the chooser listing what every module offers for a list of donors, "Donor List"
// found by its words and run over the list's two donors only; then a donor's page, its
// "Reports…", the reports for one donor, and "Donor Summary" run for that donor alone. Each step
// is kept as a picture (chooser-*.png among the test's artefacts).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "HostProcess.h"
#include "testing/program_road.h"
#include "testing/road_pictures.h"
#include "testing/x_desktop.h"

namespace reports::testdesktop {
namespace {

using namespace std::chrono_literals;
using namespace testing_support::desktop;

// The SmartLists and Donors buttons' discs, the pages' green buttons ("Open", "Reports…") and
// blue links, the donors list's names.
constexpr std::uint32_t kSievraButton = 0xC2553F, kDonorsButton = 0xD9A441, kGo = 0x1f7a4d, kAction = 0x2a4d9b,
                        kDonorLink = 0x6b2d8f;

// What each module offers in the chooser, by the kind of records it was opened for (the user of
// the road may view donations, so nothing is left out for want of a right).
struct Offer {
  const char* module;
  std::vector<std::string> list, one;  // for a list of donors, for one donor
};
const std::vector<Offer>& Offers() {
  static const std::vector<Offer> offers = {
      {"donors",
       {"donor-list", "donor-summary", "giftsandpledges-by-campaign", "donation-list", "donation-history", "top-donations",
        "donation-history-by-metric", "donation-recurring-profiles-by-metric", "donation-history-by-profile",
        "donation-history-by-donortype", "donation-history-by-campaign", "donation-history-by-fund",
        "donation-history-by-source", "donation-history-by-frontstream-event", "donation-history-by-frontstream-team",
        "donation-history-by-frontstream-fundraiser", "donation-softcredits", "donation-summary-by-fund-appeal",
        "pledge-list", "pledge-history", "open-pledges", "expected-donations", "pastdue-payments", "pledge-balances",
        "topten-donors", "lybunt-donors", "sybunt-donors", "donor-growth", "new-donors", "donors-by-giving-level",
        "donors-by-profile", "donors-by-type", "donors-per-group", "donors-per-user", "donor-relationships",
        "donor-addresses-premium", "donor-phones-emails", "donor-tasks", "donor-notes", "honorarium-notifications",
        "varedidadid-team-members", "varedidadid-event-participants"},
       {"donor-summary", "donor-tasks", "donor-notes", "giftsandpledges-by-campaign", "donation-list", "donation-history",
        "top-donations", "donation-history-by-metric", "donation-recurring-profiles-by-metric",
        "donation-history-by-campaign", "donation-history-by-fund", "donation-history-by-source",
        "donation-history-by-frontstream-event", "donation-history-by-frontstream-team",
        "donation-history-by-frontstream-fundraiser", "donation-softcredits", "donation-summary-by-fund-appeal",
        "pledge-list", "pledge-history", "open-pledges", "expected-donations", "pastdue-payments", "pledge-balances"}},
      {"events",
       {"events-sponsorships-by-donor", "events-donor-summary"},
       {"events-sponsorships-by-donor", "events-donor-summary"}},
      {"grants",
       {"grant-summary", "grant-history", "grant-history-by-granttype", "grant-history-by-fundertype",
        "grant-history-by-status", "grant-top-grants", "grant-analysis", "donation-history-by-grant"},
       {"grant-summary", "grant-history", "grant-history-by-granttype", "grant-history-by-fundertype",
        "grant-history-by-status", "grant-top-grants", "grant-analysis", "donation-history-by-grant"}},
      {"memberships",
       {"membership-summary", "membership-history", "membership-history-by-program", "membership-history-by-level",
        "membership-history-by-status", "membership-activity-analysis", "membership-overdue-renewals",
        "donation-history-by-membership", "membership-income-vs-expenses"},
       {"membership-summary", "membership-history", "membership-history-by-program", "membership-history-by-level",
        "membership-history-by-status", "membership-activity-analysis", "membership-overdue-renewals",
        "donation-history-by-membership", "membership-income-vs-expenses"}},
      {"volunteers",
       {"volunteer-volunteer-list", "volunteer-volunteer-hour-history", "volunteer-volunteer-growth",
        "volunteer-top-volunteers"},
       {"volunteer-volunteer-hour-history", "volunteer-summary"}},
  };
  return offers;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

class ChooserDesktop : public ProgramRoad {
 protected:
  // "Reports…" (the green button of `page`, below `fromY`) pressed; the chooser's window, whose
  // trace line of the reports it offers for `kind` is compared with every module's offer.
  void OpenChooser(int fromY, const std::string& kind, bool list, const std::string& picture) {
    const auto reports = WaitForColour(shell, kGo, 10s, 30, fromY);
    ASSERT_TRUE(reports) << "the page has no Reports… button\n" << program->Stderr();
    Click(shell, {reports->x + 10, reports->y + 6});
    chooser = WaitForReportChooser(kind, list, picture);
    ASSERT_NE(chooser, 0u);
    const std::string marker = "Report chooser (" + kind + (list ? ", list): " : ", one): ");
    const std::vector<std::string> offered = Words(LastTraced(program->Stderr(), marker));
    std::size_t expected = 0;
    for (const Offer& o : Offers()) {
      const auto& keys = list ? o.list : o.one;
      expected += keys.size();
      // Each module's reports in its own order, every one of them runnable here.
      auto from = offered.begin();
      for (const std::string& key : keys) {
        const auto found = std::find(from, offered.end(), key);
        EXPECT_NE(found, offered.end()) << o.module << " " << key << " is not offered in its place";
        if (found != offered.end()) from = found + 1;
      }
    }
    EXPECT_EQ(offered.size(), expected) << LastTraced(program->Stderr(), marker);
    for (const std::string& w : offered) EXPECT_EQ(w.find("(unavailable)"), std::string::npos) << w;
  }
  ::Window chooser = 0;
};

TEST_F(ChooserDesktop, AListsReportsComeFromEveryModuleAndRunOverItsDonorsAndADonorsOverIt) {
  ASSERT_NO_FATAL_FAILURE(StartRoad(
      kSievraButton,
      {"INSERT INTO donor_donors (display, fname, lname, state, deleted, entitytype, profile) VALUES ('Byron, Ada', 'Ada', "
       "'Byron', 'ZZ', 0, 0, 0), ('Carver, Bo', 'Bo', 'Carver', 'ZZ', 0, 0, 0), ('Other, Cy', 'Cy', 'Other', 'OH', 0, 0, 0)",
       "INSERT INTO donor_saved_lists (userId, [type], published, shared, [default], [name], FKcategory, allowEdit) "
       "VALUES (0, 'donors', -1, -1, 0, 'Gala guests', 1, 0)",
       "INSERT INTO donor_saved_lists_filters (parent, setid, includes, filter, context) SELECT MAX(id), 10000, -1, "
       "'donor-state', 'donor-state:ZZ' FROM donor_saved_lists"},
      "240", std::string(BENIVO_ARTEFACTS) + "/chooser-start-without-buttons.png"));

  // The list's Reports…: every module's reports for a list of donors; Donor List over its two.
  ASSERT_NO_FATAL_FAILURE(OpenSavedList(kGo, kAction, "chooser-lists.png", "chooser-list.png"));
  ASSERT_NO_FATAL_FAILURE(OpenChooser(kBelowBars, "donors", true, "chooser-list-reports"));
  ASSERT_NO_FATAL_FAILURE(RunFromChooser(chooser, "donor list", "donor-list", "2 records", "chooser-list-donor-list"));

  // A donor's Reports…: the reports for one donor; Donor Summary for that donor alone.
  const auto donorsButton = WaitForColour(shell, kDonorsButton, 10s, 6);
  ASSERT_TRUE(donorsButton);
  ASSERT_NO_FATAL_FAILURE(OpenFirstRecord(*donorsButton, "donor", kAction, kDonorLink, "chooser-donors.png"));
  Keep(shell, "chooser-donor.png");
  ASSERT_NO_FATAL_FAILURE(OpenChooser(kBelowBars, "donors", false, "chooser-donor-reports"));
  ASSERT_NO_FATAL_FAILURE(RunFromChooser(chooser, "donor summary", "donor-summary", "1 record", "chooser-donor-summary"));
}

}  // namespace
}  // namespace reports::testdesktop
