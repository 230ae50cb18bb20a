// The real program on the desktop under a private Xvfb, on the road of a mailing list: from the
// Mailings button to the mailing lists, a new list named in its dialog (an empty name refused
// first, a second list of the same name refused), a donor's page, the donor added to that list
// in the donor's lists dialog, and the list's page showing the donor; then a letter category
// added. Each step is kept as a picture (mailinglists-*.png among the test's artefacts); what was
// stored is read back from the database.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>

#include "HostProcess.h"
#include "gui_env.h"
#include "testing/program_road.h"
#include "testing/road_pictures.h"
#include "testing/sqlite_query.h"
#include "testing/x_desktop.h"

namespace donors::module::testdesktop {
namespace {

using quorvane::testing::HostProcess;
using namespace std::chrono_literals;
using namespace testing_support::desktop;

// The Donors button's disc, links, fields, the green buttons and the refusals.
constexpr std::uint32_t kDonorsButton = 0xD9A441, kAction = 0x2a4d9b, kField = 0xffffff,
                        kGo = 0x1f7a4d, kDonorLink = 0x6b2d8f, kPick = 0x2a4d9b,
                        kRefusal = 0xa12020;

class MailingListsDesktop : public ProgramRoad {
 protected:
  std::string Query(const std::string& sql) { return testing_support::SqliteQuery(db, sql); }
  void ClickGreen(::Window window, int fromY, const char* missing) {
    auto go = WaitForColour(window, kGo, 10s, 8, fromY);
    if (!go) Keep(window, missing);
    ASSERT_TRUE(go) << "no green button: " << program->Stderr();
    Click(window, {go->x + 4, go->y + 6});
  }
};

TEST_F(MailingListsDesktop, AUserMakesAListAndAddsADonorToIt) {
  ASSERT_NO_FATAL_FAILURE(StartRoad(
      kDonorsButton,
      {"INSERT INTO donor_donors (display, fname, lname, deleted, entitytype, profile) VALUES ('Byron, Ada', 'Ada', "
       "'Byron', 0, 0, 0)"},
      "240", std::string(BENIVO_ARTEFACTS) + "/mailinglists-start-without-buttons.png"));
  HostProcess& road = *program;
  const std::string donor = Query("SELECT id FROM donor_donors WHERE lname = 'Byron'");

  // Mailings, on the toolbar or under More when the window's width has no room for it.
  Keep(shell, "mailinglists-toolbar.png");
  ASSERT_NO_FATAL_FAILURE(
      PressToolbarButton("Mailings", std::string(BENIVO_ARTEFACTS) + "/mailinglists-no-mailings.png"));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("mailing-center.htm"));
  Keep(shell, "mailinglists-center.png");
  // The fourth link of the section: the mailing lists.
  ASSERT_NO_FATAL_FAILURE(FollowLink(kAction, 3, "manage-mailing-list.htm"));
  Keep(shell, "mailinglists-lists.png");

  // New mailing list: OK on an empty name is refused in the dialog; then the name typed.
  ASSERT_NO_FATAL_FAILURE(ClickGreen(shell, kBelowBars, "mailinglists-no-new-button.png"));
  NamedWindow dialog{};
  ASSERT_NO_FATAL_FAILURE(WaitForDialog("Mailing List", "mailinglists-no-dialog.png", dialog));
  Key(XK_Return);
  std::this_thread::sleep_for(800ms);
  Keep(dialog.window, "mailinglists-dialog-empty-name.png");
  EXPECT_EQ(Query("SELECT COUNT(*) FROM donor_list_mailinglists WHERE contentType = -1"), "1");
  Type("Spring Gala");
  Key(XK_Tab);
  Type("Guests of the gala");
  Keep(dialog.window, "mailinglists-dialog-filled.png");
  Key(XK_Return);
  std::this_thread::sleep_for(2s);
  Keep(shell, "mailinglists-list-added.png");
  const std::string list = Query("SELECT id FROM donor_list_mailinglists WHERE [value] = 'Spring Gala'");
  ASSERT_FALSE(list.empty()) << road.Stderr();
  EXPECT_EQ(Query("SELECT description FROM donor_list_mailinglists WHERE id = " + list), "Guests of the gala");

  // A second list of the same name is refused in the dialog; Escape leaves it.
  ASSERT_NO_FATAL_FAILURE(ClickGreen(shell, kBelowBars, "mailinglists-no-new-button-again.png"));
  NamedWindow twin{};
  ASSERT_NO_FATAL_FAILURE(WaitForDialog("Mailing List", "mailinglists-no-dialog-again.png", twin));
  Type("Spring Gala");
  Key(XK_Return);
  std::this_thread::sleep_for(800ms);
  Keep(twin.window, "mailinglists-dialog-duplicate-name.png");
  Key(XK_Escape);
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(Query("SELECT COUNT(*) FROM donor_list_mailinglists WHERE [value] = 'Spring Gala'"), "1");

  // The donor's page from the donor list (the overview's first link), and its lists dialog: the
  // new list ticked and OK.
  ASSERT_NO_FATAL_FAILURE(OpenFirstRecord(*button, "donor", kAction, kDonorLink, "mailinglists-donors.png"));
  Keep(shell, "mailinglists-donor.png");
  // The donor's lists are at the end of the page: its last link.
  Click(shell, {450, kBelowBars + 60});  // on the heading of the page
  Key(XK_End);
  std::this_thread::sleep_for(800ms);
  Keep(shell, "mailinglists-donor-end.png");
  const auto actions = Runs(shell, kAction, 8, kBelowBars);
  ASSERT_FALSE(actions.empty()) << "the donor page shows no links";
  Click(shell, OnLink(actions.back()));
  NamedWindow lists{};
  ASSERT_NO_FATAL_FAILURE(WaitForDialog("Add to Mailing List", "mailinglists-no-lists-dialog.png", lists));
  Keep(lists.window, "mailinglists-donor-lists.png");
  Key(XK_Tab);
  Key(XK_space);
  std::this_thread::sleep_for(300ms);
  Keep(lists.window, "mailinglists-donor-list-ticked.png");
  Key(XK_Return);
  std::this_thread::sleep_for(2s);
  Keep(shell, "mailinglists-donor-on-list.png");
  EXPECT_EQ(Query("SELECT COUNT(*) FROM donor_mailing_lists WHERE FKListId = " + list + " AND FKContentId = " + donor),
            "1");
  EXPECT_EQ(Query("SELECT MailingListNameString FROM donor_ext_aggregates WHERE FKDonorId = " + donor), "Spring Gala");

  // The list's page from the mailing lists: the donor among its members.
  ASSERT_NO_FATAL_FAILURE(
      PressToolbarButton("Mailings", std::string(BENIVO_ARTEFACTS) + "/mailinglists-no-mailings-again.png"));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("mailing-center.htm", 2));
  ASSERT_NO_FATAL_FAILURE(FollowLink(kAction, 3, "manage-mailing-list.htm", 2));
  Keep(shell, "mailinglists-lists-after.png");
  // The one donor list shown: Spring Gala.
  ASSERT_NO_FATAL_FAILURE(FollowLink(kAction, 0, "mailing-list-edit.htm"));
  Keep(shell, "mailinglists-members.png");

  // The letter categories: a new one named in its dialog and saved after the first.
  ASSERT_NO_FATAL_FAILURE(
      PressToolbarButton("Mailings", std::string(BENIVO_ARTEFACTS) + "/mailinglists-no-mailings-third.png"));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("mailing-center.htm", 3));
  // The sixth link: "Order of letter categories", after the donation receipts.
  ASSERT_NO_FATAL_FAILURE(FollowLink(kAction, 5, "manage-mailing-category-sort.htm"));
  // The five standard categories fill the page: its buttons are at the end.
  Click(shell, {450, kBelowBars + 40});  // on the heading of the page
  Key(XK_End);
  std::this_thread::sleep_for(800ms);
  Keep(shell, "mailinglists-categories.png");
  const auto newCategory = WaitForColour(shell, kPick, 10s, 8, kBelowBars + 80);
  ASSERT_TRUE(newCategory) << "no New category button";
  // New category is the blue button above the page's last link (the rows' Up, Down and Edit are
  // higher up).
  const auto blues = Runs(shell, kPick, 8, kBelowBars);
  ASSERT_GE(blues.size(), 2u);
  Click(shell, {blues[blues.size() - 2].x + 4, blues[blues.size() - 2].y + 6});
  NamedWindow category{};
  ASSERT_NO_FATAL_FAILURE(WaitForDialog("Letter Category", "mailinglists-no-category-dialog.png", category));
  Click(category.window, {300, 64});  // the name
  Type("Appeals");
  Keep(category.window, "mailinglists-category-dialog.png");
  Key(XK_Return);
  std::this_thread::sleep_for(1500ms);
  Keep(shell, "mailinglists-category-added.png");
  ASSERT_NO_FATAL_FAILURE(ClickGreen(shell, kBelowBars, "mailinglists-no-save-button.png"));
  // The save writes the whole list at once; the page reloads it after.
  std::string order;
  for (int wait = 0; wait < 20 && order.empty(); ++wait) {
    std::this_thread::sleep_for(250ms);
    order = Query("SELECT [order] FROM donor_mailing_template_categories WHERE [value] = 'Appeals'");
  }
  std::this_thread::sleep_for(800ms);
  Keep(shell, "mailinglists-categories-saved.png");
  EXPECT_EQ(order, "6");  // after the five standard categories
}

// The e-mail service's lists from the Mailing Center: with the integration switched on and no
// key in the program's settings, the service's dialog says so instead of asking the service.
TEST_F(MailingListsDesktop, TheServiceListsSayThatNoKeyIsConfigured) {
  ASSERT_NO_FATAL_FAILURE(StartRoad(
      kDonorsButton,
      {"INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('email_service_name', 'ConstantContact')"},
      "120", std::string(BENIVO_ARTEFACTS) + "/mailinglists-service-start-without-buttons.png"));
  ASSERT_NO_FATAL_FAILURE(
      PressToolbarButton("Mailings", std::string(BENIVO_ARTEFACTS) + "/mailinglists-service-no-mailings.png"));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("mailing-center.htm"));
  // The centre's links run below the first window's foot: the window is made as tall as the screen.
  XMoveResizeWindow(X(), shell, 0, 0, 1000, 760);
  XFlush(X());
  std::this_thread::sleep_for(2500ms);
  Keep(shell, "mailinglists-service-centre.png");
  // The service's lists are the page's last link.
  const auto links = Runs(shell, kAction, 8, kBelowBars);
  ASSERT_FALSE(links.empty());
  Click(shell, OnLink(links.back()));
  NamedWindow dialog{};
  ASSERT_NO_FATAL_FAILURE(WaitForDialog("E-mail Service Lists", "mailinglists-no-service-dialog.png", dialog));
  // The refusal is the page's message, in its red.
  const auto said = WaitForColour(dialog.window, kRefusal, 10s, 1);
  Keep(dialog.window, "mailinglists-service-no-key.png");
  EXPECT_TRUE(said) << "the dialog shows no message";
  // OK has nothing to choose from: the refusal stays; Escape leaves.
  Key(XK_Return);
  std::this_thread::sleep_for(800ms);
  Keep(dialog.window, "mailinglists-service-ok-refused.png");
  EXPECT_TRUE(WaitForColour(dialog.window, kRefusal, 5s, 1));
  Key(XK_Escape);
}

}  // namespace
}  // namespace donors::module::testdesktop
