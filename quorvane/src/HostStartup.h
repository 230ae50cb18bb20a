// The host's start-up and run: configuration, registration switches, the class registry and
// single-instance rule, splash, the second half of start-up, then the shell and the message
// loop. The entry (main.cpp) calls RunApplication and ends the process.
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

// Start-up, shell, modules, message loop and release; answers when the loop has ended.
void RunApplication(const StartOptions& options);

// The shell window class, "<exe name>QUORVANESHELL".
std::string ShellWindowClass();

}  // namespace quorvane
