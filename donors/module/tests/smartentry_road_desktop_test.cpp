// The real program on the desktop under a private Xvfb, on the road of batch entry: Settings,
// Data management, SmartEntry pages, the "Simple Donors" page, and a whole row of a new donor
// typed with the keyboard alone (Tab into the grid and from each cell to the next, Shift+Tab
// back one cell and Tab on again, Tab out of the grid to Save Gifts and Return). The donor and its address are read back from the
// database: every value typed is there. Pictures: smartentry-road-*.png among the artefacts.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "HostProcess.h"
#include "gui_env.h"
#include "testing/program_road.h"
#include "testing/road_pictures.h"
#include "testing/sqlite_query.h"
#include "testing/x_desktop.h"

namespace donors::module::testdesktop {
namespace {

using namespace std::chrono_literals;
using namespace testing_support::desktop;

// The colours the road clicks: the Donors button's disc, the pages' links, a design's link.
constexpr std::uint32_t kDonorsButton = 0xD9A441, kAction = 0x2a4d9b, kDesignLink = 0x6b2d8f;

// Tab with Shift held: back one cell.
void ShiftTab() {
  const KeyCode shift = XKeysymToKeycode(X(), XK_Shift_L), tab = XKeysymToKeycode(X(), XK_Tab);
  XTestFakeKeyEvent(X(), shift, True, CurrentTime);
  XTestFakeKeyEvent(X(), tab, True, CurrentTime);
  XTestFakeKeyEvent(X(), tab, False, CurrentTime);
  XTestFakeKeyEvent(X(), shift, False, CurrentTime);
  XFlush(X());
  std::this_thread::sleep_for(300ms);
}

class SmartEntryRoad : public ProgramRoad {
 protected:
  std::string Query(const std::string& sql) { return testing_support::SqliteQuery(db, sql); }
  // The text typed into the open cell, then Tab to the next one (given a moment to open).
  void Cell(const std::string& text) {
    if (!text.empty()) Type(text);
    Key(XK_Tab);
    std::this_thread::sleep_for(250ms);
  }
};

TEST_F(SmartEntryRoad, ARowTypedWithTabAloneIsSavedWithEveryValue) {
  ASSERT_NO_FATAL_FAILURE(
      StartRoad(kDonorsButton, {}, "240", std::string(BENIVO_ARTEFACTS) + "/smartentry-road-start-without-buttons.png"));
  ASSERT_NO_FATAL_FAILURE(PressToolbarButton("Settings", "smartentry-road-no-settings.png"));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("manage-overview.htm"));
  ASSERT_NO_FATAL_FAILURE(FollowLink(kAction, 4, "manage-database.htm"));
  ASSERT_NO_FATAL_FAILURE(FollowLink(kAction, 2, "manage-smartentry-pages.htm"));
  Keep(shell, "smartentry-road-pages.png");
  // The designs by name: Simple Donations, Simple Donors, Simple Donors and Donations.
  const auto designs = Runs(shell, kDesignLink, 8, kBelowBars);
  ASSERT_GE(designs.size(), 3u) << "the page lists " << designs.size() << " SmartEntry pages";
  Click(shell, OnLink(designs[1]));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("manage-smartentry-entry.htm", 1, 2500ms));

  // The keyboard alone from the page's top: Tab onto the grid, Tab into its first cell (the
  // profile list, left as it is), then each cell typed and left with Tab.
  Click(shell, {600, kBelowBars + 20});  // the page's heading
  Key(XK_Tab);
  std::this_thread::sleep_for(300ms);
  Cell("");  // onto the first cell
  Cell("");  // Profile: Individual
  for (const char* text : {"Dr.", "Grace", "B.", "Hopper", "Navy", "Female", "Single", "555-0100", "grace@navy.mil",
                           "1 Main St", "Suite 2", "Arlington"})
    Cell(text);
  Cell("");  // State: left for now
  Type("22201");
  Keep(shell, "smartentry-road-zip-typed.png");
  // Shift+Tab from Zip goes back to State, which takes a choice from the keyboard; Tab goes on
  // to Zip again, which kept what was typed.
  ShiftTab();
  Keep(shell, "smartentry-road-back-to-state.png");
  Key(XK_Down);
  Cell("");
  Cell("");    // Zip
  Cell("");    // Country: the design's default
  Cell("99");  // Group: none of its groups, not taken
  // Mailing List, the last cell: Tab leaves the grid for the buttons under it (Add Row,
  // Validate, Save Gifts).
  Cell("");
  Keep(shell, "smartentry-road-row-typed.png");
  Key(XK_Tab);
  Key(XK_Tab);
  std::this_thread::sleep_for(300ms);
  Keep(shell, "smartentry-road-on-save.png");
  Key(XK_Return);
  const bool finished = WaitForLoads(*program, "manage-smartentry-finish.htm", 1, 20s);
  std::this_thread::sleep_for(1s);
  Keep(shell, "smartentry-road-saved.png");
  ASSERT_TRUE(finished) << program->Stderr();

  EXPECT_EQ(Query("SELECT title || '|' || fname || '|' || mname || '|' || lname || '|' || companyname || '|' || gender || "
                  "'|' || maritalstatus || '|' || phone || '|' || email FROM donor_donors"),
            "Dr.|Grace|B.|Hopper|Navy|Female|Single|555-0100|grace@navy.mil");
  EXPECT_EQ(Query("SELECT a.address1 || '|' || a.address2 || '|' || a.city || '|' || a.zip || '|' || c.value FROM "
                  "donor_contactInfo_addresses a JOIN donor_list_countries c ON c.id = a.fkcountry"),
            "1 Main St|Suite 2|Arlington|22201|United States");
  // State: the list's first entry, the one Down chose in a list with nothing chosen.
  EXPECT_EQ(Query("SELECT s.value FROM donor_contactInfo_addresses a JOIN donor_list_states s ON s.id = a.fkstate"),
            Query("SELECT value FROM donor_list_states WHERE visible <> 0 AND value <> '' ORDER BY [order] LIMIT 1"));
  EXPECT_EQ(Query("SELECT COUNT(*) FROM donor_donorgroups"), "0");
}

}  // namespace
}  // namespace donors::module::testdesktop
