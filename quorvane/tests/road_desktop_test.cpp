// The real program on the desktop under a private Xvfb with a window manager, on the shell's
// own road: it starts on the start page, menus and a window over it close leaving nothing
// behind, a dialog ("New SmartList" opens "What do you want to
// list?") comes up quickly in front of the shell with the keyboard, named by its page (it is
// opened without a caption), a dialog to the window manager (no minimise or maximise, modal);
// a click on the shell leaves it in front with the keyboard, the page's Escape cancels it, the
// very next click on the page opens it again, and the page's Enter runs its OK (the list
// builder opens); the toolbar's Home goes back to the start page, the shell maximised shows
// the page filling the window, the close box ends the program within two seconds, and it
// starts again. Each step is kept as a picture (road-*.png among the test's artefacts).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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
constexpr std::uint32_t kSievraButton = 0xC2553F, kGo = 0x1f7a4d, kAction = 0x2a4d9b, kHomeDisabled = 0xB4C0E0,
                        kPage = 0xF4F7FB;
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

// Keeps what the display shows where the window is.
void KeepScreenOver(::Window window, const std::string& name) {
  GdkPixbuf* shot = CaptureScreenOver(window);
  ASSERT_TRUE(shot) << name;
  EXPECT_TRUE(gdk_pixbuf_save(shot, (std::string(BENIVO_ARTEFACTS) + "/" + name).c_str(), "png", nullptr, nullptr)) << name;
  g_object_unref(shot);
}

// How many pixels the display shows differently where the window is than `before` (all of them
// when it shows none).
int PixelsChanged(::Window window, GdkPixbuf* before) {
  GdkPixbuf* now = CaptureScreenOver(window);
  const int width = gdk_pixbuf_get_width(before), height = gdk_pixbuf_get_height(before);
  if (!now || gdk_pixbuf_get_width(now) != width || gdk_pixbuf_get_height(now) != height) {
    if (now) g_object_unref(now);
    return width * height;
  }
  const int channels = gdk_pixbuf_get_n_channels(now);
  int changed = 0;
  for (int y = 0; y < height; ++y) {
    const guchar* a = gdk_pixbuf_get_pixels(before) + y * gdk_pixbuf_get_rowstride(before);
    const guchar* b = gdk_pixbuf_get_pixels(now) + y * gdk_pixbuf_get_rowstride(now);
    for (int x = 0; x < width; ++x)
      if (a[x * channels] != b[x * channels] || a[x * channels + 1] != b[x * channels + 1] ||
          a[x * channels + 2] != b[x * channels + 2])
        ++changed;
  }
  g_object_unref(now);
  return changed;
}

// Waits until the display shows the window as `before` does; false when it still differs after `limit`.
bool WaitUnchanged(::Window window, GdkPixbuf* before, std::chrono::milliseconds limit) {
  for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
    if (PixelsChanged(window, before) == 0) return true;
    std::this_thread::sleep_for(100ms);
  }
  return PixelsChanged(window, before) == 0;
}

class ShellRoad : public testing_support::desktop::ProgramRoad {};

bool Has(const std::vector<std::string>& atoms, const std::string& name) {
  return std::find(atoms.begin(), atoms.end(), name) != atoms.end();
}

// Waits until no window has the title; false when one still has it after `limit`.
bool WaitGone(const std::string& title, std::chrono::milliseconds limit) {
  for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
    if (!WaitForNamedWindow(title, 50ms)) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

TEST_F(ShellRoad, OpenADialogGoHomeCloseAndStartAgain) {
  ASSERT_NO_FATAL_FAILURE(StartRoad(kSievraButton, {}, "150", std::string(BENIVO_ARTEFACTS) + "/road-no-buttons.png"));
  HostProcess& road = *program;
  Keep(shell, "road-start.png");
  const auto homeButton = RightmostAbove(shell, kHomeDisabled, kToolbarBottom);
  ASSERT_TRUE(homeButton) << "no Home button on the signed-in toolbar";

  // A menu, and another program's window over the page, leave nothing behind when they close:
  // the shell shows just what it showed before, once it has settled (the status bar's check of
  // the connection has ended).
  // Settled is three seconds without a change.
  GdkPixbuf* settled = nullptr;
  for (auto end = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < end;) {
    if (settled) g_object_unref(settled);
    settled = CaptureScreenOver(shell);
    ASSERT_TRUE(settled);
    std::this_thread::sleep_for(1500ms);
    if (PixelsChanged(shell, settled) != 0) continue;
    std::this_thread::sleep_for(1500ms);
    if (PixelsChanged(shell, settled) == 0) break;
  }
  gdk_pixbuf_save(settled, (std::string(BENIVO_ARTEFACTS) + "/road-settled.png").c_str(), "png", nullptr, nullptr);
  Key(XK_F10);  // the first menu of the bar; Right the next one
  std::this_thread::sleep_for(700ms);
  Key(XK_Right);
  std::this_thread::sleep_for(700ms);
  Keep(DefaultRootWindow(X()), "road-menu.png");
  Key(XK_Escape);
  EXPECT_TRUE(WaitUnchanged(shell, settled, 3s)) << PixelsChanged(shell, settled) << " pixels changed after the menus closed";
  KeepScreenOver(shell, "road-menu-closed.png");
  {
    XWindowAttributes size;
    XGetWindowAttributes(X(), shell, &size);
    int left = 0, top = 0;
    ::Window child = 0;
    XTranslateCoordinates(X(), shell, DefaultRootWindow(X()), 0, 0, &left, &top, &child);
    XSetWindowAttributes look{};
    look.override_redirect = True;
    look.background_pixel = 0xFF00FF;
    const ::Window over = XCreateWindow(X(), DefaultRootWindow(X()), left + size.width / 8, top + kBelowBars + 20,
                                        size.width / 3, size.height / 4, 0, CopyFromParent, InputOutput,
                                        CopyFromParent, CWOverrideRedirect | CWBackPixel, &look);
    XMapRaised(X(), over);
    XFlush(X());
    std::this_thread::sleep_for(500ms);
    EXPECT_GT(PixelsChanged(shell, settled), size.width * size.height / 20) << "the window over the shell never showed";
    XDestroyWindow(X(), over);
    XFlush(X());
  }
  EXPECT_TRUE(WaitUnchanged(shell, settled, 3s)) << PixelsChanged(shell, settled) << " pixels changed after the window over the shell closed";
  KeepScreenOver(shell, "road-uncovered.png");
  g_object_unref(settled);

  // "New SmartList": its dialog is on the display within a second of the click, in front of
  // the shell with the keyboard; it is opened without a caption and its page names it.
  Click(shell, *button);
  ASSERT_TRUE(WaitForLoads(road, "list-overview.htm", 1, 15s)) << road.Stderr();
  std::this_thread::sleep_for(1500ms);
  auto create = WaitForColour(shell, kGo, 10s, 8, kBelowBars);
  ASSERT_TRUE(create) << "the overview has no New SmartList\n" << road.Stderr();
  Click(shell, {create->x, create->y + 6});
  const auto clicked = std::chrono::steady_clock::now();
  const auto dialog = WaitForNamedWindow("Content Type", 10s);
  const auto appeared = std::chrono::steady_clock::now() - clicked;
  ASSERT_TRUE(dialog) << "no dialog named by its page\n" << road.Stderr();
  EXPECT_LT(appeared, 1s);
  std::this_thread::sleep_for(1s);
  Keep(dialog->window, "road-dialog.png");
  EXPECT_GT(StackingIndex(dialog->window), StackingIndex(shell)) << "the dialog is behind the shell";
  EXPECT_TRUE(HasFocus(dialog->window)) << "the dialog does not have the keyboard";
  // A dialog to the window manager: closed and moved, never minimised, maximised or sized.
  const auto actions = AtomsOf(dialog->window, "_NET_WM_ALLOWED_ACTIONS");
  // (Openbox offers every dialog its minimise button whatever the program asks.)
  EXPECT_TRUE(Has(actions, "_NET_WM_ACTION_CLOSE"));
  EXPECT_FALSE(Has(actions, "_NET_WM_ACTION_MAXIMIZE_HORZ")) << "the dialog can be maximised";
  EXPECT_FALSE(Has(actions, "_NET_WM_ACTION_RESIZE")) << "the dialog can be sized";
  EXPECT_TRUE(Has(AtomsOf(dialog->window, "_NET_WM_STATE"), "_NET_WM_STATE_MODAL"));

  // A click on the shell (its status bar, beside the dialog) leaves the dialog in front with
  // the keyboard, and the shell takes no input.
  XWindowAttributes shellSize;
  XGetWindowAttributes(X(), shell, &shellSize);
  const int overviewLoads = Loads(road.Stderr(), "list-overview.htm");
  Click(shell, {shellSize.width - 12, shellSize.height - 12});
  std::this_thread::sleep_for(1s);
  Keep(DefaultRootWindow(X()), "road-dialog-after-shell-click.png");  // the whole screen: both windows
  EXPECT_GT(StackingIndex(dialog->window), StackingIndex(shell)) << "the dialog fell behind the shell";
  EXPECT_TRUE(HasFocus(dialog->window)) << "the shell took the keyboard from its dialog";
  EXPECT_TRUE(WaitForNamedWindow("Content Type", 100ms)) << "the click on the shell closed the dialog";
  EXPECT_EQ(Loads(road.Stderr(), "list-overview.htm"), overviewLoads);

  // Escape goes to the page, which cancels the dialog as its Cancel does; the very next click
  // on the page counts.
  Key(XK_Escape);
  EXPECT_TRUE(WaitGone("Content Type", 3s)) << "the page's Escape did not cancel the dialog\n" << road.Stderr();
  Click(shell, {create->x, create->y + 6});
  const auto reopened = WaitForNamedWindow("Content Type", 5s);
  ASSERT_TRUE(reopened) << "the first click after the dialog closed was lost\n" << road.Stderr();
  std::this_thread::sleep_for(1s);
  // Cancel closes it.
  auto cancel = WaitForColour(reopened->window, kAction, 5s, 8);
  ASSERT_TRUE(cancel) << "the dialog has no Cancel";
  Click(reopened->window, {cancel->x, cancel->y + 4});
  EXPECT_TRUE(WaitGone("Content Type", 5s)) << "Cancel did not close the dialog";
  // Enter goes to the page, which presses its default button (OK): the list builder opens for
  // donors.
  std::this_thread::sleep_for(500ms);
  Click(shell, {create->x, create->y + 6});
  ASSERT_TRUE(WaitForNamedWindow("Content Type", 5s)) << road.Stderr();
  std::this_thread::sleep_for(1s);
  Key(XK_Return);
  EXPECT_TRUE(WaitGone("Content Type", 3s)) << "the page's Enter did not run its OK";
  EXPECT_TRUE(WaitForLoads(road, "list-process-builder", 1, 10s)) << "OK did not open the builder\n" << road.Stderr();
  std::this_thread::sleep_for(1s);
  Keep(shell, "road-builder.png");

  // Home: the builder asks first, in a box in front of the shell with the keyboard, and a
  // click on the shell leaves it so; its default answer (Yes) goes back to the start page.
  const int startLoads = Loads(road.Stderr(), "startpage.htm");
  Click(shell, *homeButton);
  const auto box = WaitForNamedWindow("Leaving Your SmartList", 5s);
  ASSERT_TRUE(box) << "the builder did not ask before leaving\n" << road.Stderr();
  std::this_thread::sleep_for(1s);
  Keep(box->window, "road-box.png");
  EXPECT_GT(StackingIndex(box->window), StackingIndex(shell)) << "the box is behind the shell";
  EXPECT_TRUE(HasFocus(box->window)) << "the box does not have the keyboard";
  Click(shell, {shellSize.width - 12, shellSize.height - 12});
  std::this_thread::sleep_for(1s);
  EXPECT_GT(StackingIndex(box->window), StackingIndex(shell)) << "the box fell behind the shell";
  EXPECT_TRUE(HasFocus(box->window)) << "the shell took the keyboard from its box";
  Key(XK_Return);
  EXPECT_TRUE(WaitForLoads(road, "startpage.htm", startLoads + 1, 10s)) << "Home did not go home\n" << road.Stderr();
  std::this_thread::sleep_for(1s);
  Keep(shell, "road-home.png");

  // Maximised, the shell fills the screen and its page fills the shell (the page's own
  // background reaches past the middle of the old width, down to the status bar).
  XWindowAttributes before, after;
  XGetWindowAttributes(X(), shell, &before);
  Maximise(shell);
  for (auto end = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < end;) {
    std::this_thread::sleep_for(200ms);
    XGetWindowAttributes(X(), shell, &after);
    if (after.width > before.width + 100) break;
  }
  std::this_thread::sleep_for(1500ms);
  XGetWindowAttributes(X(), shell, &after);
  EXPECT_GT(after.width, before.width + 100) << "the shell did not maximise";
  EXPECT_TRUE(Has(AtomsOf(shell, "_NET_WM_STATE"), "_NET_WM_STATE_MAXIMIZED_HORZ"));
  Keep(shell, "road-maximised.png");
  if (GdkPixbuf* shot = Capture(shell)) {
    EXPECT_EQ(gdk_pixbuf_get_width(shot), after.width);
    after.width = std::min(after.width, gdk_pixbuf_get_width(shot));
    after.height = std::min(after.height, gdk_pixbuf_get_height(shot));
    auto pixel = [&](int x, int y) {
      const guchar* p = gdk_pixbuf_get_pixels(shot) + y * gdk_pixbuf_get_rowstride(shot) +
                        x * gdk_pixbuf_get_n_channels(shot);
      return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
    };
    EXPECT_EQ(pixel(after.width - 30, after.height / 2), kPage) << "the page does not reach the window's right";
    // The page's left column, clear of whatever the page lays out at its bottom.
    EXPECT_EQ(pixel(20, after.height - 60), kPage) << "the page does not reach the window's bottom";
    g_object_unref(shot);
  }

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
  ::testing::AddGlobalTestEnvironment(new gtk::testing::XvfbEnvironment(/*windowManager=*/true));
  return RUN_ALL_TESTS();
}
