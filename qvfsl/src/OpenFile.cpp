// Opening files, and the open file's members.
#include "OpenFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Common.h"
#include "FindData.h"
#include "FolderItem.h"
#include "MFileSystemLib.h"
#include "com/error.h"
#include "com/late.h"

namespace qvfsl {

// Maps Windows-style open settings onto open(2) and an advisory lock, and keeps an open descriptor
// in an object until it is closed. Init takes over such a descriptor together with the item it
// came from; times and size are then read from the descriptor, attributes and name from the item.
// A value of zero or below in fd_ means closed, and CloseFile, which the destructor also runs,
// brings that state about. Once open(2) has succeeded, each refusal in OpenHandle closes the
// descriptor before answering -1.
int OpenHandle(const std::string& path, std::int32_t mode, std::uint32_t access, std::int32_t share, std::uint32_t flags) {
  if (!CheckLocal(path)) return -1;
  int oflags = O_CLOEXEC;
  const bool read = access & AccessRead, write = access & AccessWrite;
  // With neither bit set the file is still opened for reading: AccessDelete alone (0x10000) gives
  // O_RDONLY.
  oflags |= read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
  switch (mode) {
    case CreateNew: oflags |= O_CREAT | O_EXCL; break;
    case CreateAlways: oflags |= O_CREAT | O_TRUNC; break;
    case OpenExisting: break;
    case OpenOrCreate: oflags |= O_CREAT; break;
    case Truncate: oflags |= O_TRUNC; break;
    // The same flags as OpenOrCreate; what sets Append apart is the seek to the end once the lock
    // is held.
    case Append: oflags |= O_CREAT; break;
    default: win::SetLastError(87); return -1;
  }
  // Both modes carry O_TRUNC, whose effect together with O_RDONLY is unspecified, so they are
  // refused with 87 (invalid parameter) before the file is touched.
  if ((mode == Truncate || mode == CreateAlways) && !write) { win::SetLastError(87); return -1; }
  if (flags & WriteThrough) oflags |= O_DSYNC;
  int fd = ::open(path.c_str(), oflags, 0666);
  if (fd < 0) {
    // ENOENT covers a missing file as well as a missing folder on the way to it, so the folder is
    // looked up: for /a/b/c.txt, a failing stat of /a/b selects the Parent context. ENOTDIR
    // already says that a component on the way is no folder.
    const bool parent = errno == ENOTDIR || (errno == ENOENT && [&] {
      struct stat st {};
      const auto slash = path.find_last_of('/');
      return slash > 0 && ::stat(path.substr(0, slash).c_str(), &st) != 0;
    }());
    win::SetLastErrorFromErrno(errno == EEXIST ? win::ErrnoContext::CreateFile
                               : parent        ? win::ErrnoContext::Parent
                                               : win::ErrnoContext::File);
    return -1;
  }
  // A folder is no file to open.
  struct stat st {};
  // open(2) accepts a folder for reading, so the kind is checked on the descriptor itself.
  // BackupSemantics lets a folder through; otherwise the answer is 5 (access denied).
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && !(flags & BackupSemantics)) {
    ::close(fd);
    win::SetLastError(5);
    return -1;
  }
  if (fd == 0) {  // 0 means "no handle" to the library's callers
    // The duplicate gets the lowest free number from 3 up, clear of the standard streams, and
    // refers to the same open file, so closing 0 does not close the file.
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    fd = moved;
  }
  const bool exclusive = share == ShareNone && write;
  // LOCK_NB makes a conflicting lock fail at once instead of waiting. The lock belongs to the open
  // file and goes with its last descriptor, which is why CloseFile has no unlock.
  if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    ::close(fd);
    win::SetLastError(32);
    return -1;
  }
  if (mode == Append) ::lseek(fd, 0, SEEK_END);
  // Advice to the kernel about read-ahead; its result is ignored because the open does not depend
  // on it.
  if (flags & SequentialScan) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return fd;
}

const com::DispatchTable& OpenFile::Table() const {
  // Built on the first call and shared by all OpenFile objects. Fd and SizeBytes have no entry
  // here and serve C++ callers.
  static const auto table = com::DispatchTable::Build<OpenFile>("OpenFile")
      .Get("FolderItem", &OpenFile::FolderItem)
      .Get("Handle", &OpenFile::Handle)
      .Property("Attributes", &OpenFile::GetAttributes, &OpenFile::SetAttributes)
      .Get("LastWriteTime", &OpenFile::LastWriteTime)
      .Get("LastAccessTime", &OpenFile::LastAccessTime)
      .Get("CreationTime", &OpenFile::CreationTime)
      .Get("PreciseLastWriteTime", &OpenFile::PreciseLastWriteTime)
      .Get("PreciseLastAccessTime", &OpenFile::PreciseLastAccessTime)
      .Get("PreciseCreationTime", &OpenFile::PreciseCreationTime)
      .Method("SetLastWriteTime", &OpenFile::SetLastWriteTime)
      .Method("SetLastAccessTime", &OpenFile::SetLastAccessTime)
      .Method("SetCreationTime", &OpenFile::SetCreationTime)
      .Get("Size", &OpenFile::Size)
      .Get("Name", &OpenFile::Name)
      .Get("Access", &OpenFile::Access)
      .Get("OpenFlags", &OpenFile::OpenFlags)
      .Get("Sharing", &OpenFile::Sharing)
      .Get("Mode", &OpenFile::Mode)
      .Method("CloseFile", &OpenFile::CloseFile)
      .Method("GetIoBufferSizeHint", &OpenFile::GetIoBufferSizeHint)
      .Get("Object", &OpenFile::Object)
      .Method("IsSupported", &OpenFile::IsSupported)
      .Done();
  return table;
}

OpenFile::~OpenFile() {
  try {
    CloseFile();
  } catch (...) {
    // A release has no one to report to.
  }
}

void OpenFile::Init(com::ComPtr<com::IDispatch> folderItem, int handle, std::int32_t mode, std::uint32_t access,
                    std::int32_t sharing, std::uint32_t openFlags, std::string deletePath) {
  // Both checks come before the first assignment, so when Init raises, the handle still belongs to
  // the caller.
  if (handle <= 0) RaiseApiError(0, "OpenFile");
  if (!folderItem) RaiseInvalidArgument();
  owner_ = std::move(folderItem);
  fd_ = handle;
  mode_ = mode;
  access_ = access;
  sharing_ = sharing;
  flags_ = openFlags;
  // A path passed without DeleteOnClose is dropped, and CloseFile then deletes nothing.
  if (openFlags & DeleteOnClose) deletePath_ = std::move(deletePath);
}

// The owner as the local item class; the local copy of a server's file names the server's
// item, which is no local item (`Owner` hands out the owner of either kind).
com::ComPtr<com::IDispatch> OpenFile::FolderItem() const {
  if (!dynamic_cast<qvfsl::FolderItem*>(owner_.get())) com::RaiseTypeMismatch(kLibrarySource);
  return owner_;
}

// A closed file's times, size and name are refused with the library's own source.
void OpenFile::CheckOpen() const {
  if (fd_ <= 0) RaiseInvalidArgument();
}

// Attributes go through the item by name, so unlike times and size they need no open descriptor.
std::int32_t OpenFile::GetAttributes() const { return com::Get(com::Variant(owner_), "Attributes").ToInt32(); }
void OpenFile::SetAttributes(std::int32_t value) { com::Put(com::Variant(owner_), "Attributes", value); }

// `which` is 0 for creation, 1 for access and anything else for last write; SetTime numbers its
// times differently.
std::uint64_t OpenFile::Time(int which) const {
  CheckOpen();
  struct statx sx {};
  if (::statx(fd_, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) RaiseErrno("OpenFile");
  auto ft = [](const struct statx_timestamp& t) {
    struct timespec ts {};
    ts.tv_sec = t.tv_sec;
    ts.tv_nsec = t.tv_nsec;
    return FileTimeFromTimespec(ts);
  };
  switch (which) {
    // Not every file system records a birth time. The returned mask tells whether it was filled
    // in; if not, the last write time stands in for it.
    case 0: return (sx.stx_mask & STATX_BTIME) ? ft(sx.stx_btime) : ft(sx.stx_mtime);
    case 1: return ft(sx.stx_atime);
    default: return ft(sx.stx_mtime);
  }
}

com::Date OpenFile::CreationTime() const { return FileTimeToDate(Time(0)); }
com::Date OpenFile::LastAccessTime() const { return FileTimeToDate(Time(1)); }
com::Date OpenFile::LastWriteTime() const { return FileTimeToDate(Time(2)); }
com::Variant OpenFile::PreciseCreationTime() const { return MakeDecimal(Time(0)); }
com::Variant OpenFile::PreciseLastAccessTime() const { return MakeDecimal(Time(1)); }
com::Variant OpenFile::PreciseLastWriteTime() const { return MakeDecimal(Time(2)); }

// `which` is the slot in the array futimens(2) takes: 0 for access, 1 for last write.
void OpenFile::SetTime(int which, const com::Variant& value) {
  CheckOpen();
  const std::uint64_t ft = VariantToFileTime(value);
  struct timespec times[2];
  // UTIME_OMIT leaves a time as it is, so the slot not chosen below keeps its value on disk.
  times[0].tv_nsec = times[1].tv_nsec = UTIME_OMIT;
  times[which] = TimespecFromFileTime(ft);
  if (::futimens(fd_, times) != 0) RaiseErrno("OpenFile");
}

void OpenFile::SetLastAccessTime(const com::Variant& value) { SetTime(0, value); }
void OpenFile::SetLastWriteTime(const com::Variant& value) { SetTime(1, value); }
// This system keeps a file's birth time itself: it cannot be set.
void OpenFile::SetCreationTime(const com::Variant& value) {
  CheckOpen();
  // Converted for its checks alone: an error from the conversion comes ahead of 50 (not
  // supported).
  VariantToFileTime(value);
  RaiseApiError(50, "OpenFile");
}

std::uint64_t OpenFile::SizeBytes() const {
  CheckOpen();
  struct stat st {};
  // Asked of the system on each call, so growth since the open is seen.
  if (::fstat(fd_, &st) != 0) RaiseErrno("OpenFile");
  return static_cast<std::uint64_t>(st.st_size);
}

com::Variant OpenFile::Size() const { return SizeVariant(SizeBytes()); }

std::string OpenFile::Name() const {
  CheckOpen();
  return com::Get(com::Variant(owner_), "Name").ToString();
}

void OpenFile::CloseFile() {
  if (fd_ <= 0) return;
  ::close(fd_);
  // Cleared at once, so a second call, such as the destructor's after an explicit close, returns
  // early and cannot close a number the system has since given to another file.
  fd_ = 0;
  if (!deletePath_.empty()) ::unlink(deletePath_.c_str());
  deletePath_.clear();
}

}  // namespace qvfsl
