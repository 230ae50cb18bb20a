// Scripting.FileSystemObject: the automation object that modules and scripts create by
// ProgID to test, copy, move and delete files and to read and write text files. It forwards
// to the typed operations of file_ops.h and path.h.
#pragma once

#include <optional>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"

namespace com {
class ClassRegistry;
}

namespace files {

class FileSystemObject : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Scripting.FileSystemObject"; }

  bool FileExists(const std::string& path);
  bool FolderExists(const std::string& path);
  void CopyFile(const std::string& source, const std::string& destination, std::optional<bool> overwrite);
  void MoveFile(const std::string& source, const std::string& destination);
  void DeleteFile(const std::string& path, std::optional<bool> force);
  void CreateFolder(const std::string& path);
  void DeleteFolder(const std::string& path, std::optional<bool> force);
  std::string BuildPath(const std::string& path, const std::string& name);
  std::string GetParentFolderName(const std::string& path);
  std::string GetFileName(const std::string& path);
  std::string GetBaseName(const std::string& path);
  std::string GetExtensionName(const std::string& path);
  std::string GetTempName();
  com::ComPtr<com::IDispatch> OpenTextFile(const std::string& path, std::optional<std::int32_t> ioMode,
                                           std::optional<bool> create, std::optional<std::int32_t> format);
  com::ComPtr<com::IDispatch> CreateTextFile(const std::string& path, std::optional<bool> overwrite,
                                             std::optional<bool> unicode);
};

// Registers Scripting.FileSystemObject.
void RegisterFilesClasses(com::ClassRegistry& registry);

}  // namespace files
