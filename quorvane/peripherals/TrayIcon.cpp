// The tray icon's hidden window, taskbar record, animation and menus.
#include "peripherals/TrayIcon.h"

#include "model/ProviderEvents.h"
#include "state/HostState.h"
#include "peripherals/Notifications.h"
#include "shell/ShellFrame.h"
#include "shell/ShellRun.h"
#include "com/strings.h"
#include "win/menu.h"
#include "win/queue.h"
#include "win/ui.h"
#include "win/window.h"

namespace quorvane {

// Shows an icon in the notification area through a hidden window, whose procedure hands timer
// ticks and mouse messages to ProcessWindowMessage and from there to OnTimer and OnTrayMessage.
// Tip, icon and animation settings are kept in members, so they can be set before the window
// exists; Create then sends them with the add record. TrayIcon drives this base: its blinking flag
// advances the picture and also decides which pop-up menu a right click opens.
NotifyIconWindow::~NotifyIconWindow() = default;

void NotifyIconWindow::Notify(win::DWORD message) const {
  // Without a window there is no record to change, so the setters merely store their values until
  // Create.
  if (win::IsNull(window_)) return;
  win::NOTIFYICONDATA data;
  data.hWnd = window_;
  data.uID = 0;
  data.uFlags = win::NIF_MESSAGE | win::NIF_ICON | win::NIF_TIP;
  data.uCallbackMessage = kCallbackMessage;
  data.hIcon = win::IconRef{module_, iconId_};
  data.szTip = com::Utf16Left(tip_, kTipLimit);
  win::Shell_NotifyIcon(message, data);
}

com::HRESULT NotifyIconWindow::Create() {
  win::WNDCLASS wc;
  wc.lpfnWndProc = [this](win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) -> win::LRESULT {
    // Messages sent while CreateWindowEx is still running find window_ unset and take the default
    // path, as do those sent during DestroyWindow.
    if (hwnd == window_ && ProcessWindowMessage(msg, wParam, lParam)) return 0;
    return win::DefWindowProc(hwnd, msg, wParam, lParam);
  };
  win::RegisterClass(wc);
  window_ = win::CreateWindowEx(0, wc.lpszClassName, "ShellIconHiddenWindow", win::WS_POPUP, 0, 0, 0, 0,
                                win::NullWindow);
  if (win::IsNull(window_)) {
    // With no last error its HRESULT would be S_OK: the failure is E_FAIL then.
    win::DWORD last = win::GetLastError();
    // Wraps a Win32 code as an HRESULT: 5 (access denied) becomes 0x80070005.
    return last ? com::MakeHResult(0x80070000u | (last & 0xFFFF)) : com::E_FAIL;
  }
  Notify(win::NIM_ADD);
  return com::S_OK;
}

void NotifyIconWindow::Destroy() {
  // The record is identified by the window handle, so it has to be deleted while window_ is still
  // set.
  Notify(win::NIM_DELETE);
  if (!win::IsNull(window_)) {
    win::HWND window = window_;
    window_ = win::NullWindow;
    win::DestroyWindow(window);
  }
}

void NotifyIconWindow::SetText(const std::string& tip) {
  tip_ = tip;
  Notify(win::NIM_MODIFY);
}

void NotifyIconWindow::SetIcon(std::uint16_t iconId, const std::string* module) {
  iconId_ = iconId;
  if (module) module_ = *module;
  Notify(win::NIM_MODIFY);
}

void NotifyIconWindow::SetAnimate(bool on, std::uint32_t interval) {
  // The old timer goes first, so a repeated call restarts the ticks with the new interval.
  if (timerId_ && !win::IsNull(window_)) win::KillTimer(window_, timerId_);
  timerId_ = 0;
  // Keeps the low 16 bits: 500 stays 500 ms, while 70000 becomes 4464 ms.
  interval_ = static_cast<std::uint16_t>(interval & 0xFFFF);
  animating_ = on;
  if (on && !win::IsNull(window_)) timerId_ = win::SetTimer(window_, kAnimationTimer, interval_);
}

void NotifyIconWindow::SetVisible(bool show) {
  if (show) {
    if (!visible_) Create();
    // Must follow Create, as a timer needs the window. This starts an animation that was requested
    // while the icon was hidden.
    SetAnimate(animating_, interval_);
    visible_ = true;
    return;
  }
  if (visible_) {
    // The timer is stopped before Destroy clears window_. animating_ stays set, so showing the
    // icon again resumes the animation.
    if (animating_ && timerId_ && !win::IsNull(window_)) win::KillTimer(window_, timerId_);
    timerId_ = 0;
    Destroy();
  }
  visible_ = false;
}

win::UINT NotifyIconWindow::ShowPopupMenu(int menuId) {
  win::HMENU menu = win::LoadMenu("quorvane", menuId);
  if (win::IsNull(menu)) return 0;
  win::HMENU popup = win::GetSubMenu(menu, 0);
  win::UINT command = 0;
  if (!win::IsNull(popup)) {
    // Win32 needs the owner in the foreground before the menu opens, and a message posted to it
    // afterwards; otherwise the menu may stay open when the user clicks elsewhere.
    win::SetForegroundWindow(window_);
    win::POINT at;
    win::GetCursorPos(at);
    // TPM_RETURNCMD hands the choice back as the result instead of sending WM_COMMAND; a dismissed
    // menu gives 0.
    command = win::TrackPopupMenu(popup, win::TPM_RETURNCMD | win::TPM_RIGHTBUTTON, at.x, at.y, window_);
    win::PostMessage(window_, win::WM_NULL, 0, 0);
  }
  // Also frees the pop-up, which belongs to this menu.
  win::DestroyMenu(menu);
  return command;
}

bool NotifyIconWindow::ProcessWindowMessage(win::UINT msg, win::WPARAM, win::LPARAM lParam) {
  if (msg == win::WM_TIMER) {
    OnTimer();
    return true;
  }
  if (msg == kCallbackMessage) {
    OnTrayMessage(lParam);
    return true;
  }
  return false;
}

void TrayIcon::RegisterMenus() {
  using Item = win::MenuTemplateItem;
  const Item separator{"", 0, win::MF_SEPARATOR, {}};
  // The items sit inside one outer pop-up because ShowPopupMenu takes the submenu at position 0.
  win::RegisterMenuResource("quorvane", kMenuMain,
                            {Item{"Popup", 0, win::MF_POPUP,
                                  {Item{"Run Benivo", kRun, win::MF_STRING, {}}, separator,
                                   Item{"Create Sample Notification", kSampleNotification, win::MF_STRING, {}},
                                   separator, Item{"About...", kAbout, win::MF_STRING, {}},
                                   Item{"Exit", kExit, win::MF_STRING, {}}}}});
  win::RegisterMenuResource("quorvane", kMenuNotifications,
                            {Item{"Popup", 0, win::MF_POPUP,
                                  {Item{"View Notifications", kViewNotifications, win::MF_STRING, {}},
                                   Item{"Dismiss All", kDismissAll, win::MF_STRING, {}}}}});
}

TrayIcon::TrayIcon() {
  RegisterMenus();
  HostState& host = Host();
  NotifyIconWindow::SetText(host.appName);
  // An instance of 7 gives "module:7". With no instance the name stays empty, and the null passed
  // below keeps the module name already set.
  if (host.resourceInstance) resourceModule_ = "module:" + std::to_string(host.resourceInstance);
  NotifyIconWindow::SetIcon(host.iconNotify1, resourceModule_.empty() ? nullptr : &resourceModule_);
}

TrayIcon::~TrayIcon() {
  // The window procedure captures this object, so the window must not outlive it. The second
  // branch covers a window made by calling Create directly.
  if (visible_) SetVisible(false);
  else if (!win::IsNull(window_)) Destroy();
}

const com::DispatchTable& TrayIcon::Table() const {
  static const auto table = com::DispatchTable::Build<TrayIcon>("QuorvaneTrayIcon")
      .Method("SetText", &TrayIcon::SetTextMember, 1)
      .Method("Animate", &TrayIcon::Animate, 2)
      .Method("Visible", &TrayIcon::VisibleMember, 3)
      .Done();
  return table;
}

com::Status TrayIcon::SetTextMember(const com::Variant& text) {
  const com::Variant& v = text.Deref();
  std::string value;
  // A missing, null or empty argument clears the tip. A value that cannot be converted returns its
  // error and leaves the old tip in place.
  if (!v.IsMissing() && !v.IsNull() && !v.IsEmpty()) {
    try {
      value = v.ToString();
    } catch (const com::ComError& e) {
      return e.hr();
    }
  }
  text_ = value;
  NotifyIconWindow::SetText(text_);
  return com::S_OK;
}

// Both flags are Booleans as automation converts them: a script's 1 or "True" counts as True,
// a value that is no Boolean is refused with the conversion's error before anything changes.
com::Status TrayIcon::Animate(bool animate, std::int32_t duration) {
  blinking_ = animate;
  SetAnimate(blinking_, static_cast<std::uint32_t>(duration));
  return com::S_OK;
}

com::Status TrayIcon::VisibleMember(bool visible) {
  SetVisible(visible);
  return com::S_OK;
}

void TrayIcon::OnTimer() {
  const HostState& host = Host();
  // One round takes four ticks, three with the first icon and one with the second: at 500 ms that
  // is 1.5 s and then 0.5 s.
  const std::uint16_t pictures[4] = {host.iconNotify1, host.iconNotify1, host.iconNotify1, host.iconNotify2};
  NotifyIconWindow::SetIcon(pictures[frame_], resourceModule_.empty() ? nullptr : &resourceModule_);
  // The remainder keeps frame_ within 0 to 3, the valid indexes of `pictures`.
  if (blinking_) frame_ = (frame_ + 1) % 4;
}

void TrayIcon::OnTrayMessage(win::LPARAM lParam) {
  // For the callback message, lParam carries the mouse message itself.
  const auto mouse = static_cast<win::UINT>(lParam);
  if (mouse == win::WM_LBUTTONDBLCLK) {
    NotifyProviderEvent(eventShowNotifications);
    return;
  }
  if (mouse != win::WM_RBUTTONUP) return;
  // Keep this object alive through whatever the command starts (a close releases it).
  com::ComPtr<TrayIcon> self(this);
  switch (ShowPopupMenu(blinking_ ? kMenuNotifications : kMenuMain)) {
    case kAbout:
      // Posted, so the shell window handles the command from its message queue after this handler
      // has moved on.
      if (win::IsWindow(Host().shellWindow)) win::PostMessage(Host().shellWindow, win::WM_COMMAND, kAbout, 0);
      break;
    case kRun:
      OpenShell(-1);
      break;
    case kExit:
      quorvane::Frame().RequestClose(false, true);
      break;
    case kDismissAll:
      // With no notifications object, or one of another type, the command does nothing.
      if (auto* notifications = dynamic_cast<Notifications*>(Host().notifications.get())) notifications->DismissAll();
      break;
    case kViewNotifications:
      NotifyProviderEvent(eventShowNotifications);
      break;
    default:
      break;
  }
}

}  // namespace quorvane
