// A benchmark's scratch folder, "<temp>/<prefix>-<pid>": its generated databases can take
// gigabytes, so it goes however the benchmark ends — at the end of its scope, at `exit`, on an
// exception nothing caught, on a fatal or stopping signal (SIGINT, SIGTERM, SIGHUP, SIGABRT,
// SIGSEGV, SIGBUS, SIGFPE: removed by a child `rm -rf`, which a signal handler may start, and the
// signal then takes its course). A folder of the prefix that an earlier run killed outright left
// behind (its pid no longer alive) is swept when the next one starts. The benchmark makes the
// folder's contents as before. Header-only.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

namespace testing_support {

class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& prefix)
      : path_(std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()))) {
    SweepKilledRuns(prefix);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    Register(path_.string());
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    Unregister(path_.string());
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }

  const std::filesystem::path& path() const noexcept { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  // The folders alive, as fixed buffers a signal handler can read without allocating.
  static constexpr int kFolders = 8;
  static constexpr std::size_t kPathBytes = 512;
  struct Registry {
    char paths[kFolders][kPathBytes] = {};
    bool hooked = false;
  };
  static Registry& Folders() {
    static Registry registry;
    return registry;
  }

  static void Register(const std::string& path) {
    Registry& r = Folders();
    for (auto& slot : r.paths)
      if (slot[0] == '\0' && path.size() < kPathBytes) {
        std::memcpy(slot, path.c_str(), path.size() + 1);
        break;
      }
    if (r.hooked) return;
    r.hooked = true;
    std::atexit(RemoveAll);
    static std::terminate_handler previous = std::set_terminate([] {
      RemoveAll();
      if (previous) previous();
      std::abort();
    });
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGABRT, SIGSEGV, SIGBUS, SIGFPE}) {
      struct sigaction action {};
      action.sa_handler = OnSignal;
      sigemptyset(&action.sa_mask);
      action.sa_flags = static_cast<int>(SA_RESETHAND);  // the signal's own action after ours
      sigaction(sig, &action, nullptr);
    }
  }
  static void Unregister(const std::string& path) {
    for (auto& slot : Folders().paths)
      if (path == slot) slot[0] = '\0';
  }
  static void RemoveAll() {
    for (auto& slot : Folders().paths)
      if (slot[0] != '\0') {
        std::error_code ec;
        std::filesystem::remove_all(slot, ec);
        slot[0] = '\0';
      }
  }
  static void OnSignal(int sig) {
    for (auto& slot : Folders().paths) {
      if (slot[0] == '\0') continue;
      const pid_t child = fork();
      if (child == 0) {
        char rm[] = "rm", flags[] = "-rf", end[] = "--";
        char* argv[] = {rm, flags, end, slot, nullptr};
        execv("/bin/rm", argv);
        _exit(127);
      }
      if (child > 0) waitpid(child, nullptr, 0);
      slot[0] = '\0';
    }
    raise(sig);  // the default action, restored by SA_RESETHAND
  }
  // "<prefix>-<pid>" folders whose process is gone.
  static void SweepKilledRuns(const std::string& prefix) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path(), ec)) {
      const std::string name = entry.path().filename().string();
      if (name.size() <= prefix.size() + 1 || name.compare(0, prefix.size() + 1, prefix + "-") != 0) continue;
      const std::string digits = name.substr(prefix.size() + 1);
      if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) continue;
      const auto pid = static_cast<pid_t>(std::stol(digits));
      if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM) continue;
      std::error_code gone;
      std::filesystem::remove_all(entry.path(), gone);
    }
  }

  std::filesystem::path path_;
};

}  // namespace testing_support
