// Path texts as callers write them: Windows-style with "\" as often as "/". These helpers
// take either separator, so a folder from the host joined with "\Data\x.zip" names the right
// file; they never touch the disk.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace files {

constexpr bool IsSeparator(char c) noexcept { return c == '/' || c == '\\'; }

// The path the operating system understands: every "\" becomes "/".
std::filesystem::path NativePath(std::string_view path);

// The parts of a path text, as the file-system object gives them. A trailing separator is
// ignored ("a\b\" is the folder b); the root keeps its separator ("/a" has the parent "/").
std::string ParentFolderName(std::string_view path);  // "a\b\c.txt" → "a\b"; "c.txt" → ""
std::string FileName(std::string_view path);          // "c.txt"
std::string BaseName(std::string_view path);          // "c"
std::string ExtensionName(std::string_view path);     // "txt"; "" without a dot
// `path` and `name` joined by one separator: the one `path` already uses, else "/".
std::string BuildPath(std::string_view path, std::string_view name);

}  // namespace files
