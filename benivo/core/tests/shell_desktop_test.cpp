// The shell around the core's pages in the real program on the desktop, under a private Xvfb
// with a window manager. Before anybody is signed in (the welcome page of a new user): the
// toolbar offers no module button (not even in More), Help > About Benivo... opens its box with
// the program's name and version, Enter closes it, and the line under the menu bar shows the
// active window's colour again once the shell has the keyboard back. Signed in: Contact Us...
// opens "Contact Benivo" filled by its page down to its buttons, refusing an empty message;
// Sign Out leaves the caption "Benivo", a toolbar without module buttons and a File menu without
// Sign Out. The window takes the size the user gives it, through a maximise and restore, and the
// next start opens at it. Each step is kept
// as a picture (benivo-shell-*.png among the test's artefacts).
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "HostProcess.h"
#include "gui_env.h"
#include "testing/program_road.h"
#include "testing/x_desktop.h"

namespace benivo::testcore {
namespace {

using namespace std::chrono_literals;
using namespace testing_support::desktop;
using quorvane::testing::HostProcess;

void Keep(::Window window, const std::string& name) {
  EXPECT_TRUE(SaveShot(window, std::string(BENIVO_ARTEFACTS) + "/benivo-shell-" + name + ".png")) << name;
}

// The Donors button's disc, the enabled face of the toolbar's own buttons (More, Help), the
// pages' background, the message a page refuses with and a dialog's first button.
constexpr std::uint32_t kDonorsButton = 0xD9A441, kButtonFace = 0xE6ECF7, kPage = 0xF4F7FB, kRefusal = 0xA12020,
                        kPrimary = 0x2A4D9B;
// The menu bar's items and the pop-ups' items, in the shell's coordinates; the line under the
// menu bar; the toolbar's rows.
constexpr Point kFileMenu{15, 9}, kHelpMenu{51, 9}, kContactUs{113, 9}, kAbout{114, 167}, kSignOut{66, 78};
constexpr int kStripRow = 20, kToolbarTop = 25, kToolbarBottom = 60;

std::uint32_t PixelOf(GdkPixbuf* shot, int x, int y) {
  const guchar* p = gdk_pixbuf_get_pixels(shot) + y * gdk_pixbuf_get_rowstride(shot) + x * gdk_pixbuf_get_n_channels(shot);
  return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
}

std::uint32_t Pixel(::Window window, Point at) {
  GdkPixbuf* shot = Capture(window);
  if (!shot) return 0;
  const std::uint32_t rgb = PixelOf(shot, at.x, at.y);
  g_object_unref(shot);
  return rgb;
}

// How many of the toolbar's enabled buttons show (Help is one; More another).
int EnabledToolbarButtons(::Window shell) {
  return static_cast<int>(ButtonsOfColour(shell, kButtonFace, kToolbarTop, kToolbarBottom).size());
}

// The rows of a window's picture that hold text (pixels much darker than the page), joined
// into lines: their count, above `bottom`.
int TextLines(::Window window, int bottom) {
  GdkPixbuf* shot = Capture(window);
  if (!shot) return 0;
  int lines = 0;
  bool inLine = false;
  for (int y = 0; y < std::min(bottom, gdk_pixbuf_get_height(shot)); ++y) {
    bool dark = false;
    for (int x = 4; x < gdk_pixbuf_get_width(shot) - 4 && !dark; ++x) {
      const std::uint32_t p = PixelOf(shot, x, y);
      dark = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 300;
    }
    if (dark && !inLine) ++lines;
    inLine = dark;
  }
  g_object_unref(shot);
  return lines;
}

// The lowest row of the window's picture with anything but the page's background on it (its
// frame's edge pixels aside).
int LowestContentRow(::Window window) {
  GdkPixbuf* shot = Capture(window);
  if (!shot) return -1;
  int lowest = -1;
  for (int y = 0; y < gdk_pixbuf_get_height(shot) - 2; ++y)
    for (int x = 2; x < gdk_pixbuf_get_width(shot) - 2; ++x)
      if (PixelOf(shot, x, y) != kPage) {
        lowest = y;
        break;
      }
  g_object_unref(shot);
  return lowest;
}

bool WaitGone(const std::string& title, std::chrono::milliseconds limit) {
  for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
    if (!WaitForNamedWindow(title, 50ms)) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

// Waits until the pixel shows the colour; false when it does not within `limit`.
bool WaitForPixel(::Window window, Point at, std::uint32_t rgb, std::chrono::milliseconds limit) {
  for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
    if (Pixel(window, at) == rgb) return true;
    std::this_thread::sleep_for(100ms);
  }
  return Pixel(window, at) == rgb;
}

std::string TitleOf(::Window window) {
  char* name = nullptr;
  std::string title;
  if (XFetchName(X(), window, &name) && name) {
    title = name;
    XFree(name);
  }
  return title;
}

struct Size {
  int width = 0, height = 0;
};

Size SizeOf(::Window window) {
  const IgnoredXErrors ignored;
  XWindowAttributes a{};
  if (!XGetWindowAttributes(X(), window, &a)) return {};
  return {a.width, a.height};
}

// Waits until the window's size answers `wanted`; the last size seen.
template <class Wanted>
Size WaitForSize(::Window window, Wanted wanted, std::chrono::milliseconds limit = 5s) {
  Size now = SizeOf(window);
  for (auto end = std::chrono::steady_clock::now() + limit; !wanted(now) && std::chrono::steady_clock::now() < end;) {
    std::this_thread::sleep_for(100ms);
    now = SizeOf(window);
  }
  return now;
}

// The root window's children: the window manager's frames and the pop-ups (menus) it does not
// manage, which ClientWindows leaves out.
std::vector<::Window> RootChildren() {
  const IgnoredXErrors ignored;
  std::vector<::Window> found;
  ::Window root = DefaultRootWindow(X()), parent = 0, *children = nullptr;
  unsigned n = 0;
  if (XQueryTree(X(), root, &root, &parent, &children, &n)) found.assign(children, children + n);
  if (children) XFree(children);
  return found;
}

// The height of the menu the bar's item at `menu` drops down (0 when none shows): the pop-up
// window shown after the click. Escape closes it again.
int DroppedMenuHeight(::Window shell, Point menu) {
  Click(shell, menu);
  std::this_thread::sleep_for(800ms);
  int height = 0;
  {
    const IgnoredXErrors ignored;
    for (::Window w : RootChildren()) {
      XWindowAttributes a{};
      if (!XGetWindowAttributes(X(), w, &a) || a.map_state != IsViewable || !a.override_redirect) continue;
      if (a.height > 20 && a.height < 400) height = a.height;
    }
  }
  Key(XK_Escape);
  std::this_thread::sleep_for(500ms);
  return height;
}

class ShellDesktop : public ProgramRoad {
 protected:
  // The program started for somebody new: its welcome page on the display, kept as `picture`.
  void StartOnTheWelcome(const std::string& name, const char* runSeconds, const std::string& picture) {
    program = std::make_unique<HostProcess>(home, name, runSeconds, true);
    ASSERT_TRUE(WaitForLoads(*program, "firstuse.htm", 1, 40s)) << program->Stderr();
    shell = WaitForShell();
    ASSERT_NE(shell, 0u) << "no shell window on the display";
    std::this_thread::sleep_for(2s);
    Keep(shell, picture);
  }
  void Choose(Point menu, Point item) {
    Click(shell, menu);
    std::this_thread::sleep_for(800ms);
    Click(shell, item);
  }
};

// The window is as large as the user makes it: the first start opens at the size the pages are
// laid out for (1024 x 720 with its frame) within the screen; made smaller, it is smaller;
// maximised and restored, it has that smaller size again, and the next start opens at it; left
// maximised, the next start opens maximised and its restore gives that size back.
TEST_F(ShellDesktop, TheWindowTakesTheSizeTheUserGivesItAndTheNextStartKeepsIt) {
  ASSERT_NO_FATAL_FAILURE(StartOnTheWelcome("window-first", "120", "window-first"));
  const int screenWidth = WidthOfScreen(DefaultScreenOfDisplay(X()));
  const int screenHeight = HeightOfScreen(DefaultScreenOfDisplay(X()));
  const Size first = SizeOf(shell);
  EXPECT_LE(first.width, screenWidth);
  EXPECT_LE(first.height, screenHeight);
  EXPECT_GE(first.width, std::min(1000, screenWidth - 20)) << "the first window is narrower than its pages";
  EXPECT_GE(first.height, std::min(640, screenHeight - 80)) << "the first window is lower than its pages";

  // Smaller, as the user drags its corner in.
  {
    const IgnoredXErrors ignored;
    XResizeWindow(X(), shell, 700, 480);
    XFlush(X());
  }
  Size now = WaitForSize(shell, [](Size s) { return s.width == 700 && s.height == 480; });
  Keep(shell, "window-smaller");
  ASSERT_EQ(now.width, 700) << "the window cannot be made narrower than it was";
  ASSERT_EQ(now.height, 480) << "the window cannot be made lower than it was";

  // Maximised, then restored: the size before the maximise.
  Maximise(shell);
  now = WaitForSize(shell, [](Size s) { return s.width > 900; });
  std::this_thread::sleep_for(1500ms);
  Keep(shell, "window-maximised");
  EXPECT_GT(now.width, 900) << "the window did not maximise";
  SetMaximised(shell, false);
  now = WaitForSize(shell, [](Size s) { return s.width == 700 && s.height == 480; });
  std::this_thread::sleep_for(1s);
  Keep(shell, "window-restored");
  EXPECT_EQ(now.width, 700) << "the restore kept the maximised width";
  EXPECT_EQ(now.height, 480) << "the restore kept the maximised height";

  // Closed and started again: the size the user left it at.
  PressCloseBox(shell);
  EXPECT_EQ(program->WaitExit(10s), 0) << program->Stderr();
  ASSERT_NO_FATAL_FAILURE(StartOnTheWelcome("window-again", "60", "window-again"));
  now = WaitForSize(shell, [](Size s) { return s.width == 700 && s.height == 480; });
  EXPECT_EQ(now.width, 700);
  EXPECT_EQ(now.height, 480);

  // Left maximised, the next start opens maximised, and its restore gives the size from before.
  Maximise(shell);
  now = WaitForSize(shell, [](Size s) { return s.width > 900; });
  ASSERT_GT(now.width, 900) << "the window did not maximise";
  std::this_thread::sleep_for(1s);
  PressCloseBox(shell);
  EXPECT_EQ(program->WaitExit(10s), 0) << program->Stderr();
  ASSERT_NO_FATAL_FAILURE(StartOnTheWelcome("window-maximised", "60", "window-started-maximised"));
  now = WaitForSize(shell, [](Size s) { return s.width > 900; });
  EXPECT_GT(now.width, 900) << "the window left maximised did not start maximised";
  const std::vector<std::string> state = AtomsOf(shell, "_NET_WM_STATE");
  EXPECT_NE(std::find(state.begin(), state.end(), "_NET_WM_STATE_MAXIMIZED_HORZ"), state.end())
      << "the window manager does not know the window is maximised";
  SetMaximised(shell, false);
  now = WaitForSize(shell, [](Size s) { return s.width == 700 && s.height == 480; });
  std::this_thread::sleep_for(1s);
  Keep(shell, "window-started-maximised-restored");
  EXPECT_EQ(now.width, 700) << "the restore of a window started maximised kept the maximised width";
  EXPECT_EQ(now.height, 480);
  program->Signal(SIGTERM);
  EXPECT_EQ(program->WaitExit(10s), 0) << program->Stderr();
}

TEST_F(ShellDesktop, TheWelcomePageOffersNoModuleButtonAndShowsTheAboutBox) {
  ASSERT_NO_FATAL_FAILURE(StartOnTheWelcome("welcome", "120", "welcome"));
  // Nobody is signed in: Help is the toolbar's one enabled button, with no More beside it.
  EXPECT_EQ(EnabledToolbarButtons(shell), 1) << "the signed-out toolbar offers module buttons";
  XWindowAttributes size;
  XGetWindowAttributes(X(), shell, &size);
  const Point strip{size.width - 60, kStripRow};
  const std::uint32_t active = Pixel(shell, strip);

  Choose(kHelpMenu, kAbout);
  ASSERT_TRUE(program->WaitFor("Menu Item Selected = 104")) << program->Stderr();
  const auto about = WaitForNamedWindow("About Benivo", 10s);
  ASSERT_TRUE(about) << "no About box on the display\n" << program->Stderr();
  std::this_thread::sleep_for(1500ms);
  Keep(about->window, "about");
  // The page's size less the frame the layer counts: 508 by 420 outside.
  EXPECT_EQ(about->width, 502);
  EXPECT_EQ(about->height, 395);
  // The name, the version and what the program is for, above the OK button.
  EXPECT_EQ(TextLines(about->window, about->height - 60), 3) << "the About box lacks a line";
  EXPECT_NE(Pixel(shell, strip), active) << "the shell under its box still paints itself active";

  // Enter is the box's OK; the line under the menu bar is the active window's again.
  Key(XK_Return);
  EXPECT_TRUE(WaitGone("About Benivo", 3s)) << "Enter did not close the About box";
  EXPECT_TRUE(WaitForPixel(shell, strip, active, 3s))
      << std::hex << Pixel(shell, strip) << " under the menu bar, not " << active;
  Keep(shell, "about-closed");
  program->Signal(SIGTERM);
  EXPECT_EQ(program->WaitExit(10s), 0) << program->Stderr();
}

TEST_F(ShellDesktop, TheContactDialogIsFilledAndSigningOutLeavesNobodyInTheCaption) {
  ASSERT_NO_FATAL_FAILURE(StartRoad(kDonorsButton, {}, "150", std::string(BENIVO_ARTEFACTS) + "/benivo-shell-no-buttons.png"));
  // The first start's database is called after the program: the caption names it, then the program.
  EXPECT_EQ(TitleOf(shell), "Benivo (Ada) - Benivo");

  // Contact Us...: the page fills its dialog down to the buttons at its foot.
  Click(shell, kContactUs);
  const auto contact = WaitForNamedWindow("Contact Benivo", 10s);
  ASSERT_TRUE(contact) << "no Contact Benivo dialog\n" << program->Stderr();
  std::this_thread::sleep_for(1500ms);
  Keep(contact->window, "contact");
  EXPECT_GT(LowestContentRow(contact->window), contact->height - 40)
      << "the dialog's lower part is empty (" << contact->height << " high)";
  // OK with no message is refused on the page, which stays.
  const auto ok = WaitForColour(contact->window, kPrimary, 5s, 20, contact->height - 60);
  ASSERT_TRUE(ok) << "no OK at the dialog's foot";
  Click(contact->window, *ok);
  EXPECT_TRUE(WaitForColour(contact->window, kRefusal, 5s, 3)) << "an empty message was not refused";
  Keep(contact->window, "contact-refused");
  EXPECT_TRUE(WaitForNamedWindow("Contact Benivo", 100ms)) << "an empty message closed the dialog";
  Key(XK_Escape);
  EXPECT_TRUE(WaitGone("Contact Benivo", 5s)) << "Escape did not close the dialog";

  // Sign Out: the caption names nobody, the toolbar offers Help alone and the File menu no
  // longer offers Sign Out (it is one item shorter than the signed-in one).
  const int signedInFile = DroppedMenuHeight(shell, kFileMenu);
  Choose(kFileMenu, kSignOut);
  ASSERT_TRUE(WaitForLoads(*program, "signout.htm", 1, 15s)) << program->Stderr();
  std::this_thread::sleep_for(1500ms);
  Keep(shell, "signed-out");
  EXPECT_EQ(TitleOf(shell), "Benivo") << "the caption still names the user";
  EXPECT_EQ(EnabledToolbarButtons(shell), 1) << "the signed-out toolbar offers module buttons";
  const int signedOutFile = DroppedMenuHeight(shell, kFileMenu);
  Keep(shell, "signed-out-file");
  EXPECT_GT(signedInFile, 0) << "no File menu dropped down";
  EXPECT_LT(signedOutFile, signedInFile) << "the signed-out File menu still offers Sign Out";
  program->Signal(SIGTERM);
  EXPECT_EQ(program->WaitExit(10s), 0) << program->Stderr();
}

}  // namespace
}  // namespace benivo::testcore

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new gtk::testing::XvfbEnvironment(/*windowManager=*/true));
  return RUN_ALL_TESTS();
}
