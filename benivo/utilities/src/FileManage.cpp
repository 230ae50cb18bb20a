// FileManage (see FileManage.h). The dialogs are the core's own file and folder browsers,
// owned by the host's window; copying goes through the file layer with overwriting off.
#include "utilities/FileManage.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <filesystem>

#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "files/path.h"
#include "files/shell_open.h"
#include "procedures/accessors.h"
#include "procedures/win_functions.h"

namespace benivo {

namespace {

constexpr std::int32_t kSaveFlags = 1030;        // overwrite prompt, hide read-only, extension different
constexpr std::int32_t kMustExistFlags = 5126;   // the same, and the file must exist

std::string TextOf(const com::Variant& v) { return v.IsMissing() || v.IsNull() ? std::string() : v.ToString(); }

// Types the desktop runs instead of showing: programs, installers, scripts and launchers.
bool IsProgramType(std::string extension) {
  static const std::array<const char*, 40> kTypes = {
      "exe", "com", "bat", "cmd", "pif", "scr", "msi", "msp", "cpl", "vbs", "vbe", "js", "jse", "wsf",
      "wsh", "ps1", "psm1", "hta", "jar", "sh", "bash", "zsh", "csh", "ksh", "fish", "py", "pyc", "pl",
      "rb", "php", "lua", "tcl", "run", "bin", "appimage", "desktop", "deb", "rpm", "lnk", "reg"};
  extension = com::AsciiLower(extension);
  return std::any_of(kTypes.begin(), kTypes.end(), [&](const char* t) { return extension == t; });
}

}  // namespace

// The file's existence and first bytes come from the file-system library; its item attributes
// know no execute permission, so that alone is read from the file's mode.
bool IsProgramOrScript(const std::string& path) {
  if (IsProgramType(files::ExtensionName(path))) return true;
  std::error_code ec;
  const std::string file = std::filesystem::absolute(files::NativePath(path), ec).string();
  if (ec) return false;
  const auto fileSystem = AppFiles();
  if (!fileSystem.FileExists(file)) return false;
  struct stat st {};
  if (::stat(file.c_str(), &st) == 0 && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH))) return true;
  std::string head;
  try {
    head = fileSystem.OpenForReading(file).Read(4);
  } catch (const com::ComError&) {
    return false;  // what cannot be read cannot be run by the opener either
  }
  if (head.size() >= 2 && head[0] == '#' && head[1] == '!') return true;
  return head.size() == 4 && head[0] == 0x7f && head[1] == 'E' && head[2] == 'L' && head[3] == 'F';
}

com::Variant FileManage::SaveFileDialog(com::Variant& defaultFileName, com::Variant& defaultExtension,
                                        com::Variant& defaultLocation, com::Variant& mustExist) {
  const bool must = !mustExist.IsMissing() && !mustExist.IsNull() && mustExist.ToBool();
  return com::Variant(modFileBrowser::ShowSaveFileDialog(
      "Any File Type (*.*)|*.*", com::Variant(TextOf(defaultExtension)), com::Variant(TextOf(defaultLocation)),
      com::Variant(must ? kMustExistFlags : kSaveFlags), com::Variant("Save File"),
      com::Variant(TextOf(defaultFileName))));
}

void FileManage::OpenFile(const com::Variant& filename) {
  const std::string path = TextOf(filename);
  if (path.empty()) return;
  if (IsProgramOrScript(path))
    com::Raise(1717, "Provider.Utils.File.OpenFile",
               "The file " + files::FileName(path) + " is a program or a script and is not opened from here.");
  // The opener's answer is not looked at: a missing file or an unknown type passes silently.
  // An absolute path, so that no name (say one beginning with "-") reads as an option.
  std::error_code ec;
  const auto absolute = std::filesystem::absolute(files::NativePath(path), ec);
  files::ShellOpen((ec ? files::NativePath(path) : absolute).string());
}

bool FileManage::CopyFile(com::Variant& src, com::Variant& dst, com::Variant& errorStr) {
  try {
    com::Call(AppFileSystem(), "CopyFolderItem", src.ToString(), dst.ToString(), /*failifexists=*/true);
    return true;
  } catch (const com::ComError& e) {
    if (errorStr.IsMissing()) com::Raise(1717, "Provider.Utils.File.CopyFile", e.description());
    errorStr = com::Variant(e.description());
    return false;
  }
}

bool FileManage::DoesFileExist(const std::string& path) {
  return !path.empty() && com::Call(AppFileSystem(), "FileExists", path).ToBool();
}

com::Variant FileManage::ChooseFolder(com::Variant& title, com::Variant& initialFolder) {
  return com::Variant(modFolderBrowser::BrowseForFolder(TextOf(title), TextOf(initialFolder)));
}

com::Variant FileManage::ChooseFile(const com::Variant& filter, const com::Variant& defExt, const com::Variant& initDir,
                                    const com::Variant& flags, const com::Variant& title) {
  return com::Variant(modFileBrowser::ShowOpenFileDialog(TextOf(filter), defExt, initDir, flags, title));
}

const com::DispatchTable& FileManage::Table() const {
  static const auto table = com::DispatchTable::Build<FileManage>("FileManage")
      .Method("SaveFileDialog", &FileManage::SaveFileDialog)
      .Method("OpenFile", &FileManage::OpenFile)
      .Method("CopyFile", &FileManage::CopyFile)
      .Method("DoesFileExist", &FileManage::DoesFileExist)
      .Method("ChooseFolder", &FileManage::ChooseFolder)
      .Method("ChooseFile", &FileManage::ChooseFile)
      .Done();
  return table;
}

}  // namespace benivo
