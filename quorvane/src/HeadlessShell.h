// The shell the host runs with until the shell window and its panels exist: a hidden window
// of the shell's class (so a second start finds this one), the task queues and navigation
// to modules, and the close path that stops the application. Without a desktop back end it
// closes itself QUORVANE_RUN_SECONDS after start (3 by default; 0 waits to be asked).
#pragma once

#include <string>

#include "HostShell.h"
#include "win/types.h"

namespace quorvane {

class HeadlessShell : public HostShell {
 public:
  static constexpr std::uintptr_t kCloseTimer = 990;

  explicit HeadlessShell(std::string windowClass) : windowClass_(std::move(windowClass)) {}
  ~HeadlessShell() override;

  com::HRESULT Create();
  // Opens the shell: the provider hears of it; later calls bring it to the front.
  com::HRESULT Open();
  win::HWND window() const noexcept { return window_; }
  int openCount() const noexcept { return openCount_; }

  com::HRESULT NotifyNavigate(const std::string& url, const com::Variant& ignoreEvent) override;
  com::HRESULT RunTask(const TaskPtr& task, bool save) override;
  com::HRESULT UpdateNavigationButtons(const TaskPtr&) override { return com::S_OK; }
  com::HRESULT Navigate(const std::string& url, const com::Variant& ignoreEvent) override;
  TaskQueueContainer& Queues() override { return queues_; }
  com::HRESULT RequestClose(bool confirm, bool force) override;
  void DestroyShell() override;
  com::HRESULT OpenBrowserWindow(const std::string& url) override;

 private:
  win::LRESULT WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);

  std::string windowClass_;
  win::HWND window_ = win::NullWindow;
  TaskQueueContainer queues_;
  int openCount_ = 0;
};

}  // namespace quorvane
