// A registry with the platform's functions over two stores of our own: the user's keys
// (HKEY_CURRENT_USER) in a file under the user's config folder, and the machine's keys
// (HKEY_LOCAL_MACHINE, with HKEY_CLASSES_ROOT as its "Software\Classes") in a file beside the
// installation, which ordinary users may only read. Values are typed bytes as on the platform,
// so buffer sizes behave the same ("ERROR_MORE_DATA" for a value longer than the buffer).
// Every change re-reads the file under a folder lock and replaces it atomically, so several
// processes may write at once without losing each other's changes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include <string_view>

#include "win/types.h"

namespace win {

enum class HKEY : std::uint32_t {};
constexpr HKEY HKEY_CLASSES_ROOT{0x80000000u};
constexpr HKEY HKEY_CURRENT_USER{0x80000001u};
constexpr HKEY HKEY_LOCAL_MACHINE{0x80000002u};
constexpr HKEY HKEY_USERS{0x80000003u};

using REGSAM = DWORD;
constexpr REGSAM KEY_QUERY_VALUE = 0x0001, KEY_SET_VALUE = 0x0002, KEY_CREATE_SUB_KEY = 0x0004,
                 KEY_ENUMERATE_SUB_KEYS = 0x0008, KEY_READ = 0x20019, KEY_WRITE = 0x20006,
                 KEY_ALL_ACCESS = 0xF003F;
constexpr DWORD REG_NONE = 0, REG_SZ = 1, REG_EXPAND_SZ = 2, REG_BINARY = 3, REG_DWORD = 4,
                REG_MULTI_SZ = 7, REG_QWORD = 11;
constexpr DWORD REG_CREATED_NEW_KEY = 1, REG_OPENED_EXISTING_KEY = 2;

struct RegistryLocations {
  std::string userFile;     // default: $XDG_CONFIG_HOME/benivo/registry (~/.config/…)
  std::string machineFile;  // default: "registry.machine" beside the program
};
void SetRegistryLocations(RegistryLocations locations);
RegistryLocations GetRegistryLocations();
// What was wrong with the stores' files since the last call (a damaged file kept aside, an
// unreadable one), one sentence each for the user; reads stores not read yet.
std::vector<std::string> TakeRegistryProblems();

long RegOpenKeyEx(HKEY key, std::string_view subKey, DWORD options, REGSAM desired, HKEY* result);
long RegCreateKeyEx(HKEY key, std::string_view subKey, REGSAM desired, HKEY* result,
                    DWORD* disposition = nullptr);
long RegCloseKey(HKEY key);
// The empty name is the key's default value. With data, *size is the buffer's size in bytes
// on entry; on return (and without data) it is the value's size.
long RegQueryValueEx(HKEY key, std::string_view valueName, DWORD* type, std::string* data,
                     DWORD* size);
long RegSetValueEx(HKEY key, std::string_view valueName, DWORD type, std::string_view data);
long RegDeleteValue(HKEY key, std::string_view valueName);
// Fails with ERROR_ACCESS_DENIED when the key has subkeys.
long RegDeleteKey(HKEY key, std::string_view subKey);
long RegDeleteTree(HKEY key, std::string_view subKey);
long RegEnumKeyEx(HKEY key, DWORD index, std::string& name);
long RegEnumValue(HKEY key, DWORD index, std::string& name, DWORD* type = nullptr,
                  std::string* data = nullptr);
long RegQueryInfoKey(HKEY key, DWORD* subKeys, DWORD* values);

// Text and number values as the host stores them: text as bytes with a terminating zero.
long RegSetString(HKEY key, std::string_view valueName, std::string_view text);
long RegSetDword(HKEY key, std::string_view valueName, DWORD value);
// The text without its terminator; nullopt when missing or longer than maxBytes.
std::optional<std::string> RegGetString(HKEY key, std::string_view valueName,
                                        DWORD maxBytes = 0xFFFFFFFFu);
std::optional<DWORD> RegGetDword(HKEY key, std::string_view valueName);

// Closes the key when it goes out of scope.
class ScopedKey {
 public:
  ScopedKey() = default;
  explicit ScopedKey(HKEY key) : key_(key) {}
  ~ScopedKey() { Reset(); }
  ScopedKey(const ScopedKey&) = delete;
  ScopedKey& operator=(const ScopedKey&) = delete;
  HKEY* Out() { Reset(); return &key_; }
  HKEY Get() const { return key_; }
  explicit operator bool() const { return key_ != HKEY{}; }
  void Reset() {
    if (key_ != HKEY{}) RegCloseKey(key_);
    key_ = HKEY{};
  }

 private:
  HKEY key_{};
};

}  // namespace win
