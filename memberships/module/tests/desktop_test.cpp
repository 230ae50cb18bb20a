// The real program on the desktop under a private Xvfb, on the memberships road: the Memberships
// button opens the memberships page; a program is added on the programs page (first with no
// name, which is refused), then two levels on its levels page, one yearly with both seeded
// benefits (first with dues that are no amount) and one lifetime; the donor seeded from outside
// is found by name and given a membership at the yearly level (first with dues paid that are no
// amount), which is then renewed; the donor's member-since and renewal dates follow. Each step
// is kept as a picture for review (memberships-*.png among the test's artefacts).
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "HostProcess.h"
#include "gui_env.h"
#include "testing/program_road.h"
#include "testing/road_pictures.h"
#include "testing/x_desktop.h"

namespace memberships::testdesktop {
namespace {

using namespace std::chrono_literals;
using namespace testing_support::desktop;

// The Donors and Memberships buttons' discs, a page's main action and the buttons to the set-up
// pages.
constexpr std::uint32_t kDonorsButton = 0xD9A441, kMembershipsButton = 0x8E4A8C, kPrimary = 0x7A2E6E, kSetup = 0x2E6E7A;

class MembershipsRoad : public ProgramRoad {
 protected:
  // The page's main action pressed (the first button of its colour below the bars).
  void PressPrimary(const std::string& what) {
    const auto at = WaitForColour(shell, kPrimary, 10s, 20, kBelowBars);
    ASSERT_TRUE(at) << "the page shows no " << what << " button\n" << program->Stderr();
    Click(shell, {at->x, at->y + 4});
    std::this_thread::sleep_for(1500ms);
  }
  std::string Count(const std::string& table, const std::string& where = "") {
    return Query(db, "SELECT COUNT(*) FROM " + table + (where.empty() ? "" : " WHERE " + where));
  }
  void Tabs(int n) {
    for (int i = 0; i < n; ++i) Key(XK_Tab);
  }
};

TEST_F(MembershipsRoad, AProgramWithTwoLevelsAMembershipForADonorAndItsRenewal) {
  // The program is up once the Donors button is: Memberships comes after Events, under More in
  // the window's first width.
  ASSERT_NO_FATAL_FAILURE(StartRoad(kDonorsButton,
            {"INSERT INTO donor_donors ([display], [deleted]) VALUES ('Ada Lovelace', 0)",
             "INSERT INTO donor_list_membership_benefits ([Value], Description, [Order], [Default], [Visible]) "
             "VALUES ('Members'' mug', '', 1, 0, -1)",
             "INSERT INTO donor_list_membership_benefits ([Value], Description, [Order], [Default], [Visible]) "
             "VALUES ('Newsletter', '', 2, 0, -1)"},
            "240", std::string(BENIVO_ARTEFACTS) + "/memberships-start-without-buttons.png"));
  ASSERT_EQ(Query(db, "SELECT COUNT(*) FROM donor_list_membership_statuses"), "3") << "the seeded statuses";
  XMoveResizeWindow(X(), shell, 0, 0, 1200, 900);
  XFlush(X());
  std::this_thread::sleep_for(2s);
  EXPECT_TRUE(WaitForColour(shell, kMembershipsButton, 10s, 6)) << "the Memberships button shows no picture";

  ASSERT_NO_FATAL_FAILURE(PressToolbarButton("Memberships", std::string(BENIVO_ARTEFACTS) + "/memberships-no-button.png"));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("manage-memberships-process.htm"));
  Keep(shell, "memberships-01-process.png");

  // The programs page: a save without a name is refused, then "Annual" is added.
  auto setup = ButtonsOfColour(shell, kSetup, kBelowBars, 400, 3);
  ASSERT_FALSE(setup.empty()) << "no set-up buttons (programs, levels, statuses, benefits)";  // the first: Programs
  Click(shell, setup[0]);
  ASSERT_NO_FATAL_FAILURE(WaitForPage("manage-data-field-membershipprogram.htm"));
  ASSERT_NO_FATAL_FAILURE(PressPrimary("Save"));
  Keep(shell, "memberships-02-program-without-name.png");
  EXPECT_EQ(Count("donor_list_membership_programs"), "0");
  Type("Annual");  // the refused field has the focus
  ASSERT_NO_FATAL_FAILURE(PressPrimary("Save"));
  Keep(shell, "memberships-03-program-added.png");
  ASSERT_EQ(Count("donor_list_membership_programs", "[Value] = 'Annual'"), "1") << program->Stderr();

  // Its levels page: dues that are no amount are refused, then Gold with both benefits and the
  // lifetime Patron.
  setup = ButtonsOfColour(shell, kSetup, kBelowBars, 600, 3);
  ASSERT_FALSE(setup.empty()) << "the program's row has no Levels button";
  Click(shell, setup[0]);
  ASSERT_NO_FATAL_FAILURE(WaitForPage("manage-data-field-membershiplevel.htm"));
  Type("Gold");
  Key(XK_Tab);
  Type("12.345");
  ASSERT_NO_FATAL_FAILURE(PressPrimary("Save"));
  Keep(shell, "memberships-04-level-dues-refused.png");
  EXPECT_EQ(Count("donor_list_membership_levels"), "0");
  Type("100");  // into the dues, chosen by the refusal
  Tabs(7);      // term, of, start code, order, shown, description, the first benefit
  Key(XK_space);
  Key(XK_Tab);
  Key(XK_space);
  ASSERT_NO_FATAL_FAILURE(PressPrimary("Save"));
  ASSERT_EQ(Count("donor_list_membership_levels", "[Value] = 'Gold' AND Dues = 100 AND Duration = 4 AND Units = 1"), "1")
      << program->Stderr();
  EXPECT_EQ(Count("donor_list_membership_level_benefits"), "2");
  Type("Patron");  // a new level's form has the focus
  Key(XK_Tab);
  Type("500");
  Tabs(2);
  Type("L");  // Lifetime
  ASSERT_NO_FATAL_FAILURE(PressPrimary("Save"));
  Keep(shell, "memberships-05-levels.png");
  ASSERT_EQ(Count("donor_list_membership_levels", "[Value] = 'Patron' AND Duration = 5"), "1") << program->Stderr();

  // The donor found by name and given a membership at Gold: dues paid that are no amount are
  // refused first.
  ASSERT_NO_FATAL_FAILURE(PressToolbarButton("Memberships", std::string(BENIVO_ARTEFACTS) + "/memberships-no-button.png"));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("manage-memberships-process.htm", 2));
  // The toolbar kept the keyboard: a click on the page's heading, then past its four set-up
  // buttons to the name field.
  Click(shell, {400, kBelowBars + 60});
  Tabs(5);
  Type("Lovel");
  Key(XK_Return);
  std::this_thread::sleep_for(1500ms);
  Keep(shell, "memberships-06-donor-found.png");
  ASSERT_NO_FATAL_FAILURE(PressPrimary("Add Membership"));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("membership-fulledit.htm"));
  Type("A");  // the program: Annual
  std::this_thread::sleep_for(700ms);
  Key(XK_Tab);
  Type("G");  // the level: Gold, whose dues and term fill the form
  std::this_thread::sleep_for(700ms);
  Tabs(2);
  Type("abc");
  ASSERT_NO_FATAL_FAILURE(PressPrimary("Save"));
  Keep(shell, "memberships-07-membership-dues-paid-refused.png");
  EXPECT_EQ(Count("donor_memberships"), "0");
  Type("20");
  ASSERT_NO_FATAL_FAILURE(PressPrimary("Save"));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("membership-details.htm"));
  Keep(shell, "memberships-08-membership.png");
  ASSERT_EQ(Count("donor_memberships", "Dues = 100 AND DuesPaid = 20 AND MembershipType = 1 AND FKMembershipStatus = 1"),
            "1")
      << program->Stderr();
  EXPECT_EQ(Count("donor_donors", "memberSince IS NOT NULL AND renewalDate = (SELECT ExpireDate FROM donor_memberships)"),
            "1");

  // Renewed: a pending renewal starting the day after, and the renewal date moves to its end.
  ASSERT_NO_FATAL_FAILURE(PressPrimary("Renew"));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("membership-fulledit.htm", 2));
  Keep(shell, "memberships-09-renewal.png");
  ASSERT_NO_FATAL_FAILURE(PressPrimary("Save"));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("membership-details.htm", 2));
  Keep(shell, "memberships-10-renewed.png");
  ASSERT_EQ(Count("donor_memberships", "MembershipType = 2 AND FromMembershipId > 0 AND FKMembershipStatus = 2"), "1")
      << program->Stderr();
  EXPECT_EQ(Count("donor_donors", "renewalDate = (SELECT MAX(ExpireDate) FROM donor_memberships)"), "1");
  EXPECT_EQ(Count("donor_donors", "memberSince = (SELECT MIN(StartDate) FROM donor_memberships)"), "1");
}

}  // namespace
}  // namespace memberships::testdesktop
