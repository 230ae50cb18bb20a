// Several processes racing on one database, for tests of what must hold between programs
// (locks, conflicts, first-use races): each child runs the body with its index and sends back
// the text it answers through a pipe; a child that throws answers "exception: " and the
// message. Children end with _exit, so nothing of the parent (a test server, open files) is
// closed or flushed twice, and close every descriptor they inherited first: a lock held on an
// open file description (a database's presence roster) would otherwise outlive the parent's
// own close. All children start the body together, released by one pipe; `meanwhile` runs in
// the parent while they work.
#pragma once

#include <dirent.h>
#include <cstdlib>

#include <exception>
#include <functional>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

inline void CloseInheritedDescriptors(int keepA, int keepB) {
  std::vector<int> open;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (dirent* e = ::readdir(d)) {
      int fd = std::atoi(e->d_name);
      if (e->d_name[0] != '.' && fd > 2 && fd != keepA && fd != keepB) open.push_back(fd);
    }
    ::closedir(d);
  }
  for (int fd : open) ::close(fd);  // the directory's own descriptor is closed already: EBADF
}

inline std::vector<std::string> RunContenders(int count, const std::function<std::string(int index)>& body,
                                              const std::function<void()>& meanwhile = {}) {
  int go[2];
  if (::pipe(go) != 0) return {};
  std::vector<int> reads;
  std::vector<pid_t> pids;
  for (int i = 0; i < count; ++i) {
    int out[2];
    if (::pipe(out) != 0) break;
    pid_t pid = ::fork();
    if (pid == 0) {
      CloseInheritedDescriptors(out[1], go[0]);
      char start;
      (void)!::read(go[0], &start, 1);  // returns once the parent closes its end
      std::string answer;
      try {
        answer = body(i);
      } catch (const std::exception& e) {
        answer = std::string("exception: ") + e.what();
      } catch (...) {
        answer = "exception";
      }
      for (std::size_t at = 0; at < answer.size();) {
        ssize_t n = ::write(out[1], answer.data() + at, answer.size() - at);
        if (n <= 0) break;
        at += static_cast<std::size_t>(n);
      }
      ::_exit(0);
    }
    ::close(out[1]);
    reads.push_back(out[0]);
    pids.push_back(pid);
  }
  ::close(go[0]);
  ::close(go[1]);  // every child starts now
  if (meanwhile) meanwhile();
  std::vector<std::string> answers;
  for (std::size_t i = 0; i < reads.size(); ++i) {
    std::string text;
    char buf[512];
    for (ssize_t n; (n = ::read(reads[i], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    ::close(reads[i]);
    int status = 0;
    ::waitpid(pids[i], &status, 0);
    if (!WIFEXITED(status)) text = "crashed";
    answers.push_back(text);
  }
  return answers;
}

}  // namespace testing_support
