// Test doubles of the services the host calls in its neighbours: the application provider and
// its provider module, a document provider, a security provider, user modules, the add-in
// engine's module class and the file-system library's entry object. They record what the host
// asks of them in one shared log and answer as a test scripts them, so the host runs (and
// `make run` works) before the real core exists.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "com/registry.h"
#include "com/variant.h"

namespace hostdoubles {

// What the doubles were asked, in order ("module donor: Execute pageload", "provider: released").
std::vector<std::string>& Log();
void Record(std::string line);
// Lines of the log that start with `prefix`.
std::vector<std::string> LogLines(std::string_view prefix);

// How the doubles answer; Reset() restores the defaults.
struct Script {
  // Application information by item number; items absent here answer Empty.
  std::map<std::int32_t, com::Variant> info;
  // Module strings the provider loads in StartApplication.
  std::vector<std::string> startModules = {"QuorvaneTest.DonorModule", "QVML:events"};
  com::HRESULT stopApplication = 0;  // S_FALSE refuses the stop
  com::HRESULT startApplication = 0;  // a failure is answered before any module is loaded
  com::HRESULT shellStart = 0;        // the answer of NotifyShellStart
  bool continueShutdown = true;       // NotifyShellStop's Continue
  bool noDocumentProvider = false;
  bool noSecurityProvider = false;
  // Per module name: Navigate asks not to keep the task.
  std::set<std::string> dontSaveTask;
  // Per module name: these calls fail with E_FAIL.
  std::set<std::string> failInitialize, failExecute, failTerminate;
  // Per module name: a module string it loads through App.Modules.Load while it initialises.
  std::map<std::string, std::string> loadOnInitialize;
  // Document provider: the answer of Update.
  com::HRESULT documentUpdate = 0;
  // Security provider: the operations allowed.
  std::set<std::string> allowed;
  // Provider: menu command ids (the low word of WParam) it handles, and the answer of the call.
  std::set<std::int32_t> menuCommandsHandled;
  com::HRESULT menuCommandResult = 0;
  // Where NotifyShellStart navigates the shell, as the core's provider does; empty: nowhere.
  std::string shellStartUrl;
};
// The script in force. A process that never calls Reset (the program run on the doubles)
// starts with ProgramScript(); Reset, which tests call first, gives the quiet defaults above.
Script& CurrentScript();
Script ProgramScript();
void Reset();

// The provider module's start page (kStartPageUrl), which it loads into the main page when the
// shell navigates to the home URL; its resource is registered with the doubles.
inline constexpr const char* kStartPageUrl = "quorvane://provider/startpage";
inline constexpr const char* kStartPageFile = "startpage.htm";
// The start page the provider module loads instead with QVTEST_START_DIALOG set: once loaded,
// it opens a modal dialog titled "Question".
inline constexpr const char* kStartPageWithDialogFile = "startpage-dialog.htm";

// ProgIDs of the doubles.
inline constexpr const char* kProviderProgId = "QuorvaneTest.Provider";
inline constexpr const char* kProviderModuleProgId = "QuorvaneTest.ProviderModule";
inline constexpr const char* kAddinModuleProgId = "QVML_1_12.Module";
inline constexpr const char* kFileSystemProgId = "QVFSL.FileSystemLib";

// Registers every double, and the sample user modules "QuorvaneTest.DonorModule" (donor),
// "QuorvaneTest.GiftModule" (gift) and "QuorvaneTest.AlphaModule" (alpha), and the start
// page's resource when the browser layer is built.
void RegisterHostDoubles(com::ClassRegistry& registry);
// A further user module whose Load answers `name`.
void RegisterTestModule(com::ClassRegistry& registry, std::string_view progId, const com::CLSID& clsid,
                        std::string name);

}  // namespace hostdoubles
