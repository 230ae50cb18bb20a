// The per-thread settings, the system-call layer, path text, existence tests and temporary
// names.
#include "MFileSystemLib.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Common.h"
#include "FindData.h"
#include "FolderItem.h"
#include "Path.h"
#include "Volumes.h"
#include "com/error.h"
#include "com/strings.h"
#include "win/system.h"

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE 1
#endif

namespace qvfsl {
namespace {

struct ThreadState {
  std::int32_t wideCallSupport = AutoDetect;
  com::ComPtr<Volumes> volumes;
};
thread_local ThreadState t_state;

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

bool IsSeparator(char c) { return c == '/' || c == '\\' || c == ':'; }

// The last separator that is not the last character, or npos.
std::size_t LastInnerSeparator(const std::string& s) {
  if (s.size() < 2) return std::string::npos;
  for (std::size_t i = s.size() - 1; i-- > 0;)
    if (IsSeparator(s[i])) return i;
  return std::string::npos;
}

bool Fail(win::ErrnoContext context = win::ErrnoContext::File) {
  win::SetLastErrorFromErrno(context);
  return false;
}

// Whether the folder above `path` is missing (ENOENT then means a path, not a file, is missing).
bool ParentMissing(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return false;
  struct stat st {};
  return ::stat(path.substr(0, slash).c_str(), &st) != 0;
}

win::ErrnoContext MissingContext(const std::string& path) {
  return (errno == ENOENT && ParentMissing(path)) || errno == ENOTDIR ? win::ErrnoContext::Parent
                                                                       : win::ErrnoContext::File;
}

bool CopyContents(int in, int out) {
  for (;;) {
    const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
    if (n == 0) return true;
    if (n > 0) continue;
    if (errno == EINTR) continue;
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
    break;
  }
  static thread_local char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) { if (errno == EINTR) continue; return false; }
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out, buffer + done, n - done);
      if (w < 0) { if (errno == EINTR) continue; return false; }
      done += w;
    }
  }
}

}  // namespace

// ---- per-thread state ----

std::int32_t GetWideCallSupport() { return t_state.wideCallSupport; }
void SetWideCallSupport(std::int32_t value) { t_state.wideCallSupport = value; }

com::ComPtr<Volumes> ThreadVolumes() {
  if (!t_state.volumes) t_state.volumes = com::MakeObject<Volumes>();
  return t_state.volumes;
}

// ---- system-call layer ----

bool CheckLocal(const std::string& path) {
  if (!path.empty() && path[0] == '/') return true;
  win::SetLastError(path.starts_with("\\\\") ? 53 : 3);
  return false;
}

std::int32_t ApiGetFileAttributes(const std::string& path) {
  if (!CheckLocal(path)) return -1;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    Fail(MissingContext(path));
    return -1;
  }
  return AttributesOf(st.st_mode, path.substr(path.find_last_of('/') + 1)) |
         (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? kDirectory : 0);
}

bool ApiCreateDirectory(const std::string& path) {
  if (!CheckLocal(path)) return false;
  if (::mkdir(path.c_str(), 0777) != 0) return Fail(errno == ENOENT ? win::ErrnoContext::Parent : win::ErrnoContext::CreateFolder);
  return true;
}

// Read-only clears every write bit; clearing it gives the owner's back.
bool ApiSetFileAttributes(const std::string& path, std::int32_t attributes) {
  if (!CheckLocal(path)) return false;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return Fail(MissingContext(path));
  mode_t mode = st.st_mode & 07777;
  if (attributes & kReadOnly) mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
  else mode |= S_IWUSR;
  if (mode != (st.st_mode & 07777) && ::chmod(path.c_str(), mode) != 0) return Fail();
  return true;
}

bool ApiDeleteFile(const std::string& path) {
  if (!CheckLocal(path)) return false;
  if (::unlink(path.c_str()) != 0) return Fail(MissingContext(path));
  return true;
}

bool ApiRemoveDirectory(const std::string& path) {
  if (!CheckLocal(path)) return false;
  if (::rmdir(path.c_str()) != 0) return Fail(MissingContext(path));
  return true;
}

bool ApiCopyFile(const std::string& source, const std::string& destination, bool failIfExists) {
  if (!CheckLocal(source) || !CheckLocal(destination)) return false;
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return Fail(MissingContext(source));
  struct stat st {};
  if (::fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EACCES : errno;
    ::close(in);
    return Fail();
  }
  const int out = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (failIfExists ? O_EXCL : 0),
                         st.st_mode & 07777);
  if (out < 0) {
    const int e = errno;
    ::close(in);
    errno = e;
    return Fail(e == EEXIST ? win::ErrnoContext::CreateFile : MissingContext(destination));
  }
  const bool ok = CopyContents(in, out);
  const int e = errno;
  if (ok) {
    ::fchmod(out, st.st_mode & 07777);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out, times);
  }
  ::close(in);
  if (::close(out) != 0 && ok) return Fail();
  errno = e;
  return ok ? true : Fail();
}

namespace {
// A move across file systems: copy and delete, files only.
bool CopyAndDelete(const std::string& source, const std::string& destination, bool replace) {
  struct stat st {};
  if (::lstat(source.c_str(), &st) != 0) return Fail(MissingContext(source));
  if (S_ISDIR(st.st_mode)) { win::SetLastError(17); return false; }
  if (!ApiCopyFile(source, destination, !replace)) return false;
  return ApiDeleteFile(source);
}
}  // namespace

bool ApiMoveFile(const std::string& source, const std::string& destination) {
  if (!CheckLocal(source) || !CheckLocal(destination)) return false;
  if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EXDEV) return CopyAndDelete(source, destination, false);
  return Fail(errno == EEXIST ? win::ErrnoContext::Rename : MissingContext(source));
}

bool ApiMoveFileEx(const std::string& source, const std::string& destination, std::int32_t flags) {
  if (!CheckLocal(source) || !CheckLocal(destination)) return false;
  const bool replace = flags & 1, copyAllowed = flags & 2;
  const int rc = replace ? ::rename(source.c_str(), destination.c_str())
                         : ::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE);
  if (rc == 0) {
    if (flags & 8) ::sync();
    return true;
  }
  if (errno == EXDEV) {
    if (!copyAllowed) { win::SetLastError(17); return false; }
    return CopyAndDelete(source, destination, replace);
  }
  return Fail(errno == EEXIST ? win::ErrnoContext::Rename : MissingContext(source));
}

// ---- path text ----

std::string NameFromPath(const std::string& path) {
  const std::string t = Trim(path);
  const auto i = LastInnerSeparator(t);
  return i == std::string::npos ? t : t.substr(i + 1);
}

std::string ParentFromPath(const std::string& path) {
  std::string t = Trim(path);
  if (!t.empty() && t[0] == '/') {
    // A path of this system: "/" has no parent, "/a" has "/", and answers use "/".
    for (char& c : t) if (c == '\\') c = '/';
    if (t == "/") return {};
    const auto i = LastInnerSeparator(t);
    if (i == std::string::npos || i == 0) return "/";
    return t.substr(0, i);
  }
  if (t.size() < 3) return t;
  const auto i = LastInnerSeparator(t);
  if (i == std::string::npos) return t;
  if (i + 1 >= 3 && t.compare(i - 2, 3, "://") == 0) return {};
  return t.substr(0, i);
}

std::string AddTrailingSeparator(const std::string& path) {
  if (!path.empty() && (path.back() == '/' || path.back() == '\\')) return path;
  const bool slash = path.find("://") != std::string::npos || (!path.empty() && path[0] == '/');
  return path + (slash ? "/" : "\\");
}

// "." and ".." segments resolved; nothing is percent-encoded (server names stay raw). The
// resolved path is answered, never the given text cut to its length: "/pub/../a.txt" cut so
// would name "/pub/.", another item than the one asked for.
std::string CanonicalizeUrl(const std::string& url) {
  if (url.empty()) return url;
  std::vector<std::string> parts;
  std::size_t start = 0;
  const bool leading = url[0] == '/';
  std::string body = leading ? url.substr(1) : url;
  const bool trailing = !body.empty() && body.back() == '/';
  for (;;) {
    const auto at = body.find('/', start);
    std::string seg = body.substr(start, at == std::string::npos ? std::string::npos : at - start);
    if (seg == "..") { if (!parts.empty()) parts.pop_back(); }
    else if (seg != "." && !(seg.empty() && at != std::string::npos)) parts.push_back(seg);
    if (at == std::string::npos) break;
    start = at + 1;
  }
  std::string out = leading ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? "/" : "") + parts[i];
  if (trailing && !out.ends_with("/")) out += "/";
  return out;
}

com::ComPtr<Path> NewPath(const std::string& path) { return Path::New(path); }
std::string GetPlatformPath(const std::string& path) { return Path::New(path)->GetPlatformPath(); }

// ---- existence and temporary names ----

bool FileExists(const std::string& path, bool strict, std::int32_t* attributesOut) {
  win::SetLastError(0);
  // No path: error 5 under the library's own source, whichever object was asked.
  if (path.empty()) RaiseInvalidArgument();
  // A path of this system takes either separator; any other text (a drive, a share, a URL)
  // reaches the check as given, which refuses it as the system refuses it everywhere.
  std::string platform = path;
  try {
    if (const auto parsed = Path::New(path); parsed->IsLocal()) platform = parsed->GetPlatformPath();
  } catch (const com::ComError&) {
  }
  std::int32_t attributes = 0;
  std::uint32_t code = 0;
  struct stat st {};
  if (!CheckLocal(platform)) code = win::GetLastError();
  else if (::stat(platform.c_str(), &st) == 0 || ::lstat(platform.c_str(), &st) == 0)
    attributes = AttributesOf(st.st_mode, NameFromPath(platform));
  else code = win::SetLastErrorFromErrno(MissingContext(platform));
  if (code == 2 || code == 3) return false;
  if (code == 5 || code == 70) {
    const std::int32_t parent = ApiGetFileAttributes(ParentFromPath(platform));
    if (attributesOut) *attributesOut = parent;
    return parent != -1;
  }
  if (code != 0) RaiseApiError(code, "MFileSystemLib");
  if (attributesOut) *attributesOut = attributes;
  return !(strict && (attributes & kDirectory));
}

bool FolderExists(const std::string& path) {
  std::int32_t attributes = 0;
  return FileExists(path, false, &attributes) && (attributes & kDirectory) != 0;
}

std::string GetTempFolderPath() { return win::GetTempPath(); }

std::string GetUniqueTempName(const std::string& seed, const std::string& extension, const std::string& folder) {
  const std::string ext = extension.empty() ? "tmp" : extension;
  const std::string dir = AddTrailingSeparator(folder.empty() ? GetTempFolderPath() : folder);
  // Three characters, not three bytes: a cut inside a character would make no valid name.
  const std::string prefix = com::Utf16Left(seed.empty() ? std::string("QVFSL") : seed, 3) + "~";
  for (int n = 1; n <= 9999; ++n) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04d", n);
    const std::string candidate = dir + prefix + digits + "." + ext;
    if (!FileExists(candidate, false)) return candidate;
  }
  com::Raise(5, "MFileSystemLib", "Could not get temporary file name.");
}

com::ComPtr<FolderItem> NewFolderItem(const std::string& path) {
  auto item = com::MakeObject<FolderItem>();
  item->Bind(Path::New(path));
  return item;
}

}  // namespace qvfsl
