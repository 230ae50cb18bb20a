// Native paths, atomic replacement of a file's contents, and the folder lock of writers.
#include "win/path.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "win/types.h"

namespace win {
namespace {

// Turns backslash paths into native ones and swaps new contents in through a temporary file beside
// the target, which a rename then puts in its place, so a reader finds either the old file or the
// new one. Failed system calls are reported as the platform's last-error codes. A writer that
// loads, edits and replaces a file holds a FolderLock across all three steps.
std::string FolderOf(const std::string& path) {
  auto parent = std::filesystem::path(path).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

// Reads errno, so it belongs after the failed call and ahead of cleanup. ENOTDIR becomes
// ERROR_PATH_NOT_FOUND, and an unlisted code such as ENOSPC becomes ERROR_WRITE_FAULT.
void SetErrno() {
  SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND
               : errno == EACCES || errno == EPERM || errno == EROFS ? ERROR_ACCESS_DENIED
                                                                     : ERROR_WRITE_FAULT);
}

}  // namespace

std::string NativePath(std::string_view path) {
  std::string out(path);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

bool ReplaceFileContents(const std::string& path, std::string_view contents) {
  // Made in the target's own folder because rename cannot cross file systems; the process id keeps
  // two processes from writing the same temporary file.
  std::string temp = path + ".tmp-" + std::to_string(::getpid());
  mode_t mode = 0644;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return SetErrno(), false;
  std::size_t done = 0;
  while (done < contents.size()) {
    // A write may take fewer bytes than offered: if 4 of 10 are taken, the next turn offers the
    // remaining 6 from offset 4.
    ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetErrno();
      ::close(fd);
      ::unlink(temp.c_str());
      return false;
    }
    done += std::size_t(n);
  }
  // The data is synced before the rename, so the final name is not given to contents that are
  // still unwritten.
  bool ok = ::fsync(fd) == 0;
  // close stands left of && so that it runs even after a failed fsync.
  ok = (::close(fd) == 0) && ok;
  if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
    SetErrno();
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

bool ReplaceFileFrom(const std::string& path, const std::string& source, bool moveSource) {
  mode_t mode = 0644;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;
  if (moveSource) {
    int fd = ::open(source.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return SetErrno(), false;
    const bool ready = ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    ::close(fd);
    if (ready && ::rename(source.c_str(), path.c_str()) == 0) return true;
    if (ready && errno != EXDEV) return SetErrno(), false;
    // Another file system: the copy below.
  }
  int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return SetErrno(), false;
  const std::string temp = path + ".tmp-" + std::to_string(::getpid());
  int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (out < 0) {
    SetErrno();
    ::close(in);
    return false;
  }
  auto fail = [&] {
    SetErrno();
    ::close(in);
    ::close(out);
    ::unlink(temp.c_str());
    return false;
  };
  char buffer[65536];
  for (;;) {
    ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail();
    }
    if (got == 0) break;
    // Empties the block completely before the next read overwrites the buffer.
    for (ssize_t done = 0; done < got;) {
      ssize_t n = ::write(out, buffer + done, std::size_t(got - done));
      if (n < 0) {
        if (errno == EINTR) continue;
        return fail();
      }
      done += n;
    }
  }
  // The mode is set again: the process's umask may have narrowed the one given to open.
  if (::fchmod(out, mode) != 0 || ::fsync(out) != 0) return fail();
  ::close(in);
  if (::close(out) != 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
    SetErrno();
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

void StartWriteBack(std::FILE* file) {
  // stdio's own buffer has to reach the kernel first, as sync_file_range sees only the kernel's
  // pages. Offset 0 with length 0 covers the file to its end.
  if (!file || std::fflush(file) != 0) return;
  ::sync_file_range(::fileno(file), 0, 0, SYNC_FILE_RANGE_WRITE);  // a hint: its failure changes nothing
}

bool SetFileWriteTime(const std::string& path, long long secondsSinceEpoch) {
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;  // the access time stays
  times[1].tv_sec = static_cast<time_t>(secondsSinceEpoch);
  times[1].tv_nsec = 0;
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) return SetErrno(), false;
  return true;
}

FolderLock::FolderLock(const std::string& filePath) {
  // The folder is locked rather than the file, because a replacement gives the path a new file and
  // a lock on the old one would no longer exclude anyone.
  fd_ = ::open(FolderOf(filePath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ >= 0) {
    // Blocks until the lock is free. flock belongs to the open descriptor, so a thread that makes
    // a second FolderLock on the same folder while holding one waits for itself.
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
  }
}

}  // namespace win
