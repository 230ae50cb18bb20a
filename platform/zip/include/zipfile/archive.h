// Zip archives for backups and installed data: add a file or a folder's contents to an
// archive (made when absent) under a folder prefix, list an archive, and extract one into a
// folder. Extraction checks every entry's name first and refuses the whole archive when any
// would land outside the folder ("..", absolute paths, drive letters, "\" used to climb,
// symbolic links), so nothing is written from a hostile archive.
//
// Paths take either separator. Entry names are stored with "/" and flagged as UTF-8.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zipfile {

// The component's error codes: 0 is success, anything else says which step failed.
enum class ErrorCode : std::int32_t {
  None = 0,
  SourceNotFound = 1,     // the file or folder to add does not exist
  ArchiveNotWritten = 2,  // the archive cannot be created or written
  ArchiveNotRead = 3,     // missing, not a zip archive, or damaged (a bad checksum included)
  UnsafeEntry = 4,        // an entry name reaches outside the target folder
  TargetNotWritten = 5,   // the target folder or a file in it cannot be written
  DuplicateEntry = 6,     // the archive already holds an entry of that name
  BadArgument = 7,        // an empty path or an unusable folder prefix
};

class ZipError : public std::runtime_error {
 public:
  ZipError(ErrorCode code, const std::string& message) : std::runtime_error(message), code_(code) {}
  ErrorCode code() const noexcept { return code_; }

 private:
  ErrorCode code_;
};

struct Entry {
  std::string name;  // as stored, "/" between folders; a folder's name ends in "/"
  std::uint64_t size = 0;
  std::uint64_t compressedSize = 0;
  bool isFolder = false;
};

// Adds `source` to `archive`. A file is stored under its own name; a folder's contents are
// stored with their sub-folder names when `keepFolderNames`, by file name alone otherwise.
// Every name is put under `folderInArchive` ("files/"; empty for the top level). The
// archive is rewritten through a temporary copy, so a failure leaves it as it was.
void Pack(std::string_view source, std::string_view archive, bool keepFolderNames = false,
          std::string_view folderInArchive = {});

std::vector<Entry> Contents(std::string_view archive);

// The content of the entry named `name` (compared exactly), read into memory; nullopt when
// the archive holds no such entry. Entries larger than `limit` bytes are refused
// (ArchiveNotRead), so a hostile archive cannot exhaust memory.
std::optional<std::string> ReadEntry(std::string_view archive, std::string_view name,
                                     std::uint64_t limit = 256u << 20);

// Extracts every entry into `folder` (made when absent), replacing files of the same names.
void Unpack(std::string_view archive, std::string_view folder);

// The relative path an entry name stands for: nullopt when it is unsafe, an empty path when
// it names nothing ("./").
std::optional<std::filesystem::path> SafeEntryPath(std::string_view entryName);

}  // namespace zipfile
