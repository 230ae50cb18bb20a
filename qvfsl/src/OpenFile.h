// A file the library has opened: its descriptor, the item it was opened from and the settings
// it was opened with; times, size and name through the descriptor or the item.
#pragma once

#include <cstdint>
#include <string>

#include "Interfaces.h"
#include "com/dispatch.h"

namespace qvfsl {

enum FileMode : std::int32_t { CreateNew = 1, CreateAlways = 2, OpenExisting = 3, OpenOrCreate = 4, Truncate = 5, Append = 6 };
enum FileAccess : std::uint32_t {
  AccessRead = 0x80000000u, AccessWrite = 0x40000000u, AccessReadWrite = 0xC0000000u, AccessDelete = 0x10000u,
  AccessReadControl = 0x20000u, AccessWriteDac = 0x40000u, AccessWriteOwner = 0x80000u, AccessSynchronize = 0x100000u,
  AccessStandardRightsRequired = 0xF0000u, AccessStandardRightsAll = 0x1F0000u, AccessSystemSecurity = 0x1000000u,
};
enum FileShare : std::int32_t { ShareNone = 0, ShareRead = 1, ShareWrite = 2, ShareReadWrite = 3, ShareDelete = 4 };
enum OpenFileFlags : std::uint32_t {
  NoFileFlags = 0, PosixSemantics = 0x1000000u, BackupSemantics = 0x2000000u, DeleteOnClose = 0x4000000u,
  SequentialScan = 0x8000000u, RandomAccess = 0x10000000u, NoBuffering = 0x20000000u, OverlappedIO = 0x40000000u,
  WriteThrough = 0x80000000u,
};

// Opens `platformPath` as the library opens files: the mode, access, sharing and flags mapped
// onto open(2); ShareNone with write access takes an exclusive advisory lock, every other open
// a shared one, so a conflicting open fails with 32. Answers the descriptor, or -1 with the
// thread's last error set.
int OpenHandle(const std::string& platformPath, std::int32_t mode, std::uint32_t access, std::int32_t share,
               std::uint32_t flags);

class OpenFile : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "OpenFile"; }
  ~OpenFile() override;

  void Init(com::ComPtr<com::IDispatch> folderItem, int handle, std::int32_t mode, std::uint32_t access,
            std::int32_t sharing, std::uint32_t openFlags, std::string deletePath = {});

  int Fd() const { return fd_; }
  com::ComPtr<com::IDispatch> FolderItem() const;
  // The item the file was opened from, of whatever kind (the shared interface's `FolderItem`).
  com::ComPtr<com::IDispatch> Owner() const { return owner_; }
  std::int32_t Handle() const { return fd_ < 0 ? 0 : fd_; }
  std::int32_t GetAttributes() const;
  void SetAttributes(std::int32_t value);
  com::Date LastWriteTime() const;
  com::Date LastAccessTime() const;
  com::Date CreationTime() const;
  com::Variant PreciseLastWriteTime() const;
  com::Variant PreciseLastAccessTime() const;
  com::Variant PreciseCreationTime() const;
  void SetLastWriteTime(const com::Variant& value);
  void SetLastAccessTime(const com::Variant& value);
  void SetCreationTime(const com::Variant& value);
  com::Variant Size() const;
  std::uint64_t SizeBytes() const;
  std::string Name() const;
  std::int32_t Access() const { return static_cast<std::int32_t>(access_); }
  std::int32_t OpenFlags() const { return static_cast<std::int32_t>(flags_); }
  std::uint32_t Flags() const { return flags_; }
  std::uint32_t AccessBits() const { return access_; }
  std::int32_t Sharing() const { return sharing_; }
  std::int32_t Mode() const { return mode_; }
  void CloseFile();
  std::int32_t GetIoBufferSizeHint() const { return 65536; }
  com::ComPtr<com::IDispatch> Object() { return com::ComPtr<com::IDispatch>(this); }
  // Every member but SetCreationTime: this system keeps no settable creation time.
  bool IsSupported(std::int32_t member) const { return member != iofSetCreationTime; }

 private:
  void CheckOpen() const;
  std::uint64_t Time(int which) const;
  void SetTime(int which, const com::Variant& value);

  com::ComPtr<com::IDispatch> owner_;
  int fd_ = -1;
  std::int32_t mode_ = 0, sharing_ = 0;
  std::uint32_t access_ = 0, flags_ = 0;
  std::string deletePath_;
};

}  // namespace qvfsl
