// The host's start-up: configuration, registration switches, the class registry and
// single-instance rule, splash and the second half of start-up; then the run: the shell
// (shell/ShellRun.h), the modules and the message loop.
#pragma once

#include <string>

#include "com/hresult.h"
#include "state/HostConfig.h"

namespace quorvane {

struct StartOptions {
  std::string programPath;  // the program's full path; its folder holds the INI and modules
  std::string commandLine;  // everything after the program name, joined by spaces
};

// A failure, 0 to go on, or 1 when the process ends without error (registration done,
// another instance took over).
com::HRESULT InitializeApplication(const StartOptions& options);

// The exit status of a run that failed before its message loop.
inline constexpr int kStartFailed = 1;
// Start-up, shell, modules and message loop; answers the loop's exit code (kStartFailed when
// start-up failed, 0 when it ended early without failing).
int RunApplication(const StartOptions& options);

// The UI library's file in the program folder.
inline constexpr const char* kUiLibraryFile = "libqvapui.so";
// Loads the UI library (its failure fails the start with "LoadLibrary failed"), then the other
// libraries beside the program, which stand in for the in-process servers it names.
com::HRESULT LoadResourceLibrary();
com::HRESULT InitializeComServer();
// 1 when another instance is running and has been asked to show itself.
com::HRESULT EnforceSingleInstance();

}  // namespace quorvane
