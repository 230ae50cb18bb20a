// Folder listings.
#include "FolderEnumerator.h"

#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#include "Common.h"
#include "FolderItem.h"
#include "MFileSystemLib.h"
#include "com/error.h"

namespace qvfsl {
namespace {

// Walks one folder and shows its matching entries one at a time. Open resolves the folder, splits
// the filter, opens the directory and stops on the first match; GetNextItem then moves on. Both
// rely on Advance, which returns false for the end and for a failure alike and leaves errno to
// tell them apart. The property getters read the current entry from record_, which closing does
// not clear, so they still give the last entry once the listing has ended. A null dir_ means that
// no listing is open.
constexpr const char* kSource = "FolderEnumerator";

// Compares from the given positions and calls itself for the text after a star. With "a*c" on
// "abcc", the "c" is tried at "b", then at the first "c", which leaves a letter over, and then at
// the last one, which fits.
bool MatchFrom(const std::string& p, std::size_t pi, const std::string& n, std::size_t ni) {
  while (pi < p.size()) {
    const char c = p[pi];
    if (c == '*') {
      while (pi < p.size() && p[pi] == '*') ++pi;
      if (pi == p.size()) return true;
      for (std::size_t k = ni; k <= n.size(); ++k)
        if (MatchFrom(p, pi, n, k)) return true;
      return false;
    }
    if (ni >= n.size()) return false;
    if (c != '?' && std::tolower(static_cast<unsigned char>(c)) != std::tolower(static_cast<unsigned char>(n[ni])))
      return false;
    ++pi;
    ++ni;
  }
  // The pattern must use up the whole name: "ab" does not match "abc".
  return ni == n.size();
}

}  // namespace

// For "read*.*" and "README" the first try fails for want of a dot; the second drops ".*" and
// matches "read*", ignoring case.
bool WildcardMatch(const std::string& pattern, const std::string& name) {
  if (pattern == "*.*" || pattern == "*") return true;
  if (MatchFrom(pattern, 0, name, 0)) return true;
  // "name.*" also matches a name without an extension.
  if (pattern.size() > 2 && pattern.ends_with(".*") && name.find('.') == std::string::npos)
    return MatchFrom(pattern.substr(0, pattern.size() - 2), 0, name, 0);
  return false;
}

const com::DispatchTable& FolderEnumerator::Table() const {
  static const auto table = com::DispatchTable::Build<FolderEnumerator>("FolderEnumerator")
      .Get("ItemPath", &FolderEnumerator::ItemPath)
      .Get("Path", &FolderEnumerator::Path)
      .Get("Handle", &FolderEnumerator::Handle)
      .Method("GetFolderItem", &FolderEnumerator::GetFolderItem)
      .Get("IsOpen", &FolderEnumerator::IsOpen)
      .Method("GetNextItem", &FolderEnumerator::GetNextItem)
      .Method("CloneFolderItem", &FolderEnumerator::CloneFolderItem)
      .Method("CloseEnumerator", &FolderEnumerator::CloseEnumerator)
      .Get("Attributes", &FolderEnumerator::Attributes)
      .Get("CreationTime", &FolderEnumerator::CreationTime)
      .Get("IsFolder", &FolderEnumerator::IsFolder)
      .Get("LastAccessTime", &FolderEnumerator::LastAccessTime)
      .Get("LastWriteTime", &FolderEnumerator::LastWriteTime)
      .Get("Name", &FolderEnumerator::Name)
      .Get("PreciseCreationTime", &FolderEnumerator::PreciseCreationTime)
      .Get("PreciseLastAccessTime", &FolderEnumerator::PreciseLastAccessTime)
      .Get("PreciseLastWriteTime", &FolderEnumerator::PreciseLastWriteTime)
      .Get("Size", &FolderEnumerator::Size)
      // IFolderEnumerator's own member, after the class's.
      .Get("Folder", &FolderEnumerator::Folder)
      .Done();
  return table;
}

FolderEnumerator::~FolderEnumerator() { CloseEnumerator(); }

void FolderEnumerator::Open(const std::string& folder, const std::string& filter, bool& hasEntry) {
  // Set first, so that an early return or a raise leaves the caller with false.
  hasEntry = false;
  path_ = Path::New(folder);
  const std::string platform = path_->GetPlatformPath();
  const std::int32_t attributes = ApiGetFileAttributes(platform);
  // Must precede the folder test: -1 has all bits set and would pass as a directory.
  if (attributes == -1) RaiseApiError(0, kSource);
  if (!(attributes & kDirectory)) RaiseInvalidArgument();
  // Releases the handle of an earlier listing before dir_ is overwritten, which would leak it.
  CloseEnumerator();
  std::string pattern = filter.empty() ? "*.*" : filter;
  while (!pattern.empty() && (pattern[0] == '\\' || pattern[0] == '/')) pattern.erase(0, 1);
  // A pattern with folders in front lists that folder below this one.
  std::string below;
  const auto sep = pattern.find_last_of("\\/");
  if (sep != std::string::npos) {
    // "sub\logs\*.txt" becomes the folder "sub/logs" and the pattern "*.txt".
    below = pattern.substr(0, sep);
    pattern = pattern.substr(sep + 1);
    for (char& c : below) if (c == '\\') c = '/';
  }
  folder_ = below.empty() ? platform : path_->Concat(true, {below});
  pattern_ = pattern;
  dir_ = ::opendir(folder_.c_str());
  opened_ = true;
  if (!dir_) RaiseErrno(kSource, errno == ENOENT ? win::ErrnoContext::Parent : win::ErrnoContext::File);
  if (!Advance()) {
    // Saved before closing, since closedir may change errno; 0 means the folder was read to its
    // end.
    const int e = errno;
    CloseEnumerator();
    if (e != 0) {
      errno = e;
      RaiseErrno(kSource);
    }
    // Nothing matched: an empty folder is an empty listing, a pattern that no name meets is
    // "not found", as the system's search tells them apart.
    if (!WildcardMatch(pattern_, ".")) RaiseApiError(2, kSource);
    // Reached with patterns that match ".", such as "*.*" or "?", whereas "*.txt" has raised error
    // 2. The handle is already closed, so a GetNextItem call after this raises error 6.
    return;
  }
  hasEntry = true;
}

bool FolderEnumerator::Advance() {
  for (;;) {
    // readdir returns null both at the end and on failure, and leaves errno alone at the end. It
    // is cleared on each round because the work on the previous entry may have set it.
    errno = 0;
    struct dirent* entry = ::readdir(dir_);
    if (!entry) return false;
    // Copied because the entry's buffer may be reused by the next readdir.
    const std::string name = entry->d_name;
    if (name == "." || name == ".." || name.empty()) continue;
    if (!WildcardMatch(pattern_, name)) continue;
    // Keeps an entry of the root folder from becoming "//name".
    const std::string full = folder_ == "/" ? "/" + name : folder_ + "/" + name;
    // Filled apart from record_, so the current entry stays in place until another has been read
    // in full.
    FindRecord record;
    if (!ReadFindRecord(full, record)) continue;  // gone meanwhile
    record_ = std::move(record);
    return true;
  }
}

// The first call past the last entry closes the listing and returns false; a further call finds no
// handle and raises error 6.
bool FolderEnumerator::GetNextItem() {
  if (!dir_) RaiseApiError(6, kSource);
  if (Advance()) return true;
  const int e = errno;
  CloseEnumerator();
  if (e != 0) {
    errno = e;
    RaiseErrno(kSource);
  }
  return false;
}

void FolderEnumerator::CloseEnumerator() {
  if (dir_) ::closedir(dir_);
  // Cleared so that a second call, such as the destructor's after the end was reached, does not
  // close the handle twice.
  dir_ = nullptr;
}

com::ComPtr<com::IDispatch> FolderEnumerator::ItemPath() const {
  if (!path_) RaiseInvalidArgument();
  // Starts from folder_, not path_, because a filter with folders in front lists a folder below
  // the one that was asked for.
  return Path::New(folder_)->ConcatObject(false, {record_.name});
}

com::ComPtr<com::IDispatch> FolderEnumerator::GetFolderItem() const {
  if (!IsOpen()) com::Raise(425, kSource);
  return NewFolderItem(Path::New(folder_)->Concat(false, {record_.name}));
}

com::Date FolderEnumerator::CreationTime() const { return FileTimeToDate(record_.creationTime); }
com::Date FolderEnumerator::LastAccessTime() const { return FileTimeToDate(record_.lastAccessTime); }
com::Date FolderEnumerator::LastWriteTime() const { return FileTimeToDate(record_.lastWriteTime); }
com::Variant FolderEnumerator::PreciseCreationTime() const { return MakeDecimal(record_.creationTime); }
com::Variant FolderEnumerator::PreciseLastAccessTime() const { return MakeDecimal(record_.lastAccessTime); }
com::Variant FolderEnumerator::PreciseLastWriteTime() const { return MakeDecimal(record_.lastWriteTime); }
// Folders show 0 here, as ReadFindRecord sets it; a link shows its own size, not its target's.
com::Variant FolderEnumerator::Size() const { return MakeDecimal(record_.size); }

}  // namespace qvfsl
