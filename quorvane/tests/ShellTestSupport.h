// What the shell's tests share: a host on a hand-driven clock with the headless browser
// engine, the standard configuration, message boxes recorded instead of shown, and the steps
// that bring the shell up as the run does before its loop (and take it down again).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "startup/HostStartup.h"
#include "HostTestSupport.h"
#include "shell/ShellRun.h"
#include "web/headless.h"
#include "win/queue.h"
#include "win/ui.h"
#include "win/window.h"

namespace quorvane::testing {

class ShellFixture : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    desktop_.reset();
    desktop_ = std::make_unique<win::Desktop>(win::DesktopOptions{.virtualClock = true});
    desktop_->InProcess()->messageBoxAnswer = [this](const win::MessageBoxRequest& r) {
      boxes.push_back(r.text);
      return win::IDOK;
    };
    engine = std::make_unique<web::HeadlessEngine>();
    WriteIni(StandardIni("4294967295"));
  }
  void TearDown() override {
    Restart();
    engine.reset();
    HostFixture::TearDown();
  }

  StartOptions Options(const std::string& commandLine = "") const { return {ProgramPath(), commandLine}; }

  // Back to before the start, the last run's shell window and instance registration gone.
  void Restart() {
    DestroyShell();
    win::UnregisterClass(ShellWindowClass());
    if (Host().runningObjectRegistered) win::RevokeRunningObject(Host().runningObjectCookie);
    ResetHost();
    hostdoubles::Log().clear();
  }

  // Start-up, the shell window, the provider's start and the first opening, as the run does
  // them before its loop.
  void OpenedShell() {
    ASSERT_EQ(InitializeApplication(Options()), com::S_OK) << ErrorReportText();
    ASSERT_EQ(CreateShellWindow(), com::S_OK) << ErrorReportText();
    ASSERT_EQ(Host().provider->StartApplication(Host().application.get()), com::S_OK);
    ASSERT_EQ(OpenShell(-1), com::S_OK) << ErrorReportText();
    engine->Turn(3);
    hostdoubles::Log().clear();
  }

  // Calls `then` from inside whatever loop runs `ms` from now.
  void During(win::UINT ms, std::function<void()> then) {
    during = std::move(then);
    win::SetTimer(win::NullWindow, 0, ms, [this](win::HWND, win::UINT, std::uintptr_t id, win::DWORD) {
      win::KillTimer(win::NullWindow, id);
      if (during) std::exchange(during, {})();
    });
  }

  std::unique_ptr<web::HeadlessEngine> engine;
  std::vector<std::string> boxes;
  std::function<void()> during;
};

}  // namespace quorvane::testing
