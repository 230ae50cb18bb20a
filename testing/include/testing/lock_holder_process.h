// Another program holding a record lock, for the tests of what such a lock refuses: a child
// process runs `take` (open the database with a document of its own and take a lock), which
// calls `hold` with whether it got the lock, with all of it still open: `hold` never returns,
// so the child keeps everything until the test kills it, as a live program would. The
// child ends with _exit, so nothing of the parent (a test server, open files) is closed twice.
#pragma once

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

class LockHolderProcess {
 public:
  using Take = std::function<void(const std::function<void(bool locked)>& hold)>;
  explicit LockHolderProcess(const Take& take) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      char ok = 'n';
      try {
        take([&](bool locked) {
          ok = locked ? 'y' : 'n';
          (void)!::write(ready[1], &ok, 1);
          for (;;) ::pause();
        });
      } catch (...) {
      }
      (void)!::write(ready[1], &ok, 1);
      ::_exit(1);
    }
    ::close(ready[1]);
    char ok = 0;
    holding_ = pid_ > 0 && ::read(ready[0], &ok, 1) == 1 && ok == 'y';
    ::close(ready[0]);
  }
  ~LockHolderProcess() { Kill(); }
  LockHolderProcess(const LockHolderProcess&) = delete;
  LockHolderProcess& operator=(const LockHolderProcess&) = delete;

  bool Holding() const { return holding_; }
  pid_t Pid() const { return pid_; }
  // Ends the holder without a word, as a crash would: its lock row stays behind, stale.
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  bool holding_ = false;
};

}  // namespace testing_support
