// One entry's find record (name, size, attributes, the three file times) and the file-time
// object.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"

namespace qvfsl {

// The file attribute bits.
enum FileAttributes : std::int32_t {
  kReadOnly = 1, kHidden = 2, kSystem = 4, kVolume = 8, kDirectory = 16, kArchive = 32, kAlias = 64,
  kNormal = 128, kTemporary = 256, kSparseFile = 512, kReparsePoint = 1024, kCompressed = 2048,
};

// What a search reports of one entry; a new record is all zero.
struct FindRecord {
  std::string name;
  std::uint64_t size = 0;
  std::int32_t attributes = 0;
  std::uint64_t creationTime = 0, lastAccessTime = 0, lastWriteTime = 0;
};

// Fills `record` from the entry at `platformPath` (lstat, and statx for the birth time); false
// with the thread's last error set when the entry cannot be read.
bool ReadFindRecord(const std::string& platformPath, FindRecord& record);
// The attribute bits of a stat result and its name.
std::int32_t AttributesOf(unsigned mode, const std::string& name);

// The find record as the library's find-data object.
class Win32FindData : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Win32FindData"; }

  FindRecord& Record() { return record_; }
  const FindRecord& Record() const { return record_; }

  com::Variant FileSize() const;
  com::Date LastWriteTime() const;
  com::Date LastAccessTime() const;
  com::Date CreationTime() const;
  com::Variant PreciseLastWriteTime() const;
  com::Variant PreciseLastAccessTime() const;
  com::Variant PreciseCreationTime() const;
  std::int32_t GetFileAttributes() const { return record_.attributes; }
  void SetFileAttributes(std::int32_t value) { record_.attributes = value; }
  std::string FileName() const { return record_.name; }
  std::string AltFileName() const { return {}; }
  std::int32_t Version() const { return version_; }
  void SetVersion(std::int32_t value);

 private:
  FindRecord record_;
  std::int32_t version_ = 1;
};

// One file time.
class Win32FileTime : public com::Object {
 public:
  explicit Win32FileTime(std::uint64_t value = 0) : value_(value) {}
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Win32FileTime"; }

  std::uint64_t Value64() const { return value_; }
  com::Variant PreciseValue() const;
  void SetPreciseValue(const com::Variant& value);
  com::Date Value() const;
  void SetValue(com::Date value);
  std::uint32_t LowDateTime() const { return static_cast<std::uint32_t>(value_); }
  std::uint32_t HighDateTime() const { return static_cast<std::uint32_t>(value_ >> 32); }
  com::ComPtr<com::IDispatch> ConvertToLocal() const;
  com::ComPtr<com::IDispatch> ConvertToUtc() const;

 private:
  std::uint64_t value_;
};

}  // namespace qvfsl
