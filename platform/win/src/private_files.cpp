#include "win/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

}  // namespace win
