// What the tests' throw-away database servers share: their programs run as child processes (as a
// service account when the test runs as root, since the servers refuse root), tied to the test
// process by a parent-death signal so that a crashed test leaves nothing running, their logs read
// back for a failure's message, and the folders of runs killed outright swept. Header-only.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace testing_support {

struct ServerAccount {
  bool drop = false;  // run children as this account
  uid_t uid = 0;
  gid_t gid = 0;
};

// Under root, the account `name` the server must run as; else the test's own.
inline ServerAccount ServerAccountNamed(const char* name) {
  ServerAccount a;
  if (geteuid() != 0) return a;
  const passwd* pw = getpwnam(name);
  if (!pw)
    throw std::runtime_error(std::string("running as root, but there is no `") + name +
                             "` account to run the test server as");
  a.drop = true;
  a.uid = pw->pw_uid;
  a.gid = pw->pw_gid;
  return a;
}

// A new folder "<temp>/<prefix>XXXXXX" for a server, owned by its account; the test process
// (root without DAC override, even) must still reach the socket in it.
inline std::filesystem::path NewServerFolder(const std::string& prefix, const ServerAccount& account) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
  if (!mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp");
  if ((account.drop && chown(pattern.c_str(), account.uid, account.gid) != 0) || chmod(pattern.c_str(), 0755) != 0) {
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
    throw std::system_error(errno, std::generic_category(), "preparing " + pattern);
  }
  return pattern;
}

// Starts `argv` with its output appended to `log`; a `deathSignal` (not 0) is sent to the child
// when this process ends.
inline pid_t SpawnServerChild(const std::vector<std::string>& argv, const std::filesystem::path& log,
                              const std::filesystem::path& cwd, const ServerAccount& account, int deathSignal) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) throw std::system_error(errno, std::generic_category(), "fork");
  if (pid > 0) return pid;
  // Child: only async-signal-safe calls from here on.
  if (account.drop && (setgroups(0, nullptr) != 0 || setgid(account.gid) != 0 || setuid(account.uid) != 0)) _exit(126);
  if (deathSignal) {
    prctl(PR_SET_PDEATHSIG, deathSignal);  // after setuid, which clears it
    if (getppid() != parent) _exit(126);
  }
  int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (fd >= 0) {
    dup2(fd, 1);
    dup2(fd, 2);
    close(fd);
  }
  int null = open("/dev/null", O_RDONLY);
  if (null >= 0) dup2(null, 0);
  if (chdir(cwd.c_str()) != 0) _exit(126);
  execv(args[0], args.data());
  _exit(127);
}

// The end of a server's log, for a failure's message.
inline std::string ReadServerLog(const std::filesystem::path& log) {
  std::ifstream in(log);
  std::stringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  return text.size() > 4000 ? text.substr(text.size() - 4000) : text;
}

// Waits for `pid`; its exit status, or -1 when it is still running after `timeout`.
inline int WaitForChild(pid_t pid, std::chrono::milliseconds timeout) {
  auto until = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (r < 0) return 0;  // reaped already
    if (std::chrono::steady_clock::now() >= until) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Waits until `ready()` answers true while the server `pid` runs; throws with the end of its log
// when it stops first (`pid` is then -1) or does not answer within a minute. `what` names it.
inline void WaitForServerReady(pid_t& pid, const std::function<bool()>& ready, const std::filesystem::path& log,
                               const std::string& what) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!ready()) {
    if (WaitForChild(pid, std::chrono::milliseconds(0)) >= 0) {
      pid = -1;
      throw std::runtime_error("the test " + what + " server stopped while starting:\n" + ReadServerLog(log));
    }
    if (std::chrono::steady_clock::now() >= until)
      throw std::runtime_error("the test " + what + " server did not start in time:\n" + ReadServerLog(log));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Folders "<prefix>*" of earlier runs that were killed outright (SIGKILL leaves no chance to
// clean up): old, and with no server alive in them by the pid file at `pidFile` inside.
inline void SweepStaleServerFolders(std::string_view prefix, const std::filesystem::path& pidFile) {
  namespace fs = std::filesystem;
  std::error_code ec;
  auto now = fs::file_time_type::clock::now();
  for (const auto& entry : fs::directory_iterator(fs::temp_directory_path(), ec)) {
    if (!entry.path().filename().string().starts_with(prefix)) continue;
    std::error_code age;
    auto written = fs::last_write_time(entry.path(), age);
    if (age || now - written < std::chrono::minutes(10)) continue;
    std::ifstream in(entry.path() / pidFile);
    long pid = 0;
    if (in >> pid && pid > 0 && kill(static_cast<pid_t>(pid), 0) == 0) continue;
    fs::remove_all(entry.path(), age);
  }
}

}  // namespace testing_support
