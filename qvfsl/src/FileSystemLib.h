// The library's entry object (QVFSL.FileSystemLib): paths, items, item operations, temporary
// names, streams, folder copy, privileges, volumes, impersonation and byte counts for display.
#pragma once

#include <optional>
#include <string>

#include "Impersonator.h"
#include "TokenPrivileges.h"
#include "TextStream.h"
#include "com/dispatch.h"

namespace qvfsl {

// Serves as the one object a COM caller starts from: the methods take paths or settings and give
// back text, flags or further objects. Most of those objects leave as com::IDispatch pointers, so
// a script reaches their members by name, while NewTextStream gives C++ callers the concrete type.
// A std::optional parameter keeps "left out" apart from a value such as 0, false or an empty
// string. Two references are held as fields, one to a privileges object and one to an
// impersonator, and live at least as long as this object holds them.
class FileSystemLib : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  // The view points at a string literal, which lasts for the whole program, so a caller may keep
  // it after this object is gone.
  std::string_view ErrorSource() const override { return "FileSystemLib"; }

  std::int32_t WideCallSupport() const;
  void SetWideCallSupport(std::int32_t value);
  com::ComPtr<com::IDispatch> GetFolderItem(const std::string& path);
  // Hands back an empty pointer, so a caller must test the result before using it.
  com::ComPtr<com::IDispatch> DefaultProxy() const { return {}; }
  com::ComPtr<com::IDispatch> GetPathObject(const std::string& fullPath);
  std::string GetTempFolderPath();
  std::string NormalizePath(const std::string& path);
  std::string GetUniqueTempName(std::optional<std::string> seed, std::optional<std::string> extension,
                                std::optional<std::string> folder);
  void CopyFolder(const std::string& source, const std::string& destination, std::optional<bool> overwriteFiles);
  bool FolderExists(const std::string& path);
  bool FileExists(const std::string& path, std::optional<bool> strict);
  std::string NameFromPath(const std::string& path);
  std::string ParentFromPath(const std::string& path);
  void RenameFolderItem(const std::string& source, const std::string& destination);
  void CopyFolderItem(const std::string& source, const std::string& destination, bool failIfExists);
  void MoveFolderItem(const std::string& source, const std::string& destination, std::optional<std::int32_t> options);
  void DeleteFolderItem(const std::string& path);
  std::string GetPlatformPath(const std::string& fullPath);
  // The parameter is a non-const reference, so the call can write to the caller's variable and C++
  // code must pass a variable, not a literal.
  std::int32_t SetErrorMode(std::int32_t& newValue);
  com::ComPtr<com::IDispatch> TokenPrivileges();
  com::ComPtr<com::IDispatch> Volumes();
  com::ComPtr<com::IDispatch> Impersonator();
  com::ComPtr<com::IDispatch> FtpConnect(const std::string& serverName, const com::Variant& userId,
                                         const com::Variant& password, const com::Variant& anonymous,
                                         const com::Variant& asyncIo, const com::Variant& openMethod,
                                         const com::Variant& ftpPort, const com::Variant& proxySettings,
                                         const com::Variant& passive, const com::Variant& sendKeepAlives);
  // An omitted bufferSize arrives as an empty optional and stays distinct from an explicit 0; the
  // implementation has to handle both.
  com::ComPtr<com::IDispatch> OpenBackupStreamReader(const std::string& path, std::optional<std::int32_t> mode,
                                                     std::optional<std::int32_t> access, std::optional<std::int32_t> share,
                                                     std::optional<std::int32_t> bufferSize, std::optional<bool> includeSecurity);
  com::ComPtr<com::IDispatch> OpenBackupStreamWriter(const std::string& path, std::optional<std::int32_t> mode,
                                                     std::optional<std::int32_t> access, std::optional<std::int32_t> share);
  com::ComPtr<com::IDispatch> OpenStream(const std::string& path, std::optional<std::int32_t> mode,
                                         std::optional<std::int32_t> access, std::optional<std::int32_t> share,
                                         std::optional<std::int32_t> flags);
  com::ComPtr<com::IDispatch> OpenTextStream(const std::string& path, std::optional<std::int32_t> ioMode,
                                             std::optional<std::int32_t> share);
  com::ComPtr<com::IDispatch> EnumFolder(const std::string& path, std::optional<std::string> filter);
  std::string BrowseToFolder(std::int32_t hwnd, std::optional<std::int32_t> topFolder, std::optional<std::string> title,
                             std::optional<std::int32_t> flags, std::optional<std::string> defaultFolder);
  // Inside the class this name hides the free function FormatByteDisplay declared below, so a
  // member that wants the free one must write qvfsl::FormatByteDisplay.
  std::string FormatByteDisplay(const com::Variant& value, std::optional<std::int32_t> displayType);

  // A text stream for reading, for the library's C++ callers.
  com::ComPtr<TextStream> NewTextStream(const std::string& path);

 private:
  // The namespace prefix is needed: within the class, TokenPrivileges names the method above, and
  // a method is no valid template argument. The same holds for Impersonator on the next field.
  com::ComPtr<qvfsl::TokenPrivileges> privileges_;
  com::ComPtr<qvfsl::Impersonator> impersonator_;
};

// Byte counts as text: "1 byte", "512 bytes", "2 KB", "1.50 MB", "1 GB", "1 TB".
std::string FormatByteDisplay(const com::Variant& value, std::int32_t displayType);

}  // namespace qvfsl
