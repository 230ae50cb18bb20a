// The host program's entry: sets up the desktop (publishing the shell window so a second
// start finds this one) with the desktop back end when there is a display and the headless
// browser engine otherwise, carries asynchronous XML HTTP completions to the UI thread, lets
// SIGINT and SIGTERM end the program by its ordinary shutdown (within a limit), runs the
// application and ends the process at once with the loop's exit code, as the host always has,
// leaving no socket of its session behind.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "peripherals/CrashReport.h"
#include "startup/HostStartup.h"
#include "shell/ShellObject.h"
#include "shell/ShellRun.h"
#include "base/TraceLogger.h"
#include "web/headless.h"
#include "win/desktop.h"
#include "win/inprocess.h"
#include "win/instance.h"
#include "win/queue.h"
#include "win/system.h"
#include "win/types.h"
#include "win/ui.h"
#include "win/uidispatcher.h"
#include "win/window.h"
#if QUORVANE_WITH_XML
#include "xml/xml_http.h"
#endif
#if QUORVANE_WITH_GTK
#include "gtk/bridge_host.h"
#include "gtk/desktop_backend.h"
#endif

namespace {

int gStopPipe[2] = {-1, -1};

// SIGINT and SIGTERM only wake the thread that closes the shell.
extern "C" void OnStopSignal(int) {
  const char one = 1;
  [[maybe_unused]] const auto written = write(gStopPipe[1], &one, 1);
}

// Whatever ends the process ends it here, at once, as the host always has; the names it
// published and the bridge's socket go first, so no stale socket is left for the next start.
[[noreturn]] void EndProcess(int code) {
  win::WithdrawPublishedNames();
#if QUORVANE_WITH_GTK
  gtk::RemoveDesktopSockets();
#endif
  std::fflush(nullptr);
  std::_Exit(code);
}

// Asks the shell window to close as its close box would; false when there is none yet.
bool PostClose() {
  win::HWND shell = win::FindWindow(quorvane::ShellWindowClass(), std::nullopt);
  return !win::IsNull(shell) && win::PostMessage(shell, win::WM_SYSCOMMAND, win::SC_CLOSE, 0);
}

// A signal to end: the ordinary shutdown without its question (settings saved, the user signed
// out, modules ended), as the application's Stop asks for it; false when there is no shell yet.
bool PostStop() {
  win::HWND shell = win::FindWindow(quorvane::ShellWindowClass(), std::nullopt);
  return !win::IsNull(shell) && win::PostMessage(shell, win::WM_USER + 4, 0, 1);
}

// A process asked to end ends: when the shutdown has not finished by then, it ends anyway.
constexpr auto kStopLimit = std::chrono::milliseconds(1800);

// A display, unless QUORVANE_HEADLESS asks for the headless engine anyway.
bool HasDisplay() {
  const char* headless = std::getenv("QUORVANE_HEADLESS");
  if (headless && *headless && *headless != '0') return false;
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

// The run closes itself QUORVANE_RUN_SECONDS after start (0 waits to be asked; fractions such
// as 0.2 count), so `make run` and the program's tests end. Without the variable a headless
// run ends after 3 seconds and one on the desktop stays until its user closes it.
void CloseLater(double byDefault) {
  const char* text = std::getenv("QUORVANE_RUN_SECONDS");
  const double seconds = text && *text ? std::strtod(text, nullptr) : byDefault;
  if (!(seconds > 0)) return;
  std::thread([seconds] {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    while (!PostClose()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }).detach();
}

#if QUORVANE_WITH_XML
// Transfers end on the network worker; their completion runs in the UI thread's loop.
class UiCompletion final : public xml::AsyncCompletion {
 public:
  void Post(std::function<void()> call) override { dispatcher_.Post(std::move(call)); }

 private:
  win::WindowDispatcher dispatcher_;
};
#endif

}  // namespace

int main(int argc, char** argv) {
  // A handler rather than a blocked mask: libraries may have started threads before main.
  if (pipe(gStopPipe) == 0) {
    struct sigaction stop {};
    stop.sa_handler = OnStopSignal;
    stop.sa_flags = SA_RESTART;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGTERM, &stop, nullptr);
  }

  // Money, numbers and dates read and print as the user's locale has them.
  win::ApplySystemRegionalSettings();
  win::DesktopOptions options;
  options.publishWindows = true;
  win::Desktop desktop(options);

  const std::string program = win::GetModuleFileName();
  // From here a fault leaves a report in the user's own folder (no memory dump, nothing sent).
  quorvane::CrashReportOptions crashReports;
  crashReports.programPath = program;
  crashReports.iniPath = std::filesystem::path(program).replace_extension(".ini").string();
  quorvane::InstallCrashReportWriter(crashReports);
  bool desktopBackEnd = false;
#if QUORVANE_WITH_GTK
  if (HasDisplay()) {
    gtk::DesktopBackEndOptions backEnd;
    backEnd.ownFolder = std::filesystem::path(program).parent_path().string();
    // The sign-in page loads in a web process started while the libraries load.
    backEnd.spareView = true;
    desktopBackEnd = gtk::InstallDesktopBackEnd(backEnd);
    gtk::BridgeHost::SetFailureWording(quorvane::PageFailureText);
  }
#else
  (void)HasDisplay;
#endif
  std::unique_ptr<web::HeadlessEngine> headless;
  if (!desktopBackEnd) {
    headless = std::make_unique<web::HeadlessEngine>();
    if (win::InProcessUi* ui = desktop.InProcess()) {
      // Without a desktop back end, message boxes go to standard error.
      ui->messageBoxAnswer = [](const win::MessageBoxRequest& r) {
        std::fprintf(stderr, "%s\n%s\n", r.caption.c_str(), r.text.c_str());
        return win::IDOK;
      };
    }
  }
  CloseLater(desktopBackEnd ? 0 : 3);
#if QUORVANE_WITH_XML
  xml::SetAsyncCompletion(std::make_shared<UiCompletion>());
#endif

  std::thread([] {
    char signal = 0;
    while (read(gStopPipe[0], &signal, 1) < 0 && errno == EINTR) {
    }
    if (PostStop()) std::this_thread::sleep_for(kStopLimit);
    quorvane::TraceWrite(quorvane::TRACE_APP, "Process terminating");
    EndProcess(0);
  }).detach();

  quorvane::StartOptions start;
  start.programPath = program;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) start.commandLine += ' ';
    start.commandLine += argv[i];
  }
  const int code = quorvane::RunApplication(start);
  quorvane::TraceWrite(quorvane::TRACE_APP, "Process terminating");
  EndProcess(code);
}
