// One file or folder on an FTP server, named by a path and reached through one connection:
// the record its last lookup found (reused while Cached), changes to it, and opening it as
// binary and text streams and as a listing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "FindData.h"
#include "FtpConnection.h"
#include "Path.h"
#include "com/dispatch.h"

namespace qvfsl {

class FtpFileStream;
class FtpFolderEnumerator;
class TextStream;

class FtpFolderItem : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "FtpFolderItem"; }

  // Binds the item to a connection and a path (a Path object or a text) and looks it up.
  void AttachPath(com::ComPtr<FtpConnection> connection, const com::Variant& path);
  const FindRecord& Record() const { return record_; }

  com::ComPtr<com::IDispatch> Path() const;
  std::string Name() const;
  void SetName(const std::string& newName);
  bool Exists();
  void CreateFolder();
  void Delete();
  void CascadeDelete(std::optional<std::string> filter, std::optional<bool> ignoreErrors,
                     std::optional<bool> contentsOnly, std::optional<bool> includeSubFolders,
                     std::optional<bool> recurse);
  com::Variant Size();
  std::int32_t GetAttributes();
  void SetAttributes(std::int32_t);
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
  com::ComPtr<FtpFileStream> OpenStream(std::optional<std::int32_t> access, std::optional<bool> asciiTransfer,
                                        std::optional<bool> asyncronous);
  com::ComPtr<TextStream> OpenTextStream(std::optional<std::int32_t> ioMode, std::optional<bool> async);
  com::ComPtr<com::IDispatch> OpenStreamReader();
  com::ComPtr<com::IDispatch> OpenStreamWriter();
  com::ComPtr<com::IDispatch> OpenBackupStreamReader(std::optional<bool> asciiTransfer, std::optional<bool> asynchronous,
                                                     std::optional<std::int32_t> bufferSize);
  com::ComPtr<com::IDispatch> OpenBackupStreamWriter(std::optional<bool> asciiTransfer, std::optional<bool> asynchronous);
  com::ComPtr<FtpFolderEnumerator> EnumFolder(std::optional<std::string> filter);
  void Refresh();
  com::ComPtr<com::IDispatch> GetFolderItem(const std::string& path) const;
  bool IsSupported(std::int32_t member) const;

 private:
  void CheckInitialised() const;
  // Refreshes unless a positive answer is cached; error 5 when the item is missing.
  void Known();
  // The server folder the item is in ("/" for an item of the root).
  std::string Folder() const;
  com::ComPtr<FtpFolderEnumerator> Listing(const std::string& filter);

  com::ComPtr<FtpConnection> connection_;
  bool initialised_ = false;
  com::ComPtr<qvfsl::Path> path_;
  FindRecord record_;
  bool cached_ = true;
  bool exists_ = false;
};

}  // namespace qvfsl
