// A cursor over one local folder's entries that match a wildcard pattern ("*" and "?", without
// regard to case, "*.*" matching every name); "." and ".." are never presented.
#pragma once

#include <dirent.h>

#include <string>

#include "FindData.h"
#include "Path.h"
#include "com/dispatch.h"

namespace qvfsl {

// Whether `name` matches the pattern as the system's wildcard search does.
bool WildcardMatch(const std::string& pattern, const std::string& name);

class FolderEnumerator : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "FolderEnumerator"; }
  ~FolderEnumerator() override;

  void Open(const std::string& folder, const std::string& filter, bool& hasEntry);

  com::ComPtr<com::IDispatch> ItemPath() const;
  com::ComPtr<com::IDispatch> Path() const { return path_; }
  std::int32_t Handle() const { return dir_ ? 1 : (opened_ ? -1 : 0); }
  com::ComPtr<com::IDispatch> Folder() const { return {}; }
  com::ComPtr<com::IDispatch> GetFolderItem() const;
  bool IsOpen() const { return dir_ != nullptr; }
  bool GetNextItem();
  com::ComPtr<com::IDispatch> CloneFolderItem() const { return {}; }
  void CloseEnumerator();
  std::int32_t Attributes() const { return record_.attributes; }
  com::Date CreationTime() const;
  bool IsFolder() const { return (record_.attributes & kDirectory) != 0; }
  com::Date LastAccessTime() const;
  com::Date LastWriteTime() const;
  std::string Name() const { return record_.name; }
  com::Variant PreciseCreationTime() const;
  com::Variant PreciseLastAccessTime() const;
  com::Variant PreciseLastWriteTime() const;
  com::Variant Size() const;

 private:
  // The next matching entry into the record; false at the end (errno 0) or on an error.
  bool Advance();

  com::ComPtr<qvfsl::Path> path_;
  std::string folder_, pattern_;
  DIR* dir_ = nullptr;
  bool opened_ = false;
  FindRecord record_;
};

}  // namespace qvfsl
