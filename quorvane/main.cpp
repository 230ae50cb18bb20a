// The host program's entry: sets up the desktop (publishing the shell window so a second
// start finds this one), lets SIGINT and SIGTERM close the shell as a user would, runs the
// application and ends the process at once, as the host always has.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "HostStartup.h"
#include "TraceLogger.h"
#include "win/desktop.h"
#include "win/inprocess.h"
#include "win/queue.h"
#include "win/system.h"
#include "win/ui.h"
#include "win/window.h"

int main(int argc, char** argv) {
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  win::DesktopOptions options;
  options.publishWindows = true;
  win::Desktop desktop(options);
  if (win::InProcessUi* ui = desktop.InProcess()) {
    // Without a desktop back end, message boxes go to standard error.
    ui->messageBoxAnswer = [](const win::MessageBoxRequest& r) {
      std::fprintf(stderr, "%s\n%s\n", r.caption.c_str(), r.text.c_str());
      return win::IDOK;
    };
  }

  std::thread([stopSignals] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    win::HWND shell = win::FindWindow(quorvane::ShellWindowClass(), std::nullopt);
    if (win::IsNull(shell) || !win::PostMessage(shell, win::WM_CLOSE, 0, 0)) std::_Exit(0);
  }).detach();

  quorvane::StartOptions start;
  start.programPath = win::GetModuleFileName();
  for (int i = 1; i < argc; ++i) {
    if (i > 1) start.commandLine += ' ';
    start.commandLine += argv[i];
  }
  quorvane::RunApplication(start);
  quorvane::TraceWrite(quorvane::TRACE_APP, "Process terminating");
  std::fflush(nullptr);
  std::_Exit(0);
}
