// The host's process-wide state: the configuration read at start-up, the provider and its
// document and security providers, the values of its application information, the global
// objects and the shell seam. Start-up fills it in order; the release empties it in order.
// It is made and cleared in the start-up room (startup/HostLifetime.cpp), the one that knows
// every part it holds.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/BusyGate.h"
#include "quorvane/interfaces.h"
#include "win/types.h"

namespace quorvane {

class HostShell;
class Panel;
class Shell;
class UserPanel;
class Identities;
class ShellFrame;
struct ShellRunState;
struct WindowParts;
class ModuleRegistry;
class Tasks;
class Windows;

struct HostConfig {
  std::string programFolder;  // ends with "/"
  std::string exeName;        // the program's file name without extension
  std::string iniPath;        // "<programFolder><exeName>.ini"
  bool found = false;         // container information was found
  bool fromIni = false;
  std::string name, appClass, appId, clsid, flags;
  std::string providerId, server, applicationDirectory, debugDirectory, enableDebugging;
};

// Calls of the rooms below the start-up room into rooms above them, which they cannot name.
// The start-up room, which knows every room, fills each one as it makes the state
// (startup/HostLifetime.cpp), so they are there in every host, whatever else was made.
struct HostCalls {
  // The context a module receives in Initialize (windows/ModuleContext), and its reset before
  // each call into the module.
  com::ComPtr<com::IDispatch> (*makeModuleContext)(const std::string& moduleName) = nullptr;
  com::HRESULT (*resetModuleContext)(com::IDispatch* context) = nullptr;
  // One application reference less; the last one stops the application (startup/Application).
  std::int32_t (*releaseApplicationReference)() = nullptr;
  // The host windows of App.Windows (windows/HostWindow): a page function called in each, a
  // key offered to the one holding its window, the "Web Browser" window opened on a URL.
  void (*callScriptAll)(std::string_view function) = nullptr;
  bool (*preTranslate)(const win::MSG& msg) = nullptr;
  com::HRESULT (*openWebBrowserWindow)(const std::string& url) = nullptr;
  // The help object's buttons follow the panes (windows/Help).
  void (*updateHelpButtons)(com::IDispatch* help) = nullptr;
  // The toolbar shows the modules' buttons again after a module came or went (shell/Toolbar).
  com::HRESULT (*updateToolbar)() = nullptr;
  // The status bar page's "UpdateOnlineStatus", before the provider hears of a changed
  // connection state (shell/ShellObject); without a shell it does nothing.
  void (*updateOnlineStatus)() = nullptr;
};

struct HostState {
  HostState();
  ~HostState();
  // Releases the objects and providers while this state is still the current one.
  void Clear();

  std::string commandLine;
  HostConfig config;
  std::int32_t accessRights = 0;
  bool initialized = false;
  win::HWND shellWindow = win::NullWindow;

  // The provider and what its application information named.
  com::ComPtr<IQuorvaneProvider> provider;
  com::ComPtr<IQuorvaneDocumentProvider> documentProvider;
  com::ComPtr<com::IDispatch> documentDispatch;
  com::ComPtr<IQuorvaneSecurityProvider> securityProvider;
  com::ComPtr<com::IDispatch> securityDispatch;
  bool defaultSecurityProvider = false;
  com::ComPtr<IQuorvaneSettingProvider> settingProvider;
  bool defaultSettingProvider = false;  // the host made it, and moves it between identities
  com::ComPtr<Identities> identities;
  std::string appName, appDirectory, debugDirectory, themeDirectory, providerModule;
  std::string defaultStartPage = "quorvane://startpage";
  std::uint32_t resourceInstance = 0;
  std::uint16_t iconWindow = 109, iconNotify1 = 109, iconNotify2 = 109;
  bool asServer = false, delayWindowDisplay = false;

  // Global objects, in creation order.
  com::ComPtr<com::IDispatch> session, document, security, preferences, windows, application, queryString,
      tasks, utils;
  // The peripheral services: tray icon, notifications, messages, updates, proxy, start page.
  com::ComPtr<com::IDispatch> trayIcon, notifications, messages, updates, proxy, startPage, startPageWidgets;
  com::ComPtr<ModuleRegistry> modules;
  std::unique_ptr<HostShell> shell;
  // The shell object and the panes' objects pages reach through it.
  com::ComPtr<Panel> panel;
  com::ComPtr<Shell> shellObject;
  com::ComPtr<UserPanel> userPanel;

  BusyGate busyGate;
  std::unique_ptr<ShellFrame> frame;  // made with the state, so its defaults are there from the start
  WaitEvent waitEvent;
  std::unique_ptr<ShellRunState> run;  // the shell's panes and run flags, made when first asked
  std::unique_ptr<WindowParts> windowParts;  // dialog, error and help objects and windows

  bool enterOrEscapeEaten = false;  // a page control took the key during its dispatch
  bool shellStarted = false;  // the provider's NotifyShellStart succeeded
  bool documentUpdated = false;  // consumed by the shell's page-update step
  std::uint32_t runningObjectCookie = 0;
  bool runningObjectRegistered = false;
  std::atomic<std::int32_t> applicationReferences{0};
  bool releasing = false;  // the application is stopping; further releases change nothing

  HostCalls calls;
};

HostState& Host();
// Drops everything and starts from a fresh state (tests).
void ResetHost();

// Whether the whole command line is "-embedding" (any case).
bool IsEmbeddingCommandLine();

}  // namespace quorvane
