// The database checkup in the real program on the desktop under a private Xvfb, reached as a
// user reaches it: Settings › Importing, Exporting and Data Management › Database checkup. The
// database was left with a table's worth of unused space; the checkup is run, lists its tests,
// and the first test's More Info opens its dialog. The file is read, never changed. Each step is
// kept as a picture (checkup-*.png among the artefacts).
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

using namespace std::chrono_literals;
using namespace testing_support::desktop;

// The Donors button's disc, the links and the blue buttons (More Info, the dialog's Close), the green
// Run button.
constexpr std::uint32_t kDonorsButton = 0xD9A441, kAction = 0x2a4d9b, kGo = 0x1f7a4d;

class CheckupDesktop : public ProgramRoad {
 protected:
  std::string Query(const std::string& sql) { return testing_support::SqliteQuery(db, sql); }
};

TEST_F(CheckupDesktop, TheCheckupListsItsTestsAndTellsMoreOfOne) {
  // About 1.6 MB written and dropped again: space that compacting would give back.
  ASSERT_NO_FATAL_FAILURE(StartRoad(
      kDonorsButton,
      {"CREATE TABLE filler (t TEXT)",
       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
       "INSERT INTO filler SELECT printf('%.4000c', 'f') FROM n",
       "DROP TABLE filler"},
      "150", std::string(BENIVO_ARTEFACTS) + "/checkup-no-toolbar.png"));
  const std::string freeBefore = Query("PRAGMA freelist_count");
  ASSERT_GT(std::stoi(freeBefore), 300);

  ASSERT_NO_FATAL_FAILURE(PressToolbarButton("Settings", std::string(BENIVO_ARTEFACTS) + "/checkup-no-settings.png"));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("manage-overview.htm"));
  ASSERT_NO_FATAL_FAILURE(FollowLink(kAction, 4, "manage-database.htm"));
  Keep(shell, "checkup-data-management.png");
  ASSERT_NO_FATAL_FAILURE(FollowLink(kAction, 4, "manage-data-database-checkup.htm"));
  Keep(shell, "checkup-page.png");

  const auto run = WaitForColour(shell, kGo, 10s, 30, kBelowBars);
  ASSERT_TRUE(run) << "no Run button\n" << program->Stderr();
  Click(shell, {run->x + 6, run->y + 6});
  // The results' More Info buttons: solid blue runs below the Run button, before the links.
  std::vector<Point> buttons;
  for (auto end = std::chrono::steady_clock::now() + 15s; buttons.size() < 3 && std::chrono::steady_clock::now() < end;) {
    std::this_thread::sleep_for(500ms);
    buttons.clear();
    for (const Point& p : Runs(shell, kAction, 40, run->y + 20))
      if (RunEnd(shell, kAction, {p.x, p.y + 4}) > p.x + 30) buttons.push_back(p);  // a filled button, not an underline
  }
  Keep(shell, "checkup-results.png");
  ASSERT_GE(buttons.size(), 3u) << "the checkup shows no three tests\n" << program->Stderr();

  Click(shell, {buttons[0].x + 10, buttons[0].y + 6});
  NamedWindow info{};
  ASSERT_NO_FATAL_FAILURE(WaitForDialog("More Info", "checkup-no-more-info.png", info));
  EXPECT_TRUE(WaitForLoads(*program, "dialog-database-checkup-moreinfo.htm", 1, 5s)) << program->Stderr();
  Keep(info.window, "checkup-more-info.png");
  const auto close = WaitForColour(info.window, kAction, 5s, 30);
  ASSERT_TRUE(close) << "no Close button";
  Click(info.window, {close->x + 10, close->y + 6});
  std::this_thread::sleep_for(1s);
  for (const auto& top : TopLevels()) EXPECT_NE(top.title, "More Info") << "the dialog is still open";

  // The checkup read the file and changed nothing: the unused space is still there.
  EXPECT_EQ(Query("PRAGMA freelist_count"), freeBefore);
}

}  // namespace
}  // namespace donors::module::testdesktop
