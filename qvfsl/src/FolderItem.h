// One local file or folder, named by a path: what one search of the path found (kept between
// calls: a positive answer is reused, a negative one read again), changes to it, and opening it
// as streams and listings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "FindData.h"
#include "Path.h"
#include "com/dispatch.h"

namespace qvfsl {

class FileStream;
class TextStream;
class FolderEnumerator;
class BackupStreamReader;
class BackupStreamWriter;

class FolderItem : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "FolderItem"; }

  void Bind(com::ComPtr<qvfsl::Path> path);
  void BindVariant(const com::Variant& source);
  qvfsl::Path& PathRef() const { return *path_; }

  com::ComPtr<com::IDispatch> Path() const;
  std::string Name() const;
  void SetName(const std::string& newName);
  bool Exists();
  void CreateFolder();
  void Delete();
  void CascadeDelete(std::optional<std::string> filter, std::optional<bool> ignoreErrors, std::optional<bool> contentsOnly,
                     std::optional<bool> includeSubFolders, std::optional<bool> recurse);
  com::Variant Size();
  std::int32_t GetAttributes();
  void SetAttributes(std::int32_t value);
  com::Date CreationTime();
  com::Date LastWriteTime();
  com::Date LastAccessTime();
  com::Variant PreciseCreationTime();
  com::Variant PreciseLastWriteTime();
  com::Variant PreciseLastAccessTime();
  bool IsFolder();
  bool PathIsRoot() const;
  com::ComPtr<com::IDispatch> Parent() const;
  bool Cached() const { return cached_; }
  void SetCached(bool value) { cached_ = value; }
  void Refresh();
  com::ComPtr<com::IDispatch> GetFolderItem(const std::string& path) const;
  bool IsSupported(std::int32_t) const { return true; }

  com::ComPtr<FileStream> OpenStream(std::optional<std::int32_t> mode, std::optional<std::int32_t> access,
                                     std::optional<std::int32_t> share, std::optional<std::int32_t> flags);
  com::ComPtr<TextStream> OpenTextStream(std::optional<std::int32_t> ioMode, std::optional<std::int32_t> share);
  com::ComPtr<com::IDispatch> OpenStreamReader();
  com::ComPtr<com::IDispatch> OpenStreamWriter();
  // Asynchronous and IncludeSecurity: optional Booleans, False when left out.
  com::ComPtr<com::IDispatch> OpenBackupStreamReader(std::optional<std::int32_t> mode, std::optional<std::int32_t> access,
                                                     std::optional<std::int32_t> share, const com::Variant& asynchronous,
                                                     std::optional<std::int32_t> bufferSize,
                                                     const com::Variant& includeSecurity);
  com::ComPtr<com::IDispatch> OpenBackupStreamWriter(std::optional<std::int32_t> mode, std::optional<std::int32_t> access,
                                                     std::optional<std::int32_t> share, const com::Variant& asynchronous,
                                                     const com::Variant& includeSecurity);
  com::ComPtr<FolderEnumerator> EnumFolder(std::optional<std::string> filter);

  // The typed face for the library's own callers.
  std::string PlatformPath() const { return path_->GetPlatformPath(); }

 private:
  void CheckBound() const;
  // Refreshes unless the cache holds a positive answer; error 5 when the item is missing.
  void Known();
  int OpenFileHandle(std::int32_t mode, std::uint32_t access, std::int32_t share, std::uint32_t flags);

  bool bound_ = false;
  com::ComPtr<qvfsl::Path> path_;
  FindRecord record_;
  bool cached_ = true;
  bool exists_ = false;
};

}  // namespace qvfsl
