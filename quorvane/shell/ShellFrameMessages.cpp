// The shell window's messages: the window procedure after the frame's own stage, the four
// timers and their duties, the user messages from the worker and other instances, the
// deferred close requests, the message loop with its keys, and the pre-translation that
// gives each key to the dialog, panel or web window it belongs to.
#include <cstdlib>

#if QUORVANE_WITH_APPMENU
#include "shell/AppMenu.h"
#endif
#include "model/CreateHostObject.h"
#include "base/BusyGate.h"
#include "state/ErrorReport.h"
#include "model/ProviderEvents.h"
#include "state/HostState.h"
#include "model/ModuleRegistry.h"
#include "shell/ShellFrame.h"
#include "shell/ShellObject.h"
#include "shell/ShellRun.h"
#include "base/TraceLogger.h"
#include "shell/WebPanel.h"
#include "com/late.h"
#include "com/strings.h"
#include "win/queue.h"
#include "win/window.h"

namespace quorvane {
namespace {

void ReportFailure(com::HRESULT hr, const char* text) {
  if (com::Failed(hr)) ReportError(text, hr);
}

bool KeyDown(int key) { return (win::GetKeyState(key) & 0x8000) != 0; }

// `window` is the panel's own window or lies inside it.
bool Contains(WebPanel* panel, win::HWND window) {
  return panel && !win::IsNull(panel->Window()) && (panel->Window() == window || win::IsChild(panel->Window(), window));
}

// The shell object's member path run late-bound (App.Shell...), since the keys only ask of
// it what a page could; a shell that lacks the member or fails leaves the key as it was.
template <class F>
void WithShellObject(F&& use) {
  if (!Host().application) return;
  try {
    com::Variant shell = com::Get(Host().application, "Shell");
    if (shell.IsObject() && shell.RawDispatch()) use(com::ComPtr<com::IDispatch>(shell.RawDispatch()));
  } catch (const com::ComError&) {
  }
}

void CallPanelScript(Pane pane, std::string_view function) {
  if (WebPanel* panel = ShellPanel(pane)) panel->CallScript(function);
}

void FocusPanel(Pane pane) {
  if (WebPanel* panel = ShellPanel(pane)) panel->Focus();
}

// The provider sees a menu command as the four 32-bit fields of the message record; true
// when the provider handled it (or failed, which also ends the message).
bool OfferMenuCommand(win::HWND hwnd, win::WPARAM wParam, win::LPARAM lParam) {
  IQuorvaneProvider* provider = Host().provider.get();
  if (!provider) return false;
  std::int32_t record[4] = {static_cast<std::int32_t>(win::HandleValue(hwnd)), static_cast<std::int32_t>(win::WM_COMMAND),
                            static_cast<std::int32_t>(wParam), static_cast<std::int32_t>(lParam)};
  bool handled = false;
  if (com::Failed(provider->NotifyMenuCommand(reinterpret_cast<std::intptr_t>(record), handled))) {
    ReportError("Provider failed handling menu command", com::E_FAIL);
    return true;
  }
  TraceWrite(TRACE_PROVIDER, "Call to NotifyMenuCommand succeeded");
  return handled;
}

}  // namespace

void ShellFrame::StartTimers() { win::SetTimer(shell_, kTimerStart, 2000); }

void ShellFrame::OnTimer(std::uintptr_t id) {
  HostState& host = Host();
  switch (id) {
    case kTimerStart:
      win::KillTimer(shell_, kTimerStart);
      win::SetTimer(shell_, kTimerMinute, 60'000);
      win::SetTimer(shell_, kTimerSecond, 1'000);
      win::SetTimer(shell_, kTimerTick, 10);
      break;
    case kTimerMinute:
      if (host.modules) host.modules->Broadcast("timer");
      SavePlacement();
      if (host.settingProvider) host.settingProvider->FlushSettings();
      if (duties_.destroyDeferredWindows) duties_.destroyDeferredWindows();
      break;
    case kTimerSecond:
      if (duties_.checkStatusTimeout) ReportFailure(duties_.checkStatusTimeout(), "CheckStatusTimeout failed");
      break;
    case kTimerCloseWait:
      // Nothing to do here: the loop looks at the requests after every message.
      if (!closeRequested_ && !shutdownRequested_) {
        win::KillTimer(shell_, kTimerCloseWait);
        closeWaitStart_.reset();
      }
      break;
    case kTimerTick:
      if (duties_.pageUpdates) ReportFailure(duties_.pageUpdates(), "HandlePageUpdates failed");
      // A taken gate leaves the check for a later tick, so it runs once per process.
      if (updateCheckDue_ && host.shellStarted && host.busyGate.TryEnter(true)) {
        updateCheckDue_ = false;
        if (duties_.updateAutoCheck) ReportFailure(duties_.updateAutoCheck(), "Failed to perform update auto check");
        host.busyGate.Leave();
      }
      break;
    default:
      break;
  }
}

win::LRESULT ShellFrame::WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
  if (auto consumed = HandleFrameMessage(hwnd, msg, wParam, lParam)) return *consumed;
  switch (msg) {
    case win::WM_CREATE:
    case win::WM_DESTROY:
      return 0;
    case win::WM_ACTIVATE:
      if (win::LOWORD(wParam) != win::WA_INACTIVE && win::HIWORD(wParam) == 0 && IsShellOpen())
        FocusOnActivation(win::LOWORD(wParam));
      return 0;
    case win::WM_SYSCOLORCHANGE:
#if QUORVANE_WITH_APPMENU
      TheAppMenu()->TakeSystemColours();
#endif
      break;
    case win::WM_COMMAND:
      if (OfferMenuCommand(hwnd, wParam, lParam)) return 0;
      break;
    case win::WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == win::SC_CLOSE) {
        RequestClose(true, false);
        return 0;
      }
      break;
    case win::WM_CLOSE:
      // However the close reaches the shell it is the program's close, never the window's
      // destruction behind the program's back (which would leave it running unseen).
      RequestClose(true, false);
      return 0;
    case win::WM_TIMER:
      OnTimer(wParam);
      break;
    case kOpenShell:
      if (duties_.openShell) duties_.openShell(static_cast<int>(static_cast<std::int64_t>(wParam)));
      return 0;
    case kOnlineStatus:
      // The notice shows the new state in the status bar before the provider hears of it.
      NotifyProviderEvent(eventOnlineStatusChanged);
      return 0;
    case kUpdateCheckDone:
      updateCheckDue_ = true;
      return 0;
    case kDeferredClose:
      RequestClose(wParam != 0, lParam != 0);
      return 0;
    default:
      break;
  }
  return win::DefWindowProc(hwnd, msg, wParam, lParam);
}

com::HRESULT ShellFrame::RequestClose(bool confirm, bool force) {
  closeRequested_ = true;
  closeConfirm_ = confirm;
  closeForce_ = force;
  BeginCloseWait();
  return com::S_OK;
}

void ShellFrame::RequestShutdownContinuation() {
  shutdownRequested_ = true;
  BeginCloseWait();
}

void ShellFrame::BeginCloseWait() {
  if (!closeWaitStart_) closeWaitStart_ = win::GetTickCount64();
  if (!win::IsNull(shell_)) win::SetTimer(shell_, kTimerCloseWait, 100);
}

bool ShellFrame::MainPageHoldsClose() {
  if (!duties_.mainPageBusy || !duties_.mainPageBusy()) return false;
  if (closeWaitStart_ && win::GetTickCount64() - *closeWaitStart_ < kCloseWaitMs) return true;
  if (duties_.stopMainPage) duties_.stopMainPage();
  return false;
}

void ShellFrame::RequestExit() {
  TraceWrite(TRACE_APP, "Exit message loop pending...");
  quitPending_ = true;
  win::PostQuitMessage(0);
}

void ShellFrame::FocusOnActivation(unsigned state) {
  const ShellRunHooks& hooks = RunHooks();
  if (hooks.messageBoxOpen && hooks.messageBoxOpen()) return;
  if (!win::IsNull(OpenDialogWindow())) {
    if (hooks.focusOpenDialog) hooks.focusOpenDialog();
    else if (WebPanel* page = OpenDialogPanel()) page->Focus();
    return;
  }
  win::POINT cursor;
  const bool clicked = state == win::WA_CLICKACTIVE && win::GetCursorPos(cursor) &&
                       win::SendMessage(shell_, win::WM_NCHITTEST, 0, win::MAKELPARAM(cursor.x, cursor.y)) == win::HTCLIENT;
  if (!clicked) return FocusPanel(Pane::MainPage);
  const win::HWND under = win::WindowFromPoint(cursor);
  if (Contains(ShellPanel(Pane::TaskMenu), under)) {
    CallPanelScript(Pane::MainPage, "OnPageBlur");
    CallPanelScript(Pane::Toolbar, "OnPageBlur");
    FocusPanel(Pane::TaskMenu);
  } else if (Contains(ShellPanel(Pane::Toolbar), under)) {
    CallPanelScript(Pane::MainPage, "OnPageBlur");
    CallPanelScript(Pane::TaskMenu, "OnPageBlur");
    FocusPanel(Pane::Toolbar);
  } else if (!Contains(ShellPanel(Pane::MainPage), under)) {
    // The click itself focuses the main page when it lands there.
    CallPanelScript(Pane::Toolbar, "OnPageBlur");
    CallPanelScript(Pane::TaskMenu, "OnPageBlur");
    FocusPanel(Pane::MainPage);
  }
}

void ShellFrame::OnKeyDown(const win::MSG& msg) {
  // Each key acts with exactly its own modifiers: Control+Shift+P, or F1 with Shift held, is
  // a plain key here.
  const bool shift = KeyDown(win::VK_SHIFT), control = KeyDown(win::VK_CONTROL);
  const auto held = [&](bool withControl, bool withShift) { return control == withControl && shift == withShift; };
  if (msg.wParam == 'C' && control) {
    if (WebPanel* main = ShellPanel(Pane::MainPage)) main->CopySelection(!shift);
  } else if (msg.wParam == 'P' && held(true, false)) {
    WithShellObject([](const com::ComPtr<com::IDispatch>& shell) { com::Call(shell, "Print"); });
  } else if (msg.wParam == win::VK_F1 && held(false, false)) {
    WithShellObject([](const com::ComPtr<com::IDispatch>& shell) {
      com::Variant help = com::Get(shell, "Help");
      com::Put(help, "Visible", com::Variant(!com::Get(help, "Visible").ToBool()));
    });
  } else if (msg.wParam == win::VK_F5 && held(false, true)) {
    const bool dialog = !win::IsNull(OpenDialogWindow());
    WithShellObject([dialog](const com::ComPtr<com::IDispatch>& shell) {
      com::Call(com::Get(shell, dialog ? "Dialog" : "History"), "Refresh");
    });
  } else if (msg.wParam == win::VK_F9 && held(false, true)) {
    // Ends the process where it stands: no shutdown step runs and nothing is saved.
    if (duties_.exitProcess) duties_.exitProcess(0);
    else std::_Exit(0);
  } else if (msg.wParam == win::VK_F6 && held(false, true)) {
    ShowPageContext();
  }
}

int ShellFrame::MessageLoop() {
  win::MSG msg;
  // A close or shutdown request is looked at when a message arrives and the main page is
  // idle; the close's wait timer makes sure one arrives.
  auto actOnRequests = [this] {
    if (!closeRequested_ && !shutdownRequested_) return;
    if (MainPageHoldsClose()) return;
    if (closeRequested_) {
      closeRequested_ = false;
      if (duties_.closeShell) duties_.closeShell(closeConfirm_, closeForce_);
    } else if (shutdownRequested_) {
      shutdownRequested_ = false;
      if (duties_.continueShutdown) duties_.continueShutdown(closeConfirm_, closeForce_);
    }
    // A close that was refused, or a shutdown that has run, leaves nothing to wait for; the
    // next close waits afresh.
    if (!closeRequested_ && !shutdownRequested_) closeWaitStart_.reset();
  };
  for (;;) {
    if (win::GetMessage(msg) <= 0) return static_cast<int>(static_cast<std::int64_t>(msg.wParam));
    if (quitPending_) {
      TraceWrite(TRACE_APP, "Exiting message loop");
      return 0;
    }
    actOnRequests();
    if (msg.message == win::WM_KEYDOWN) OnKeyDown(msg);
    PreTranslate(msg);
  }
}

void ShellFrame::PreTranslate(const win::MSG& msg) {
  auto dispatch = [&] {
    win::TranslateMessage(msg);
    win::DispatchMessage(msg);
  };
  if (win::IsNull(shell_)) return dispatch();
  bool dispatched = false;
  if (msg.message == win::WM_KEYDOWN && (msg.wParam == win::VK_RETURN || msg.wParam == win::VK_ESCAPE)) {
    // Enter and Escape reach the control first; one that takes them ends the key here.
    dispatch();
    if (Host().enterOrEscapeEaten) {
      Host().enterOrEscapeEaten = false;
      return;
    }
    dispatched = true;
  }
  // Tab, Enter and Escape inside the open dialog are the dialog window's first (any message
  // whose WParam is 9, 13 or 27; the dialog's key translation passes over all but keys).
  const win::HWND dialog = OpenDialogWindow();
  if (!win::IsNull(dialog) &&
      (msg.wParam == win::VK_TAB || msg.wParam == win::VK_RETURN || msg.wParam == win::VK_ESCAPE) &&
      (msg.hwnd == dialog || win::IsChild(dialog, msg.hwnd))) {
    if (win::SendMessage(dialog, win::WM_FORWARDMSG, 0, reinterpret_cast<win::LPARAM>(&msg)) != 0 || dispatched) return;
    return dispatch();
  }
  WebPanel* panel = nullptr;
  for (Pane pane : {Pane::Toolbar, Pane::TaskMenu, Pane::NavigationBar, Pane::MainPage}) {
    if (Contains(ShellPanel(pane), msg.hwnd)) {
      panel = ShellPanel(pane);
      break;
    }
  }
  if (!panel) {
    // Keys of the web windows go to the window whose page holds them.
    if (Host().calls.preTranslate(msg) || dispatched) return;
    return dispatch();
  }
  if (panel->TranslateKey(msg) || dispatched) return;
  dispatch();
}

void ShellFrame::ShowPageContext() {
  auto context = CreateHostObject("QUORVANE_1_12.PageContext");
  if (com::Failed(context.hr) || !context.value) return;
  try {
    com::Call(context.value, "ShowContext", com::Variant(Host().application));
  } catch (const com::ComError&) {
    // A helper that cannot show the context leaves the loop as it was.
  }
}

}  // namespace quorvane
