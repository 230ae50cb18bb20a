// Find records from lstat/statx, and the find-data and file-time objects.
#include "FindData.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

#include "Common.h"
#include "MFileSystemLib.h"
#include "com/error.h"

namespace qvfsl {

// Turns what the kernel reports of one entry into a FindRecord and shows such records to COM
// callers. ReadFindRecord does the reading and uses AttributesOf for the flag bits; it touches the
// caller's record after statx has succeeded, so a failed read leaves the record as it was.
// Win32FindData holds one record and converts its raw 64-bit numbers to a Date or Decimal at each
// property read. Win32FileTime wraps a single file time in the same raw form.
std::int32_t AttributesOf(unsigned mode, const std::string& name) {
  std::int32_t a = 0;
  if (S_ISDIR(mode)) a |= kDirectory;
  if (S_ISLNK(mode)) a |= kReparsePoint;
  // Tests the owner's write bit alone, whoever is asking: mode 0444 is read-only, 0644 is not.
  // Links are left out because their own permission bits do not govern access to the target.
  if (!S_ISLNK(mode) && (mode & S_IWUSR) == 0) a |= kReadOnly;
  // ".profile" counts as hidden, while the folder entries "." and ".." do not.
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") a |= kHidden;
  // kNormal stands alone and is not combined with other bits: a writable "a.txt" gives 128, a
  // read-only ".a" gives 1 + 2 = 3.
  if (a == 0) a = kNormal;
  return a;
}

bool ReadFindRecord(const std::string& platformPath, FindRecord& record) {
  struct statx sx {};
  // AT_SYMLINK_NOFOLLOW describes the link itself, so a link whose target is gone can still be
  // read.
  if (statx(AT_FDCWD, platformPath.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
    // ENOENT does not say which part of the path is missing, so the parent is looked up too. For
    // "/a/b/c.txt" with no "/a/b" the parent is at fault; for "c.txt" or "/c.txt" there is no
    // parent text to test and the file is.
    const bool parentMissing = errno == ENOTDIR ||
        (errno == ENOENT && platformPath.find('/') != std::string::npos && [&] {
          const std::string parent = platformPath.substr(0, platformPath.find_last_of('/'));
          struct stat st {};
          return !parent.empty() && ::stat(parent.c_str(), &st) != 0;
        }());
    win::SetLastErrorFromErrno(parentMissing ? win::ErrnoContext::Parent : win::ErrnoContext::File);
    return false;
  }
  const auto slash = platformPath.find_last_of('/');
  // "/a/b" gives "b"; a path that ends in a slash gives an empty name.
  record.name = slash == std::string::npos ? platformPath : platformPath.substr(slash + 1);
  record.size = S_ISDIR(sx.stx_mode) ? 0 : sx.stx_size;
  record.attributes = AttributesOf(sx.stx_mode, record.name);
  auto ft = [](const struct statx_timestamp& t) {
    struct timespec ts {};
    ts.tv_sec = t.tv_sec;
    ts.tv_nsec = t.tv_nsec;
    return FileTimeFromTimespec(ts);
  };
  record.lastWriteTime = ft(sx.stx_mtime);
  record.lastAccessTime = ft(sx.stx_atime);
  // Not every file system keeps a birth time. The mask bit tells whether stx_btime was filled in,
  // and the last write time stands in when it was not.
  record.creationTime = (sx.stx_mask & STATX_BTIME) ? ft(sx.stx_btime) : record.lastWriteTime;
  return true;
}

// Replaces the field's initial 1 with the current setting, going through SetVersion so that 0
// becomes 2 here as well.
Win32FindData::Win32FindData() { SetVersion(GetWideCallSupport()); }

const com::DispatchTable& Win32FindData::Table() const {
  // Built once, on the first call, and shared by all instances. FileAttributes is the one entry
  // with a setter; the other Set methods stay out of reach of COM callers.
  static const auto table = com::DispatchTable::Build<Win32FindData>("Win32FindData")
      .Get("FileSize", &Win32FindData::FileSize)
      .Get("LastWriteTime", &Win32FindData::LastWriteTime)
      .Get("LastAccessTime", &Win32FindData::LastAccessTime)
      .Get("CreationTime", &Win32FindData::CreationTime)
      .Get("PreciseLastWriteTime", &Win32FindData::PreciseLastWriteTime)
      .Get("PreciseLastAccessTime", &Win32FindData::PreciseLastAccessTime)
      .Get("PreciseCreationTime", &Win32FindData::PreciseCreationTime)
      .Property("FileAttributes", &Win32FindData::GetFileAttributes, &Win32FindData::SetFileAttributes)
      .Get("FileName", &Win32FindData::FileName)
      .Get("AltFileName", &Win32FindData::AltFileName)
      .Get("Version", &Win32FindData::Version)
      .Done();
  return table;
}

com::Variant Win32FindData::FileSize() const { return MakeDecimal(record_.size); }
com::Date Win32FindData::LastWriteTime() const { return FileTimeToDate(record_.lastWriteTime); }
com::Date Win32FindData::LastAccessTime() const { return FileTimeToDate(record_.lastAccessTime); }
com::Date Win32FindData::CreationTime() const { return FileTimeToDate(record_.creationTime); }
com::Variant Win32FindData::PreciseLastWriteTime() const { return MakeDecimal(record_.lastWriteTime); }
com::Variant Win32FindData::PreciseLastAccessTime() const { return MakeDecimal(record_.lastAccessTime); }
com::Variant Win32FindData::PreciseCreationTime() const { return MakeDecimal(record_.creationTime); }

// One record layout serves every search here; 0 asks for the platform's, 1 and 2 are kept.
void Win32FindData::SetVersion(std::int32_t value) {
  // Must come before the range check, which would otherwise refuse 0. A value such as 3 raises and
  // leaves version_ unchanged.
  if (value == 0) value = 2;
  if (value != 1 && value != 2) RaiseInvalidArgument();
  version_ = value;
}

void Win32FindData::SetFileSize(const com::Variant& value) {
  // Deref makes the test see the type of the value behind a by-reference argument. A Double or
  // String raises before the record is touched.
  switch (value.Deref().vt()) {
    case com::VT_I2: case com::VT_I4: case com::VT_CY: case com::VT_DECIMAL:
      record_.size = WholeNumber(value);
      return;
    default:
      RaiseInvalidArgument();
  }
}

const com::DispatchTable& Win32FileTime::Table() const {
  static const auto table = com::DispatchTable::Build<Win32FileTime>("Win32FileTime")
      .Get("PreciseValue", &Win32FileTime::PreciseValue)
      .Get("Value", &Win32FileTime::Value)
      .Get("dwLowDateTime", &Win32FileTime::LowDateTime)
      .Get("dwHighDateTime", &Win32FileTime::HighDateTime)
      .Method("ConvertToLocal", &Win32FileTime::ConvertToLocal)
      .Method("ConvertToUtc", &Win32FileTime::ConvertToUtc)
      .Done();
  return table;
}

com::Variant Win32FileTime::PreciseValue() const { return MakeDecimal(value_); }
void Win32FileTime::SetPreciseValue(const com::Variant& value) { value_ = WholeNumber(value.Deref().vt() == com::VT_DECIMAL ? value : com::Variant(value.ToDecimal())); }
com::Date Win32FileTime::Value() const { return FileTimeToDate(value_); }
void Win32FileTime::SetValue(com::Date value) { value_ = DateToFileTime(value); }

com::ComPtr<com::IDispatch> Win32FileTime::ConvertToLocal() const {
  // Returns a new object and leaves this one unchanged. Nothing records whether a value is local
  // or UTC, so calling ConvertToLocal on the result applies the conversion a second time.
  return com::MakeObject<Win32FileTime>(FileTimeToLocal(value_));
}

com::ComPtr<com::IDispatch> Win32FileTime::ConvertToUtc() const {
  return com::MakeObject<Win32FileTime>(LocalToFileTime(value_));
}

}  // namespace qvfsl
