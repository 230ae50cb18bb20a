// The real program on the desktop under a private Xvfb, on the road of a donation receipt: a new
// database with one received gift marked for a receipt, the Mailing Center's donation receipts,
// their "Send mail", the receipt dialog's date range, the letter's options page and the letters
// prepared, previewed and printed to a PDF. The letter is the receipt letter of the library, and
// its text (pdftotext) carries the receipt's status, number and date. Each step is kept as a
// picture (receiptsroad-*.png among the test's artefacts), the PDF beside them.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

#include "HostProcess.h"
#include "gui_env.h"
#include "testing/mailing_road.h"
#include "testing/road_pictures.h"
#include "testing/sqlite_query.h"
#include "testing/x_desktop.h"

namespace donors::module::testreceipts {
namespace {

using quorvane::testing::HostProcess;
using namespace std::chrono_literals;
using namespace testing_support::desktop;

// The Donors button's disc.
constexpr std::uint32_t kDonorsButton = 0xD9A441;

// Ada's gift of 80.00 received on 5 March 2024 (day 45356), to be receipted and not receipted yet.
const std::vector<std::string> kGiftToReceipt = {
    "INSERT INTO donor_donors (display, fname, lname, salutationFormal, addresseeFormal, [address], address1, city, "
    "[state], zip, deleted, entitytype, profile, receiptGifts) VALUES ('Byron, Ada', 'Ada', 'Byron', 'Ms. Byron', "
    "'Ms. Ada Byron', '12 Elm Street', '12 Elm Street', 'Springfield', 'ZZ', '55301', 0, 0, 0, -1)",
    "INSERT INTO donor_gifts (DonorId, Amount, GiftDate, pledge, deleted, FKfund, FKcampaign, Acknowledged, notes) "
    "SELECT MAX(id), 80, 45356, 0, 0, 1, 0, 0, '' FROM donor_donors",
    "INSERT INTO donor_gifts_payments (giftId, paymentType, expectedDate, actualDate, expectedAmount, actualAmount, "
    "receiptedAmount, FKFund, receipt, receiptNumber) SELECT MAX(Id), 1, 45356, 45356, 80, 80, 80, 1, -1, 0 "
    "FROM donor_gifts"};

// Today as the program's short dates read here ("1/4/2027").
std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return std::to_string(local.tm_mon + 1) + "/" + std::to_string(local.tm_mday) + "/" +
         std::to_string(local.tm_year + 1900);
}

using ReceiptsRoadDesktop = MailingRoad;

TEST_F(ReceiptsRoadDesktop, AReceiptsMailingPrintsTheReceiptLetterWithItsStatusNumberAndDate) {
  ASSERT_NO_FATAL_FAILURE(StartRoad(kDonorsButton, kGiftToReceipt, "300",
                                    std::string(BENIVO_ARTEFACTS) + "/receiptsroad-start-without-buttons.png"));
  HostProcess& road = *program;
  // The first-use database's receipts list names a letter of the receipts list.
  EXPECT_EQ(testing_support::SqliteQuery(db, "SELECT listid FROM donor_mailing_templates WHERE id = "
                                             "(SELECT FKtemplate FROM donor_list_mailinglists WHERE id = 3)"),
            "3");

  // Mailings, then the donation receipts (the centre's fifth link): one donation waiting.
  ASSERT_NO_FATAL_FAILURE(PressToolbarButton("Mailings", std::string(BENIVO_ARTEFACTS) + "/receiptsroad-no-mailings.png"));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("mailing-center.htm"));
  ASSERT_NO_FATAL_FAILURE(FollowLink(kAction, 4, "manage-mailing-receipts.htm"));
  std::this_thread::sleep_for(1s);
  Keep(shell, "receiptsroad-receipts.png");

  // "Send mail", the page's first command: the receipt dialog's date range, then OK.
  const auto commands = Runs(shell, kAction, 8, kBelowBars);
  ASSERT_FALSE(commands.empty()) << "the receipts page offers no mailing commands\n" << road.Stderr();
  Click(shell, OnLink(commands[0]));
  NamedWindow dialog{};
  ASSERT_NO_FATAL_FAILURE(WaitForDialog("Donation Receipts Mailing", "receiptsroad-no-dialog.png", dialog));
  Key(XK_Tab);
  Type("1/1/2024");
  Key(XK_Tab);
  Type("12/31/2024");
  Keep(dialog.window, "receiptsroad-dialog.png");
  Key(XK_Tab);  // to OK
  Key(XK_space);
  ASSERT_TRUE(WaitForLoads(road, "mailing-edit-options.htm", 1, 20s)) << road.Stderr();
  std::this_thread::sleep_for(2s);
  Keep(shell, "receiptsroad-options.png");

  // The receipt is a long letter: the window is made as tall as the screen, so that the
  // preview's buttons below it are in sight.
  XMoveResizeWindow(X(), shell, 0, 0, 1000, 960);
  XFlush(X());
  std::this_thread::sleep_for(2500ms);
  ASSERT_TRUE(ClickGreen(road, "mailing-preview.htm", 1)) << road.Stderr();
  std::this_thread::sleep_for(3s);
  Keep(shell, "receiptsroad-preview.png");
  ASSERT_TRUE(ClickGreen(road, "mailing-produce.htm", 1)) << road.Stderr();
  std::this_thread::sleep_for(2s);
  Keep(shell, "receiptsroad-produce.png");
  ASSERT_TRUE(ClickGreen(road, nullptr, 0));
  const auto options = WaitForNamedWindow("Print Mailing", 15s);
  ASSERT_TRUE(options) << road.Stderr();
  std::this_thread::sleep_for(1500ms);
  Keep(options->window, "receiptsroad-print-options.png");
  const auto printed = std::filesystem::file_time_type::clock::now();
  Click(options->window, {220, 120});  // the copies' field, then Enter: Print
  Key(XK_Return);
  ASSERT_TRUE(PrintToFile("receiptsroad-print-dialog.png")) << road.Stderr();
  const auto letters = TakePdf("receiptsroad-letters.pdf", printed);
  ASSERT_FALSE(letters.empty()) << "no PDF of the letters: " << road.Stderr();
  const std::string text = testing_support::CommandOutput("pdftotext '" + letters.string() + "' -");
  std::this_thread::sleep_for(1s);
  Keep(shell, "receiptsroad-printed.png");
  // The receipt letter, never the thank-you letter, with the first receipt's wording, the number
  // a new database's first receipt gets and the day it is printed.
  EXPECT_NE(text.find("Official Donation Receipt For Income Tax Purposes"), std::string::npos) << text;
  EXPECT_EQ(text.find("Thank you for your gift"), std::string::npos) << text;
  EXPECT_NE(text.find("Original Receipt"), std::string::npos) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(Receipt #:\s*1\b)"))) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(Date Receipt Issued:\s*)" + Today()))) << text;
}

}  // namespace
}  // namespace donors::module::testreceipts
