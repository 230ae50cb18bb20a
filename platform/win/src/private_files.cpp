#include "win/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

#include "com/error.h"
#include "win/system.h"

namespace win {

std::string PrivateDataFolder() {
  std::string folder;
  if (SHGetFolderPath({}, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, folder) != com::S_OK)
    com::Raise(5, {}, "The user's data folder cannot be created.");
  folder += "/Benivo";
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    com::Raise(75, {}, "The folder " + folder + " cannot be created.");
  return folder;
}

void WritePrivateFile(const std::string& path, const std::string& text) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) com::Raise(75, {}, "The file " + path + " cannot be written.");
  bool ok = ::fchmod(fd, 0600) == 0;
  for (std::size_t done = 0; ok && done < text.size();) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  ok = ::close(fd) == 0 && ok;
  if (!ok) com::Raise(75, {}, "The file " + path + " cannot be written.");
}

namespace {

// The private temporary folders made in this run, by the temporary folder they were made in
// (a test may move the temporary folder); removed with their files at exit.
struct TempFolders {
  std::mutex mutex;
  std::map<std::string, std::string> byBase;
  ~TempFolders() {
    for (const auto& [base, path] : byBase) {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);  // leaving files behind at exit is no failure
    }
  }
};

TempFolders& Folders() {
  static TempFolders folders;
  return folders;
}

}  // namespace

std::string PrivateTempFolder() {
  auto& folders = Folders();
  std::lock_guard lock(folders.mutex);
  std::string base = GetTempPath();
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  std::string& path = folders.byBase[base];
  if (!path.empty()) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
      // The name is unguessable, but a folder swapped for a link or opened up is not used.
      if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0)
        com::Raise(75, {}, "The temporary folder " + path + " is not the user's own.");
      return path;
    }
    if (errno != ENOENT) com::Raise(75, {}, "The temporary folder " + path + " is not the user's own.");
  }
  std::string pattern = base + "/benivo-" + std::to_string(::getuid()) + "-XXXXXX";
  if (!::mkdtemp(pattern.data()))  // mode 0700: only this user
    com::Raise(75, {}, "Could not make a private temporary folder in " + base + ".");
  path = pattern;
  return path;
}

std::string NewPrivateFile(const std::string& folder, const std::string& seed, const std::string& suffix) {
  std::string pattern = folder + "/" + seed + "XXXXXX" + suffix;
  const int fd = ::mkostemps(pattern.data(), static_cast<int>(suffix.size()), O_CLOEXEC);  // 0600, exclusive
  if (fd < 0) com::Raise(75, {}, "Could not make a temporary file in " + folder + ".");
  ::close(fd);
  return pattern;
}

int CreatePrivateFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  ::close(fd);
  return 0;
}

}  // namespace win
