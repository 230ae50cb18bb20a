// The real program on the desktop under a private Xvfb, on the road of the soft credits' thank-you
// letters: a new database whose gifts carry soft credits as the gift pages store them (a gift with
// two credits, one to a donor without an address; a credit on a pledge's payment; one credit
// acknowledged already, one not marked for the letters, one on a deleted gift), accents in the
// names. The Mailing Center's receipts page counts the credits waiting, its soft-credit "Send mail"
// starts the mailing, the recipients page lists the donors credited, and the letters printed to a
// PDF greet each of them and no giver. Both are checked against a statement of our own on the
// database file. Each step is kept as a picture (softcreditroad-*.png among the test's artefacts),
// the PDF beside them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "HostProcess.h"
#include "gui_env.h"
#include "testing/mailing_road.h"
#include "testing/road_pictures.h"
#include "testing/sqlite_query.h"
#include "testing/x_desktop.h"

namespace donors::module::testsoftcredits {
namespace {

using quorvane::testing::HostProcess;
using namespace std::chrono_literals;
using namespace testing_support::desktop;

// The Donors button's disc and the rules between a table's rows.
constexpr std::uint32_t kDonorsButton = 0xD9A441, kRowRule = 0xe0e4ec;

std::string Donor(const std::string& display, const std::string& first, const std::string& last,
                  const std::string& salutation, const std::string& street) {
  return "INSERT INTO donor_donors (display, fname, lname, salutationFormal, addresseeFormal, [address], address1, city, "
         "[state], zip, deleted, entitytype, profile) VALUES ('" + display + "', '" + first + "', '" + last + "', '" +
         salutation + "', '" + first + " " + last + "', '" + street + "', '" + street + "', " +
         (street.empty() ? "''" : "'Springfield'") + ", " + (street.empty() ? "''" : "'ZZ'") + ", " +
         (street.empty() ? "''" : "'55301'") + ", 0, 0, 0)";
}
std::string Id(const std::string& display) { return "(SELECT id FROM donor_donors WHERE display = '" + display + "')"; }
// A gift of `donor` (a pledge or not, deleted or not) and its received payment of `amount`.
std::vector<std::string> Gift(const std::string& donor, const char* amount, bool pledge = false, bool deleted = false) {
  return {"INSERT INTO donor_gifts (DonorId, Amount, GiftDate, pledge, deleted, FKfund, FKcampaign, Acknowledged, notes) "
          "VALUES (" + Id(donor) + ", " + amount + ", 45356, " + (pledge ? "-1" : "0") + ", " + (deleted ? "-1" : "0") +
              ", 1, 0, 0, '')",
          "INSERT INTO donor_gifts_payments (giftId, paymentType, expectedDate, actualDate, expectedAmount, actualAmount, "
          "receiptedAmount, FKFund, receipt, receiptNumber) SELECT MAX(Id), 1, 45356, 45356, " + std::string(amount) +
              ", " + amount + ", " + amount + ", 1, 0, 0 FROM donor_gifts"};
}
// A credit of the last payment, as the credit dialog writes it: acknowledged or not, marked for the
// letters or not.
std::string Credit(const std::string& donor, const char* amount, bool acknowledged = false, bool letter = true) {
  return "INSERT INTO donor_gifts_payments_credits (FKPayment, CreditDonorId, CreditAmount, "
         "ExcludeFromDonationDonorOverallGiving, Acknowledged, HowAcknowledged, AcknowledgedDate, "
         "AcknowledgedMailingList) SELECT MAX(id), " + Id(donor) + ", " + amount + ", 0, " +
         (acknowledged ? "-1, 'Phone', 45357" : "0, '', NULL") + ", " + (letter ? "-1" : "0") +
         " FROM donor_gifts_payments";
}

std::vector<std::string> Seed() {
  std::vector<std::string> seed = {
      Donor("Ærø, Zoë", "Zoë", "Ærø", "Mme Ærø", "5 Rue de l''Église"),
      Donor("Ünal, Éloïse", "Éloïse", "Ünal", "Ms. Ünal", "12 Elm Street"),
      Donor("Núñez, José", "José", "Núñez", "Señor Núñez", ""),
      Donor("Byron, Ada", "Ada", "Byron", "Ms. Byron", "3 Oak Road"),
      Donor("Carver, Bo", "Bo", "Carver", "Bo", "9 Pine Lane"),
      Donor("Old, Cy", "Cy", "Old", "Cy", "1 First Street"),
      Donor("Quiet, Di", "Di", "Quiet", "Di", "2 Second Street")};
  auto add = [&](const std::vector<std::string>& more) { seed.insert(seed.end(), more.begin(), more.end()); };
  // Zoë's gift, credited to Éloïse and to José (who has no address), and to Cy, thanked already.
  add(Gift("Ærø, Zoë", "100"));
  add({Credit("Ünal, Éloïse", "40"), Credit("Núñez, José", "30"), Credit("Old, Cy", "10", true)});
  // Ada's pledge, its received payment credited to Bo; and a credit not marked for the letters.
  add(Gift("Byron, Ada", "60", true));
  add({Credit("Carver, Bo", "25"), Credit("Quiet, Di", "5", false, false)});
  // A deleted gift's credit waits for nothing.
  add(Gift("Byron, Ada", "20", false, true));
  add({Credit("Quiet, Di", "20")});
  return seed;
}

// The credits waiting for their letters, by hand: the credited donors' formal salutations in order.
const char* kWaiting =
    "SELECT group_concat(s, '|') FROM (SELECT d.salutationFormal AS s FROM donor_gifts_payments_credits c "
    "JOIN donor_donors d ON d.id = c.CreditDonorId JOIN donor_gifts_payments p ON p.id = c.FKPayment "
    "JOIN donor_gifts g ON g.id = p.giftId WHERE g.deleted = 0 AND c.Acknowledged = 0 "
    "AND c.AcknowledgedMailingList <> 0 ORDER BY s)";

using SoftCreditRoadDesktop = MailingRoad;

TEST_F(SoftCreditRoadDesktop, TheSoftCreditLettersStartFromTheReceiptsPageAndGoToTheDonorsCredited) {
  ASSERT_NO_FATAL_FAILURE(StartRoad(kDonorsButton, Seed(), "300",
                                    std::string(BENIVO_ARTEFACTS) + "/softcreditroad-start-without-buttons.png"));
  HostProcess& road = *program;
  const std::string waiting = testing_support::SqliteQuery(db, kWaiting);
  ASSERT_EQ(waiting, "Bo|Ms. Ünal|Señor Núñez") << "the fixture is not the one the road reads";

  // Mailings, the receipts and soft-credit letters (the centre's fifth link); the soft credits'
  // commands are the second line of commands there.
  ASSERT_NO_FATAL_FAILURE(PressToolbarButton("Mailings", std::string(BENIVO_ARTEFACTS) + "/softcreditroad-no-mailings.png"));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("mailing-center.htm"));
  ASSERT_NO_FATAL_FAILURE(FollowLink(kAction, 4, "manage-mailing-receipts.htm"));
  Settle(1s);
  Keep(shell, "softcreditroad-receipts.png");
  auto commands = Runs(shell, kAction, 8, kBelowBars);
  ASSERT_GE(commands.size(), 2u) << "the page offers no soft-credit commands\n" << road.Stderr();

  // "Send mail": the letters' options page, and from it the recipients, one row a donor credited.
  Click(shell, OnLink(commands[1]));
  ASSERT_NO_FATAL_FAILURE(ReachPageThrough("mailing-edit-options.htm", kAction, "mailing-edit-recipients.htm", 20s,
                                           "softcreditroad-recipients.png", "softcreditroad-no-recipients-screen.png",
                                           "Send mail"));
  EXPECT_EQ(Bands(shell, kRowRule, 200, kBelowBars), std::count(waiting.begin(), waiting.end(), '|') + 1)
      << "the recipients are not the credits waiting";

  // Again from the receipts page, the letters prepared, previewed and printed.
  ASSERT_NO_FATAL_FAILURE(PressToolbarButton("Mailings", std::string(BENIVO_ARTEFACTS) + "/softcreditroad-no-mailings2.png"));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("mailing-center.htm", 2));
  ASSERT_NO_FATAL_FAILURE(FollowLink(kAction, 4, "manage-mailing-receipts.htm", 2));
  Settle(1s);
  commands = Runs(shell, kAction, 8, kBelowBars);
  ASSERT_GE(commands.size(), 2u) << road.Stderr();
  Click(shell, OnLink(commands[1]));
  ASSERT_TRUE(WaitForLoads(road, "mailing-edit-options.htm", 2, 20s)) << road.Stderr();
  Settle(2s);
  Keep(shell, "softcreditroad-options.png");
  // The window as tall as the screen, so that the preview's buttons below the letter are in sight.
  XMoveResizeWindow(X(), shell, 0, 0, 1000, 960);
  XFlush(X());
  Settle(2500ms);
  ASSERT_TRUE(ClickGreen(road, "mailing-preview.htm", 1)) << road.Stderr();
  Settle(3s);
  Keep(shell, "softcreditroad-preview.png");
  ASSERT_TRUE(ClickGreen(road, "mailing-produce.htm", 1)) << road.Stderr();
  Settle(2s);
  ASSERT_TRUE(ClickGreen(road, nullptr, 0));
  const auto options = WaitForNamedWindow("Print Mailing", 15s);
  ASSERT_TRUE(options) << road.Stderr();
  std::this_thread::sleep_for(1500ms);
  Keep(options->window, "softcreditroad-print-options.png");
  const auto printed = std::filesystem::file_time_type::clock::now();
  Click(options->window, {220, 120});  // the copies' field, then Enter: Print
  Key(XK_Return);
  ASSERT_TRUE(PrintToFile("softcreditroad-print-dialog.png")) << road.Stderr();
  const auto letters = TakePdf("softcreditroad-letters.pdf", printed);
  ASSERT_FALSE(letters.empty()) << "no PDF of the letters: " << road.Stderr();
  const std::string text = testing_support::CommandOutput("pdftotext '" + letters.string() + "' -");
  Keep(shell, "softcreditroad-printed.png");

  // One letter a donor credited, greeted by the salutation of the statement; none to a giver or
  // to a credit that waits for nothing.
  std::vector<std::string> greeted;
  const std::regex dear(R"(Dear ([^\n:]+):)");
  for (std::sregex_iterator it(text.begin(), text.end(), dear), end; it != end; ++it) greeted.push_back((*it)[1]);
  std::sort(greeted.begin(), greeted.end());
  std::string joined;
  for (const auto& g : greeted) joined += (joined.empty() ? "" : "|") + g;
  EXPECT_EQ(joined, waiting) << text;
  // Each letter names the credit and the gift it came from, with the giver's addressee (the
  // words read across the PDF's line breaks).
  const std::string words = std::regex_replace(text, std::regex(R"(\s+)"), " ");
  for (const char* said : {"Thank you for your recent gift of $40.00", "gift of $30.00", "gift of $25.00",
                            "Zoë Ærø has received a tax receipt for $100.00", "Ada Byron has received a tax receipt for $60.00"})
    EXPECT_NE(words.find(said), std::string::npos) << said << "\n" << text;
}

}  // namespace
}  // namespace donors::module::testsoftcredits
