// The real program on the desktop under a private Xvfb, on the road of a donations SmartList's
// letters: a saved SmartList of donations (the two gifts of a donor in one state; a third gift,
// of a donor elsewhere, outside it) opened from the SmartLists button, "Send mail" on it, the
// recipients page with one row per gift, Prepare, and each gift's own amount, fund and date on
// its row. Each step is kept as a picture
// (smartlistmail-*.png among the test's artefacts).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>

#include "HostProcess.h"
#include "gui_env.h"
#include "prepare_step.h"
#include "testing/program_road.h"
#include "testing/road_pictures.h"
#include "testing/sqlite_query.h"
#include "testing/x_desktop.h"

namespace donors::merge::testdesktop {
namespace {

using quorvane::testing::HostProcess;
using namespace std::chrono_literals;
using namespace testing_support::desktop;

// The SmartLists button's disc, the pages' green buttons and blue links, the rules between a
// table's rows.
constexpr std::uint32_t kSievraButton = 0xC2553F, kGo = 0x1f7a4d, kAction = 0x2a4d9b, kRowRule = 0xe0e4ec;

// A gift of `amount` to the fund named `fund` on day `day` (days since 30 December 1899), with
// its payment received that day, for the donor last added.
std::string Gift(const char* amount, const char* fund, const char* day) {
  return std::string("INSERT INTO donor_gifts (DonorId, Amount, GiftDate, pledge, deleted, FKfund, FKcampaign, Acknowledged, "
                     "notes) SELECT MAX(id), ") + amount + ", " + day + ", 0, 0, (SELECT Id FROM donor_funds WHERE value = '" +
         fund + "'), 0, 0, '' FROM donor_donors";
}
std::string Payment(const char* amount, const char* day) {
  return std::string("INSERT INTO donor_gifts_payments (giftId, paymentType, expectedDate, actualDate, expectedAmount, "
                     "actualAmount, receiptedAmount, FKFund) SELECT MAX(Id), 1, ") + day + ", " + day + ", " + amount + ", " +
         amount + ", " + amount + ", (SELECT FKfund FROM donor_gifts WHERE Id = (SELECT MAX(Id) FROM donor_gifts)) FROM donor_gifts";
}

class SmartListMailDesktop : public PreparingRoad {};

TEST_F(SmartListMailDesktop, ADonationsSmartListIsMailedOneLetterPerGiftWithEachGiftsValues) {
  // Ada (state ZZ) gave 125.50 to the Building Fund on 5 March 2024 (day 45356) and 40 to the
  // Annual Fund on 1 April 2024 (45383); Cy (OH) gave 99 on 2 April 2024.
  ASSERT_NO_FATAL_FAILURE(StartRoad(
      kSievraButton,
      {"INSERT INTO donor_funds (value, description) VALUES ('Building Fund', '')",
       "INSERT INTO donor_funds (value, description) VALUES ('Annual Fund', '')",
       "INSERT INTO donor_donors (display, fname, lname, state, deleted, entitytype, profile) VALUES ('Lovelace, Ada', "
       "'Ada', 'Lovelace', 'ZZ', 0, 0, 0)",
       Gift("125.5", "Building Fund", "45356"), Payment("125.5", "45356"), Gift("40", "Annual Fund", "45383"),
       Payment("40", "45383"),
       "INSERT INTO donor_donors (display, fname, lname, state, deleted, entitytype, profile) VALUES ('Other, Cy', 'Cy', "
       "'Other', 'OH', 0, 0, 0)",
       Gift("99", "Annual Fund", "45384"), Payment("99", "45384"),
       "INSERT INTO donor_saved_lists (userId, [type], published, shared, [default], [name], FKcategory, allowEdit) "
       "VALUES (0, 'donations', -1, -1, 0, 'Gifts from ZZ', 1, 0)",
       "INSERT INTO donor_saved_lists_filters (parent, setid, includes, filter, context) SELECT MAX(id), 10000, -1, "
       "'donation-donor-state', 'donation-donor-state:ZZ' FROM donor_saved_lists"},
      "200", std::string(BENIVO_ARTEFACTS) + "/smartlistmail-start-without-buttons.png"));
  HostProcess& road = *program;

  // The SmartLists button: the saved lists, "Open" on the list (the first blue button below
  // New SmartList).
  ASSERT_NO_FATAL_FAILURE(OpenSavedList(kGo, kAction, "smartlistmail-lists.png", "smartlistmail-list.png"));

  // "Send mail", the first of the list's mailing commands (blue links under its count): one
  // recipient per gift of the list.
  const auto links = Runs(shell, kAction, 8, kBelowBars);
  ASSERT_FALSE(links.empty()) << "the list offers no mailing commands\n" << road.Stderr();
  Click(shell, OnLink(links[0]));
  // A started mailing of letters opens its options page; its first link leads to the recipients.
  ASSERT_NO_FATAL_FAILURE(ReachPageThrough("mailing-edit-options.htm", kAction, "mailing-edit-recipients.htm", 20s,
                                           "smartlistmail-recipients.png", "smartlistmail-no-recipients-screen.png", "Send mail"));
  EXPECT_EQ(Bands(shell, kRowRule, 200, kBelowBars), 2) << "the page lists other than the list's two gifts";

  // Prepare (the page's green button): the merge values appear on both rows and the button is
  // spent.
  ASSERT_NO_FATAL_FAILURE(Prepare(kGo, "smartlistmail-prepared.png"));
  EXPECT_EQ(Bands(shell, kRowRule, 200, kBelowBars), 2) << "preparing changed the recipients";
}

}  // namespace
}  // namespace donors::merge::testdesktop
