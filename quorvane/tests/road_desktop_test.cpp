// The real program on the desktop under a private Xvfb, on the shell's own road: it starts on
// the start page, a dialog ("New SmartList" opens "What do you want to list?") comes up
// quickly in front of the shell with the keyboard, titled by its page, the toolbar's Home goes
// back to the start page, the close box ends the program within two seconds, and it starts
// again. Each step is kept as a picture (road-*.png among the test's artefacts).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "HostProcess.h"
#include "gui_env.h"
#include "testing/program_road.h"
#include "testing/x_desktop.h"

namespace quorvane::testroad {
namespace {

using quorvane::testing::HostProcess;
using namespace std::chrono_literals;
using namespace testing_support::desktop;

void Keep(::Window window, const std::string& name) {
  EXPECT_TRUE(SaveShot(window, std::string(BENIVO_ARTEFACTS) + "/" + name)) << name;
}

// The colours the road reads: the Sievra button's disc, the pages' green and blue buttons, the
// Home button's house while it is disabled.
constexpr std::uint32_t kSievraButton = 0xC2553F, kGo = 0x1f7a4d, kAction = 0x2a4d9b, kHomeDisabled = 0xB4C0E0;
constexpr int kToolbarBottom = 45, kBelowBars = 70;

// The rightmost pixel of the colour above `bottom` (the Home button is the last navigation
// button, right of Back and Forward).
std::optional<Point> RightmostAbove(::Window window, std::uint32_t rgb, int bottom) {
  GdkPixbuf* shot = Capture(window);
  if (!shot) return std::nullopt;
  std::optional<Point> found;
  const int channels = gdk_pixbuf_get_n_channels(shot), stride = gdk_pixbuf_get_rowstride(shot);
  for (int y = 0; y < std::min(bottom, gdk_pixbuf_get_height(shot)); ++y)
    for (int x = 0; x < gdk_pixbuf_get_width(shot); ++x) {
      const guchar* p = gdk_pixbuf_get_pixels(shot) + y * stride + x * channels;
      if (p[0] == (rgb >> 16) && p[1] == ((rgb >> 8) & 0xFF) && p[2] == (rgb & 0xFF) && (!found || x > found->x))
        found = Point{x, y};
    }
  g_object_unref(shot);
  return found;
}

// Where `window` is in the stacking order of the root's children (higher is nearer the front).
int StackingIndex(::Window window) {
  const testing_support::desktop::IgnoredXErrors ignored;  // a window may close while listed
  ::Window root = DefaultRootWindow(X()), parent = 0, *children = nullptr;
  unsigned count = 0;
  int index = -1;
  if (XQueryTree(X(), root, &root, &parent, &children, &count))
    for (unsigned i = 0; i < count; ++i)
      if (children[i] == window) index = static_cast<int>(i);
  if (children) XFree(children);
  return index;
}

class ShellRoad : public testing_support::desktop::ProgramRoad {};

TEST_F(ShellRoad, OpenADialogGoHomeCloseAndStartAgain) {
  ASSERT_NO_FATAL_FAILURE(StartRoad(kSievraButton, {}, "150", std::string(BENIVO_ARTEFACTS) + "/road-no-buttons.png"));
  HostProcess& road = *program;
  Keep(shell, "road-start.png");
  const auto homeButton = RightmostAbove(shell, kHomeDisabled, kToolbarBottom);
  ASSERT_TRUE(homeButton) << "no Home button on the signed-in toolbar";

  // "New SmartList": its dialog is on the display within a second of the click, in front of
  // the shell with the keyboard, titled by its page.
  Click(shell, *button);
  ASSERT_TRUE(WaitForLoads(road, "list-overview.htm", 1, 15s)) << road.Stderr();
  std::this_thread::sleep_for(1500ms);
  auto create = WaitForColour(shell, kGo, 10s, 8, kBelowBars);
  ASSERT_TRUE(create) << "the overview has no New SmartList\n" << road.Stderr();
  Click(shell, {create->x, create->y + 6});
  const auto clicked = std::chrono::steady_clock::now();
  const auto dialog = WaitForNamedWindow("Content Type", 10s);
  const auto appeared = std::chrono::steady_clock::now() - clicked;
  ASSERT_TRUE(dialog) << "no dialog titled by its page\n" << road.Stderr();
  EXPECT_LT(appeared, 1s);
  std::this_thread::sleep_for(1s);
  Keep(dialog->window, "road-dialog.png");
  EXPECT_GT(StackingIndex(dialog->window), StackingIndex(shell)) << "the dialog is behind the shell";
  // The keyboard goes to a new window through the window manager, which this display has not.
  // While it is open the shell takes no clicks; Cancel closes it.
  auto cancel = WaitForColour(dialog->window, kAction, 5s, 8);
  ASSERT_TRUE(cancel) << "the dialog has no Cancel";
  Click(dialog->window, {cancel->x, cancel->y + 4});
  for (auto end = std::chrono::steady_clock::now() + 5s;
       WaitForNamedWindow("Content Type", 100ms) && std::chrono::steady_clock::now() < end;)
    std::this_thread::sleep_for(100ms);

  // Home: back on the start page.
  const int startLoads = Loads(road.Stderr(), "startpage.htm");
  Click(shell, *homeButton);
  EXPECT_TRUE(WaitForLoads(road, "startpage.htm", startLoads + 1, 10s)) << "Home did not go home\n" << road.Stderr();
  std::this_thread::sleep_for(1s);
  Keep(shell, "road-home.png");

  // The close box ends the program, and it starts again.
  const auto closed = std::chrono::steady_clock::now();
  PressCloseBox(shell);
  EXPECT_EQ(road.WaitExit(10s), 0) << road.Stderr();
  EXPECT_LT(std::chrono::steady_clock::now() - closed, 2s);
  program = std::make_unique<HostProcess>(home, "again", "60", true);
  ASSERT_TRUE(program->WaitFor("startpage.htm", 40s)) << program->Stderr();
  const ::Window again = WaitForShell();
  ASSERT_NE(again, 0u) << "the program did not start again";
  std::this_thread::sleep_for(1s);
  Keep(again, "road-again.png");
  program->Signal(SIGTERM);
  EXPECT_EQ(program->WaitExit(10s), 0) << program->Stderr();
}

}  // namespace
}  // namespace quorvane::testroad

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new gtk::testing::XvfbEnvironment);
  return RUN_ALL_TESTS();
}
