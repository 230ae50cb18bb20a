// The help folder's choice, the index's state and its rebuild, all through the file-system
// library.
#include "qvhlpmod/HelpIndex.h"

#include <cstdint>
#include <map>
#include <vector>

#include "com/late.h"
#include "com/strings.h"

namespace qvhlpmod {
namespace {

// The file-system library's open modes and flags.
constexpr std::int32_t kCreateAlways = 2;
constexpr std::int32_t kAccessWrite = 0x40000000;
constexpr std::int32_t kDeleteOnClose = 0x4000000;

bool IsHelpSource(const std::string& name) {
  return name.size() > 4 && com::EqualsNoCase(std::string_view(name).substr(name.size() - 4), ".qvc");
}

// A precise file time (a count of 100-ns units) as a number; exact, where a double is not.
std::int64_t TimeOf(const com::Variant& precise) { return std::stoll(precise.ToDisplayString()); }

// The help files of a folder with their last write times.
std::map<std::string, std::int64_t> HelpSources(const com::Variant& fs, const std::string& folder) {
  std::map<std::string, std::int64_t> files;
  const com::Variant listing = com::Call(fs, "EnumFolder", folder, std::string());
  while (com::Get(listing, "IsOpen").ToBool()) {
    const std::string name = com::Get(listing, "Name").ToString();
    if (!com::Get(listing, "IsFolder").ToBool() && IsHelpSource(name))
      files[name] = TimeOf(com::Get(listing, "PreciseLastWriteTime"));
    com::Call(listing, "GetNextItem");
  }
  return files;
}

// An empty file made (or emptied) and closed at once.
void WriteEmptyFile(const com::Variant& fs, const std::string& path, std::int32_t flags = 0) {
  const com::Variant stream = com::Call(fs, "OpenStream", path, kCreateAlways, kAccessWrite, std::int32_t{0}, flags);
  com::Call(stream, "CloseStream");
}

}  // namespace

std::string HelpIndex::InstalledFolder() const { return host_->AppDir() + "\\Help"; }

bool HelpIndex::IsWritable(const com::Variant& fs, const std::string& folder) {
  try {
    WriteEmptyFile(fs, folder + "\\.qvhlpmod-probe", kDeleteOnClose);
    return true;
  } catch (const com::ComError&) {
    return false;
  }
}

std::string HelpIndex::Folder() {
  const com::Variant fs = host_->FileSystem();
  if (!folder_) {
    const std::string installed = InstalledFolder();
    folder_ = installed;
    const std::string classDir = host_->ClassDir();
    if (com::Call(fs, "FolderExists", installed).ToBool() && !IsWritable(fs, installed) && !classDir.empty()) {
      folder_ = classDir + "\\Help";
      host_->Trace("Help folder " + installed + " is read-only; the help is indexed in " + *folder_);
    }
  }
  if (*folder_ != InstalledFolder()) SeedMachineFolder(fs);
  return *folder_;
}

// The machine's copy holds the installed help files as they are now: new and changed ones
// copied, removed ones deleted. A copy that changed anything takes the copy's marker away, as an
// installer does for the installed folder, so the next help page builds the index again.
void HelpIndex::SeedMachineFolder(const com::Variant& fs) {
  try {
    if (!com::Call(fs, "FolderExists", *folder_).ToBool()) com::Call(com::Call(fs, "GetFolderItem", *folder_), "CreateFolder");
    const auto installed = HelpSources(fs, InstalledFolder());
    const auto copies = HelpSources(fs, *folder_);
    bool changed = false;
    for (const auto& [name, time] : installed) {
      const auto copy = copies.find(name);
      if (copy != copies.end() && copy->second >= time) continue;
      com::Call(fs, "CopyFolderItem", InstalledFolder() + "\\" + name, *folder_ + "\\" + name, false);
      changed = true;
    }
    for (const auto& [name, time] : copies)
      if (!installed.count(name)) {
        com::Call(fs, "DeleteFolderItem", *folder_ + "\\" + name);
        changed = true;
      }
    const std::string marker = *folder_ + "\\INDEXED";
    if (changed && com::Call(fs, "FileExists", marker).ToBool()) com::Call(fs, "DeleteFolderItem", marker);
  } catch (const com::ComError& e) {
    host_->Trace("Help files not copied to " + *folder_ + ": " + e.description());
  }
}

// Missing (no "qvp.sta") or stale (no "INDEXED"). Whoever changes the help files takes the
// marker away: the build's and the installer's copies, the host's ForceReindex, and the
// machine's copy above.
bool HelpIndex::IsOutdated() {
  const com::Variant fs = host_->FileSystem();
  if (!com::Call(fs, "FolderExists", InstalledFolder()).ToBool()) return false;
  const std::string folder = Folder();
  if (!com::Call(fs, "FileExists", folder + "\\qvp.sta").ToBool()) return true;
  return !com::Call(fs, "FileExists", folder + "\\INDEXED").ToBool();
}

bool HelpIndex::Update() {
  bool built = false;
  try {
    host_->AllowRedrawing(false);
    host_->ForceReindex();
    const com::Variant fs = host_->FileSystem();
    const std::string folder = Folder();
    // The host clears the installed folder; the machine's copy has its own marker.
    if (folder != InstalledFolder() && com::Call(fs, "FileExists", folder + "\\INDEXED").ToBool())
      com::Call(fs, "DeleteFolderItem", folder + "\\INDEXED");
    host_->SetSessionValue("help-table-of-contents", "");
    com::Call(host_->CreateObject("QVHELP.Index"), "Execute", folder + "\\qvp", folder + "\\*.qvc");
    WriteEmptyFile(fs, folder + "\\INDEXED");
    built = true;
  } catch (const com::ComError&) {
    // Passed over: without the marker the help stays outdated and the next page builds again.
  }
  try {
    host_->AllowRedrawing(true);
  } catch (const com::ComError&) {
    // No page to redraw.
  }
  return built;
}

}  // namespace qvhlpmod
