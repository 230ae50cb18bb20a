// One entry's find record (name, size, attributes, the three file times) and the file-time
// object.
#pragma once

#include <cstdint>
#include <string>

#include "Common.h"
#include "com/dispatch.h"

namespace qvfsl {

// The file attribute bits.
enum FileAttributes : std::int32_t {
  kReadOnly = 1, kHidden = 2, kSystem = 4, kVolume = 8, kDirectory = 16, kArchive = 32, kAlias = 64,
  kNormal = 128, kTemporary = 256, kSparseFile = 512, kReparsePoint = 1024, kCompressed = 2048,
  kOffline = 4096, kNotContentIndexed = 8192, kEncrypted = 16384,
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
  // A new holder takes the layout of the thread's wide-call setting.
  Win32FindData();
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

  // ---- library-internal ----
  void SetVersion(std::int32_t value);
  // An Integer, Long, Currency or Decimal; anything else raises error 5.
  void SetFileSize(const com::Variant& value);
  // A Win32FileTime, a precise Decimal or a date.
  void SetLastWriteTime(const com::Variant& value) { record_.lastWriteTime = VariantToFileTime(value); }
  void SetLastAccessTime(const com::Variant& value) { record_.lastAccessTime = VariantToFileTime(value); }
  void SetCreationTime(const com::Variant& value) { record_.creationTime = VariantToFileTime(value); }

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
  com::Date Value() const;
  // The two words as Longs: a word of 2^31 or more reads negative.
  std::int32_t LowDateTime() const { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value_)); }
  std::int32_t HighDateTime() const { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value_ >> 32)); }
  com::ComPtr<com::IDispatch> ConvertToLocal() const;
  com::ComPtr<com::IDispatch> ConvertToUtc() const;

  // ---- library-internal ----
  void SetPreciseValue(const com::Variant& value);
  void SetValue(com::Date value);

 private:
  std::uint64_t value_;
};

}  // namespace qvfsl
