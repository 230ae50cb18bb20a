// The real program on the desktop under a private Xvfb, on the road of a gift's letter: the
// gift found from the Donations button, "Send mail" on its page, the mailing's recipients page,
// Prepare, and the recipient's merge values (amount, fund and date) shown on the page. Each step
// is kept as a picture (prepare-*.png among the test's artefacts).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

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

// The Donations button's disc, the pages' links, a gift's link and the green buttons.
constexpr std::uint32_t kDonationsButton = 0x3FA35B, kAction = 0x2a4d9b, kGiftLink = 0x2d7a3f, kGo = 0x1f7a4d;

class PrepareDesktop : public PreparingRoad {};

TEST_F(PrepareDesktop, AGiftsLetterIsPreparedAndItsAmountFundAndDateShown) {
  // A donor's gift of 125.50 to the Building Fund on 5 March 2024 (day 45356).
  ASSERT_NO_FATAL_FAILURE(StartRoad(
      kDonationsButton,
      {"INSERT INTO donor_donors (display, fname, lname, deleted, entitytype, profile) VALUES ('Lovelace, Ada', 'Ada', "
       "'Lovelace', 0, 0, 0)",
       "INSERT INTO donor_funds (value, description) VALUES ('Building Fund', '')",
       "INSERT INTO donor_gifts (DonorId, Amount, GiftDate, pledge, deleted, FKfund, FKcampaign, Acknowledged, notes) "
       "SELECT MAX(id), 125.5, 45356, 0, 0, (SELECT MAX(Id) FROM donor_funds), 0, 0, '' FROM donor_donors",
       "INSERT INTO donor_gifts_payments (giftId, paymentType, expectedDate, actualDate, expectedAmount, actualAmount, "
       "receiptedAmount, FKFund) SELECT MAX(Id), 1, 45356, 45356, 125.5, 125.5, 125.5, (SELECT MAX(Id) FROM donor_funds) "
       "FROM donor_gifts"},
      "200", std::string(BENIVO_ARTEFACTS) + "/prepare-start-without-buttons.png"));
  HostProcess& road = *program;

  // The Donations button, "Find a gift…", the gift opened.
  ASSERT_NO_FATAL_FAILURE(OpenFirstRecord(*button, "donation", kAction, kGiftLink, "prepare-gifts.png"));
  Keep(shell, "prepare-gift.png");

  // "Send mail": the first of the gift's three mailing commands, the last blue runs of the page
  // (scrolled to its end; the section headings above them are blue too).
  Click(shell, {450, kBelowBars + 40});
  Key(XK_End);
  std::this_thread::sleep_for(1s);
  Keep(shell, "prepare-gift-end.png");
  const auto links = Runs(shell, kAction, 8, kBelowBars);
  ASSERT_GE(links.size(), 3u) << "the gift's page offers no mailing commands\n" << road.Stderr();
  Click(shell, OnLink(links[links.size() - 3]));
  // A started mailing of letters opens its options page; its first link leads to the recipients.
  ASSERT_NO_FATAL_FAILURE(ReachPageThrough("mailing-edit-options.htm", kAction, "mailing-edit-recipients.htm", 20s,
                                           "prepare-recipients.png", "prepare-no-recipients-screen.png", "Send mail"));

  // Prepare (the page's green button): the merge values appear and the button is spent.
  ASSERT_NO_FATAL_FAILURE(Prepare(kGo, "prepare-prepared.png"));
}

// A receipt issued for two gifts of one donor, mailed again from one of the gifts' pages ("Mail
// receipt 1042" in its receipt section): one letter for the donor, whose recipients page shows
// the total of both gifts once prepared.
TEST_F(PrepareDesktop, AReceiptMailedAgainFromItsGiftIsOneLetterForItsDonor) {
  std::vector<std::string> seed = {
      "INSERT INTO donor_donors (display, fname, lname, deleted, entitytype, profile) VALUES ('Lovelace, Ada', 'Ada', "
      "'Lovelace', 0, 0, 0)",
      "INSERT INTO donor_funds (value, description) VALUES ('Building Fund', '')"};
  // 125.50 on 5 March 2024 (day 45356) and 74.50 on 29 February 2024 (day 45351), both receipt 1042.
  for (const char* gift : {"125.5, 45356", "74.5, 45351"}) {
    const std::string g(gift), amount = g.substr(0, g.find(',')), day = g.substr(g.find(',') + 2);
    seed.push_back("INSERT INTO donor_gifts (DonorId, Amount, GiftDate, pledge, deleted, FKfund, FKcampaign, Acknowledged, "
                   "notes) SELECT MAX(id), " + g + ", 0, 0, (SELECT MAX(Id) FROM donor_funds), 0, 0, '' FROM donor_donors");
    seed.push_back("INSERT INTO donor_gifts_payments (giftId, paymentType, expectedDate, actualDate, expectedAmount, "
                   "actualAmount, receiptedAmount, FKFund, receipt, receiptNumber, receiptDate) SELECT MAX(Id), 1, " + day +
                   ", " + day + ", " + amount + ", " + amount + ", " + amount +
                   ", (SELECT MAX(Id) FROM donor_funds), -1, 1042, 45358 FROM donor_gifts");
  }
  ASSERT_NO_FATAL_FAILURE(
      StartRoad(kDonationsButton, seed, "200", std::string(BENIVO_ARTEFACTS) + "/receiptmail-start-without-buttons.png"));
  HostProcess& road = *program;
  ASSERT_NO_FATAL_FAILURE(OpenFirstRecord(*button, "donation", kAction, kGiftLink, "receiptmail-gifts.png"));
  Click(shell, {450, kBelowBars + 40});
  Key(XK_End);
  std::this_thread::sleep_for(1s);
  Keep(shell, "receiptmail-gift-end.png");
  // The receipt's link, and below it the gift's three mailing commands.
  const auto links = Runs(shell, kAction, 8, kBelowBars);
  ASSERT_GE(links.size(), 4u) << "the gift's page offers no receipt to mail\n" << road.Stderr();
  Click(shell, OnLink(links[links.size() - 4]));
  ASSERT_NO_FATAL_FAILURE(ReachPageThrough("mailing-edit-options.htm", kAction, "mailing-edit-recipients.htm", 20s,
                                           "receiptmail-recipients.png", "receiptmail-no-recipients-screen.png",
                                           "Send a letter for receipt 1042"));
  ASSERT_NO_FATAL_FAILURE(Prepare(kGo, "receiptmail-prepared.png"));
}

}  // namespace
}  // namespace donors::merge::testdesktop
