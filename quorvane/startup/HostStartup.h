// The host's start-up: configuration, registration switches, the class registry and
// single-instance rule, splash and the second half of start-up. The shell's run
// (ShellRun.h) calls InitializeApplication first.
#pragma once

#include <string>

#include "com/hresult.h"

namespace quorvane {

struct StartOptions {
  std::string programPath;  // the program's full path; its folder holds the INI and modules
  std::string commandLine;  // everything after the program name, joined by spaces
};

// A failure, 0 to go on, or 1 when the process ends without error (registration done,
// another instance took over).
com::HRESULT InitializeApplication(const StartOptions& options);

// Loads the module libraries beside the program (the platform's stand-in for loading the UI
// library and the in-process servers it names).
com::HRESULT LoadResourceLibrary();
com::HRESULT InitializeComServer();
// 1 when another instance is running and has been asked to show itself.
com::HRESULT EnforceSingleInstance();

// The shell window class, "<exe name>QUORVANESHELL".
std::string ShellWindowClass();

}  // namespace quorvane
