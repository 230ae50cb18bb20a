// The window-less shell's messages and navigation.
#include "HeadlessShell.h"

#include <cstdio>
#include <cstdlib>

#include "ErrorReport.h"
#include "HostState.h"
#include "ModuleRegistry.h"
#include "SplashWindow.h"
#include "Task.h"
#include "TraceLogger.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "win/queue.h"
#include "win/window.h"

namespace quorvane {

// Turns the messages of one window, which is never shown here, into calls on the provider, the
// modules and the application object. Create comes first, because Open hands the window's handle
// to the provider. A navigation runs from Navigate through NotifyNavigate, where the provider can
// refuse it, to CreateTask on the queues and then RunTask. Closing takes another path: the timer
// posts WM_CLOSE, which calls Stop on the application object and leaves the window itself to
// DestroyShell.
HeadlessShell::~HeadlessShell() { DestroyShell(); }

com::HRESULT HeadlessShell::Create() {
  win::WNDCLASS wc;
  wc.style = win::CS_HREDRAW | win::CS_VREDRAW;
  wc.hIcon = 109;
  wc.hbrBackground = win::COLOR_WINDOW + 1;
  wc.lpszClassName = windowClass_;
  // The lambda captures this, so the shell must stay at its address while the window exists; the
  // destructor destroys the window before the members go.
  wc.lpfnWndProc = [this](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) { return WindowProc(h, m, w, l); };
  if (!win::RegisterClass(wc)) return com::E_FAIL;
  window_ = win::CreateWindowEx(0, windowClass_, Host().appName, win::WS_OVERLAPPEDWINDOW, 0, 0, 800, 600,
                                win::NullWindow);
  if (win::IsNull(window_)) return com::E_FAIL;
  const char* seconds = std::getenv("QUORVANE_RUN_SECONDS");
  // Unset or empty means 3 seconds, and "5" gives a 5000 ms timer. Text without a leading number
  // parses as 0, which, like a negative value, sets no timer.
  long runSeconds = seconds && *seconds ? std::strtol(seconds, nullptr, 10) : 3;
  if (runSeconds > 0) win::SetTimer(window_, kCloseTimer, static_cast<win::UINT>(runSeconds * 1000));
  return com::S_OK;
}

com::HRESULT HeadlessShell::Open() {
  TraceWrite(TRACE_SHELL, "Opening shell");
  SplashWindow::Instance().Close();
  if (++openCount_ > 1) {
    std::fprintf(stderr, "Quorvane: another start asked this instance to come to the front\n");
    return com::S_OK;
  }
  com::HRESULT hr = Host().provider->NotifyShellStart(static_cast<std::int32_t>(win::HandleValue(window_)));
  if (com::Failed(hr)) return ReportError("Shell start notification failed", hr);
  TraceWrite(TRACE_PROVIDER, "Call to NotifyShellStart succeeded");
  TraceWrite(TRACE_SHELL, "Shell started");
  std::fprintf(stderr, "Quorvane: ready (%s, no desktop shell yet)\n", Host().appName.c_str());
  return com::S_OK;
}

win::LRESULT HeadlessShell::WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
  switch (msg) {
    case win::WM_USER + 1:
      if (wParam == 0xFFFFFFFFu) Open();
      return 0;
    case win::WM_TIMER:
      if (wParam == kCloseTimer) {
        // A window timer repeats until killed, so it is stopped before the single WM_CLOSE is
        // posted.
        win::KillTimer(hwnd, kCloseTimer);
        win::PostMessage(hwnd, win::WM_CLOSE, 0, 0);
      }
      return 0;
    case win::WM_CLOSE:
      TraceWrite(TRACE_APP, "Request made to shutdown shell");
      if (Host().application) {
        try {
          com::Call(Host().application, "Stop");
        } catch (const com::ComError& e) {
          ReportError(e.description(), e.hr());
          ShowConfigurationError();
        }
      }
      // DefWindowProc would answer WM_CLOSE by destroying the window while window_ still held its
      // handle.
      return 0;
    default:
      return win::DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

com::HRESULT HeadlessShell::NotifyNavigate(const std::string& url, const com::Variant&) {
  if (url.empty() || !Host().provider) return com::S_OK;
  bool allowed = true;
  // There are three outcomes: S_OK goes on, S_FALSE is a refusal, and a failure code is passed up.
  // S_FALSE does not count as failed, so callers must compare with S_OK.
  com::HRESULT hr = Host().provider->NotifyNavigate(url, allowed);
  if (com::Failed(hr)) return hr;
  TraceWrite(TRACE_PROVIDER, "Call to NotifyNavigate succeeded");
  return allowed ? com::S_OK : com::S_FALSE;
}

com::HRESULT HeadlessShell::RunTask(const TaskPtr& task, bool save) {
  TraceWrite(TRACE_SHELL, "Navigate to '%s'", task->url().c_str());
  com::HRESULT hr = com::S_OK;
  if (com::EqualsNoCase(task->scheme(), "quorvane") && Host().modules)
    hr = Host().modules->Navigate(task->host(), task->path()).hr;
  if (com::Failed(hr)) return hr;
  if (task->type() == taskGeneral) {
    if (auto* usage = dynamic_cast<Tasks*>(Host().tasks.get())) {
      // The usage list gets its own record, so the setNotKept below marks only the original task.
      TaskPtr copy = TaskRecord::Create();
      copy->CopyFrom(*task);
      usage->Add(copy->CreateWrapper(copy).get());
    }
  }
  // A module's S_FALSE is no failure: the task has been counted as used above but stays out of the
  // queue.
  if (save && hr != com::S_FALSE) queues_.PushBack(task, TaskQueueContainer::LevelOf(*task));
  else task->setNotKept(true);
  return hr;
}

com::HRESULT HeadlessShell::Navigate(const std::string& url, const com::Variant& ignoreEvent) {
  if (url.empty()) return com::E_INVALIDARG;
  com::HRESULT hr = NotifyNavigate(url, ignoreEvent);
  // A refusal by the provider reaches the caller as S_OK, not as an error.
  if (hr != com::S_OK) return com::Failed(hr) ? hr : com::S_OK;
  TaskPtr task;
  hr = queues_.CreateTask(url, nullptr, task);
  if (hr != com::S_OK) return hr;
  queues_.ClearForward(TaskQueueContainer::LevelOf(*task));
  return RunTask(task, true);
}

com::HRESULT HeadlessShell::RequestClose(bool confirm, bool) {
  TraceWrite(TRACE_SHELL, "CloseShell");
  if (!Host().provider) return com::S_OK;
  TraceWrite(TRACE_APP, "Notifying provider of shutdown");
  bool proceed = true;
  com::HRESULT hr = Host().provider->NotifyShellStop(confirm, proceed);
  if (com::Failed(hr)) return hr;
  TraceWrite(TRACE_PROVIDER, "Call to NotifyShellStop succeeded");
  if (!proceed) return com::S_FALSE;
  TraceWrite(TRACE_APP, "Shutdown will continue");
  return com::S_OK;
}

void HeadlessShell::DestroyShell() {
  if (win::IsNull(window_)) return;
  // window_ is emptied first, so a nested or later call returns at the test above. The class is
  // unregistered last because that fails while a window of it exists.
  win::HWND w = std::exchange(window_, win::NullWindow);
  win::DestroyWindow(w);
  win::UnregisterClass(windowClass_);
  Host().shellWindow = win::NullWindow;
}

com::HRESULT HeadlessShell::OpenBrowserWindow(const std::string&) {
  com::SetErrorInfo({com::E_NOTIMPL, "Quorvane.Application", "The Web Browser window needs the desktop shell."});
  return com::E_NOTIMPL;
}

}  // namespace quorvane
