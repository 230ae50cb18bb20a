// Path texts with either separator, split the way the scripting file-system object splits
// them.
#include "files/path.h"

#include <algorithm>

namespace files {
namespace {

// The path without trailing separators, except a lone root separator.
std::string_view TrimTrailing(std::string_view p) {
  while (p.size() > 1 && IsSeparator(p.back())) p.remove_suffix(1);
  // "C:\" comes out as "C:", while "/" stays as it is because the last character is never removed.
  return p;
}

std::size_t LastSeparator(std::string_view p) {
  for (std::size_t i = p.size(); i-- > 0;)
    if (IsSeparator(p[i])) return i;
  return std::string_view::npos;
}

}  // namespace

// On POSIX systems a backslash is an ordinary name character, so each one must become a slash
// before the path is used.
std::filesystem::path NativePath(std::string_view path) {
  std::string p(path);
  std::replace(p.begin(), p.end(), '\\', '/');
  return std::filesystem::path(p);
}

std::string ParentFolderName(std::string_view path) {
  const std::string_view p = TrimTrailing(path);
  const std::size_t at = LastSeparator(p);
  // A bare name and a lone root have no parent.
  if (at == std::string_view::npos || p.size() == 1) return {};
  std::string_view parent = TrimTrailing(p.substr(0, at));
  if (parent.empty()) return std::string(p.substr(0, 1));  // the root
  const bool driveRoot = parent.size() == 2 && parent[1] == ':';
  // For "C:\Data\" the parent is cut to "C:", which would mean the drive's current folder, so the
  // separator is taken back from the original: "C:\".
  if (driveRoot) return std::string(p.substr(0, 3));      // "C:\"
  return std::string(parent);
}

std::string FileName(std::string_view path) {
  const std::string_view p = TrimTrailing(path);
  if (p.size() == 1 && IsSeparator(p[0])) return {};
  const std::size_t at = LastSeparator(p);
  return std::string(at == std::string_view::npos ? p : p.substr(at + 1));
}

std::string BaseName(std::string_view path) {
  const std::string name = FileName(path);
  // Only the last dot counts: "archive.tar.gz" gives "archive.tar", and ".hidden" gives an empty
  // base name.
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string ExtensionName(std::string_view path) {
  const std::string name = FileName(path);
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string BuildPath(std::string_view path, std::string_view name) {
  if (path.empty()) return std::string(name);
  if (name.empty()) return std::string(path);
  const bool pathEnds = IsSeparator(path.back());
  while (pathEnds && !name.empty() && IsSeparator(name.front())) name.remove_prefix(1);
  // Stripping may have emptied the name. That happens only when pathEnds is true, so front() is
  // never reached on an empty text.
  if (pathEnds || IsSeparator(name.front())) return std::string(path) + std::string(name);
  const std::size_t at = LastSeparator(path);
  // The new separator copies the last one in the path, so "C:\Data" is joined with a backslash; a
  // path without any gets a slash.
  const char sep = at == std::string_view::npos ? '/' : path[at];
  return std::string(path) + sep + std::string(name);
}

}  // namespace files
