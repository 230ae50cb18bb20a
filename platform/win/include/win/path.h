// Paths as host code writes them ("<folder>\identity.ini") turned into paths the system opens,
// and the atomic file replacement the INI and registry writers share.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace win {

// Backslashes become slashes; nothing else changes.
std::string NativePath(std::string_view path);

// Replaces the file's contents through a temporary file in the same folder and a rename, so a
// reader never sees half a file; keeps the old file's permissions. False (with errno-based last
// error) when the folder is missing or not writable.
bool ReplaceFileContents(const std::string& path, std::string_view contents);
// The same replacement with the contents of the file `source`, read in pieces: the copy is
// written beside `path`, synced and renamed over it, so an interruption leaves the old file
// whole. A new file gets 0644, an existing one keeps its permissions. False (last error set)
// when the source cannot be read or the folder not written; the copy is then removed.
// With `moveSource` a source on the same file system is synced and renamed over `path` itself
// (it is gone afterwards), which saves the copy; on another file system it is copied.
bool ReplaceFileFrom(const std::string& path, const std::string& source, bool moveSource = false);

// Hands what `file` holds so far to the stream and starts writing it to the disk without
// waiting, so a later sync of a long file has little left to do.
void StartWriteBack(std::FILE* file);

// Sets the file's last-write time (seconds since 1970, UTC); false when it cannot be set.
bool SetFileWriteTime(const std::string& path, long long secondsSinceEpoch);

// Holds an advisory lock on a file's folder while a read-modify-write runs, so writers in
// other processes take turns.
class FolderLock {
 public:
  explicit FolderLock(const std::string& filePath);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace win
