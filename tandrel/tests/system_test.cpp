// The system helpers over the platform's INI files, registry and folders.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <thread>

#include "tandrel/LibraryState.h"
#include "tandrel/modSystem.h"
#include "test_list.h"
#include "testing/temp_dir.h"
#include "win/registry.h"
#include "win/system.h"

namespace tandrel {
namespace {

TEST(SystemHelpers, IniValues) {
  testing_support::TempDir dir;
  const std::string path = (dir.path() / "qbw.ini").string();
  std::ofstream(path) << "[PREFS]\nDataFile=/data/Company.sqlite\nEmpty=\nLong=" << std::string(300, 'x') << "\n";
  struct Case {
    const char* section;
    const char* key;
    std::string value;
  };
  const Case cases[] = {
      {"PREFS", "DataFile", "/data/Company.sqlite"},
      {"PREFS", "Missing", ""},
      {"PREFS", "Empty", ""},
      {"Other", "DataFile", ""},
      {"PREFS", "Long", std::string(254, 'x')},  // cut to the reader's buffer
  };
  for (const Case& c : cases) EXPECT_EQ(modSystem::ReadIniValue(path, c.section, c.key), c.value) << c.key;
}

// Where no file is, the INI reader is not asked at all: it would have recorded the missing
// file as the thread's last error. A folder at the path is no file either.
TEST(SystemHelpers, AnIniPathWithoutAFileIsNotRead) {
  testing_support::TempDir dir;
  for (const std::string& path : {(dir.path() / "none.ini").string(), dir.path().string()}) {
    win::SetLastError(0);
    EXPECT_EQ(modSystem::ReadIniValue(path, "PREFS", "DataFile"), "") << path;
    EXPECT_EQ(win::GetLastError(), 0u) << path;
  }
}

TEST(SystemHelpers, RegistryStringsAndFolders) {
  testing_support::TempDir dir;
  const auto previous = win::GetRegistryLocations();
  win::SetRegistryLocations({(dir.path() / "user").string(), (dir.path() / "machine").string()});
  {
    win::ScopedKey key;
    win::RegCreateKeyEx(win::HKEY_CURRENT_USER, "Software\\Benivo\\Test", win::KEY_WRITE, key.Out(), nullptr);
    win::RegSetString(key.Get(), "Padded", "  value  ");
    win::RegSetDword(key.Get(), "Number", 0x44434241u);
  }
  EXPECT_EQ(modSystem::QueryRegistryValue(0x80000001u, "Software\\Benivo\\Test", "Padded"), "value");
  // A value that is no string reads as its bytes but the last, where a string's NUL would be.
  EXPECT_EQ(modSystem::QueryRegistryValue(0x80000001u, "Software\\Benivo\\Test", "Number"), "ABC");
  EXPECT_EQ(modSystem::GetRegistryValue("Software\\Benivo\\Test", "Missing", 0x80000001u), "");
  EXPECT_EQ(modSystem::GetRegistryValue("Software\\Benivo\\None", "Padded", 0x80000001u), "");
  win::SetRegistryLocations(previous);

  win::SetFolderOverride(win::CSIDL_COMMON_APPDATA, dir.path().string());
  EXPECT_EQ(modSystem::CommonAppDataFolder(), dir.path().string());
  // A folder the system does not have gives no text.
  win::SetFolderOverride(win::CSIDL_COMMON_APPDATA, (dir.path() / "none").string());
  EXPECT_EQ(modSystem::CommonAppDataFolder(), "");
  win::SetFolderOverride(win::CSIDL_COMMON_APPDATA, "");
}

TEST(SystemHelpers, PendingKeysCountPerThreadState) {
  ResetLibraryState();
  EXPECT_EQ(modSystem::NewPendingKey(), "Pending1");
  EXPECT_EQ(modSystem::NewPendingKey(), "Pending2");
  // Another thread has a state of its own and counts from 1.
  std::string other;
  std::thread([&] { other = modSystem::NewPendingKey(); }).join();
  EXPECT_EQ(other, "Pending1");
  EXPECT_EQ(modSystem::NewPendingKey(), "Pending3");
  ResetLibraryState();
  EXPECT_EQ(modSystem::NewPendingKey(), "Pending1");
  ResetLibraryState();
}

// The last key a 32-bit counter can give is handed out; the next call overflows and the
// counter stays where it was.
TEST(SystemHelpers, PendingKeysOverflowAfterTheLast32BitValue) {
  ResetLibraryState();
  State().pendingKeys = INT32_MAX - 1;
  EXPECT_EQ(modSystem::NewPendingKey(), "Pending2147483647");
  EXPECT_EQ(testing::RaisedNumber([] { modSystem::NewPendingKey(); }), 6u);
  EXPECT_EQ(State().pendingKeys, INT32_MAX);
  ResetLibraryState();
}

}  // namespace
}  // namespace tandrel
