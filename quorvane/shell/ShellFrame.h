// The shell window's tiling: the layout metrics (which the theme overrides), the optional
// panes' visibility, the user panel with its splitter, the placement saved in the settings,
// and the first stage of the shell window procedure. One object per process.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "com/hresult.h"
#include "win/types.h"

namespace quorvane {

enum class Pane : std::size_t {
  Toolbar, MainPage, TitleBar, NavigationBar, TaskMenu, StatusBar, UserPanel,
  LeftBorder, RightBorder, UserBand, PrintPanel, Count
};
constexpr std::size_t kPaneCount = static_cast<std::size_t>(Pane::Count);

struct PaneBox {
  int x = 0, y = 0, width = 0, height = 0;
  friend constexpr bool operator==(const PaneBox&, const PaneBox&) = default;
};

struct FrameMetrics {
  int menuWidth = 144, toolbarHeight = 68, statusbarHeight = 25, gutterWidth = 5;
  int titlebarHeight = 56, navbarHeight = 35;            // current, set by the routes
  int themeTitlebarHeight = 56, themeNavbarHeight = 35;  // what a route's -1 selects
  int borderLeftWidth = 12, borderRightWidth = 12, userbandHeight = 35, topGutterHeight = 2;
};

// Colours (0x00BBGGRR) of the gutter and the frame; they start from the system's and the
// theme overrides them.
struct FrameColours {
  std::uint32_t gutter, gutterLeftLine, gutterRightLine, darkActiveCaption, lightActiveCaption,
      inactiveCaption, activeBorder, inactiveBorder, activeCaptionText, inactiveCaptionText, lightEdge,
      shadowEdge, menuBar;
  static FrameColours FromSystem();
};

class ShellFrame {
 public:
  ShellFrame();

  static constexpr int kMinClientWidth = 400, kMinClientHeight = 300;
  static constexpr int kMinUserPanelWidth = 190, kMaxUserPanelWidth = 400;

  // Where every pane goes for a client rectangle (smaller ones count as 400 x 300).
  std::array<PaneBox, kPaneCount> Layout(const win::RECT& client) const;
  // The splitter between the main page and the user panel.
  win::RECT Gutter(const win::RECT& client) const;

  void SetShellWindow(win::HWND shell) {
    shell_ = shell;
  }
  win::HWND ShellWindow() const { return shell_; }
  void SetPaneWindow(Pane pane, win::HWND window) { panes_[static_cast<std::size_t>(pane)] = window; }
  win::HWND PaneWindow(Pane pane) const { return panes_[static_cast<std::size_t>(pane)]; }

  // Moves every pane; nothing before the shell window exists.
  void Arrange();

  // With clearTitle the main page's title is emptied too; the caller re-arranges.
  void SetTitlebarVisible(bool show, bool clearTitle = false);
  void SetNavbarVisible(bool show) { navbarVisible_ = show; }
  bool IsTitlebarVisible() const { return titlebarVisible_; }
  bool IsNavbarVisible() const { return navbarVisible_; }
  // A negative height selects the theme's.
  void SetTitlebarHeight(int height) { metrics_.titlebarHeight = height < 0 ? metrics_.themeTitlebarHeight : height; }
  void SetNavbarHeight(int height) { metrics_.navbarHeight = height < 0 ? metrics_.themeNavbarHeight : height; }
  bool IsTaskmenuVisible() const { return taskmenuVisible_; }
  void SetTaskmenuVisible(bool show);
  // Shows the help window (SW_SHOW) when `show` is 1, else hides it.
  void ShowHelpWindow(int show);
  bool IsUserPanelVisible() const { return userPanelVisible_; }
  // Stores a change and arranges; `shown`, when the panel comes up, runs between the two.
  void SetUserPanelVisible(bool show, const std::function<void()>& shown = {});
  int GetUserPanelWidth() const { return userPanelWidth_; }
  int GetUserPanelHeight() const;

  FrameColours& Colours() { return colours_; }
  const FrameColours& Colours() const { return colours_; }
  // A non-empty style switches the host-painted frame on for good.
  void SetCaptionStyle(const std::string& style);
  const std::string& CaptionStyle() const { return captionStyle_; }
  bool CustomFrame() const { return customFrame_; }

  FrameMetrics& Metrics() { return metrics_; }
  const FrameMetrics& Metrics() const { return metrics_; }

  // The shell window's size before a placement was saved: what the pages are laid out for
  // (the gift form's widest row among them), within `work`, the screen's work area, and
  // centred on it.
  static constexpr int kFirstWidth = 1024, kFirstHeight = 720;
  static win::RECT FirstPlacement(const win::RECT& work);
  // Reads the saved placement and applies it when it lies on the screen and is big enough;
  // then places the help window from its own saved placement and loads its page.
  void RestorePlacement();
  // Writes the shell's placement, then the help window's; E_FAIL at the first write that fails.
  com::HRESULT SavePlacement() const;
  // After the shell opens and after a theme change: arranges, lets the shell's parts reload
  // their themed pages (the refreshPanes duty), repaints the window and dispatches what is
  // queued. Only the dispatch happens before the shell window exists.
  void RefreshPanes();
  // The saved show state RestorePlacement read.
  int SavedState() const { return savedState_; }

  // The first stage of the shell window procedure: the result when the frame consumed it.
  std::optional<win::LRESULT> HandleFrameMessage(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);

  // Timers of the shell window.
  static constexpr std::uintptr_t kTimerStart = 997, kTimerMinute = 998, kTimerSecond = 999, kTimerTick = 996;
  // While a close waits for the main page: looks again until the page has loaded or the wait
  // is over.
  static constexpr std::uintptr_t kTimerCloseWait = 995;
  // How long a close or the shutdown after it waits for a loading main page, from the close
  // request on: a page that never finishes loading must not keep the program from ending.
  static constexpr std::uint64_t kCloseWaitMs = 1000;
  static constexpr win::UINT kOpenShell = win::WM_USER + 1, kOnlineStatus = win::WM_USER + 2,
                             kUpdateCheckDone = win::WM_USER + 3, kDeferredClose = win::WM_USER + 4;

  // The rest of the shell window procedure, after HandleFrameMessage.
  win::LRESULT WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
  // Starts timer 997, which starts the others two seconds later.
  void StartTimers();
  com::HRESULT RequestClose(bool confirm, bool force);
  void RequestShutdownContinuation();
  void RequestExit();
  int MessageLoop();
  // Pre-translates and dispatches one message; every loop of the host passes messages here.
  void PreTranslate(const win::MSG& msg);
  // The helper library's page context window over the application object (Shift+F6).
  void ShowPageContext();
  // Focuses the page the activation should reach (WA_ACTIVE or WA_CLICKACTIVE).
  void FocusOnActivation(unsigned state);

  // What the shell's run, the shell object and the updates supply; each may be empty.
  struct Duties {
    std::function<void(int showCommand)> openShell;
    std::function<void(bool confirm, bool force)> closeShell, continueShutdown;
    std::function<bool()> mainPageBusy;
    // Stops the main page's load that a close no longer waits for.
    std::function<void()> stopMainPage;
    std::function<com::HRESULT()> checkStatusTimeout, pageUpdates, updateAutoCheck;
    std::function<void()> destroyDeferredWindows;
    // What RefreshPanes asks of the other parts (toolbar, themed panes, help, history).
    std::function<void()> refreshPanes;
    // The help window (null when there is none) and the loading of a page into it.
    std::function<win::HWND()> helpWindow;
    std::function<void(const std::string& url)> loadHelpPage;
    // Dispatches the queued window messages.
    std::function<void()> pumpMessages;
    // Tells the main page ("OnShellMessage") of a maximise, a restore or the end of a move.
    std::function<void(const std::string& message, win::WPARAM wParam, win::LPARAM lParam)> shellMessage;
    // Ends the process at once with the code (Shift+F9); empty: the C library's _Exit.
    std::function<void(int code)> exitProcess;
  };
  Duties& Hooks() { return duties_; }
  bool UpdateCheckDue() const { return updateCheckDue_; }
  bool CloseRequested() const { return closeRequested_; }

  bool Dragging() const { return dragging_; }
  bool Hovering() const { return hovering_; }

 private:
  // The laid-out area's right and bottom and the user panel column's widths.
  struct Extent {
    int right = 0, bottom = 0, userPanel = 0, gutter = 0;
  };
  Extent Measure(const win::RECT& area) const;
  win::RECT Client() const;
  std::optional<win::LRESULT> HandleSplitter(win::UINT msg, win::LPARAM lParam);
  std::optional<win::LRESULT> HandleCustomFrameMessage(win::HWND hwnd, win::UINT msg, win::WPARAM wParam,
                                                       win::LPARAM lParam);

  void OnTimer(std::uintptr_t id);
  void OnKeyDown(const win::MSG& msg);
  // Starts the close's wait for the main page (once per close) and its timer.
  void BeginCloseWait();
  // The main page holds the close or shutdown back: busy, and the wait is not over yet.
  bool MainPageHoldsClose();

  Duties duties_;
  bool quitPending_ = false, closeRequested_ = false, closeConfirm_ = false, closeForce_ = false;
  bool shutdownRequested_ = false, updateCheckDue_ = false;
  std::optional<std::uint64_t> closeWaitStart_;  // the tick count when the close began to wait

  win::HWND shell_ = win::NullWindow;
  std::array<win::HWND, kPaneCount> panes_{};
  FrameMetrics metrics_;
  FrameColours colours_;
  std::string captionStyle_;
  bool customFrame_ = false;
  bool titlebarVisible_ = true, navbarVisible_ = true, taskmenuVisible_ = true, userPanelVisible_ = false;
  int userPanelWidth_ = kMinUserPanelWidth;
  int savedState_ = 1;
  bool dragging_ = false, hovering_ = false;
  int lastX_ = 0;
};

// The process's shell frame.
ShellFrame& Frame();

}  // namespace quorvane
