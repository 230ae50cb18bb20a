// Starts the desktop's opener in its own process and reaps it on a detached thread, so the
// caller (usually the UI thread) never waits for the document's program.
#include "files/shell_open.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <mutex>
#include <thread>
#include <vector>

extern char** environ;

namespace files {
namespace {

std::mutex& ProgramMutex() {
  static std::mutex m;
  return m;
}

std::string& Program() {
  static std::string program = "xdg-open";
  return program;
}

}  // namespace

void SetShellOpenProgram(std::string program) {
  std::lock_guard lock(ProgramMutex());
  Program() = program.empty() ? std::string("xdg-open") : std::move(program);
}

std::string ShellOpenProgram() {
  std::lock_guard lock(ProgramMutex());
  return Program();
}

bool ShellOpen(std::string_view target) {
  // A leading '-' would be taken as one of the opener's options.
  if (target.empty() || target.front() == '-' || target.find('\0') != std::string_view::npos)
    return false;
  std::string program = ShellOpenProgram();
  std::string argument(target);
  std::vector<char*> argv{program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  if (::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace files
