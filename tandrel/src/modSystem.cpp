#include "tandrel/modSystem.h"

#include <sys/stat.h>

#include "com/error.h"
#include "tandrel/LibraryState.h"
#include "win/profile.h"
#include "win/registry.h"
#include "win/system.h"

namespace tandrel::modSystem {

namespace {

std::string TrimBlanks(std::string text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string ReadIniValue(const std::string& path, const std::string& section, const std::string& key) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  return win::GetPrivateProfileString(section, key, "", 255, path);
}

std::string QueryRegistryValue(std::uint32_t root, const std::string& subKey, const std::string& valueName) {
  win::ScopedKey key;
  if (win::RegOpenKeyEx(win::HKEY{root}, subKey, 0, win::KEY_READ, key.Out()) != 0) return {};
  std::string data;
  win::DWORD size = 0, type = 0;
  win::RegQueryValueEx(key.Get(), valueName, &type, nullptr, &size);
  if (size < 2) return {};
  if (win::RegQueryValueEx(key.Get(), valueName, &type, &data, &size) != 0) return {};
  // The data without its last byte, the terminating NUL of a string; a value of another type
  // comes back as the characters its other bytes give.
  data.resize(size - 1);
  return TrimBlanks(data);
}

std::string GetRegistryValue(const std::string& subKey, const std::string& valueName, std::uint32_t root) {
  return QueryRegistryValue(root, subKey, valueName);
}

// This system keeps its special folders in the platform's folder layer rather than under the
// registry's Explorer "Shell Folders" key, so the folder is asked of that layer; a folder the
// system does not have is empty text, as a missing registry value would be.
std::string CommonAppDataFolder() {
  std::string path;
  return win::SHGetFolderPath(win::NullWindow, win::CSIDL_COMMON_APPDATA, path) == 0 ? path : std::string();
}

std::string NewPendingKey() {
  auto& counter = State().pendingKeys;
  if (counter == INT32_MAX) com::RaiseOverflow("Tandrel");
  return "Pending" + std::to_string(++counter);
}

}  // namespace tandrel::modSystem
