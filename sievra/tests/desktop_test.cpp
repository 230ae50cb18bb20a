// The real program on the desktop under a private Xvfb, on the smart list road: the Sievra
// button, "New SmartList", "Donors" for "What do you want to list?", "Add New Criteria" with a
// last name given, "Save SmartList" with a name, the list among the saved lists, "Open" showing
// the one donor its criterion finds (and not the others); the criteria page's navigation bar
// shows its "Next >". A second road leaves the builder through the toolbar (the Donors button)
// and starts a new list afterwards. Each step is kept as a picture for review (sievra-*.png
// among the test's artefacts). The database is the default one the program makes on its first
// start, with three donors put into it between two runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "HostProcess.h"
#include "gui_env.h"
#include "testing/named_identity.h"
#include "testing/sqlite_query.h"
#include "testing/program_road.h"
#include "testing/x_desktop.h"

namespace sievra::testdesktop {
namespace {

using quorvane::testing::HostProcess;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace testing_support::desktop;

void Keep(::Window window, const std::string& name) {
  EXPECT_TRUE(SaveShot(window, std::string(BENIVO_ARTEFACTS) + "/" + name)) << name;
}

// The rows of pixels at or below `fromY` holding a run of the colour at least `minRun` long,
// each band of neighbouring rows counted once (the rules between a table's rows).
int Rules(::Window window, std::uint32_t rgb, int minRun, int fromY) {
  GdkPixbuf* shot = Capture(window);
  if (!shot) return -1;
  const int channels = gdk_pixbuf_get_n_channels(shot), stride = gdk_pixbuf_get_rowstride(shot);
  const guchar r = rgb >> 16, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  int count = 0;
  bool inRule = false;
  for (int y = fromY; y < gdk_pixbuf_get_height(shot); ++y) {
    const guchar* line = gdk_pixbuf_get_pixels(shot) + y * stride;
    int run = 0, longest = 0;
    for (int x = 0; x < gdk_pixbuf_get_width(shot); ++x) {
      const guchar* p = line + x * channels;
      run = p[0] == r && p[1] == g && p[2] == b ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    const bool found = longest >= minRun;
    if (found && !inRule) ++count;
    inRule = found;
  }
  g_object_unref(shot);
  return count;
}

// The colours the road clicks and reads: the Sievra and Donors buttons' discs, the pages' green
// and blue buttons, fields, the rules between a table's rows, the pages' error text.
constexpr std::uint32_t kSievraButton = 0xC2553F, kDonorsButton = 0xD9A441, kGo = 0x1f7a4d, kAction = 0x2a4d9b,
                        kField = 0xffffff, kRule = 0xdde3ee, kError = 0xa00000;
constexpr int kBelowBars = 70;  // below the toolbar, in the page

class SievraDesktop : public ProgramRoad {
 protected:
  // The program started on the default database with three donors in it, its shell on the
  // display and the Sievra button on the toolbar.
  void StartWithDonors() {
    std::vector<std::string> donors;
    for (const char* donor : {"'Lovelace, Ada', 'Ada', 'Lovelace'", "'Hopper, Grace', 'Grace', 'Hopper'",
                              "'Turing, Alan', 'Alan', 'Turing'"})
      donors.push_back(std::string("INSERT INTO donor_donors (display, fname, lname, deleted, entitytype, profile) VALUES (") +
                       donor + ", 0, 0, 0)");
    StartRoad(kSievraButton, donors, "150", std::string(BENIVO_ARTEFACTS) + "/sievra-start-without-buttons.png");
    ASSERT_EQ(testing_support::SqliteQuery(db, "SELECT COUNT(*) FROM donor_donors WHERE deleted = 0"), "3");
  }

  // The program's dialog window (a top-level window other than the shell), waited for.
  ::Window WaitForDialog() {
    for (auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;) {
      for (const auto& top : TopLevels())
        if (top.window != shell) return top.window;
      std::this_thread::sleep_for(100ms);
    }
    return 0;
  }

  // From the Sievra button: the overview (its `loads`-th load), "New SmartList", "Donors" in
  // "What do you want to list?" (the first type offered), OK; ends on the criteria page (its
  // `loads`-th load). Pictures are kept as <prefix>-*.png.
  void StartADonorList(int loads, const std::string& prefix) {
    Click(shell, *button);
    ASSERT_TRUE(WaitForLoads(*program, "list-overview.htm", loads, 15s)) << program->Stderr();
    std::this_thread::sleep_for(1500ms);
    auto create = WaitForColour(shell, kGo, 10s, 8, kBelowBars);
    Keep(shell, prefix + "-overview.png");
    ASSERT_TRUE(create) << "the overview has no New SmartList\n" << program->Stderr();
    Click(shell, {create->x, create->y + 6});

    const bool asked = WaitForLoads(*program, "list-dialog-content-type.htm", loads, 15s, kPreparingToLoad);
    const ::Window dialog = asked ? WaitForDialog() : 0;
    if (!dialog) Keep(shell, prefix + "-no-content-type.png");
    ASSERT_TRUE(asked && dialog) << "\"What do you want to list?\" did not open\n" << program->Stderr();
    std::this_thread::sleep_for(2s);
    auto ok = WaitForColour(dialog, kGo, 10s, 8);
    Keep(dialog, prefix + "-content-type.png");
    ASSERT_TRUE(ok) << "the content type has no OK\n" << program->Stderr();
    Click(dialog, {ok->x, ok->y + 6});
    ASSERT_TRUE(WaitForLoads(*program, "list-process-builder-add-criteria.htm", loads, 15s)) << program->Stderr();
    std::this_thread::sleep_for(1500ms);
    // The navigation bar along the foot of the page shows its "Next >" (it was left blank when
    // the page before had no bar).
    int height = 0;
    if (GdkPixbuf* shot = Capture(shell)) {
      height = gdk_pixbuf_get_height(shot);
      g_object_unref(shot);
    }
    EXPECT_TRUE(WaitForColour(shell, kGo, 5s, 8, height - 100)) << "the criteria page's navigation bar is empty";
  }

};

TEST_F(SievraDesktop, AUserBuildsSavesAndOpensADonorList) {
  ASSERT_NO_FATAL_FAILURE(StartWithDonors());
  HostProcess& road = *program;
  Keep(shell, "sievra-start.png");
  ASSERT_NO_FATAL_FAILURE(StartADonorList(1, "sievra"));

  // "Add New Criteria" (the first blue button of the page): the first criterion offered ("Last
  // Name") with "Love" for its value, OK.
  auto add = WaitForColour(shell, kAction, 10s, 8, kBelowBars);
  Keep(shell, "sievra-builder.png");
  ASSERT_TRUE(add) << "the criteria page has no Add New Criteria\n" << road.Stderr();
  Click(shell, {add->x, add->y + 6});
  ASSERT_TRUE(WaitForLoads(road, "list-dialog-filters.htm", 1, 15s, kPreparingToLoad)) << road.Stderr();
  ::Window dialog = WaitForDialog();
  ASSERT_NE(dialog, 0u) << "no criteria dialog on the display\n" << road.Stderr();
  std::this_thread::sleep_for(2s);
  auto ok = WaitForColour(dialog, kGo, 10s, 8);
  ASSERT_TRUE(ok) << road.Stderr();
  // The value's field is the last white field above OK.
  std::optional<Point> value;
  for (auto field = WaitForColour(dialog, kField, 5s, 150); field && field->y < ok->y;
       field = WaitForColour(dialog, kField, 1s, 150, field->y + 12))
    value = field;
  ASSERT_TRUE(value) << "the criteria dialog has no value field";
  Click(dialog, {value->x, value->y + 6});
  Type("Love");
  std::this_thread::sleep_for(300ms);
  Keep(dialog, "sievra-criterion.png");
  Click(dialog, {ok->x, ok->y + 6});
  std::this_thread::sleep_for(2s);

  // "Save SmartList" (the page's green button): the list named in the save dialog, Save; the
  // builder returns to the overview, where the list is.
  auto saveList = WaitForColour(shell, kGo, 10s, 8, kBelowBars);
  Keep(shell, "sievra-builder-criterion.png");
  // The toolbar the dialog covered is drawn again: no band of the bare window's colour is left
  // across it (below the menu bar, above the page).
  if (GdkPixbuf* shot = Capture(shell)) {
    constexpr std::uint32_t kBareWindow = 0xf6f5f4;
    const auto band = FindColour(shot, kBareWindow, 200, 25);
    g_object_unref(shot);
    EXPECT_FALSE(band && band->y < kBelowBars) << "a blank band over the toolbar at y " << band->y;
  }
  ASSERT_TRUE(saveList) << "the criteria page has no Save SmartList\n" << road.Stderr();
  Click(shell, {saveList->x, saveList->y + 6});
  ASSERT_TRUE(WaitForLoads(road, "list-dialog-save.htm", 1, 15s, kPreparingToLoad)) << road.Stderr();
  dialog = WaitForDialog();
  ASSERT_NE(dialog, 0u) << "no save dialog on the display\n" << road.Stderr();
  std::this_thread::sleep_for(2s);
  auto name = WaitForColour(dialog, kField, 10s, 150);
  auto save = WaitForColour(dialog, kGo, 10s, 8);
  ASSERT_TRUE(name && save) << road.Stderr();
  Click(dialog, {name->x, name->y + 6});
  Key(XK_a, true);
  Type("Lovelaces");
  std::this_thread::sleep_for(300ms);
  Keep(dialog, "sievra-save.png");
  Click(dialog, {save->x, save->y + 6});
  const bool back = WaitForLoads(road, "list-overview.htm", 2, 15s);
  std::this_thread::sleep_for(1500ms);
  Keep(shell, "sievra-saved.png");
  ASSERT_TRUE(back) << "the builder did not return to the overview\n" << road.Stderr();
  EXPECT_EQ(testing_support::SqliteQuery(db, "SELECT COUNT(*) || ':' || MIN([type]) FROM donor_saved_lists WHERE name = 'Lovelaces'"),
            "1:donors");

  // "Open" (the first blue button of the list's row, below New SmartList): the list's donors,
  // one row under the heading.
  auto create = WaitForColour(shell, kGo, 10s, 8, kBelowBars);
  ASSERT_TRUE(create);
  auto open = WaitForColour(shell, kAction, 10s, 8, create->y + 24);
  ASSERT_TRUE(open) << "the saved list is not among the lists\n" << road.Stderr();
  Click(shell, {open->x, open->y + 6});
  const bool opened = WaitForLoads(road, "list-browse-list.htm", 1, 15s);
  std::this_thread::sleep_for(2s);
  Keep(shell, "sievra-opened.png");
  ASSERT_TRUE(opened) << road.Stderr();
  EXPECT_FALSE(WaitForColour(shell, kError, 1s, 20, kBelowBars)) << "the opened list shows an error";
  EXPECT_EQ(Rules(shell, kRule, 200, kBelowBars), 2) << "the list shows other than its one donor under the heading";
}

TEST_F(SievraDesktop, LeavingTheBuilderThroughTheToolbarLetsANewListStart) {
  ASSERT_NO_FATAL_FAILURE(StartWithDonors());
  HostProcess& road = *program;
  ASSERT_NO_FATAL_FAILURE(StartADonorList(1, "sievra-leave"));
  Keep(shell, "sievra-leave-builder.png");

  // The Donors button while the list is being built: a list with unsaved changes asks first
  // (Yes, the first of its two buttons, leaves it).
  auto donors = WaitForColour(shell, kDonorsButton, 5s, 6);
  ASSERT_TRUE(donors);
  Click(shell, *donors);
  if (const auto ask = WaitForNamedWindow("Leaving Your SmartList", 5s)) {
    std::this_thread::sleep_for(500ms);
    Keep(ask->window, "sievra-leave-question.png");
    Click(ask->window, {ask->width / 4, ask->height - 16});
  }
  const bool left = WaitForLoads(road, "donor-overview.htm", 1, 15s);
  std::this_thread::sleep_for(1500ms);
  Keep(shell, "sievra-leave-donors.png");
  ASSERT_TRUE(left) << "the builder was not left for the donors\n" << road.Stderr();

  // A new list starts: "What do you want to list?" comes up again, no "A list is currently
  // being created/edited".
  ASSERT_NO_FATAL_FAILURE(StartADonorList(2, "sievra-leave-again"));
  Keep(shell, "sievra-leave-again-builder.png");
}

}  // namespace
}  // namespace sievra::testdesktop

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new gtk::testing::XvfbEnvironment);
  return RUN_ALL_TESTS();
}
