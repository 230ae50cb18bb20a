// A second program for the lock tests: a child process that opens the database as another
// computer (or as a second program of this one), takes a record lock as user 9 and holds it
// until the test kills it, so that its lock row outlives it as a crashed program's would.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "host/Application.h"

namespace benivo::testds {

class ChildLockHolder {
 public:
  // `take` runs in the child with `computer` ("" for this one) as its name: it opens the store,
  // takes the lock and calls `hold` with whether it got it, while all of it is still open;
  // `hold` never returns.
  using Take = std::function<void(const std::function<void(bool locked)>& hold)>;

  ChildLockHolder(const std::string& computer, hostdouble::Application& app, const Take& take) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      if (!computer.empty()) ::setenv("BV_COMPUTER_NAME", computer.c_str(), 1);
      app.security->currentUser->userId = 9;
      char ok = 'n';
      try {
        take([&](bool locked) {
          ok = locked ? 'y' : 'n';
          (void)!::write(fds[1], &ok, 1);
          for (;;) ::pause();
        });
      } catch (...) {
      }
      (void)!::write(fds[1], &ok, 1);
      ::_exit(1);  // no exit handlers: what the parent runs (a test server) is the parent's
    }
    ::close(fds[1]);
    char ok = 0;
    EXPECT_EQ(::read(fds[0], &ok, 1), 1);
    ::close(fds[0]);
    locked_ = ok == 'y';
  }
  ~ChildLockHolder() { Kill(); }
  ChildLockHolder(const ChildLockHolder&) = delete;
  ChildLockHolder& operator=(const ChildLockHolder&) = delete;

  bool Locked() const { return locked_; }
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  bool locked_ = false;
};

}  // namespace benivo::testds
