// The typed file work of the program's own code, done by the file-system library: the caller
// hands over the library's entry object (what the host serves as App.Utils.FileSystem) and
// calls these members. The library raises system errors (0x80070000 + code); every member here
// turns them into the scripting runtime's errors that callers and users have always seen, so a
// missing file is 53 "File not found: <path>", an existing target 58 "File already exists:
// <path>", a missing folder 76 "Path not found: <path>". That mapping is `RaiseScriptingError`,
// the one place it is made.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "com/variant.h"

namespace com {
class ComError;
}

namespace files {

// The scripting runtime's error `number` with its text, followed by ": <path>" when a path is
// given (53 "File not found", 58 "File already exists", 70 "Permission denied", 76 "Path not
// found", …), from the source "Scripting.FileSystemObject".
[[noreturn]] void RaiseFileError(int number, std::string_view path = {});

// The scripting runtime's number for a system error code: 2 → 53, 3 (and a missing drive or
// share) → 76, 80/183/145 → 58, 5/19/32/33 → 70, 112 → 61, 123/206 → 52, any other → 57.
int ScriptingErrorNumber(std::uint32_t systemCode);

// Raises `error` again as the scripting runtime's error about `path` when it is a system error
// (0x8007xxxx); any other error goes on unchanged.
[[noreturn]] void RaiseScriptingError(const com::ComError& error, std::string_view path);

// An open file of the library, read or written as bytes, closed at its end (a failure to close
// there is not raised: call Close to see it). Failures raise the scripting runtime's errors
// about the file's path.
class LibraryStream {
 public:
  LibraryStream(com::Variant stream, std::string path) : stream_(std::move(stream)), path_(std::move(path)) {}
  LibraryStream(LibraryStream&& other) noexcept = default;
  LibraryStream& operator=(LibraryStream&&) = delete;
  ~LibraryStream();

  // Up to `count` bytes from the current position; fewer at the end of the file.
  std::string Read(std::size_t count);
  // Moves the position to `offset` bytes from the start.
  void Seek(std::uint64_t offset);
  void Write(std::string_view bytes);
  void Close();

 private:
  com::Variant stream_;
  std::string path_;
};

class LibraryFiles {
 public:
  // `fileSystem`: the library's entry object (QVFSL.FileSystemLib).
  explicit LibraryFiles(com::Variant fileSystem) : fs_(std::move(fileSystem)) {}

  // An existing file (not a folder); an existing folder; either. An empty path is none.
  bool FileExists(const std::string& path) const;
  bool FolderExists(const std::string& path) const;
  bool Exists(const std::string& path) const;

  // Copies a file to the file `destination`; without `overwrite` an existing target raises 58.
  void CopyFile(const std::string& source, const std::string& destination, bool overwrite) const;
  // Moves or renames a file or folder; an existing target raises 58.
  void MoveFile(const std::string& source, const std::string& destination) const;
  // Renames `source` over `destination` in one step, replacing it when it exists.
  void ReplaceFile(const std::string& source, const std::string& destination) const;
  // 53 when there is no such file.
  void DeleteFile(const std::string& path) const;
  // Deletes the file when there is one.
  void DeleteIfPresent(const std::string& path) const;
  // The folder and every missing folder above it; an existing folder is no failure.
  void CreateFolders(const std::string& path) const;
  // A folder with everything in it (a link inside is removed as the link); 76 when missing.
  void DeleteFolder(const std::string& path) const;

  // The size of a file in bytes; 53 when missing.
  std::int64_t FileSize(const std::string& path) const;
  // The whole text of a file (UTF-8, or UTF-16LE after its byte-order mark); 53 when missing.
  std::string ReadText(const std::string& path) const;
  // Writes `text` as the file's whole content, making or truncating it.
  void WriteText(const std::string& path, const std::string& text) const;

  // An existing file opened for reading (others may read it too); 53 when missing.
  LibraryStream OpenForReading(const std::string& path) const;
  // The file made, or emptied when it exists, for writing, held alone until it is closed.
  LibraryStream CreateForWriting(const std::string& path) const;
  // A new file made for writing; 58 when the name is taken (nothing there is touched, a link
  // included).
  LibraryStream CreateNew(const std::string& path) const;

  // The tree below `source` copied into `destination` (made when missing); files there are
  // replaced when `overwrite`, kept otherwise. A link is copied as the link. Everything that
  // can be copied is, and then the first failure raises.
  void CopyFolder(const std::string& source, const std::string& destination, bool overwrite) const;
  // A name in `folder` that no file has: `prefix`'s first three letters, "~", four digits and
  // "." + `extension`. Making the file is the caller's (CreateNew, which fails when another
  // took the name meanwhile).
  std::string UniqueTempName(const std::string& prefix, const std::string& extension, const std::string& folder) const;

  // The names of the files in `folder` whose names match `pattern` ("*.dat"; without regard to
  // case), in the listing's order; none when the folder is missing.
  std::vector<std::string> FileNames(const std::string& folder, const std::string& pattern) const;

 private:
  com::Variant Item(const std::string& path) const;
  LibraryStream Open(const std::string& path, std::int32_t mode, std::uint32_t access, std::int32_t share) const;
  com::Variant fs_;
};

}  // namespace files
