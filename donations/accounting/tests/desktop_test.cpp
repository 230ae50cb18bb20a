// The real program on the desktop under a private Xvfb, on the accounting export's road: nobody
// starts the package's stand-in (the request processor starts it when the export first asks,
// and it opens the user's default company), a gift entered, then from the donations settings
// "QuickBooks configuration…": the configuration wizard (the open company file set, the
// posting options, the account mapping dialog from its instructions to its list), and "Post
// ledger rows…": the post dialog's options, its progress page and its confirmation. The company
// is read afterwards: the donor is a customer and the gift a journal entry; the ledger row is
// marked posted with the entry's id. Last, "Ledger rows…", "Export…": the export dialog writes
// the row to a file in the Documents folder and says where. Each step is kept as a picture
// (accounting-*.png among the test's artefacts).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "HostProcess.h"
#include "gui_env.h"
#include "testing/program_road.h"
#include "testing/road_pictures.h"
#include "testing/sqlite_query.h"
#include "testing/x_desktop.h"

namespace donations::accounting::testdesktop {
namespace {

using quorvane::testing::HostProcess;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace testing_support::desktop;

constexpr std::uint32_t kDonationsButton = 0x3FA35B, kLink = 0x2a4d9b, kGo = 0x1f7a4d, kField = 0xffffff;

class AccountingDesktop : public ProgramRoad {
 protected:
  std::string Company(const std::string& sql) {
    return Query(home / "data" / "benivo" / "accounting" / "Company.sqlite", sql);
  }

  // The `n`-th link (from 1) of the shell's page below the bars.
  std::optional<Point> NthLink(int n) {
    std::optional<Point> at;
    int fromY = kBelowBars;
    for (int i = 0; i < n; ++i) {
      at = WaitForColour(shell, kLink, 10s, 8, fromY);
      if (!at) return at;
      fromY = at->y + 20;
    }
    return at;
  }
  void FollowNthLink(int n, const std::string& page, int loads = 1) {
    auto link = NthLink(n);
    ASSERT_TRUE(link) << "no link " << n << " on the page\n" << program->Stderr();
    Click(shell, {link->x + 4, link->y - 3});
    ASSERT_NO_FATAL_FAILURE(WaitForPage(page, loads));
  }
  // The shell's page (pictured as accounting-<page>.png) and its first go button, which opens
  // the dialog `title`; the dialog pictured (accounting-<step>.png) and its first go button.
  void GoThroughDialog(const std::string& page, const std::string& title, const std::string& step, NamedWindow& dialog) {
    Keep(shell, "accounting-" + page + ".png");
    ASSERT_NO_FATAL_FAILURE(Press(shell, kGo, "accounting-" + page + "-no-go.png", kBelowBars));
    ASSERT_NO_FATAL_FAILURE(WaitForDialog(title, "accounting-no-" + step + ".png", dialog, 20s, 2s));
    Keep(dialog.window, "accounting-" + step + ".png");
    ASSERT_NO_FATAL_FAILURE(Press(dialog.window, kGo, "accounting-" + step + "-no-go.png"));
  }
  // The first button of colour `rgb` in `window`, pressed.
  void Press(::Window window, std::uint32_t rgb, const std::string& picture, int fromY = 0) {
    auto at = WaitForColour(window, rgb, 10s, 8, fromY);
    if (!at) Keep(window, picture);
    ASSERT_TRUE(at) << "no button for " << picture << "\n" << program->Stderr();
    Click(window, {at->x + 6, at->y + 6});
  }
};

TEST_F(AccountingDesktop, AUserConfiguresQuickBooksMapsTheAccountsAndPostsAGift) {
  ASSERT_NO_FATAL_FAILURE(StartRoad(kDonationsButton,
                                    {"INSERT INTO donor_donors (display, fname, lname, deleted, entitytype, profile) VALUES "
                                     "('Lovelace, Ada', 'Ada', 'Lovelace', 0, 0, 0)"},
                                    "300", std::string(BENIVO_ARTEFACTS) + "/accounting-start-without-buttons.png"));

  // A gift of 25 for Ada: the overview's "Enter a gift…", the amount, the donor found with the
  // donors' Find a Donor dialog.
  Click(shell, *button);
  ASSERT_NO_FATAL_FAILURE(WaitForPage("donation-overview.htm"));
  ASSERT_NO_FATAL_FAILURE(FollowNthLink(2, "fulledit-donation.htm"));
  std::this_thread::sleep_for(1s);
  auto field = WaitForLeftmostColour(shell, kField, 10s, 200, kBelowBars);
  ASSERT_TRUE(field) << program->Stderr();
  Click(shell, {field->x, field->y + 6});
  Type("25");
  ASSERT_NO_FATAL_FAILURE(ChooseTheDonor(kLink, "lovelace", "accounting"));
  Keep(shell, "accounting-gift.png");
  ASSERT_NO_FATAL_FAILURE(Press(shell, kGo, "accounting-gift-no-save.png", kBelowBars));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("details-donation.htm"));
  ASSERT_EQ(Query(db, "SELECT COUNT(*) FROM donor_gifts_payments_transactions WHERE Posted = 0"), "1");

  // The settings: "Financial and accounting settings…", then "QuickBooks configuration…".
  Click(shell, *button);
  ASSERT_NO_FATAL_FAILURE(WaitForPage("donation-overview.htm", 2));
  ASSERT_NO_FATAL_FAILURE(FollowNthLink(5, "manage-accounting.htm"));  // after the gift and pledge wizards
  ASSERT_NO_FATAL_FAILURE(FollowNthLink(5, "manage-accounting-quickbooks-configuration.htm"));
  Keep(shell, "accounting-configuration-before.png");

  // The wizard: its introduction, the open company file, the options, the accounts.
  ASSERT_NO_FATAL_FAILURE(FollowNthLink(1, "manage-accounting-quickbooks-wizard-introduction.htm"));
  Keep(shell, "accounting-wizard-introduction.png");
  ASSERT_NO_FATAL_FAILURE(Press(shell, kGo, "accounting-wizard-introduction-no-next.png", kBelowBars));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("manage-accounting-quickbooks-wizard1.htm"));
  ASSERT_NO_FATAL_FAILURE(Press(shell, kLink, "accounting-wizard1-no-set.png", kBelowBars));
  std::this_thread::sleep_for(3s);
  Keep(shell, "accounting-wizard1-file-set.png");
  const std::string company = Query(db, "SELECT settingValue FROM INTERNAL_settings WHERE settingName = 'QB_Company_Path'");
  ASSERT_NE(company.find("Company.sqlite"), std::string::npos)
      << "the company file was not set: " << company << "\n" << program->Stderr();
  ASSERT_NO_FATAL_FAILURE(Press(shell, kGo, "accounting-wizard1-no-next.png", kBelowBars));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("manage-accounting-quickbooks-wizard2.htm"));
  Keep(shell, "accounting-wizard2-options.png");
  ASSERT_NO_FATAL_FAILURE(Press(shell, kGo, "accounting-wizard2-no-next.png", kBelowBars));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("manage-accounting-quickbooks-wizard3.htm"));
  EXPECT_EQ(Query(db, "SELECT settingValue FROM INTERNAL_settings WHERE settingName = 'QB_Customer_Name_Format'"), "FirstLast");

  // "Map accounts…": the dialog opens on its instructions, Continue, its list, Done.
  ASSERT_NO_FATAL_FAILURE(Press(shell, kLink, "accounting-wizard3-no-map.png", kBelowBars));
  NamedWindow dialog;
  const auto mapping = WaitForNamedWindow("Map Accounts to QuickBooks", 20s);
  if (!mapping) Keep(DefaultRootWindow(X()), "accounting-no-mapping-dialog.png");
  ASSERT_TRUE(mapping) << "the mapping dialog did not open\n" << program->Stderr();
  dialog = *mapping;
  std::this_thread::sleep_for(2s);
  Keep(dialog.window, "accounting-mapping-instructions.png");
  ASSERT_NO_FATAL_FAILURE(Press(dialog.window, kGo, "accounting-mapping-no-continue.png"));
  ASSERT_TRUE(WaitForLoads(*program, "dialog-map-accountsto-QB.htm", 1, 20s)) << program->Stderr();
  std::this_thread::sleep_for(2s);
  Keep(dialog.window, "accounting-mapping-list.png");
  ASSERT_NO_FATAL_FAILURE(Press(dialog.window, kGo, "accounting-mapping-no-done.png"));
  std::this_thread::sleep_for(2s);
  Keep(shell, "accounting-wizard3-mapped.png");
  EXPECT_EQ(Query(db, "SELECT COUNT(*) FROM donor_list_accounts WHERE accountingid <> ''"), "2");
  ASSERT_NO_FATAL_FAILURE(Press(shell, kGo, "accounting-wizard3-no-next.png", kBelowBars));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("manage-accounting-quickbooks-wizard-confirmation.htm"));
  Keep(shell, "accounting-wizard-confirmation.png");
  EXPECT_EQ(Query(db, "SELECT settingValue FROM INTERNAL_settings WHERE settingName = 'QB_Configuration_Wizard'"), "completed");

  // "Post ledger rows…", Post: the options, Post, the progress page, the confirmation.
  ASSERT_NO_FATAL_FAILURE(FollowNthLink(1, "manage-accounting-posting.htm"));
  NamedWindow post;
  ASSERT_NO_FATAL_FAILURE(GoThroughDialog("posting", "Post Transactions", "post-options", post));
  const bool progressed = WaitForLoads(*program, "dialog-export-progress.htm", 1, 20s);
  Keep(post.window, "accounting-post-progress.png");
  ASSERT_TRUE(progressed) << program->Stderr();
  const bool confirmed = WaitForLoads(*program, "dialog-post-transactions-confirmation.htm", 1, 40s);
  std::this_thread::sleep_for(2s);
  Keep(post.window, "accounting-post-confirmation.png");
  ASSERT_TRUE(confirmed) << program->Stderr();

  // The company afterwards, and the ledger row.
  EXPECT_EQ(Company("SELECT COUNT(*) FROM customers WHERE full_name = 'Ada Lovelace'"), "1");
  EXPECT_EQ(Company("SELECT COUNT(*) FROM journal_entries"), "1");
  EXPECT_EQ(Query(db, "SELECT COUNT(*) FROM donor_gifts_payments_transactions WHERE Posted <> 0 AND accountingid = ''"), "1");
  ASSERT_NO_FATAL_FAILURE(Press(post.window, kGo, "accounting-post-no-close.png"));
  std::this_thread::sleep_for(2s);

  // "Ledger rows…", "Export…": the dialog names the rows, Export writes them to the Documents
  // folder (the one the user's folders file names) and says where.
  const fs::path documents = home / "Documents";
  {
    std::ofstream dirs(home / "config" / "user-dirs.dirs");
    dirs << "XDG_DOCUMENTS_DIR=\"" << documents.string() << "\"\n";
  }
  Click(shell, *button);
  ASSERT_NO_FATAL_FAILURE(WaitForPage("donation-overview.htm", 3));
  ASSERT_NO_FATAL_FAILURE(FollowNthLink(5, "manage-accounting.htm", 2));
  ASSERT_NO_FATAL_FAILURE(FollowNthLink(3, "manage-accounting-transactions.htm"));
  NamedWindow exportDialog;
  ASSERT_NO_FATAL_FAILURE(GoThroughDialog("ledger-rows", "Export Ledger", "export-dialog", exportDialog));
  std::this_thread::sleep_for(2s);
  Keep(exportDialog.window, "accounting-export-written.png");
  std::ifstream written(documents / "ledger.csv");
  ASSERT_TRUE(written) << "no ledger file in " << documents << "\n" << program->Stderr();
  std::string header, row;
  std::getline(written, header);
  std::getline(written, row);
  EXPECT_EQ(header.rfind("Date,Gift Date,Payment,Fund,", 0), 0u) << header;
  EXPECT_NE(row.find(",25.00,"), std::string::npos) << row;
  EXPECT_NE(row.find(",yes,yes,"), std::string::npos) << row;  // in force and posted
  ASSERT_NO_FATAL_FAILURE(Press(exportDialog.window, kGo, "accounting-export-no-close.png"));
}

}  // namespace
}  // namespace donations::accounting::testdesktop
