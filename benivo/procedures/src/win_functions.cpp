// GUID texts, the computer name, file existence, INI sections and the connection-manager
// registry, over the platform's system and profile layers and the file-system library.
#include "procedures/win_functions.h"

#include "com/guid.h"
#include "com/strings.h"
#include "procedures/accessors.h"
#include "win/profile.h"
#include "win/system.h"

namespace benivo {

namespace modWinFunctions {

namespace {
constexpr win::DWORD kIniBuffer = 8192;
constexpr std::size_t kComputerNameBuffer = 255;
}  // namespace

std::string CreateGuidString() {
  com::GUID guid;
  // An empty text reports that no GUID could be made.
  if (!win::CoCreateGuid(guid)) return {};
  std::string text;
  // Dropping the braces and hyphens leaves the 32 hexadecimal digits.
  for (char c : com::FormatGuid(guid))
    if (c != '{' && c != '}' && c != '-') text += c;
  return text;
}

std::string GetComputerName() {
  std::string name;
  // A failed call and a name of 255 bytes or more both give "N/A".
  if (!win::GetComputerName(name) || name.size() >= kComputerNameBuffer) return "N/A";
  // The name ends at its first NUL; without one, find returns npos and substr keeps the whole
  // text.
  return name.substr(0, name.find('\0'));
}

std::string GetShortPath(std::string_view path) {
  // The path comes back as it was given, not shortened; an empty result means that nothing exists
  // there.
  if (path.empty() || !AppFiles().Exists(std::string(path))) return {};
  return std::string(path);
}

// Existence is tested through GetShortPath, so a folder passes as well as a file.
bool FileExists(std::string_view path) { return !GetShortPath(path).empty(); }

std::vector<std::string> SplitNullList(std::string_view buffer, std::size_t count) {
  // The count is in UTF-16 units, not bytes, which is why the INI readers below pass Utf16Length.
  std::string text = com::Utf16Left(buffer, count);
  std::vector<std::string> parts;
  if (text.empty()) return parts;
  std::size_t start = 0;
  // The loop runs one step past the text so that the last piece is added without a terminator.
  // "a\0b" gives two parts, and "a\0" gives "a" and an empty one.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const bool end = i == text.size();
    const bool nul = !end && text[i] == '\0';
    const bool lineBreak = !end && text.compare(i, 2, "\r\n") == 0;
    if (!end && !nul && !lineBreak) continue;
    parts.push_back(text.substr(start, i - start));
    // The extra step passes the line feed, so that CR LF separates once.
    if (lineBreak) ++i;
    start = i + 1;
  }
  return parts;
}

std::vector<std::string> GetIniSectionNames(std::string_view iniPath) {
  std::string buffer = win::GetPrivateProfileSectionNames(kIniBuffer, iniPath);
  return SplitNullList(buffer, com::Utf16Length(buffer));
}

std::vector<std::string> GetIniSection(std::string_view iniPath, std::string_view section) {
  std::string buffer = win::GetPrivateProfileSection(section, kIniBuffer, iniPath);
  return SplitNullList(buffer, com::Utf16Length(buffer));
}

}  // namespace modWinFunctions

namespace modDocHelper {

namespace {
// The local static is created on first use, so the accessors do not depend on the order in which
// globals are built.
com::ComPtr<com::IDispatch>& Current() {
  static com::ComPtr<com::IDispatch> manager;
  return manager;
}
}  // namespace

void SetConnectionManager(com::ComPtr<com::IDispatch> manager) { Current() = std::move(manager); }
com::ComPtr<com::IDispatch> GetConnectionManager() { return Current(); }

}  // namespace modDocHelper

}  // namespace benivo
