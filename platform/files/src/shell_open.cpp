// Starts the desktop's opener in its own process and reaps it on a detached thread, so the
// caller (usually the UI thread) never waits for the document's program.
#include "files/shell_open.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <mutex>
#include <thread>
#include <vector>

// Starts other programs without waiting for them and splits command lines into arguments.
// ShellOpen checks its target, reads the configured opener under a lock and passes both to
// StartProgram, which spawns the child with this process's environment. True means only that the
// program was started, not that it succeeded.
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
  // Returns a copy made under the lock, so the caller can use it while another thread changes the
  // setting.
  return Program();
}

bool ShellOpen(std::string_view target) {
  // A leading '-' would be taken as one of the opener's options.
  if (target.empty() || target.front() == '-' || target.find('\0') != std::string_view::npos)
    return false;
  return StartProgram({ShellOpenProgram(), std::string(target)});
}

bool StartProgram(std::vector<std::string> args, const std::string& folder) {
  if (args.empty() || args[0].empty() || folder.find('\0') != std::string::npos) return false;
  std::vector<char*> argv;
  for (std::string& a : args) {
    if (a.find('\0') != std::string::npos) return false;
    // The pointers refer into args, which must not change until the spawn has returned.
    argv.push_back(a.data());
  }
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  if (::posix_spawn_file_actions_init(&actions) != 0) return false;
  // The folder change applies to the child alone; the caller's working directory stays as it was.
  if (!folder.empty() && ::posix_spawn_file_actions_addchdir_np(&actions, folder.c_str()) != 0) {
    ::posix_spawn_file_actions_destroy(&actions);
    return false;
  }
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  // Without a wait the ended child would stay behind as a zombie. A signal may interrupt waitpid,
  // so EINTR repeats it.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> out;
  std::string word;
  bool inWord = false, quoted = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      // Marks a word even if nothing stands between the quotes, so "" yields an empty argument.
      // Quotes may also sit inside a word: a" b"c gives one argument, a bc.
      inWord = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inWord) out.push_back(std::move(word));
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) out.push_back(std::move(word));
  return out;
}

}  // namespace files
