// The shell window's messages: the window procedure after the frame's own stage, the four
// timers and their duties, the user messages from the worker and other instances, the
// deferred close requests and the message loop with its keys.
#include <cstdlib>

#include "Application.h"
#include "BusyGate.h"
#include "ErrorReport.h"
#include "GlobalObjects.h"
#include "HostState.h"
#include "ModuleRegistry.h"
#include "ShellFrame.h"
#include "TraceLogger.h"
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
    case win::WM_COMMAND:
      if (OfferMenuCommand(hwnd, wParam, lParam)) return 0;
      break;
    case win::WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == win::SC_CLOSE) {
        RequestClose(true, false);
        return 0;
      }
      break;
    case win::WM_TIMER:
      OnTimer(wParam);
      break;
    case kOpenShell:
      if (duties_.openShell) duties_.openShell(static_cast<int>(static_cast<std::int64_t>(wParam)));
      return 0;
    case kOnlineStatus:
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
  return com::S_OK;
}

void ShellFrame::RequestExit() {
  TraceWrite(TRACE_APP, "Exit message loop pending...");
  quitPending_ = true;
  win::PostQuitMessage(0);
}

void ShellFrame::OnKeyDown(const win::MSG& msg) {
  if (msg.wParam == win::VK_F9 && KeyDown(win::VK_SHIFT)) {
    // A developer's way out, only with debugging switched on; the settings are kept first.
    if (!com::EqualsNoCase(Host().config.enableDebugging, "true")) return;
    if (Host().settingProvider) Host().settingProvider->FlushSettings();
    if (duties_.endProcess) duties_.endProcess();
    else std::_Exit(0);
  } else if (msg.wParam == win::VK_F6 && KeyDown(win::VK_SHIFT)) {
    ShowPageContext();
  }
}

int ShellFrame::MessageLoop() {
  win::MSG msg;
  for (;;) {
    if (win::GetMessage(msg) <= 0) return static_cast<int>(static_cast<std::int64_t>(msg.wParam));
    if (quitPending_) {
      TraceWrite(TRACE_APP, "Exiting message loop");
      return 0;
    }
    const bool busy = duties_.mainPageBusy && duties_.mainPageBusy();
    if (closeRequested_ && !busy) {
      closeRequested_ = false;
      if (duties_.closeShell) duties_.closeShell(closeConfirm_, closeForce_);
    } else if (shutdownRequested_ && !busy) {
      shutdownRequested_ = false;
      if (duties_.continueShutdown) duties_.continueShutdown(closeConfirm_, closeForce_);
    }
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
  // The panels' own key handling joins here with the browser panels.
  if (!dispatched) dispatch();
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
