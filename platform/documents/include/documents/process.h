// Running a helper program to completion: an argument list (never a shell), the program
// found on the PATH, a time limit after which the program and everything it started are
// stopped, and its output discarded.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace documents {

// The full path of `program` (as given when it holds a "/", else searched on the PATH), or
// nullopt when there is no such executable.
std::optional<std::string> FindProgram(const std::string& program);

struct RunResult {
  bool started = false;
  bool timedOut = false;
  int exitCode = -1;  // the exit status when it ended normally
};

// Runs `argv` (argv[0] the program's full path) in a process group of its own.
RunResult RunProgram(const std::vector<std::string>& argv, std::chrono::milliseconds limit);

}  // namespace documents
