// A private X display for tests of desktop programs: Xvfb started on a free display number
// (so tests never touch the user's desktop and run on CI machines) with the environment GTK
// programs need there, for the test process and the programs it starts, and, when asked, a
// window manager (openbox) on it, for what only a manager does: frames, stacking, maximising.
// A GoogleTest environment wraps it; every wait has a deadline.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

class XvfbEnvironment : public ::testing::Environment {
 public:
  explicit XvfbEnvironment(bool windowManager = false) : windowManager_(windowManager) {}

  void SetUp() override {
    int pipefd[2];
    ASSERT_EQ(pipe(pipefd), 0);
    pid_ = fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      // The server goes with the test: a test that dies without its tear-down must not leave a
      // server holding the test runner's output open (the runner would wait for it forever).
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      close(pipefd[0]);
      std::string fd = std::to_string(pipefd[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1000x24",
             "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(pipefd[1]);
    std::string number;
    pollfd p{pipefd[0], POLLIN, 0};
    char c;
    while (number.empty() || number.back() != '\n') {
      int n = poll(&p, 1, 10000);
      ASSERT_GT(n, 0) << "Xvfb did not report its display within 10 s (is xvfb installed?)";
      if (read(pipefd[0], &c, 1) != 1) break;
      number += c;
    }
    close(pipefd[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb exited before giving a display";
    number.pop_back();
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("GDK_BACKEND", "x11", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);  // the file chooser keeps its settings here
    if (windowManager_) StartWindowManager();
  }

  void TearDown() override {
    if (managerPid_ > 0) {
      kill(managerPid_, SIGTERM);
      waitpid(managerPid_, nullptr, 0);
    }
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

  const std::string& Display() const noexcept { return display_; }

 private:
  void StartWindowManager() {
    managerPid_ = fork();
    ASSERT_GE(managerPid_, 0);
    if (managerPid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
      _exit(127);
    }
    // Ready once it has taken the screen: it names its check window on the root.
    for (int i = 0; i < 100; ++i) {
      int status = 0;
      ASSERT_EQ(waitpid(managerPid_, &status, WNOHANG), 0) << "openbox did not start (is openbox installed?)";
      const std::string probe = "xprop -display " + display_ + " -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window";
      if (std::system(probe.c_str()) == 0) return;
      usleep(100000);
    }
    FAIL() << "openbox did not manage the display within 10 s";
  }

  bool windowManager_;
  pid_t pid_ = -1, managerPid_ = -1;
  std::string display_;
};

}  // namespace testing_support
