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

// Loads the module libraries beside the program (the platform's stand-in for loading the UI
// library and the in-process servers it names).
com::HRESULT LoadResourceLibrary();
com::HRESULT InitializeComServer();
// 1 when another instance is running and has been asked to show itself.
com::HRESULT EnforceSingleInstance();

}  // namespace quorvane
