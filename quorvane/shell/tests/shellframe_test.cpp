// The shell window's pane geometry at several sizes and at the minimum, the splitter's
// limits, and the placement kept in the settings with off-screen values ignored.
#include "SettingsTestSupport.h"
#include "shell/ShellFrame.h"
#include "win/desktop.h"
#include "win/window.h"

namespace quorvane::testing {
namespace {

using Boxes = std::array<PaneBox, kPaneCount>;

// Toolbar, main page, title bar, navigation bar, task menu, status bar, user panel, left border,
// right border, user band, print panel: the order of Pane.
struct LayoutCase {
  const char* name;
  int width, height;
  bool titlebar, userPanel;
  // Each box is x, y, width, height, in the order of Pane; a hidden pane keeps a box with a zero
  // width or height.
  Boxes expected;
  // Edges, not a size. With the user panel hidden, left equals right, so the gutter is empty; with
  // it shown, the gutter is the 5 pixels between the page and the panel, 583 to 588 in the 800 x
  // 600 case.
  win::RECT gutter;
};

// Heights are taken off from both ends. At 1024 x 768 the toolbar ends at 70 and the title bar at
// 126. From the bottom, 768 less 25 for the status bar and 35 for the user band gives 708, and 35
// for the navigation bar gives 673, so the main page is 673 - 126 = 547 high. Its width is 1024
// less two borders of 12 and the 144 of the task menu, 856.
TEST(ShellFrameLayout, PanesTileTheClientArea) {
  const LayoutCase cases[] = {
      {"1024 x 768, defaults", 1024, 768, true, false,
       {{{0, 2, 1024, 68}, {156, 126, 856, 547}, {12, 70, 1000, 56}, {156, 673, 856, 35}, {12, 126, 144, 582},
         {0, 743, 1024, 25}, {1012, 70, 0, 638}, {0, 70, 12, 638}, {1012, 70, 12, 640}, {0, 708, 1024, 35},
         {0, 0, 0, 0}}},
       {1012, 70, 1012, 708}},
      {"below the minimum counts as 400 x 300", 200, 100, true, false,
       {{{0, 2, 400, 68}, {156, 126, 232, 79}, {12, 70, 376, 56}, {156, 205, 232, 35}, {12, 126, 144, 114},
         {0, 275, 400, 25}, {388, 70, 0, 170}, {0, 70, 12, 170}, {388, 70, 12, 172}, {0, 240, 400, 35},
         {0, 0, 0, 0}}},
       {388, 70, 388, 240}},
      {"800 x 600, user panel shown, title bar hidden", 800, 600, false, true,
       {{{0, 2, 800, 68}, {156, 70, 427, 435}, {12, 70, 571, 0}, {156, 505, 427, 35}, {12, 70, 144, 470},
         {0, 575, 800, 25}, {588, 70, 200, 470}, {0, 70, 12, 470}, {788, 70, 12, 472}, {0, 540, 800, 35},
         {0, 0, 0, 0}}},
       {583, 70, 588, 540}},
  };
  for (const LayoutCase& c : cases) {
    ShellFrame frame;
    frame.SetTitlebarVisible(c.titlebar);
    frame.SetUserPanelVisible(c.userPanel);
    if (c.userPanel) {
      // The saved width is 200 by default; a restore without settings gives it.
      frame.RestorePlacement();
      // The restore also sets the panel's visibility from the settings, so it has to be switched
      // on again afterwards.
      frame.SetUserPanelVisible(true);
    }
    win::RECT client{0, 0, c.width, c.height};
    // No shell or pane windows are set here: Layout works out the boxes from the client size and
    // the frame's own state.
    Boxes got = frame.Layout(client);
    for (std::size_t i = 0; i < kPaneCount; ++i) {
      const PaneBox &g = got[i], &e = c.expected[i];
      EXPECT_EQ(g, e) << c.name << ", pane " << i << ": got " << g.x << "," << g.y << " " << g.width << "x" << g.height;
    }
    EXPECT_EQ(frame.Gutter(client), c.gutter) << c.name;
  }
}

TEST(ShellFrameLayout, RouteHeightsAndHiddenPanes) {
  ShellFrame frame;
  frame.Metrics().themeTitlebarHeight = 40;
  // A height of -1 selects the theme's title bar height, while the 0 given to the navigation bar
  // below is taken as it stands.
  frame.SetTitlebarHeight(-1);
  EXPECT_EQ(frame.Metrics().titlebarHeight, 40);
  frame.SetNavbarHeight(0);
  EXPECT_EQ(frame.Metrics().navbarHeight, 0);
  frame.SetNavbarVisible(false);
  frame.SetTaskmenuVisible(false);
  Boxes b = frame.Layout({0, 0, 1024, 768});
  auto at = [&](Pane p) { return b[static_cast<std::size_t>(p)]; };
  // The top is 70 + 40 = 110 and the height 708 - 110 = 598, as no navigation bar takes its 35.
  // Without the task menu the width grows from 856 by 144 to 1000.
  EXPECT_EQ(at(Pane::MainPage), (PaneBox{12, 110, 1000, 598}));  // main page takes the menu column
  EXPECT_EQ(at(Pane::TaskMenu).width, 0);
  EXPECT_EQ(at(Pane::NavigationBar).height, 0);
  EXPECT_EQ(frame.GetUserPanelHeight(), 0);  // no shell window yet
}

TEST(ShellFrameLayout, ColoursStartFromTheSystemAndACaptionStyleStaysOn) {
  win::Desktop desktop;
  auto display = win::DisplayDescription::Default();
  display.colors[win::COLOR_BTNFACE] = 0x00112233;
  display.colors[win::COLOR_ACTIVECAPTION] = 0x00445566;
  // The display has to be in place before the frame is made, because the frame's colours are
  // checked without any later call to refresh them.
  desktop.SetDisplay(display);
  ShellFrame frame;
  EXPECT_EQ(frame.Colours().gutter, 0x00112233u);
  EXPECT_EQ(frame.Colours().darkActiveCaption, 0x00445566u);
  EXPECT_EQ(frame.Colours().lightActiveCaption, 0x00445566u);

  EXPECT_FALSE(frame.CustomFrame());
  frame.SetCaptionStyle("gradient-horz");
  EXPECT_TRUE(frame.CustomFrame());
  frame.SetCaptionStyle("");
  EXPECT_TRUE(frame.CustomFrame()) << "an empty style later does not switch the painted frame off";
  // A style longer than 99 characters is cut, not refused.
  frame.SetCaptionStyle(std::string(120, 'x'));
  EXPECT_EQ(frame.CaptionStyle().size(), 99u);
}

// A frame joined to a real shell window with one child window for each pane, on top of the
// settings fixture, so that placement and dragging can be checked on the windows themselves.
class ShellFrameWindowTest : public SettingsFixture {
 protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    win::WNDCLASS wc;
    wc.lpszClassName = "ShellFrameTest";
    // The windows use default handling only; the frame sees just the messages a test passes to
    // HandleFrameMessage.
    wc.lpfnWndProc = [](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) { return win::DefWindowProc(h, m, w, l); };
    win::RegisterClass(wc);
    shell = win::CreateWindowEx(0, "ShellFrameTest", "", win::WS_OVERLAPPEDWINDOW, 10, 20, 800, 600, win::NullWindow);
    for (std::size_t i = 0; i < kPaneCount; ++i) {
      panes[i] = win::CreateWindowEx(0, "ShellFrameTest", "", win::WS_CHILD, 0, 0, 1, 1, shell);
      frame.SetPaneWindow(static_cast<Pane>(i), panes[i]);
    }
    frame.SetShellWindow(shell);
  }

  win::RECT WindowRect() const {
    win::RECT r;
    win::GetWindowRect(shell, r);
    return r;
  }
  win::LRESULT Mouse(win::UINT msg, int x, int y) {
    // A message the frame leaves alone comes back as -99, which cannot be mistaken for the 0 of a
    // consumed one.
    return frame.HandleFrameMessage(shell, msg, 0, win::MAKELPARAM(x, y)).value_or(-99);
  }

  ShellFrame frame;
  win::HWND shell = win::NullWindow;
  std::array<win::HWND, kPaneCount> panes{};
};

TEST_F(ShellFrameWindowTest, TheSplitterStopsAtItsLimits) {
  WriteIntSetting("WindowManager", "ShowUserPane", 1);
  frame.RestorePlacement();
  ASSERT_TRUE(frame.IsUserPanelVisible());
  win::RECT client;
  win::GetClientRect(shell, client);
  win::RECT gutter = frame.Gutter(client);
  // Two pixels into the gutter and halfway down it, so x is a hit and x - 20 is a miss.
  int x = gutter.left + 2, y = (gutter.top + gutter.bottom) / 2;

  EXPECT_EQ(Mouse(win::WM_MOUSEMOVE, x - 20, y), 0);  // outside: consumed, no hover
  EXPECT_FALSE(frame.Hovering());
  Mouse(win::WM_MOUSEMOVE, x, y);
  EXPECT_TRUE(frame.Hovering());
  Mouse(win::WM_LBUTTONDOWN, x, y);
  EXPECT_TRUE(frame.Dragging());
  EXPECT_EQ(frame.HandleFrameMessage(shell, win::WM_SETCURSOR, 0, 0), std::optional<win::LRESULT>(1));

  struct Step {
    int dx;  // mouse x relative to where the drag started
    int width;
  } steps[] = {{-50, 250}, {-10'000, 400}, {10'000, 190}, {40, 190}, {-40, 240}};
  // The width is the starting 200 less dx, held between 190 and 400: 40 would give 160 and stops
  // at 190. It is measured from where the drag began, not from the previous step, so the last step
  // gives 200 + 40 = 240 although the panel stood at 190 before it.
  for (const Step& s : steps) {
    // MAKELPARAM keeps 16 bits for each coordinate, so x is held in the range that is not negative
    // as a signed 16-bit value.
    Mouse(win::WM_MOUSEMOVE, std::clamp(x + s.dx, 0, 32000), y);
    EXPECT_EQ(frame.GetUserPanelWidth(), s.width) << s.dx;
  }
  win::RECT userPanel;
  win::GetWindowRect(panes[static_cast<std::size_t>(Pane::UserPanel)], userPanel);
  EXPECT_EQ(userPanel.Width(), 240);  // the panes followed

  Mouse(win::WM_LBUTTONUP, x, y);
  EXPECT_FALSE(frame.Dragging());
  EXPECT_FALSE(frame.HandleFrameMessage(shell, win::WM_SETCURSOR, 0, 0).has_value());
}

// A placement is taken whole or not at all: one bad value leaves both position and size alone. The
// smallest size, 400 x 300, still passes, while 399 or 299 fails. On a 1024 x 768 screen, 975 + 50
// and 719 + 50 are each one pixel too far.
TEST_F(ShellFrameWindowTest, SavedPlacementIsUsedOnlyWhenItFitsTheScreen) {
  const win::RECT created = WindowRect();
  struct Case {
    const char* name;
    int x, y, width, height;
    bool applied;
  } cases[] = {
      {"on screen", 100, 50, 700, 500, true},
      {"left of the screen", -5, 50, 700, 500, false},
      {"above the screen", 100, -1, 700, 500, false},
      {"too narrow", 100, 50, 399, 500, false},
      {"too low", 100, 50, 700, 299, false},
      {"within 50 of the right edge", 975, 50, 700, 500, false},
      {"within 50 of the bottom", 100, 719, 700, 500, false},
      {"at the smallest size", 0, 0, 400, 300, true},
  };
  for (const Case& c : cases) {
    // Back to the created rectangle first, or a placement applied by an earlier case could hide
    // what this one did.
    win::SetWindowPos(shell, win::NullWindow, created.left, created.top, created.Width(), created.Height(), win::SWP_NOZORDER);
    WriteIntSetting("WindowManager", "WindowX", c.x);
    WriteIntSetting("WindowManager", "WindowY", c.y);
    WriteIntSetting("WindowManager", "WindowWidth", c.width);
    WriteIntSetting("WindowManager", "WindowHeight", c.height);
    frame.RestorePlacement();
    win::RECT expected = c.applied ? win::RECT{c.x, c.y, c.x + c.width, c.y + c.height} : created;
    EXPECT_EQ(WindowRect(), expected) << c.name;
  }
}

TEST_F(ShellFrameWindowTest, SavedPlacementRoundTripsThroughTheSettings) {
  WriteIntSetting("WindowManager", "ShowUserPane", 1);
  WriteIntSetting("WindowManager", "UserPaneWidth", 260);
  frame.RestorePlacement();
  // Moved after the restore, so the saved position and size must come from the live window and not
  // from the values read earlier.
  win::SetWindowPos(shell, win::NullWindow, 30, 40, 640, 480, win::SWP_NOZORDER);
  ASSERT_EQ(frame.SavePlacement(), com::S_OK);
  Flush();
  Reload();
  struct Case {
    const char* name;
    int expected;
  } cases[] = {{"WindowX", 30}, {"WindowY", 40}, {"WindowWidth", 640}, {"WindowHeight", 480},
               {"ShowUserPane", 1}, {"UserPaneWidth", 260}};
  // -7 is the fallback for a missing value and matches no expected one.
  for (const Case& c : cases) EXPECT_EQ(ReadIntSetting("WindowManager", c.name, -7), c.expected) << c.name;
  EXPECT_EQ(FileValue("WindowManager", "WindowWidth"), "640");
}

// The first start opens at the size the pages are laid out for, centred, or on a smaller
// screen at all of its work area.
TEST(ShellFrameFirstPlacement, ThePagesSizeWithinTheWorkArea) {
  // The pages' size is 1024 x 720. On 1920 x 1080 the margins are (1920 - 1024) / 2 = 448 and
  // (1080 - 720) / 2 = 180. An offset work area adds its origin: 30 + (994 - 720) / 2 = 167.
  struct Case {
    const char* name;
    win::RECT work, expected;
  } cases[] = {
      {"a large screen", {0, 0, 1920, 1080}, {448, 180, 1472, 900}},
      {"a work area below a panel", {0, 30, 1280, 1024}, {128, 167, 1152, 887}},
      {"a screen of the pages' size", {0, 0, 1024, 720}, {0, 0, 1024, 720}},
      {"a small screen", {0, 0, 800, 600}, {0, 0, 800, 600}},
      {"a second monitor's", {1920, 0, 2944, 768}, {1920, 24, 2944, 744}},
  };
  for (const Case& c : cases) EXPECT_EQ(ShellFrame::FirstPlacement(c.work), c.expected) << c.name;
}

// The size a user leaves the window at is the one the next start opens at: made smaller by the
// desktop, or maximised and restored (the size before the maximise), whatever was largest before.
TEST_F(ShellFrameWindowTest, TheNextStartOpensAtTheSizeTheUserLeftTheWindowAt) {
  const win::RECT earlier{100, 80, 900, 680};
  // The saved rectangle is the normal one even when the window is left maximised; only the state
  // then tells the difference.
  struct Case {
    const char* name;
    bool shrink, maximise, restore;
    win::RECT saved;
    int state;
  } cases[] = {
      {"made smaller", true, false, false, {120, 90, 720, 540}, win::SW_SHOWNORMAL},
      {"maximised and restored", false, true, true, earlier, win::SW_SHOWNORMAL},
      {"left maximised", false, true, false, earlier, win::SW_SHOWMAXIMIZED},
      {"made smaller, maximised and restored", true, true, true, {120, 90, 720, 540}, win::SW_SHOWNORMAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case before may have left the window maximised, so it is made normal before it is sized.
    win::ShowWindow(shell, win::SW_SHOWNORMAL);
    win::SetWindowPos(shell, win::NullWindow, earlier.left, earlier.top, earlier.Width(), earlier.Height(),
                      win::SWP_NOZORDER);
    if (c.shrink) win::AcceptDesktopPlacement(shell, {120, 90, 720, 540}, win::SW_SHOWNORMAL);
    const win::RECT before = WindowRect();
    if (c.maximise) {
      win::ShowWindow(shell, win::SW_SHOWMAXIMIZED);
      EXPECT_EQ(WindowRect(), win::MonitorFromWindow(shell).work);
    }
    if (c.restore) {
      win::ShowWindow(shell, win::SW_RESTORE);
      EXPECT_EQ(WindowRect(), before) << "the restore did not give the size before the maximise";
    }
    ASSERT_EQ(frame.SavePlacement(), com::S_OK);
    Flush();
    Reload();
    // A new frame knows nothing of the save, so what it restores can come only from the settings.
    ShellFrame next;
    next.SetShellWindow(shell);
    win::ShowWindow(shell, win::SW_SHOWNORMAL);
    // No case expects 1000 x 700, so a restore that did nothing would fail below.
    win::SetWindowPos(shell, win::NullWindow, 0, 0, 1000, 700, win::SWP_NOZORDER);
    next.RestorePlacement();
    EXPECT_EQ(WindowRect(), c.saved);
    // RestorePlacement gives the window its normal rectangle and only reports the maximised state
    // through SavedState.
    EXPECT_EQ(next.SavedState(), c.state);
  }
}

TEST_F(ShellFrameWindowTest, AShellOutOfSightLeavesTheSavedWindowStateAsItWas) {
  // Differs from the state a visible normal window saves, so an unwanted overwrite would show.
  WriteIntSetting("WindowManager", "State", win::SW_SHOWMAXIMIZED);
  // SetUp creates the shell without WS_VISIBLE and nothing has shown it yet.
  ASSERT_FALSE(win::IsWindowVisible(shell));
  ASSERT_EQ(frame.SavePlacement(), com::S_OK);
  EXPECT_EQ(ReadIntSetting("WindowManager", "State", -7), win::SW_SHOWMAXIMIZED);
  win::ShowWindow(shell, win::SW_SHOWNORMAL);
  ASSERT_EQ(frame.SavePlacement(), com::S_OK);
  EXPECT_EQ(ReadIntSetting("WindowManager", "State", -7), win::SW_SHOWNORMAL);
}

}  // namespace
}  // namespace quorvane::testing
