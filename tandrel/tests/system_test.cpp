// The system helpers over the platform's INI files, registry and folders.
#include <gtest/gtest.h>

#include <fstream>

#include "tandrel/LibraryState.h"
#include "tandrel/modSystem.h"
#include "testing/temp_dir.h"
#include "win/registry.h"
#include "win/system.h"

namespace tandrel {
namespace {

TEST(SystemHelpers, IniValues) {
  testing_support::TempDir dir;
  const std::string path = (dir.path() / "qbw.ini").string();
  std::ofstream(path) << "[PREFS]\nDataFile=/data/Company.sqlite\nLong=" << std::string(300, 'x') << "\n";
  EXPECT_EQ(ReadIniValue(path, "PREFS", "DataFile"), "/data/Company.sqlite");
  EXPECT_EQ(ReadIniValue(path, "PREFS", "Missing"), "");
  EXPECT_EQ(ReadIniValue(path, "PREFS", "Long").size(), 254u);
  EXPECT_EQ(ReadIniValue((dir.path() / "none.ini").string(), "PREFS", "DataFile"), "");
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
  EXPECT_EQ(QueryRegistryValue(0x80000001u, "Software\\Benivo\\Test", "Padded"), "value");
  // A value that is no string reads as its bytes but the last, where a string's NUL would be.
  EXPECT_EQ(QueryRegistryValue(0x80000001u, "Software\\Benivo\\Test", "Number"), "ABC");
  EXPECT_EQ(GetRegistryValue("Software\\Benivo\\Test", "Missing", 0x80000001u), "");
  EXPECT_EQ(GetRegistryValue("Software\\Benivo\\None", "Padded", 0x80000001u), "");
  win::SetRegistryLocations(previous);

  win::SetFolderOverride(win::CSIDL_COMMON_APPDATA, dir.path().string());
  EXPECT_EQ(CommonAppDataFolder(), dir.path().string());
  // A folder the system does not have gives no text.
  win::SetFolderOverride(win::CSIDL_COMMON_APPDATA, (dir.path() / "none").string());
  EXPECT_EQ(CommonAppDataFolder(), "");
  win::SetFolderOverride(win::CSIDL_COMMON_APPDATA, "");
}

TEST(SystemHelpers, PendingKeysCountPerThreadState) {
  ResetLibraryState();
  EXPECT_EQ(NewPendingKey(), "Pending1");
  EXPECT_EQ(NewPendingKey(), "Pending2");
  ResetLibraryState();
  EXPECT_EQ(NewPendingKey(), "Pending1");
  ResetLibraryState();
}

}  // namespace
}  // namespace tandrel
