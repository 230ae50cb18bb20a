// Opening a document, folder or address with the desktop's own handler, as a user's double
// click would. The target is handed to the opener program as one argument (never through a
// shell), so nothing in it can change which program runs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace files {

// Starts the opener for `target` without waiting for it; false when the target is empty, would
// read as an option of the opener, or the opener could not be started.
bool ShellOpen(std::string_view target);

// Starts argv[0] (looked up on the PATH) with the arguments as given, never through a shell,
// without waiting for it, in `folder` when one is given; false when there is no program or it
// could not be started.
bool StartProgram(std::vector<std::string> argv, const std::string& folder = {});

// A command line split into its program and arguments: blanks part them, double quotes keep
// blanks inside one (the quotes are dropped); no other character has a meaning.
std::vector<std::string> SplitCommandLine(std::string_view line);

// The program that opens targets: "xdg-open" unless set (tests point it at a recorder).
void SetShellOpenProgram(std::string program);
std::string ShellOpenProgram();

}  // namespace files
