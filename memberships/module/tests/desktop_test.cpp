// The real program on the desktop under a private Xvfb, on the memberships road: the donor's page
// (the Donors button, the donor list) shows its memberships and leads to the memberships page;
// a program is added on the programs page (first with no
// name, which is refused), then two levels on its levels page, one yearly with both seeded
// benefits (first with dues that are no amount) and one lifetime; the yearly level's dues are
// changed in the level's dialog (an amount that is no amount refused first); the donor seeded
// from outside is found by name and given a membership at the yearly level in the add dialog
// (first with dues paid that are no amount; before any level, the dialog said why it offers no
// program, the seeded one having none), which is then renewed in the same dialog from the
// membership's page; the donor's member-since and renewal dates follow; then its "Reports…"
// with the membership's summary chosen, and the donor's page with both memberships. Each step is kept as a
// picture for review (memberships-*.png among the test's artefacts).
#include <gtest/gtest.h>

#include <algorithm>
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

// The Donors button's disc, the donors' pages' actions and donor links, the donor page's
// memberships links, a page's main action and the buttons to the set-up pages.
constexpr std::uint32_t kDonorsButton = 0xD9A441, kDonorsAction = 0x2A4D9B, kDonorLink = 0x6B2D8F,
                        kDonorsMembershipLink = 0x8E4A8C, kPrimary = 0x7A2E6E, kSetup = 0x2E6E7A,
                        kMembershipLink = 0x6A2A8A, kMessage = 0xA02020, kWarning = 0x7A4A00;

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
  // The dialog's main action pressed (its Save or OK, the first button of that colour).
  void PressInDialog(::Window dialog, const std::string& what) {
    const auto at = WaitForColour(dialog, kPrimary, 10s, 20, 0);
    ASSERT_TRUE(at) << "the dialog shows no " << what << " button\n" << program->Stderr();
    Click(dialog, {at->x, at->y + 4});
    std::this_thread::sleep_for(1500ms);
  }
  // The donor's page as a user opens it (the Donors button, the list, its first donor), its
  // memberships' figures as it traced them (beginning with `figures`), and its "Memberships…"
  // (after the donor's memberships' links) to the memberships page.
  void ThroughTheDonorsPage(int visit, const std::string& figures, std::size_t memberships = 0) {
    const std::string traced = "Donor membership figures: ";
    const std::size_t before = Occurrences(program->Stderr(), traced);
    ASSERT_NO_FATAL_FAILURE(OpenFirstRecord(*button, "donor", kDonorsAction, kDonorLink,
                                            "memberships-00-donors-" + std::to_string(visit) + ".png", visit));
    for (auto end = std::chrono::steady_clock::now() + 10s;
         Occurrences(program->Stderr(), traced) == before && std::chrono::steady_clock::now() < end;)
      std::this_thread::sleep_for(100ms);
    EXPECT_EQ(LastTraced(program->Stderr(), traced).rfind(figures, 0), 0u) << LastTraced(program->Stderr(), traced);
    Keep(shell, "memberships-00-donor-" + std::to_string(visit) + ".png");
    EXPECT_EQ(Runs(shell, kDonorsMembershipLink, 8, kBelowBars).size(), memberships + 1) << "each membership and the way on";
    ASSERT_NO_FATAL_FAILURE(FollowLink(kDonorsMembershipLink, memberships, "manage-memberships-process.htm", visit));
  }
  // Whether no window titled `title` is on the display any more (5 s at most).
  static bool WaitForDialogClosed(const std::string& title) {
    for (auto end = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < end;) {
      const auto tops = TopLevels();
      if (std::none_of(tops.begin(), tops.end(), [&](const TopLevel& t) { return t.title.rfind(title, 0) == 0; }))
        return true;
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }
  static std::size_t Occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
  }
};

TEST_F(MembershipsRoad, AProgramWithTwoLevelsAMembershipForADonorAndItsRenewal) {
  // The program is up once the Donors button is; the memberships module adds no button.
  ASSERT_NO_FATAL_FAILURE(StartRoad(kDonorsButton,
            {"INSERT INTO donor_donors ([display], [deleted], [profile]) VALUES ('Ada Lovelace', 0, 0)",
             "INSERT INTO donor_list_membership_benefits ([Value], Description, [Order], [Default], [Visible]) "
             "VALUES ('Members'' mug', '', 1, 0, -1)",
             "INSERT INTO donor_list_membership_benefits ([Value], Description, [Order], [Default], [Visible]) "
             "VALUES ('Newsletter', '', 2, 0, -1)",
             // A program without a level, listed after the programs the road adds.
             "INSERT INTO donor_list_membership_programs ([Value], FKFund, FKCampaign, FKAppeal, Description, [Order], "
             "[Default], [Visible]) VALUES ('Family', 0, 0, 0, '', 99, 0, -1)"},
            "240", std::string(BENIVO_ARTEFACTS) + "/memberships-start-without-buttons.png"));
  ASSERT_EQ(Query(db, "SELECT COUNT(*) FROM donor_list_membership_statuses"), "3") << "the seeded statuses";
  XMoveResizeWindow(X(), shell, 0, 0, 1200, 900);
  XFlush(X());
  std::this_thread::sleep_for(2s);
  ToolbarLayout layout;
  for (auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;) {
    layout = LastToolbarLayout(program->Stderr());
    if (layout.Names("Donors")) break;
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(layout.Names("Donors")) << "the toolbar's layout was not traced";
  EXPECT_FALSE(layout.Names("Memberships")) << "the module adds no toolbar button";

  ASSERT_NO_FATAL_FAILURE(ThroughTheDonorsPage(1, "0 memberships."));
  Keep(shell, "memberships-01-process.png");

  // The add dialog while the only program, Family, has no level: no program offered, the
  // dialog saying why and where to add a level, its Save off; left with Escape, nothing written.
  ASSERT_NO_FATAL_FAILURE(PressPrimary("Add Membership"));
  const ::Window levelless = WaitForDialog("Add a Membership", "dialog-new-membership2.htm");
  ASSERT_NE(levelless, 0u) << "the add dialog did not open\n" << program->Stderr();
  EXPECT_TRUE(WaitForColour(levelless, kWarning, 5s, 6).has_value()) << "no word on why no program is offered";
  EXPECT_FALSE(WaitForColour(levelless, kPrimary, 1s, 20, 0).has_value()) << "Save is on without a program";
  Keep(levelless, "memberships-01b-add-without-a-level.png");
  Click(levelless, {300, 30});  // the dialog's text takes the keyboard
  Key(XK_Escape);
  EXPECT_TRUE(WaitForDialogClosed("Add a Membership")) << "Escape left the add dialog open";
  EXPECT_EQ(Count("donor_memberships"), "0");

  // The programs page: a save without a name is refused, then "Annual" is added.
  auto setup = ButtonsOfColour(shell, kSetup, kBelowBars, 400, 3);
  ASSERT_FALSE(setup.empty()) << "no set-up buttons (programs, levels, statuses, benefits)";  // the first: Programs
  Click(shell, setup[0]);
  ASSERT_NO_FATAL_FAILURE(WaitForPage("manage-data-field-membershipprogram.htm"));
  ASSERT_NO_FATAL_FAILURE(PressPrimary("Save"));
  Keep(shell, "memberships-02-program-without-name.png");
  EXPECT_EQ(Count("donor_list_membership_programs"), "1") << "the seeded Family alone";
  Type("Annual");  // the refused field has the focus
  ASSERT_NO_FATAL_FAILURE(PressPrimary("Save"));
  Keep(shell, "memberships-03-program-added.png");
  ASSERT_EQ(Count("donor_list_membership_programs", "[Value] = 'Annual'"), "1") << program->Stderr();
  // The campaign and appeal lists offer their stored "(none)" row once, and the program takes it.
  EXPECT_EQ(Count("donor_list_membership_programs", "[Value] = 'Annual' AND FKCampaign = 1 AND FKAppeal = 1"), "1");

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

  // Gold's dues changed in the level's dialog (its row's Edit…): an amount that is no amount is
  // refused with its message, then 120 is kept, the benefits as they were.
  Click(shell, {400, kBelowBars + 60});  // the page's heading: the keyboard on the page
  Tabs(2);                               // the program, then Gold's Edit…
  Key(XK_Return);
  ::Window level = WaitForDialog("Membership Level", "dialog-edit-membership-level.htm");
  ASSERT_NE(level, 0u) << "the level's dialog did not open\n" << program->Stderr();
  Click(level, {70, 161});  // the dues
  SelectAll();
  Type("12.345");
  Key(XK_Return);
  EXPECT_TRUE(WaitForColour(level, kMessage, 5s, 6).has_value()) << "no message for dues that are no amount";
  Keep(level, "memberships-05b-level-dialog-dues-refused.png");
  Type("120");  // the dues have the focus again, their text chosen
  Key(XK_Return);
  std::this_thread::sleep_for(2s);
  ASSERT_EQ(Count("donor_list_membership_levels", "[Value] = 'Gold' AND Dues = 120"), "1") << program->Stderr();
  EXPECT_EQ(Count("donor_list_membership_level_benefits"), "2") << "the benefits kept";

  // The donor the page was opened from is the one chosen, given a membership at Gold in the add
  // dialog: dues paid that are no amount are refused first.
  ASSERT_NO_FATAL_FAILURE(ThroughTheDonorsPage(2, "0 memberships."));
  Keep(shell, "memberships-06-donor-chosen.png");
  ASSERT_NO_FATAL_FAILURE(PressPrimary("Add Membership"));
  ::Window added = WaitForDialog("Add a Membership", "dialog-new-membership2.htm", 2);
  ASSERT_NE(added, 0u) << "the add dialog did not open (the donor's first membership)\n" << program->Stderr();
  Click(added, {300, 30});  // the dialog's text takes the keyboard: then its first field
  Key(XK_Tab);
  EXPECT_TRUE(WaitForColour(added, kPrimary, 2s, 20, 0).has_value()) << "the form is taller than the dialog";
  Type("A");  // the program: Annual
  std::this_thread::sleep_for(700ms);
  Key(XK_Tab);
  Type("G");  // the level: Gold, whose dues and term fill the form
  std::this_thread::sleep_for(700ms);
  Tabs(2);
  Type("abc");
  Key(XK_Return);
  EXPECT_TRUE(WaitForColour(added, kMessage, 5s, 6).has_value()) << "no message for dues paid that are no amount";
  Keep(added, "memberships-07-membership-dues-paid-refused.png");
  // The whole form fits the dialog: with the message shown, Save is still inside the window.
  EXPECT_TRUE(WaitForColour(added, kPrimary, 2s, 20, 0).has_value()) << "Save is below the dialog's edge";
  EXPECT_EQ(Count("donor_memberships"), "0");
  Type("20");
  Key(XK_Return);
  std::this_thread::sleep_for(2s);
  ASSERT_EQ(Count("donor_memberships", "Dues = 120 AND DuesPaid = 20 AND MembershipType = 1 AND FKMembershipStatus = 1"),
            "1")
      << program->Stderr();
  EXPECT_EQ(Count("donor_donors", "memberSince IS NOT NULL AND renewalDate = (SELECT ExpireDate FROM donor_memberships)"),
            "1");
  Keep(shell, "memberships-08-listed.png");
  ASSERT_NO_FATAL_FAILURE(FollowLink(kMembershipLink, 0, "membership-details.htm"));
  Keep(shell, "memberships-08b-membership.png");

  // Renewed in the add dialog from the membership's page: a pending renewal starting the day
  // after, and the renewal date moves to its end.
  ASSERT_NO_FATAL_FAILURE(PressPrimary("Renew"));
  ::Window renewal = WaitForDialog("Add a Membership", "dialog-new-membership2.htm", 3);
  ASSERT_NE(renewal, 0u) << "the renewal's dialog did not open\n" << program->Stderr();
  Keep(renewal, "memberships-09-renewal.png");
  ASSERT_NO_FATAL_FAILURE(PressInDialog(renewal, "Save"));
  std::this_thread::sleep_for(1s);
  Keep(shell, "memberships-10-renewed.png");
  ASSERT_EQ(Count("donor_memberships", "MembershipType = 2 AND FromMembershipId > 0 AND FKMembershipStatus = 2"), "1")
      << program->Stderr();
  EXPECT_EQ(Count("donor_donors", "renewalDate = (SELECT MAX(ExpireDate) FROM donor_memberships)"), "1");
  EXPECT_EQ(Count("donor_donors", "memberSince = (SELECT MIN(StartDate) FROM donor_memberships)"), "1");

  // The membership's "Reports…" (the fifth of its buttons): the chooser's reports for one
  // membership, and its summary sheet run for it alone.
  Click(shell, {400, 125});  // the page's heading; then the buttons in their order
  Tabs(5);
  Key(XK_space);
  const ::Window chooser = WaitForReportChooser("memberships", false, "memberships-11-reports");
  ASSERT_NE(chooser, 0u);
  ASSERT_NO_FATAL_FAILURE(
      RunFromChooser(chooser, "summary", "membership-summary", "1 record", "memberships-12-membership-summary"));

  // The donor's page again: both memberships in its figures and as links.
  ASSERT_NO_FATAL_FAILURE(ThroughTheDonorsPage(3, "2 memberships: 1 active, 1 pending, 0 inactive.  Dues $240.00", 2));
}

}  // namespace
}  // namespace memberships::testdesktop
