// The scripting file-system object's own file and folder operations (the object forwards to
// these), with its errors (com::ComError with the language's numbers: File not found 53, File
// already exists 58, Permission denied 70, Path not found 76, …). Paths take either separator
// (path.h). The program's own code does its file work through the file-system library
// (files/library_files.h).
#pragma once

#include <string>
#include <string_view>

namespace files {

bool FileExists(std::string_view path);    // an existing file (not a folder)
bool FolderExists(std::string_view path);  // an existing folder

// Copies a file; `destination` may name a folder (existing, or ending in a separator), which
// receives the file under its own name. Without `overwrite` an existing target raises 58.
void CopyFile(std::string_view source, std::string_view destination, bool overwrite = true);
// Moves or renames a file or folder; an existing target raises 58.
void MoveFile(std::string_view source, std::string_view destination);
void DeleteFile(std::string_view path);
// One new folder; 58 when it exists, 76 when its parent does not.
void CreateFolder(std::string_view path);
// A folder with everything in it; 76 when it does not exist.
void DeleteFolder(std::string_view path);

// "rad" followed by five hexadecimal digits and ".tmp": a name for a temporary file.
std::string TempName();

namespace detail {
// Raises the error for a failed operation on `path` from the system's error code.
[[noreturn]] void RaiseForErrno(int err, std::string_view path);
}  // namespace detail

}  // namespace files
