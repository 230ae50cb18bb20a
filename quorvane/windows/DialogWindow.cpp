// The dialog window: creation centred on the shell, the nested loop of a modal dialog, its
// messages, and the teardown that gives the shell back.
#include "windows/DialogWindow.h"

#include "windows/Dialog.h"
#include "state/HostState.h"
#include "windows/HostWindow.h"
#include "shell/ShellFrame.h"
#include "shell/ShellRun.h"
#include "shell/WebPanel.h"
#include "windows/WindowParts.h"
#include "com/strings.h"
#include "win/desktop.h"
#include "win/queue.h"
#include "win/ui.h"
#include "win/window.h"

namespace quorvane {
namespace {

// How long showing a modeless dialog waits for its page to load before handing back.
constexpr std::int32_t kModelessLoadWaitMs = 3000;

// The class is registered once per desktop under the name the platform chose for it.
std::string& ClassName() {
  static std::string name;
  return name;
}

void RegisterDialogClass(win::WNDPROC proc) {
  win::WNDCLASS existing;
  if (!ClassName().empty() && win::GetClassInfo(ClassName(), existing)) return;
  win::WNDCLASS wc;
  wc.style = win::CS_HREDRAW | win::CS_VREDRAW | win::CS_DBLCLKS;
  wc.hCursor = win::IDC_ARROW;
  wc.hbrBackground = win::COLOR_WINDOW + 1;
  wc.lpfnWndProc = std::move(proc);
  win::RegisterClass(wc);
  ClassName() = wc.lpszClassName;
}

win::HWND ShellWindow() { return Host().shellWindow; }

}  // namespace

win::HWND GetDialogWindow() {
  if (!Host().windowParts) return win::NullWindow;
  const WindowParts& parts = Parts();
  if (!parts.currentDialogWindow || parts.dialogClosing) return win::NullWindow;
  return parts.currentDialogWindow->Window();
}

DialogWindow* GetOpenDialog() {
  if (!Host().windowParts) return nullptr;
  const WindowParts& parts = Parts();
  DialogWindow* window = parts.currentDialogWindow;
  if (!window || parts.dialogClosing || !win::IsWindow(window->Window())) return nullptr;
  return window;
}

DialogWindow::DialogWindow(const std::string& url, const std::string& title, int width, int height)
    : url_(com::Utf16Left(url, kTextLimit)),
      title_(com::Utf16Left(title, kTextLimit)),
      width_(width),
      height_(AdjustWindowHeight(height)) {}

DialogWindow::~DialogWindow() {
  if (!win::IsNull(window_) && win::IsWindow(window_)) win::DestroyWindow(window_);
  Gone();
}

win::LRESULT DialogWindow::ClassProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
  if (msg == win::WM_NCCREATE) {
    auto* self = static_cast<DialogWindow*>(reinterpret_cast<const win::CREATESTRUCT*>(lParam)->lpCreateParams);
    win::SetWindowLong(hwnd, win::GWLP_USERDATA, reinterpret_cast<std::int64_t>(self));
    self->window_ = hwnd;
  }
  auto* self = reinterpret_cast<DialogWindow*>(win::GetWindowLong(hwnd, win::GWLP_USERDATA));
  if (!self) return win::DefWindowProc(hwnd, msg, wParam, lParam);
  if (msg == win::WM_NCDESTROY) {
    win::SetWindowLong(hwnd, win::GWLP_USERDATA, 0);
    self->Gone();
    self->window_ = win::NullWindow;
    return win::DefWindowProc(hwnd, msg, wParam, lParam);
  }
  return self->WindowProc(hwnd, msg, wParam, lParam);
}

com::HRESULT DialogWindow::Show(com::IDispatch* external) {
  WindowParts& parts = Parts();
  // A dialog that is closing is let finish first.
  while (parts.dialogClosing) {
    PumpPendingMessages();
    if (parts.dialogClosing) win::Sleep(10);
  }
  if (parts.currentDialogWindow) return com::E_UNEXPECTED;
  external_ = com::ComPtr<com::IDispatch>(external);
  const win::HWND shell = ShellWindow();
  win::EnableWindow(shell, false);
  RegisterDialogClass(&DialogWindow::ClassProc);
  const win::HWND made = win::CreateWindowEx(win::WS_EX_DLGMODALFRAME, ClassName(), title_,
                                             win::WS_CAPTION | win::WS_SYSMENU, 0, 0, width_, height_, shell,
                                             win::NullMenu, this);
  if (win::IsNull(made) || !panel_) {
    // Nothing to wait for: the shell is the user's again.
    if (parts.currentDialogWindow == this) parts.currentDialogWindow = nullptr;
    win::EnableWindow(shell, true);
    return com::E_FAIL;
  }
  PumpPendingMessages();
  if (!modal) {
    bool timedOut = false;
    // Bounded: the page whose script opened the dialog waits in this call meanwhile, and a
    // dialog page that never finishes loading must not hold both for ever.
    if (panel_) panel_->WaitUntilIdle(kModelessLoadWaitMs, timedOut, true);
    return com::S_OK;
  }
  RunNestedLoop();
  return com::S_OK;
}

void DialogWindow::RunNestedLoop() {
  WindowParts& parts = Parts();
  parts.dialogNestedLoop = true;
  ModalMessages messages;  // a quit message waits for the loop that owns it
  win::MSG msg;
  while (parts.currentDialogWindow) {
    if (!messages.Next(msg)) break;
    const win::HWND dialog = parts.currentDialogWindow ? parts.currentDialogWindow->Window() : win::NullWindow;
    auto forward = [&] {
      return !win::IsNull(dialog) && win::IsWindow(dialog) &&
             win::SendMessage(dialog, win::WM_FORWARDMSG, 0, reinterpret_cast<win::LPARAM>(&msg)) != 0;
    };
    if (DispatchEnterOrEscape(msg, dialog)) continue;
    if (msg.message == win::WM_KEYDOWN) {
      if (msg.wParam == win::VK_F5 && win::GetKeyState(win::VK_SHIFT) < 0 && parts.dialog) parts.dialog->Refresh();
      else if (msg.wParam == win::VK_F6) Frame().ShowPageContext();
    }
    if (!forward()) {
      win::TranslateMessage(msg);
      win::DispatchMessage(msg);
    }
    // The program is asked to close (its close box, a signal): the dialog is closed first, as
    // the shell's close would, so the close is not held up behind it.
    if (Frame().CloseRequested() && parts.currentDialogWindow && !parts.dialogClosing)
      parts.currentDialogWindow->RequestClose();
  }
  parts.dialogNestedLoop = false;
}

void DialogWindow::RequestClose() {
  Parts().dialogClosing = true;
  win::PostMessage(window_, win::WM_CLOSE, 0, 0);
}

void DialogWindow::Centre(const win::RECT& work) {
  const win::HWND owner = ShellWindow();
  win::RECT area = work, box;
  if (!win::IsNull(owner) && win::IsWindowVisible(owner) && !win::IsIconic(owner)) win::GetWindowRect(owner, area);
  win::GetWindowRect(window_, box);
  int x = area.left + (area.Width() - box.Width()) / 2, y = area.top + (area.Height() - box.Height()) / 2;
  if (x < work.left) x = work.left;
  else if (x + box.Width() > work.right) x = work.right - box.Width();
  if (y < work.top) y = work.top;
  else if (y + box.Height() > work.bottom) y = work.bottom - box.Height();
  win::SetWindowPos(window_, win::NullWindow, x, y, 0, 0, win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
}

void DialogWindow::SetPosition(int width, int height, int x, int y) {
  width_ = width;
  height_ = AdjustWindowHeight(height);
  win::RECT box;
  win::GetWindowRect(window_, box);
  const bool centre = x == -1 && y == -1;
  win::SetWindowPos(window_, win::NullWindow, centre ? box.left : x, centre ? box.top : y, width_, height_,
                    win::SWP_NOZORDER | win::SWP_NOACTIVATE);
  if (centre) {
    const win::HWND owner = ShellWindow();
    Centre(win::IsNull(owner) ? win::GetWorkArea() : win::MonitorFromWindow(owner).work);
  }
  win::RECT client;
  win::GetClientRect(window_, client);
  if (panel_) win::MoveWindow(panel_->Window(), 0, 0, client.Width(), client.Height(), true);
}

void DialogWindow::Gone() {
  // Released now: a page still loading cannot keep its browser, sink or window alive.
  if (panel_) panel_->Discard();
  panel_.reset();
  if (!Host().windowParts) return;
  WindowParts& parts = Parts();
  if (parts.currentDialogWindow != this) return;
  parts.currentDialogWindow = nullptr;
  parts.dialogClosing = false;
  // Destroyed without its close (its owner went first): the shell must not stay disabled.
  const win::HWND shell = ShellWindow();
  if (!win::IsNull(shell) && win::IsWindow(shell)) win::EnableWindow(shell, true);
}

win::LRESULT DialogWindow::WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
  WindowParts& parts = Parts();
  switch (msg) {
    case win::WM_CREATE:
      parts.currentDialogWindow = this;
      panel_ = std::make_unique<WebPanel>();
      if (com::Failed(panel_->Create(url_, hwnd, external_.get(), true))) {
        panel_->Discard();
        panel_.reset();
        return -1;
      }
      Centre(win::GetWorkArea());
      return 0;
    case win::WM_SIZE:
      if (panel_) win::MoveWindow(panel_->Window(), 0, 0, win::LOWORD(lParam), win::HIWORD(lParam), false);
      return 0;
    case win::WM_ERASEBKGND:
      return 1;
    case win::WM_ACTIVATE:
      // The page takes the focus as any panel does (WebPanel::Focus): a panel with events by a
      // click on its document, one without by "OnPageFocus".
      if (win::LOWORD(wParam) != win::WA_INACTIVE && !win::IsIconic(hwnd) && IsShellOpen() && panel_)
        panel_->Focus();
      break;
    case win::WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == win::SC_CLOSE) {
        const bool busy = panel_ && panel_->IsBusy();
        if (busy || (modal && !parts.dialogNestedLoop)) {
          win::MessageBeep(win::MB_OK);
          return 0;
        }
        if (!panel_ || com::Failed(panel_->CallScript("OnPageCancel"))) RequestClose();
        return 0;
      }
      break;
    case win::WM_CLOSE: {
      if (parts.currentDialogWindow == this) parts.currentDialogWindow = nullptr;
      const win::HWND shell = ShellWindow();
      constexpr win::UINT keep = win::SWP_NOMOVE | win::SWP_NOSIZE;
      win::SetWindowPos(shell, win::HWND_TOPMOST, 0, 0, 0, 0, keep);
      win::DestroyWindow(hwnd);
      parts.dialogClosing = false;
      HandlePageUpdates();
      win::EnableWindow(shell, true);
      win::SetWindowPos(shell, win::HWND_NOTOPMOST, 0, 0, 0, 0, keep | win::SWP_NOACTIVATE);
      ReactivateMainWindow();
      return 0;
    }
    case win::WM_FORWARDMSG:
      // The page answers its keys (OnPageKeydown, OnPageEnter, OnPageEscape); a key none of
      // its functions takes does nothing here.
      return panel_ && panel_->TranslateKey(*reinterpret_cast<const win::MSG*>(lParam)) ? 1 : 0;
    default:
      break;
  }
  return win::DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace quorvane
