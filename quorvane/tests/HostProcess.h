// The built host program as a process of a test: its own runtime, configuration and data
// folders, its standard error kept in a file to read and wait on, its exit code with a
// deadline. Killed if the test ends before it does.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace quorvane::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Reads a whole file; empty when it is not there.
inline std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class HostProcess {
 public:
  // `withDisplay` false: the display is hidden, so the program runs on the headless engine;
  // `env` adds variables ("NAME=value") and wins over the test's own (a display of its own).
  HostProcess(const fs::path& home, const std::string& name, const std::string& runSeconds,
              bool withDisplay = false, std::vector<std::string> env = {})
      : errFile_(home / (name + ".err")) {
    const std::vector<std::string> given = env;
    auto named = [&](const std::string& v) {
      const std::string key = v.substr(0, v.find('=') + 1);
      for (const std::string& g : given)
        if (g.rfind(key, 0) == 0) return true;
      return false;
    };
    for (char** e = environ; *e; ++e) {
      std::string v = *e;
      const bool display = v.rfind("DISPLAY=", 0) == 0 || v.rfind("WAYLAND_DISPLAY=", 0) == 0;
      // The program shows money and dates as the locale says: the tester's own stays out.
      const bool locale = v.rfind("LANG=", 0) == 0 || v.rfind("LC_", 0) == 0;
      if (v.rfind("XDG_", 0) != 0 && v.rfind("QUORVANE_", 0) != 0 && (withDisplay || !display) && !locale &&
          !named(v))
        env.push_back(v);
    }
    if (!named("LANG=C.UTF-8")) env.push_back("LANG=C.UTF-8");
    for (const char* sub : {"runtime", "config", "data"}) fs::create_directories(home / sub);
    // The runtime folder must be private, or the window layer falls back to a shared one and
    // this test would meet the instances of other tests.
    fs::permissions(home / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    env.push_back("XDG_RUNTIME_DIR=" + (home / "runtime").string());
    env.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
    env.push_back("XDG_DATA_HOME=" + (home / "data").string());
    env.push_back("QUORVANE_RUN_SECONDS=" + runSeconds);
    std::vector<char*> envp;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::string exe = QUORVANE_EXE;
    char* argv[] = {exe.data(), nullptr};
    EXPECT_EQ(posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
  }
  ~HostProcess() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  std::string Stderr() const { return ReadText(errFile_); }
  bool WaitFor(const std::string& text, std::chrono::milliseconds limit = 10s) const {
    for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
      if (Stderr().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  // The exit code, or -1 when the process did not end in time.
  int WaitExit(std::chrono::milliseconds limit = 10s) {
    for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(20ms);
    }
    return -1;
  }
  void Signal(int sig) const { kill(pid_, sig); }
  pid_t Pid() const { return pid_; }

 private:
  fs::path errFile_;
  pid_t pid_ = -1;
  bool exited_ = false;
};

// What the program leaves in a runtime folder that it should not once it has ended: the sockets
// of its published names and the bridge's folder ("" when nothing is left).
inline std::string LeftInRuntime(const fs::path& runtime) {
  std::string left;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(runtime, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (it->is_socket() || (it->is_directory() && name.rfind("quorvane-bridge-", 0) == 0))
      left += it->path().string() + "\n";
  }
  return left;
}

// A test with a fresh folder for the program's home, removed afterwards.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home = fs::temp_directory_path() / ("quorvane-proc-" + std::to_string(getpid()));
    fs::remove_all(home);
    fs::create_directories(home);
  }
  void TearDown() override {
    // A program that is closing may still write its last files into its home for a moment.
    std::error_code ec;
    for (int attempt = 0; attempt < 50; ++attempt) {
      fs::remove_all(home, ec);
      if (!ec) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ADD_FAILURE() << "the program's home could not be removed: " << ec.message();
  }
  fs::path home;
};

}  // namespace quorvane::testing
