// The pane geometry, the splitter, and the window placement kept in the settings.
#include "shell/ShellFrame.h"

#include <algorithm>

#include "shell/CaptionButtons.h"
#include "shell/Panels.h"
#include "state/HostState.h"
#include "model/Preferences.h"
#include "shell/ShellFramePaint.h"
#include "com/strings.h"
#include "win/canvas.h"
#include "win/desktop.h"
#include "win/menu.h"
#include "win/window.h"

namespace quorvane {
namespace {

// Both sections hold the same names, such as WindowX and WindowWidth, so the section alone keeps
// the shell's saved rectangle apart from the help window's. RestorePlacement and SavePlacement
// must go on using the same pair.
constexpr const char* kWindowManager = "WindowManager";
constexpr const char* kHelp = "Help";
// This is the smallest 32-bit integer. As the fallback for a missing width or height it can't pass
// the minimum size test in RestorePlacement, so a first run leaves the shell window where it was
// created.
constexpr std::int32_t kUseDefault = static_cast<std::int32_t>(0x80000000u);

}  // namespace

// Dereferences the host's pointer without a test, so the host state must hold a frame before the
// first call.
ShellFrame& Frame() { return *Host().frame; }

FrameColours FrameColours::FromSystem() {
  using win::GetSysColor;
  // The values fill the struct by position and must keep the order of its field list. Both ends of
  // the active caption start with the same system colour, so they differ only once something
  // overrides one of them.
  return {GetSysColor(win::COLOR_BTNFACE),        GetSysColor(win::COLOR_BTNHIGHLIGHT),
          GetSysColor(win::COLOR_BTNSHADOW),      GetSysColor(win::COLOR_ACTIVECAPTION),
          GetSysColor(win::COLOR_ACTIVECAPTION),  GetSysColor(win::COLOR_INACTIVECAPTION),
          GetSysColor(win::COLOR_ACTIVEBORDER),   GetSysColor(win::COLOR_INACTIVEBORDER),
          GetSysColor(win::COLOR_CAPTIONTEXT),    GetSysColor(win::COLOR_INACTIVECAPTIONTEXT),
          GetSysColor(win::COLOR_3DLIGHT),        GetSysColor(win::COLOR_BTNSHADOW),
          GetSysColor(win::COLOR_MENU)};
}

ShellFrame::ShellFrame() : colours_(FrameColours::FromSystem()) {}

void ShellFrame::SetCaptionStyle(const std::string& style) {
  captionStyle_ = com::Utf16Left(style, 99);
  // An empty style clears the stored name but leaves customFrame_ as it was, so a frame already
  // painted by the host stays so.
  if (!captionStyle_.empty()) customFrame_ = true;
}

win::RECT ShellFrame::Client() const {
  win::RECT client;
  if (!win::IsNull(shell_)) win::GetClientRect(shell_, client);
  // Small windows are laid out as if they were larger: a client area of 250 x 600 counts as 400 x
  // 600, and the panes run past the window's right edge instead of getting negative widths.
  client.right = client.left + std::max(client.Width(), kMinClientWidth);
  client.bottom = client.top + std::max(client.Height(), kMinClientHeight);
  return client;
}

// Applies the minimum size again because Layout and Gutter are public and accept a rectangle that
// did not come from Client. A hidden user panel gives zero for both its own width and the
// gutter's, so the main page takes over the whole space.
ShellFrame::Extent ShellFrame::Measure(const win::RECT& area) const {
  Extent e;
  e.right = area.left + std::max(area.Width(), kMinClientWidth);
  e.bottom = area.top + std::max(area.Height(), kMinClientHeight);
  e.userPanel = userPanelVisible_ ? userPanelWidth_ : 0;
  e.gutter = userPanelVisible_ ? metrics_.gutterWidth : 0;
  return e;
}

// With the default metrics, a 1024 x 768 client and a visible user panel 200 wide, the main page
// is 1024 - 12 - 12 - 200 - 5 - 144 = 651 wide and 768 - 68 - 35 - 25 - 2 - 35 - 56 = 547 high, at
// x 156 and y 126. It ends at y 673, where the navigation bar begins, and at x 807, where the
// gutter begins.
std::array<PaneBox, kPaneCount> ShellFrame::Layout(const win::RECT& area) const {
  const FrameMetrics& m = metrics_;
  const Extent e = Measure(area);
  const int R = e.right, B = e.bottom, U = e.userPanel, G = e.gutter;
  const int Y = m.topGutterHeight, TB = m.toolbarHeight, UB = m.userbandHeight, SB = m.statusbarHeight;
  const int L = m.borderLeftWidth, Rt = m.borderRightWidth;
  const int T = titlebarVisible_ ? m.titlebarHeight : 0;
  const int N = navbarVisible_ ? m.navbarHeight : 0;
  const int M = taskmenuVisible_ ? m.menuWidth : 0;
  const int W = R - Rt - L - U - G - M;
  const int H = B - TB - UB - SB - Y - N - T;
  const int column = B - TB - UB - SB - Y;  // the height below the toolbar, above the bands

  std::array<PaneBox, kPaneCount> boxes{};
  // Boxes are stored by enum value, the same index panes_ uses, so Arrange can walk the two arrays
  // side by side.
  auto set = [&](Pane p, int x, int y, int w, int h) { boxes[static_cast<std::size_t>(p)] = {x, y, w, h}; };
  set(Pane::Toolbar, 0, Y, R, TB);
  set(Pane::LeftBorder, 0, Y + TB, L, column);
  set(Pane::TaskMenu, L, Y + TB + T, M, column - T);
  set(Pane::TitleBar, L, Y + TB, R - Rt - L - U - G, T);
  set(Pane::MainPage, L + M, Y + TB + T, W, H);
  set(Pane::RightBorder, R - Rt, Y + TB, Rt, B - TB - UB - SB);
  set(Pane::NavigationBar, L + M, B - UB - SB - N, W, N);
  set(Pane::UserPanel, R - Rt - U, Y + TB, U, column);
  set(Pane::UserBand, 0, B - UB - SB, R, UB);
  set(Pane::StatusBar, 0, B - SB, R, SB);
  set(Pane::PrintPanel, 0, 0, 0, 0);
  return boxes;
}

// Must stay in step with Layout, which leaves this column free between the main page and the user
// panel. In the 1024 x 768 example it spans x 807 to 812, and the user panel starts at 812. Both
// the hit test for dragging and the repaint after a drag step rely on it.
win::RECT ShellFrame::Gutter(const win::RECT& area) const {
  const FrameMetrics& m = metrics_;
  const Extent e = Measure(area);
  win::RECT gutter;
  gutter.left = e.right - m.borderRightWidth - e.userPanel - e.gutter;
  gutter.right = gutter.left + e.gutter;
  gutter.top = area.top + m.topGutterHeight + m.toolbarHeight;
  gutter.bottom = e.bottom - m.userbandHeight - m.statusbarHeight;
  return gutter;
}

void ShellFrame::Arrange() {
  if (win::IsNull(shell_)) return;
  // A pane that is switched off is not hidden here; its box merely has a zero width or height.
  auto boxes = Layout(Client());
  for (std::size_t i = 0; i < kPaneCount; ++i) {
    // Pane windows may be registered one at a time, so a slot still empty is passed over.
    if (win::IsNull(panes_[i])) continue;
    const PaneBox& b = boxes[i];
    // SWP_NOZORDER makes the null insert-after window irrelevant, and SWP_NOACTIVATE keeps a mere
    // re-tiling from moving the activation.
    win::SetWindowPos(panes_[i], win::NullWindow, b.x, b.y, b.width, b.height, win::SWP_NOZORDER | win::SWP_NOACTIVATE);
  }
}

void ShellFrame::SetTitlebarVisible(bool show, bool clearTitle) {
  // The panel object exists only between the creation and the release of the global objects;
  // outside that time the flag still changes and the title step is skipped.
  if (clearTitle)
    if (Panel* panel = MainPanel()) panel->SetTitle(std::string());
  titlebarVisible_ = show;
}

void ShellFrame::SetTaskmenuVisible(bool show) {
  if (show == taskmenuVisible_) return;
  taskmenuVisible_ = show;
  Arrange();
}

void ShellFrame::SetUserPanelVisible(bool show, const std::function<void()>& shown) {
  if (show == userPanelVisible_) return;
  userPanelVisible_ = show;
  // The callback already sees the panel as visible, while the panes still have their old places.
  // It does not run when the panel is hidden or when nothing changes.
  if (show && shown) shown();
  Arrange();
}

void ShellFrame::ShowHelpWindow(int show) {
  const win::HWND help = duties_.helpWindow ? duties_.helpWindow() : win::NullWindow;
  // The IsWindow test covers a handle that is not null but whose window has since been destroyed.
  if (!win::IsNull(help) && win::IsWindow(help)) win::ShowWindow(help, show == 1 ? win::SW_SHOW : win::SW_HIDE);
}

int ShellFrame::GetUserPanelHeight() const {
  if (win::IsNull(shell_)) return 0;
  return Client().Height() - metrics_.statusbarHeight - metrics_.toolbarHeight;
}

// A work area of 1920 x 1040 at the origin gives a 1024 x 720 window at 448, 160. On an 800 x 600
// area both sizes shrink to the area and the window fills it.
win::RECT ShellFrame::FirstPlacement(const win::RECT& work) {
  const int width = std::min(kFirstWidth, work.Width()), height = std::min(kFirstHeight, work.Height());
  const int left = work.left + (work.Width() - width) / 2, top = work.top + (work.Height() - height) / 2;
  return {left, top, left + width, top + height};
}

void ShellFrame::RestorePlacement() {
  const int x = ReadIntSetting(kWindowManager, "WindowX", -1);
  const int y = ReadIntSetting(kWindowManager, "WindowY", -1);
  const int width = ReadIntSetting(kWindowManager, "WindowWidth", kUseDefault);
  const int height = ReadIntSetting(kWindowManager, "WindowHeight", kUseDefault);
  // The state is only remembered here, for SavedState to hand out; this method does not maximise
  // or minimise anything.
  savedState_ = ReadIntSetting(kWindowManager, "State", 1);
  userPanelVisible_ = ReadIntSetting(kWindowManager, "ShowUserPane", 0) != 0;
  userPanelWidth_ = ReadIntSetting(kWindowManager, "UserPaneWidth", 200);

  // The virtual screen spans all monitors, and its left or top is negative when a monitor lies
  // left of or above the primary one. Saved positions are therefore compared with these edges and
  // not with zero.
  const int left = win::GetSystemMetrics(win::SM_XVIRTUALSCREEN);
  const int top = win::GetSystemMetrics(win::SM_YVIRTUALSCREEN);
  const int right = left + win::GetSystemMetrics(win::SM_CXVIRTUALSCREEN);
  const int bottom = top + win::GetSystemMetrics(win::SM_CYVIRTUALSCREEN);
  // The top left corner must lie more than 50 pixels inside the right and bottom edges, so that
  // some of the window can be reached after a monitor is gone. With a right edge of 1920, x = 1869
  // is accepted and 1870 is not.
  const bool onScreen = x >= left && y >= top && width >= kMinClientWidth && height >= kMinClientHeight &&
                        x < right - 50 && y < bottom - 50;
  if (onScreen && !win::IsNull(shell_))
    win::SetWindowPos(shell_, win::NullWindow, x, y, width, height, win::SWP_NOZORDER | win::SWP_NOACTIVATE);
  // Needed even when the saved rectangle was refused, because the user panel's visibility and
  // width were read above.
  Arrange();

  // The help window: by default right of the middle of the shell and a little down, saved
  // values where they are usable.
  const win::HWND help = duties_.helpWindow ? duties_.helpWindow() : win::NullWindow;
  if (win::IsNull(shell_) || win::IsNull(help)) return;
  win::WINDOWPLACEMENT wp;
  win::GetWindowPlacement(shell_, wp);
  const win::RECT& r = wp.rcNormalPosition;
  const int w0 = r.Width(), h0 = r.Height();
  // For a shell at 100, 100 sized 1000 x 800 the defaults are x 650, y 340, width 400 and height
  // 520. They come from the shell's normal rectangle, so a maximised shell does not distort them.
  const int hx = ReadIntSetting(kHelp, "WindowX", static_cast<int>(r.left + 0.55 * w0));
  const int hy = ReadIntSetting(kHelp, "WindowY", static_cast<int>(r.top + 0.3 * h0));
  const int hw = ReadIntSetting(kHelp, "WindowWidth", static_cast<int>(w0 - 0.6 * w0));
  const int hh = ReadIntSetting(kHelp, "WindowHeight", static_cast<int>(h0 - 0.35 * h0));
  win::UINT flags = win::SWP_NOZORDER | win::SWP_NOACTIVATE;
  // Position and size are judged separately: a negative coordinate keeps the window's current
  // place but still lets a usable size through, and the other way round.
  if (hx < 0 || hy < 0) flags |= win::SWP_NOMOVE;
  if (hw < 200 || hh < 100) flags |= win::SWP_NOSIZE;
  win::SetWindowPos(help, win::NullWindow, hx, hy, hw, hh, flags);
  if (duties_.loadHelpPage) duties_.loadHelpPage("res://qvapui.dll/userpanel");
}

void ShellFrame::RefreshPanes() {
  if (!win::IsNull(shell_)) {
    // Sizes are settled before the duty runs, so parts that reload their pages do so in panes
    // already at their new size.
    Arrange();
    if (duties_.refreshPanes) duties_.refreshPanes();
    // At once: the frame, the strip under the menu and the gutter in the new colours.
    win::InvalidateRect(shell_, nullptr, true);
    win::InvalidateFrame(shell_);
    // Sends the paint message directly instead of leaving it for the message loop.
    win::UpdateWindow(shell_);
  }
  if (duties_.pumpMessages) duties_.pumpMessages();
}

com::HRESULT ShellFrame::SavePlacement() const {
  if (win::IsNull(shell_)) return com::S_OK;
  win::WINDOWPLACEMENT wp;
  // The normal position is the restored rectangle, so closing a maximised window does not
  // overwrite the size it returns to.
  win::GetWindowPlacement(shell_, wp);
  const win::RECT& r = wp.rcNormalPosition;
  // The writes go in this order and stop at the first that fails. A shell never shown (a run
  // that ended before its first page) has no state worth keeping: its hidden state would
  // start the next run out of sight.
  struct Value {
    const char* name;
    int value;
    bool write;
  };
  const Value values[] = {{"WindowX", r.left, true},
                          {"WindowY", r.top, true},
                          {"WindowWidth", r.Width(), true},
                          {"WindowHeight", r.Height(), true},
                          {"State", static_cast<int>(wp.showCmd), win::IsWindowVisible(shell_)},
                          {"ShowUserPane", userPanelVisible_ ? 1 : 0, true},
                          {"UserPaneWidth", userPanelWidth_, true}};
  // An entry with write off is skipped, not counted as a failure, and the value saved by an
  // earlier run stays in the settings.
  for (const Value& v : values)
    if (v.write && com::Failed(WriteIntSetting(kWindowManager, v.name, v.value))) return com::E_FAIL;
  const win::HWND help = duties_.helpWindow ? duties_.helpWindow() : win::NullWindow;
  // Without a help window its earlier saved placement is left untouched, and the save counts as
  // complete.
  if (win::IsNull(help)) return com::S_OK;
  win::WINDOWPLACEMENT hp;
  win::GetWindowPlacement(help, hp);
  const win::RECT& h = hp.rcNormalPosition;
  const std::pair<const char*, int> helpValues[] = {
      {"WindowX", h.left}, {"WindowY", h.top}, {"WindowWidth", h.Width()}, {"WindowHeight", h.Height()}};
  for (const auto& [name, value] : helpValues)
    if (com::Failed(WriteIntSetting(kHelp, name, value))) return com::E_FAIL;
  return com::S_OK;
}

// Works in three steps: a move over the gutter sets hovering_ and records the start in lastX_, a
// button press starts the drag only while hovering_ is set, and the release ends it. The mouse
// messages handled here are consumed even away from the gutter; others give nullopt.
std::optional<win::LRESULT> ShellFrame::HandleSplitter(win::UINT msg, win::LPARAM lParam) {
  const win::POINT at{win::GET_X_LPARAM(lParam), win::GET_Y_LPARAM(lParam)};
  switch (msg) {
    case win::WM_MOUSEMOVE:
      if (!dragging_) {
        hovering_ = userPanelVisible_ && Gutter(Client()).Contains(at);
        if (hovering_) {
          lastX_ = at.x;
          win::SetCursor(win::IDC_SIZEWE);
        }
        return 0;
      } else {
        win::SetCursor(win::IDC_SIZEWE);
        // The panel lies right of the gutter, so moving left widens it. From lastX_ 800 and width
        // 200, the mouse at 700 gives 300 and lastX_ 700. At 500 the wanted 500 is cut to 400 and
        // lastX_ becomes 600, so on the way back the panel shrinks only once the mouse passes 600
        // again.
        const int wanted = lastX_ + userPanelWidth_ - at.x;
        const int applied = std::clamp(wanted, kMinUserPanelWidth, kMaxUserPanelWidth);
        lastX_ -= applied - userPanelWidth_;  // the splitter follows only as far as the panel grew
        userPanelWidth_ = applied;
        Arrange();
        // The gutter is no pane window, so Arrange does not redraw it; its new place is
        // invalidated and painted by the shell's WM_PAINT.
        win::RECT gutter = Gutter(Client());
        win::InvalidateRect(shell_, &gutter, false);
        return 0;
      }
    case win::WM_LBUTTONDOWN:
      if (hovering_) {
        win::SetCursor(win::IDC_SIZEWE);
        dragging_ = true;
        // Capture keeps the moves and the release coming to the shell while the mouse is over a
        // pane or outside the window.
        win::SetCapture(shell_);
      }
      return 0;
    case win::WM_LBUTTONUP:
      if (dragging_) {
        // Clearing hovering_ too means a further drag needs a fresh move over the gutter, which
        // also records a new lastX_.
        dragging_ = hovering_ = false;
        win::ReleaseCapture();
      }
      return 0;
    default:
      return std::nullopt;
  }
}

// The host paints the frame: the desktop lends the window's canvas for WM_NCPAINT, the own
// caption buttons answer the mouse, and the system's buttons (which are not drawn) never act.
std::optional<win::LRESULT> ShellFrame::HandleCustomFrameMessage(win::HWND hwnd, win::UINT msg, win::WPARAM wParam,
                                                                 win::LPARAM lParam) {
  if (!win::WindowPaintsFrame(hwnd)) win::SetWindowPaintsFrame(hwnd, true);
  CaptionButtons& buttons = ShellCaptionButtons();
  switch (msg) {
    case win::WM_NCPAINT:
      if (win::Canvas* canvas = win::GetWindowCanvas(hwnd)) {
        win::RECT r;
        win::GetWindowRect(hwnd, r);
        PaintCustomFrame(*this, buttons, *canvas,
                         {hwnd, r.Width(), r.Height(), win::GetActiveWindow() == hwnd,
                          !win::IsNull(win::GetMenu(hwnd)), win::GetWindowText(hwnd)});
      }
      return 0;
    // For a deactivation the nonzero result lets the change go ahead without the default caption
    // painting; zero would refuse it.
    case win::WM_NCACTIVATE:
      // Only the activation is painted: a window losing activation keeps its caption as it is.
      if (!wParam) return 1;
      win::InvalidateFrame(hwnd);
      return 0;
    case win::WM_SETTEXT:
      // The text changes without the desktop's caption; the frame is painted with the new one.
      win::DefWindowProc(hwnd, msg, wParam, lParam);
      win::InvalidateFrame(hwnd);
      return 0;
    case win::WM_NCHITTEST: {
      // The own buttons are the system's button places.
      const win::POINT pt{win::GET_X_LPARAM(lParam), win::GET_Y_LPARAM(lParam)};
      // Hit test coordinates are relative to the screen, as is the window rectangle, so no
      // conversion is needed.
      win::RECT r;
      win::GetWindowRect(hwnd, r);
      if (buttons.ButtonRect(r, CaptionButtons::kClose, true).Contains(pt)) return win::HTCLOSE;
      if (buttons.ButtonRect(r, CaptionButtons::kMaximize, true).Contains(pt)) return win::HTMAXBUTTON;
      if (buttons.ButtonRect(r, CaptionButtons::kMinimize, true).Contains(pt)) return win::HTMINBUTTON;
      return std::nullopt;
    }
    case win::WM_NCMOUSEMOVE:
    case win::WM_NCLBUTTONDOWN:
    case win::WM_NCLBUTTONUP: {
      const win::POINT pt{win::GET_X_LPARAM(lParam), win::GET_Y_LPARAM(lParam)};
      const bool taken = buttons.MouseMessage(hwnd, msg, pt);
      if (taken) win::InvalidateFrame(hwnd);
      // Moves are consumed whether or not a button took them. A release that no button took goes
      // on to the default handling.
      if (msg == win::WM_NCMOUSEMOVE || taken) return 0;
      // Here wParam carries the hit test code. A press on a button's place is swallowed even when
      // the own buttons declined it, since the default handling would start tracking the system's
      // button.
      if (msg == win::WM_NCLBUTTONDOWN && (static_cast<win::LRESULT>(wParam) == win::HTMINBUTTON ||
                                           static_cast<win::LRESULT>(wParam) == win::HTMAXBUTTON ||
                                           static_cast<win::LRESULT>(wParam) == win::HTCLOSE))
        return 0;
      return std::nullopt;
    }
    case win::WM_SYNCPAINT:
    case 0x00AE:  // the system's caption repaint
      return 0;
    default:
      return std::nullopt;
  }
}

// A value means the message is finished and is the procedure's result; nullopt means the caller
// goes on with it. Some cases do their work and still return nullopt, so that later stages see the
// message too.
std::optional<win::LRESULT> ShellFrame::HandleFrameMessage(win::HWND hwnd, win::UINT msg, win::WPARAM wParam,
                                                           win::LPARAM lParam) {
  if (win::IsNull(shell_) || hwnd != shell_) return std::nullopt;
  // The panes cover the client area but for the strip at its top and the gutter, which the
  // frame paints when the desktop lends it the client area's canvas.
  if (!win::WindowPaintsClient(hwnd)) win::SetWindowPaintsClient(hwnd, true);
  if (customFrame_) {
    // The host-painted frame gets the first look; what it leaves continues through the switch
    // below.
    if (auto consumed = HandleCustomFrameMessage(hwnd, msg, wParam, lParam)) return consumed;
  }
  switch (msg) {
    case win::WM_SIZE:
      Arrange();
      return std::nullopt;
    case win::WM_PAINT:
      if (win::Canvas* canvas = win::GetWindowCanvas(hwnd)) PaintGutter(*this, *canvas, Client());
      // Nothing here calls BeginPaint, so the update region must be cleared by hand, with or
      // without a canvas; otherwise WM_PAINT would be sent over and over.
      win::ValidateRect(hwnd, nullptr);
      return 0;
    case win::WM_ERASEBKGND:
      // With the desktop's frame, the strip between the menu bar and the toolbar is ours.
      if (win::Canvas* canvas = win::GetWindowCanvas(hwnd); canvas && !customFrame_)
        PaintMenuStrip(*this, *canvas, Client(), win::GetActiveWindow() == hwnd, !win::IsNull(win::GetMenu(hwnd)));
      return 1;
    case win::WM_NCACTIVATE:
      // The strip takes the border colour of the new state; the desktop draws its frame.
      if (!customFrame_) win::InvalidateFrame(hwnd);
      return std::nullopt;
    case win::WM_ACTIVATEAPP:
      win::InvalidateFrame(hwnd);
      return std::nullopt;
    case win::WM_SYSCOMMAND: {
      // The page hears of a maximise or restore once the window has taken it.
      const win::WPARAM command = wParam & ~win::WPARAM(0xF);
      // The system uses the low four bits of the command itself, so they are masked off: 0xF032,
      // from a double click on the caption, becomes 0xF030, SC_MAXIMIZE. With no listener or no
      // main page the command takes the normal path.
      if ((command != win::SC_MAXIMIZE && command != win::SC_RESTORE) || !duties_.shellMessage ||
          win::IsNull(PaneWindow(Pane::MainPage)))
        return std::nullopt;
      // Running the default handling here resizes the window, and so arranges the panes through
      // WM_SIZE, before the page is told. Its result is returned so that the command is not
      // carried out twice.
      const win::LRESULT result = win::DefWindowProc(hwnd, msg, wParam, lParam);
      duties_.shellMessage("WM_SYSCOMMAND", wParam, lParam);
      return result;
    }
    case win::WM_EXITSIZEMOVE:
      if (duties_.shellMessage && !win::IsNull(PaneWindow(Pane::MainPage)))
        duties_.shellMessage("WM_EXITSIZEMOVE", wParam, lParam);
      return std::nullopt;
    case win::WM_SETCURSOR:
      // Reporting the cursor as set stops the default handling from replacing the sizing cursor
      // during a drag.
      if (dragging_) return 1;
      return std::nullopt;
    default:
      return HandleSplitter(msg, lParam);
  }
}

}  // namespace quorvane
