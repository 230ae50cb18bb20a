// The library's shared procedures: the per-thread settings, the system-call layer (every file
// operation of the library goes through these wrappers, which refuse paths of other systems),
// path text, existence tests, temporary names, and the folder walks.
#pragma once

#include <cstdint>
#include <string>

#include "com/object.h"

namespace qvfsl {

class Path;
class FolderItem;
class Volumes;

// ---- per-thread state ----
enum WideCallSupportOptions : std::int32_t { AutoDetect = 0, AnsiVersion = 1, WideVersion = 2 };
std::int32_t GetWideCallSupport();
void SetWideCallSupport(std::int32_t value);
// One UTF-8 call set here: never the wide calls.
inline bool UseWideCalls() { return false; }
inline bool GetCachedDefault() { return true; }
// The thread's volume list, made on first use.
com::ComPtr<Volumes> ThreadVolumes();

// ---- system-call layer; each answers false (or -1) with the thread's last error set ----
// A platform path of this system starts with "/"; a drive-letter path fails with 3, a share
// with 53.
bool CheckLocal(const std::string& platformPath);
std::int32_t ApiGetFileAttributes(const std::string& path);
bool ApiCreateDirectory(const std::string& path);
bool ApiSetFileAttributes(const std::string& path, std::int32_t attributes);
bool ApiDeleteFile(const std::string& path);
bool ApiRemoveDirectory(const std::string& path);
bool ApiCopyFile(const std::string& source, const std::string& destination, bool failIfExists);
bool ApiMoveFile(const std::string& source, const std::string& destination);
bool ApiMoveFileEx(const std::string& source, const std::string& destination, std::int32_t flags);

// ---- path text ----
std::string NameFromPath(const std::string& path);
std::string ParentFromPath(const std::string& path);
std::string AddTrailingSeparator(const std::string& path);
std::string CanonicalizeUrl(const std::string& url);
com::ComPtr<Path> NewPath(const std::string& path);
std::string GetPlatformPath(const std::string& path);

// ---- existence and temporary names ----
bool FileExists(const std::string& path, bool strict, std::int32_t* attributes = nullptr);
bool FolderExists(const std::string& path);
std::string GetTempFolderPath();
std::string GetUniqueTempName(const std::string& seed, const std::string& extension, const std::string& folder);

// ---- items and walks ----
com::ComPtr<FolderItem> NewFolderItem(const std::string& path);
// The cascade-delete walk over a listing positioned on the folder's first entry, through the
// item and listing members only. A symbolic link is deleted as itself, never entered.
void CascadeDelete(com::IDispatch* folder, com::IDispatch* listing, const std::string& filter, bool ignoreErrors,
                       bool contentsOnly, bool includeSubFolders, bool recurse);
// Copies a folder tree through the item members onto local items below `destination`; a link
// is copied as a link. Copies what it can, then raises the first failure.
void CopyFolder(com::IDispatch* source, com::IDispatch* destination, bool overwriteFiles);

}  // namespace qvfsl
