// The real program on the desktop under a private Xvfb, on the road of a mailing's start: a
// saved SmartList of two donors (a third donor outside it) opened from the SmartLists button,
// "Send mail" on it, the mailing's options page and from it the recipients page listing both, one of them switched off and
// the page turned back on its switch. Each step is kept as a picture (mailingstart-*.png among
// the test's artefacts).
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

// The SmartLists button's disc, the pages' green and blue buttons and links, the rules between a table's rows and the text of a switched-off recipient.
constexpr std::uint32_t kSievraButton = 0xC2553F, kDonorsButton = 0xD9A441, kDonorLink = 0x6b2d8f, kGo = 0x1f7a4d,
                        kAction = 0x2a4d9b,
                        kRowRule = 0xe0e4ec, kOffText = 0x8090a0;

// The rows of pixels at or below `fromY` holding a run of `rgb` at least `minRun` long, each
// band of neighbouring rows counted once.
int Bands(::Window window, std::uint32_t rgb, int minRun, int fromY) {
  int count = 0, last = -10;
  GdkPixbuf* shot = Capture(window);
  if (!shot) return -1;
  for (auto at = FindColour(shot, rgb, minRun, fromY); at; at = FindColour(shot, rgb, minRun, at->y + 1)) {
    if (at->y > last + 1) ++count;
    last = at->y;
  }
  g_object_unref(shot);
  return count;
}

class MailingStartDesktop : public ProgramRoad {
 protected:
  // A started mailing of letters goes on to its options page; its first link leads to the
  // recipients with their switches.
  bool ReachRecipients(HostProcess& road) {
    if (!WaitForLoads(road, "mailing-edit-options.htm", 1, 20s)) return false;
    std::this_thread::sleep_for(1500ms);
    const auto link = WaitForColour(shell, kAction, 10s, 8, kBelowBars);
    if (!link) return false;
    Click(shell, {link->x + 4, link->y - 3});
    return WaitForLoads(road, "mailing-edit-recipients.htm", 1, 15s);
  }
};

TEST_F(MailingStartDesktop, ASmartListOfTwoDonorsIsMailedAndOneRecipientSwitchedOff) {
  ASSERT_NO_FATAL_FAILURE(StartRoad(
      kSievraButton,
      {"INSERT INTO donor_donors (display, fname, lname, state, deleted, entitytype, profile) VALUES ('Byron, Ada', 'Ada', "
       "'Byron', 'ZZ', 0, 0, 0)",
       "INSERT INTO donor_donors (display, fname, lname, state, deleted, entitytype, profile) VALUES ('Carver, Bo', 'Bo', "
       "'Carver', 'ZZ', 0, 0, 0)",
       "INSERT INTO donor_donors (display, fname, lname, state, deleted, entitytype, profile) VALUES ('Other, Cy', 'Cy', "
       "'Other', 'OH', 0, 0, 0)",
       "INSERT INTO donor_saved_lists (userId, [type], published, shared, [default], [name], FKcategory, allowEdit) "
       "VALUES (0, 'donors', -1, -1, 0, 'Gala guests', 1, 0)",
       "INSERT INTO donor_saved_lists_filters (parent, setid, includes, filter, context) SELECT MAX(id), 10000, -1, "
       "'donor-state', 'donor-state:ZZ' FROM donor_saved_lists"},
      "200", std::string(BENIVO_ARTEFACTS) + "/mailingstart-start-without-buttons.png"));
  HostProcess& road = *program;

  // The SmartLists button: the saved lists, "Open" on the list (the first blue button below
  // New SmartList).
  Click(shell, *button);
  ASSERT_TRUE(WaitForLoads(road, "list-overview.htm", 1, 15s)) << road.Stderr();
  std::this_thread::sleep_for(1500ms);
  Keep(shell, "mailingstart-lists.png");
  auto create = WaitForColour(shell, kGo, 10s, 8, kBelowBars);
  ASSERT_TRUE(create) << road.Stderr();
  auto open = WaitForColour(shell, kAction, 10s, 8, create->y + 24);
  ASSERT_TRUE(open) << "the saved list is not among the lists\n" << road.Stderr();
  Click(shell, {open->x, open->y + 6});
  ASSERT_TRUE(WaitForLoads(road, "list-browse-list.htm", 1, 15s)) << road.Stderr();
  std::this_thread::sleep_for(2s);
  Keep(shell, "mailingstart-list.png");

  // "Send mail", the first of the list's mailing commands (blue links under its count).
  const auto links = Runs(shell, kAction, 8, kBelowBars);
  ASSERT_FALSE(links.empty()) << "the list offers no mailing commands\n" << road.Stderr();
  Click(shell, {links[0].x + 4, links[0].y - 3});
  const bool reached = ReachRecipients(road);
  std::this_thread::sleep_for(2s);
  Keep(shell, "mailingstart-recipients.png");
  if (!reached) Keep(DefaultRootWindow(X()), "mailingstart-no-recipients-screen.png");
  ASSERT_TRUE(reached) << "Send mail did not reach the recipients page\n" << road.Stderr();
  EXPECT_EQ(Bands(shell, kRowRule, 200, kBelowBars), 2) << "the page lists other than the list's two donors";
  EXPECT_EQ(Bands(shell, kOffText, 2, kBelowBars), 0) << "a recipient is off before any switch";

  // The first recipient's switch (the page's first control): off, and the row's text turns grey.
  Click(shell, {450, kBelowBars + 50});  // on the page's heading
  Key(XK_Tab);
  Key(XK_space);
  std::this_thread::sleep_for(1s);
  Keep(shell, "mailingstart-switched-off.png");
  EXPECT_GT(Bands(shell, kOffText, 2, kBelowBars), 0) << "the switched-off recipient does not show it";
  EXPECT_EQ(Bands(shell, kRowRule, 200, kBelowBars), 2) << "switching changed the recipients";

  // On again: the same key undoes it.
  Key(XK_space);
  std::this_thread::sleep_for(1s);
  Keep(shell, "mailingstart-switched-on.png");
  EXPECT_EQ(Bands(shell, kOffText, 2, kBelowBars), 0);
}

// The donor's own "Send mail" reaches the recipients page with that donor; "Print labels" on a
// SmartList that finds nobody says there is nothing to mail and leaves the list's page.
TEST_F(MailingStartDesktop, ADonorIsMailedFromItsPageAndAnEmptyListIsRefused) {
  ASSERT_NO_FATAL_FAILURE(StartRoad(
      kSievraButton,
      {"INSERT INTO donor_donors (display, fname, lname, state, deleted, entitytype, profile) VALUES ('Byron, Ada', 'Ada', "
       "'Byron', 'ZZ', 0, 0, 0)",
       "INSERT INTO donor_saved_lists (userId, [type], published, shared, [default], [name], FKcategory, allowEdit) "
       "VALUES (0, 'donors', -1, -1, 0, 'Nobody yet', 1, 0)",
       "INSERT INTO donor_saved_lists_filters (parent, setid, includes, filter, context) SELECT MAX(id), 10000, -1, "
       "'donor-state', 'donor-state:QQ' FROM donor_saved_lists"},
      "200", std::string(BENIVO_ARTEFACTS) + "/mailingstart-empty-start-without-buttons.png"));
  HostProcess& road = *program;

  // The empty list's "Print labels": the box, and the list's page stays.
  Click(shell, *button);
  ASSERT_TRUE(WaitForLoads(road, "list-overview.htm", 1, 15s)) << road.Stderr();
  std::this_thread::sleep_for(1500ms);
  auto create = WaitForColour(shell, kGo, 10s, 8, kBelowBars);
  ASSERT_TRUE(create) << road.Stderr();
  auto open = WaitForColour(shell, kAction, 10s, 8, create->y + 24);
  ASSERT_TRUE(open) << road.Stderr();
  Click(shell, {open->x, open->y + 6});
  ASSERT_TRUE(WaitForLoads(road, "list-browse-list.htm", 1, 15s)) << road.Stderr();
  std::this_thread::sleep_for(2s);
  Keep(shell, "mailingstart-empty-list.png");
  // The commands share a line: "Print labels" is the second, a hundred pixels into it.
  const auto links = Runs(shell, kAction, 8, kBelowBars);
  ASSERT_FALSE(links.empty()) << "the list offers no mailing commands";
  Click(shell, {links[0].x + 100, links[0].y - 3});
  const auto box = WaitForNamedWindow("Mailing", 15s);
  if (!box) Keep(DefaultRootWindow(X()), "mailingstart-empty-no-box.png");
  ASSERT_TRUE(box) << "no box for a mailing without recipients\n" << road.Stderr();
  std::this_thread::sleep_for(800ms);
  Keep(DefaultRootWindow(X()), "mailingstart-empty-box.png");
  Key(XK_Return);
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(Loads(road.Stderr(), "mailing-edit-options.htm"), 0) << "a mailing without recipients went on";

  // The donor's page: "Send mail" under its buttons, the recipients page with the donor.
  const auto donorsButton = WaitForColour(shell, kDonorsButton, 10s, 6);
  ASSERT_TRUE(donorsButton);
  Click(shell, *donorsButton);
  ASSERT_TRUE(WaitForLoads(road, "donor-overview.htm", 1, 15s)) << road.Stderr();
  std::this_thread::sleep_for(1500ms);
  auto find = WaitForColour(shell, kAction, 10s, 8, kBelowBars);
  ASSERT_TRUE(find) << road.Stderr();
  Click(shell, {find->x, find->y - 3});
  ASSERT_TRUE(WaitForLoads(road, "donor-view.htm", 1, 15s)) << road.Stderr();
  std::this_thread::sleep_for(1500ms);
  auto name = WaitForColour(shell, kDonorLink, 10s, 8, kBelowBars);
  ASSERT_TRUE(name) << "the donor list shows no donors";
  Click(shell, {name->x + 4, name->y - 3});
  ASSERT_TRUE(WaitForLoads(road, "details-donor.htm", 1, 15s)) << road.Stderr();
  std::this_thread::sleep_for(1500ms);
  Keep(shell, "mailingstart-donor.png");
  // The buttons Edit and Delete (red), then the mailing commands: the first link below them.
  const auto deleteButton = WaitForColour(shell, 0xa02020, 10s, 20, kBelowBars);
  ASSERT_TRUE(deleteButton) << "the donor page has no Delete button";
  const auto commands = Runs(shell, kAction, 8, deleteButton->y + 30);
  ASSERT_FALSE(commands.empty()) << "the donor page offers no mailing commands";
  Click(shell, {commands[0].x + 4, commands[0].y - 3});
  const bool reached = ReachRecipients(road);
  std::this_thread::sleep_for(2s);
  Keep(shell, "mailingstart-donor-recipients.png");
  ASSERT_TRUE(reached) << road.Stderr();
  EXPECT_EQ(Bands(shell, kRowRule, 200, kBelowBars), 1) << "the donor's mailing lists other than the donor";
}

}  // namespace
}  // namespace donors::module::testdesktop
