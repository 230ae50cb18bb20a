// System helpers every module carries: new GUID texts, the computer name, file existence and
// INI-file sections (modWinFunctions), the module-wide current connection manager
// (modDocHelper), and the system's file and folder dialogs owned by the host's main window
// (modFileBrowser, modFolderBrowser). None raises on bad input: a missing file gives false, a
// missing INI file an empty list, a cancelled dialog the empty text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "com/object.h"
#include "com/variant.h"

namespace benivo {

namespace modWinFunctions {
// 32 upper-case hexadecimal digits, no braces or hyphens; "" when no GUID could be made.
std::string CreateGuidString();
// The local computer's name, or "N/A".
std::string GetComputerName();
// The path's short form; this platform has none, so the path itself when it exists, else "".
std::string GetShortPath(std::string_view path);
// True when the path names an existing file or folder.
bool FileExists(std::string_view path);
// The section names, then one empty text (the platform ends each name with a NUL).
std::vector<std::string> GetIniSectionNames(std::string_view iniPath);
// The section's lines as key=value, then one empty text.
std::vector<std::string> GetIniSection(std::string_view iniPath, std::string_view section);
// The first `count` characters of `buffer` split at NUL characters (and line breaks).
std::vector<std::string> SplitNullList(std::string_view buffer, std::size_t count);
}  // namespace modWinFunctions

namespace modDocHelper {
void SetConnectionManager(com::ComPtr<com::IDispatch> manager);
// The registered connection manager, or null.
com::ComPtr<com::IDispatch> GetConnectionManager();
}  // namespace modDocHelper

namespace modHelper {
// The owner of the system's dialogs: the open host dialog's window, else the shell's.
std::int32_t GetOwnerWindowHandle();
}  // namespace modHelper

namespace modFileBrowser {
// `filter` pairs description and pattern with "|" ("Database Files (*.bds)|*.bds|…").
// Optional arguments are left out with Missing. The chosen path, or "".
std::string ShowOpenFileDialog(std::string_view filter, const com::Variant& defaultExtension = com::Missing(),
                               const com::Variant& initialFolder = com::Missing(),
                               const com::Variant& flags = com::Missing(), const com::Variant& title = com::Missing());
std::string ShowSaveFileDialog(std::string_view filter, const com::Variant& defaultExtension = com::Missing(),
                               const com::Variant& initialFolder = com::Missing(),
                               const com::Variant& flags = com::Missing(), const com::Variant& title = com::Missing(),
                               const com::Variant& defaultFileName = com::Missing());
}  // namespace modFileBrowser

namespace modFolderBrowser {
// The chosen folder, or "" when the user cancels; opens on `initialFolder`.
std::string BrowseForFolder(std::string_view title, std::string_view initialFolder);
}  // namespace modFolderBrowser

}  // namespace benivo
