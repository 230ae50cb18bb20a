// Start-up in its order, each failure reported with its step's message; the run's failures
// before the loop show the configuration error box and end the run with kStartFailed, so
// whoever started the program sees that it failed.
#include "startup/HostStartup.h"

#include <filesystem>

#include "startup/Application.h"
#include "state/ErrorReport.h"
#include "startup/GlobalObjects.h"
#include "state/HostConfig.h"
#include "state/HostState.h"
#include "model/ModuleRegistry.h"
#include "model/Session.h"
#include "shell/ShellFrame.h"
#include "shell/ShellRun.h"
#include "state/SplashWindow.h"
#include "base/TraceLogger.h"
#include "com/registry.h"
#include "win/instance.h"
#include "win/profile.h"
#include "win/queue.h"
#include "win/registry.h"
#include "win/system.h"
#include "win/ui.h"
#include "win/window.h"

namespace quorvane {

namespace {

// A damaged registry file was kept aside by the registry; its user hears of it in a warning
// (the start goes on with what could be read).
void ReportRegistryProblems() {
  for (const std::string& problem : win::TakeRegistryProblems()) {
    win::MessageBox(win::NullWindow, problem, Host().config.appClass + " Warning", win::MB_OK | win::MB_ICONWARNING);
  }
}

}  // namespace

com::HRESULT LoadResourceLibrary() {
  const std::string& folder = Host().config.programFolder;
  com::ClassRegistry& registry = com::ClassRegistry::Instance();
  // The UI library from the program folder, else from its own build folder beside the
  // program's; the start cannot go on without it. It stays loaded until the process ends.
  if (com::Failed(registry.LoadLibrary(folder + kUiLibraryFile)) &&
      com::Failed(registry.LoadLibrary(folder + "../qvapui/" + kUiLibraryFile))) {
    win::SetLastError(win::ERROR_MOD_NOT_FOUND);
    return ReportError("LoadLibrary failed", com::E_FAIL, true);
  }
  // Every other library beside the program registers the classes it serves. One that does not
  // load is passed over and the start goes on: the provider or module it should have supplied
  // then fails with its own message. Between two libraries the desktop's loop turns: the first
  // web process, started before them, needs the program's answers to come up (its launch, its
  // connections), and a start that turned the loop only at the splash held it idle meanwhile.
  com::LoadReport report;
  registry.LoadLibraries(folder, &report, win::RunDesktopEvents);
  // A copy of the program may name one more folder of libraries below its own ([Application]
  // LibraryFolder): the host's tests keep their neighbour doubles there, so the real program
  // never registers them. Only a plain sub-folder name counts.
  const std::string extra =
      win::GetPrivateProfileString("Application", "LibraryFolder", "", 260, Host().config.iniPath);
  if (!extra.empty() && extra.find('/') == std::string::npos && extra.find("..") == std::string::npos)
    registry.LoadLibraries(folder + extra, &report, win::RunDesktopEvents);
  return com::S_OK;
}

com::HRESULT EnforceSingleInstance() {
  HostState& host = Host();
  win::HWND running = win::FindWindow(ShellWindowClass(), std::nullopt);
  if (!win::IsNull(running)) {
    win::PostMessage(running, win::WM_USER + 1, 0xFFFFFFFFu, 0);
    return 1;
  }
  auto session = com::MakeObject<Session>();
  std::uint32_t cookie = 0;
  com::HRESULT hr = win::RegisterRunningObject(host.config.appClass, session.get(), cookie);
  if (com::Failed(hr)) return hr;
  if (hr == win::MK_S_MONIKERALREADYREGISTERED) {
    // Another of the user's processes holds the name but shows no window yet: it is
    // starting, so this start gives way to it rather than ending it.
    win::RevokeRunningObject(cookie);
    return 1;
  }
  host.runningObjectCookie = cookie;
  host.runningObjectRegistered = true;
  return com::S_OK;
}

com::HRESULT InitializeComServer() {
  com::HRESULT hr = RegisterHostClasses();
  if (com::Failed(hr)) return hr;
  hr = EnforceSingleInstance();
  if (com::Failed(hr)) return ReportError("Failed checking for multiple instances", hr);
  return hr;
}

com::HRESULT InitializeApplication(const StartOptions& options) {
  HostState& host = Host();
  host.commandLine = options.commandLine;
  SetTraceMask(0xFFFFFFFFu);
  com::HRESULT hr = InitializePathVariables(options.programPath);
  if (com::Failed(hr)) return ReportError("Failed to initialize our path variables", hr);
  CheckAccessRights();
  hr = ReadContainerInformation();
  ReportRegistryProblems();
  if (com::Failed(hr)) return ReportError("Failed to retrieve container information", hr);
  std::string_view sw = RegistrationSwitch(host.commandLine);
  if (sw == "regserver") {
    hr = RegisterContainer(InitializeComServer, ReleaseComServer);
    if (com::Failed(hr)) return ReportError("Failed to register container", hr);
    return 1;
  }
  if (sw == "unregserver") {
    hr = UnregisterContainer();
    if (com::Failed(hr)) return ReportError("Failed to unregister container", hr);
    return 1;
  }
  if (!host.config.found) return ReportError("Container information was not found", com::E_FAIL);
  host.initialized = true;
  TraceWrite(TRACE_APP, "Application started");
  TraceWrite(TRACE_APP, "Loading resources");
  hr = LoadResourceLibrary();
  if (com::Failed(hr)) return ReportError("Failed to load resource library: qvapui.dll", hr);
  TraceWrite(TRACE_APP, "Loading COM app");
  hr = InitializeComServer();
  if (com::Failed(hr)) return ReportError("Failed to init COM server", hr);
  if (hr == 1) return 1;
  std::string bitmap = host.config.programFolder + host.config.exeName + ".bmp";
  std::error_code ec;
  if (host.commandLine.empty() && std::filesystem::is_regular_file(bitmap, ec))
    SplashWindow::Instance().Show(bitmap, -1);
  TraceWrite(TRACE_APP, "Loading identities");
  if (com::Failed(hr = LoadIdentities())) return ReportError("Failed to load identities", hr);
  TraceWrite(TRACE_APP, "Loading provider");
  if (com::Failed(hr = LoadProvider())) return ReportError("Failed to load provider", hr);
  TraceWrite(TRACE_APP, "Loading objects");
  if (com::Failed(hr = CreateGlobalObjects())) return ReportError("Failed to load global objects", hr);
  TraceWrite(TRACE_APP, "Loading modules");
  if (com::Failed(hr = LoadModules())) return ReportError("Failed to load modules", hr);
  return com::S_OK;
}

int RunApplication(const StartOptions& options) {
  com::HRESULT hr = InitializeApplication(options);
  if (com::Failed(hr)) {
    ShowConfigurationError("Failed to initialize the app server");
    return kStartFailed;
  }
  if (hr == 1) return 0;
  HostState& host = Host();
  if (com::Failed(CreateShellWindow())) {
    ShowConfigurationError("Shell creation failed");
    return kStartFailed;
  }
  const com::ComPtr<com::IDispatch> application = host.application;
  hr = host.provider->StartApplication(application.get());
  if (com::Failed(hr)) {
    ShowConfigurationError("Provider failed to start application. Aborting.");
    Frame().RequestClose(false, true);
    return kStartFailed;
  }
  TraceWrite(TRACE_PROVIDER, "Call to StartApplication succeeded");
  if (!IsEmbeddingCommandLine()) {
    if (host.modules) host.modules->Initialize();
    if (com::Failed(OpenShell(-1))) {
      ShowConfigurationError("Shell failed to open");
      return kStartFailed;
    }
  } else {
    // A COM server only: the modules and the shell wait for the first client.
    host.busyGate.Leave();
  }
  try {
    return Frame().MessageLoop();
  } catch (const std::exception&) {
    ShowConfigurationError("Message loop failure");
    return kStartFailed;
  }
}

}  // namespace quorvane
