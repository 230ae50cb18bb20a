// The registry: keys and values, buffer sizes, enumeration and deletion, persistence, the
// read-only machine store, and writers in several processes.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "fixture.h"
#include "win/registry.h"

namespace win::test {
namespace {

// Each test gets its own registry: a user store and a machine store, both files under a folder of
// its own. Only "install" is made beforehand. "config/benivo" does not exist, so tests that write
// user keys also rely on the store making that folder, and the damaged-store test, which writes
// the file by hand, must make it first.
class RegistryTest : public ::testing::Test {
 protected:
  TempFolder folder;
  void SetUp() override {
    ::mkdir(folder.File("install").c_str(), 0755);
    // The user store comes first, the machine store second. HKEY_CURRENT_USER is kept in the first
    // file, HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT in the second.
    SetRegistryLocations({folder.File("config/benivo/registry"), folder.File("install/registry.machine")});
  }
  // The locations are global to the process, so they are reset here, while the folder member is
  // still alive. Otherwise the registry would keep pointing into this test's folder.
  void TearDown() override { SetRegistryLocations({}); }
};

constexpr const char* kInternet = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

TEST_F(RegistryTest, ValuesAreTypedBytesFoundWithoutRegardToCase) {
  ScopedKey key;
  DWORD disposition = 0;
  // None of the parents exists yet, so one call has to make the whole path down to "Internet
  // Settings".
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kInternet, KEY_ALL_ACCESS, key.Out(), &disposition), ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  EXPECT_EQ(RegSetString(key.Get(), "QuorvaneProxyServer", "proxy.local"), ERROR_SUCCESS);
  EXPECT_EQ(RegSetDword(key.Get(), "Trace", 15), ERROR_SUCCESS);

  // The second handle is opened while the first is still open, and must see what was written
  // through the first without any close or flush between them.
  ScopedKey again;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "software\\MICROSOFT\\windows\\currentversion\\internet settings", 0,
                         KEY_READ, again.Out()),
            ERROR_SUCCESS);
  // With no data buffer the query only reports type and size. "proxy.local" is 11 characters, so
  // 12 with its terminator.
  DWORD type = 0, size = 0;
  EXPECT_EQ(RegQueryValueEx(again.Get(), "quorvaneproxyserver", &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 12u);  // the terminator counts
  EXPECT_EQ(RegGetString(again.Get(), "QuorvaneProxyServer"), "proxy.local");
  EXPECT_EQ(RegGetDword(again.Get(), "trace"), 15u);
  // A missing value is told apart from an empty one: the optional holds nothing.
  EXPECT_FALSE(RegGetString(again.Get(), "QuorvaneProxyPort").has_value());
  EXPECT_EQ(RegSetString(again.Get(), "x", "y"), ERROR_ACCESS_DENIED);  // opened for reading
}

TEST_F(RegistryTest, AValueLongerThanTheBufferIsMoreData) {
  ScopedKey key;
  RegCreateKeyEx(HKEY_CURRENT_USER, kInternet, KEY_ALL_ACCESS, key.Out());
  // 5000 characters plus the terminator make 5001 bytes, which is more than the 4096 offered
  // below.
  RegSetString(key.Get(), "Bypass", std::string(5000, 'a'));
  std::string data;
  // The size goes both ways: the room offered on the way in, the bytes needed on the way out, so a
  // caller can retry with 5001.
  DWORD size = 4096;
  EXPECT_EQ(RegQueryValueEx(key.Get(), "Bypass", nullptr, &data, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 5001u);
  // The string helper gives nothing when its limit is exceeded, rather than a text cut short.
  EXPECT_FALSE(RegGetString(key.Get(), "Bypass", 4096).has_value());
}

TEST_F(RegistryTest, MissingKeysAndHandles) {
  ScopedKey key;
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kInternet, 0, KEY_READ, key.Out()), ERROR_FILE_NOT_FOUND);
  // A bad root handle is told apart from a missing key: the handle is checked, not just the path
  // looked up.
  EXPECT_EQ(RegOpenKeyEx(HKEY{12345}, "x", 0, KEY_READ, key.Out()), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(HKEY{12345}), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, EnumerationAndDeletion) {
  ScopedKey app;
  RegCreateKeyEx(HKEY_CLASSES_ROOT, "AppId\\{A1}", KEY_ALL_ACCESS, app.Out());
  ScopedKey sub;
  // One call makes two levels, but "Deeper" belongs to "Sub". The count of subkeys for the
  // application key below is therefore 1, not 2.
  RegCreateKeyEx(app.Get(), "Sub\\Deeper", KEY_ALL_ACCESS, sub.Out());
  // The key's default value has the empty name. It counts among the values and is the one
  // enumerated at index 0.
  RegSetString(app.Get(), "", "default");
  RegSetString(app.Get(), "Named", "v");
  DWORD subKeys = 0, values = 0;
  RegQueryInfoKey(app.Get(), &subKeys, &values);
  EXPECT_EQ(subKeys, 1u);
  EXPECT_EQ(values, 2u);
  std::string name;
  EXPECT_EQ(RegEnumValue(app.Get(), 0, name), ERROR_SUCCESS);
  EXPECT_EQ(name, "");
  // With two values the valid indexes are 0 and 1, so index 2 is the first one past the end. That
  // is the signal on which an enumeration loop stops.
  EXPECT_EQ(RegEnumValue(app.Get(), 2, name), ERROR_NO_MORE_ITEMS);
  EXPECT_EQ(RegEnumKeyEx(app.Get(), 0, name), ERROR_SUCCESS);
  EXPECT_EQ(name, "Sub");

  EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, "AppId\\{A1}"), ERROR_ACCESS_DENIED);  // has subkeys
  // The tree goes with its subkeys, and the lower-case path shows that deletion ignores case too.
  EXPECT_EQ(RegDeleteTree(HKEY_CLASSES_ROOT, "AppId\\{a1}"), ERROR_SUCCESS);
  // The handle opened before the deletion is still known, but its key is gone. The error differs
  // from that of an invalid handle or a missing value.
  EXPECT_EQ(RegQueryValueEx(app.Get(), "Named", nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
  EXPECT_EQ(RegDeleteTree(HKEY_CLASSES_ROOT, "AppId\\{A1}"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValue(HKEY_CLASSES_ROOT, "nothing"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, ClassesRootIsTheMachinesSoftwareClasses) {
  ScopedKey key;
  RegCreateKeyEx(HKEY_CLASSES_ROOT, "QUORVANE.benivo", KEY_ALL_ACCESS, key.Out());
  RegSetString(key.Get(), "AppClass", "Benivo.Application");
  ScopedKey viaMachine;
  // The same key is reached by its other path. Classes are written to the machine store, so the
  // user's Software\Classes must not show them.
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\QUORVANE.benivo", 0, KEY_READ, viaMachine.Out()),
            ERROR_SUCCESS);
  EXPECT_EQ(RegGetString(viaMachine.Get(), "AppClass"), "Benivo.Application");
  ScopedKey notUser;
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Classes\\QUORVANE.benivo", 0, KEY_READ, notUser.Out()),
            ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, ValuesSurviveAReloadWithEveryKind) {
  {
    // The inner scope closes the key before the reload, so that what is read later comes through a
    // newly opened handle.
    ScopedKey key;
    RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Benivo", KEY_ALL_ACCESS, key.Out());
    // The store is a text file of lines with quoted names and strings. A line break, quotes and a
    // backslash are the characters that would break a line unless they are escaped on writing and
    // restored on reading.
    RegSetString(key.Get(), "Text", "line one\nsaid \"hi\" \\ there");
    RegSetDword(key.Get(), "Number", 0xDEADBEEF);
    // The length is given because the first byte is zero: built from the bare literal, the string
    // would be empty.
    RegSetValueEx(key.Get(), "Blob", REG_BINARY, std::string("\x00\x01\xFF", 3));
    // The raw call stores the bytes as handed over. No terminator may be added, even for REG_SZ,
    // as the last check of this test shows.
    RegSetValueEx(key.Get(), "Odd", REG_SZ, "no terminator");
  }
  SetRegistryLocations(GetRegistryLocations());  // forget the cached copy
  ScopedKey key;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Benivo", 0, KEY_READ, key.Out()), ERROR_SUCCESS);
  EXPECT_EQ(RegGetString(key.Get(), "Text"), "line one\nsaid \"hi\" \\ there");
  EXPECT_EQ(RegGetDword(key.Get(), "Number"), 0xDEADBEEFu);
  std::string data;
  DWORD size = 100, type = 0;
  RegQueryValueEx(key.Get(), "Blob", &type, &data, &size);
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(data, std::string("\x00\x01\xFF", 3));
  // The query before this one left the blob's length, 3, in the size. Without the reset the 13
  // bytes of "no terminator" would not fit.
  size = 100;
  RegQueryValueEx(key.Get(), "Odd", &type, &data, &size);
  EXPECT_EQ(data, "no terminator");
}

// A damaged user store is reported and kept aside byte for byte; what could be read of it
// stays in use and is written back as a sound file.
TEST_F(RegistryTest, ADamagedStoreIsReportedAndKeptAside) {
  const std::string file = folder.File("config/benivo/registry");
  ::mkdir(folder.File("config").c_str(), 0700);
  ::mkdir(folder.File("config/benivo").c_str(), 0700);
  // The header, the key and "Kept" are sound. The line with control bytes and the last one, cut
  // off inside its quoted name, are the two lines reported.
  const std::string damaged = "BENIVO REGISTRY 1\n[Software\\Benivo]\n\"Kept\"=sz:\"yes\"\n\x01\x02garbage\n\"Half=dw";
  {
    // The block closes the stream, so that the whole file is on disk before the registry reads it.
    std::ofstream out(file, std::ios::binary);
    out << damaged;
  }
  SetRegistryLocations(GetRegistryLocations());
  // Taking the problems also empties the list, so the check at the end of the test sees only what
  // the second load reports.
  auto problems = TakeRegistryProblems();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("'" + file + "' is damaged: 2 lines could not be read."), std::string::npos) << problems[0];
  EXPECT_NE(problems[0].find("kept as '" + file + ".damaged'"), std::string::npos) << problems[0];
  std::ifstream aside(file + ".damaged", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), damaged);
  ScopedKey key;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Benivo", 0, KEY_READ, key.Out()), ERROR_SUCCESS);
  EXPECT_EQ(RegGetString(key.Get(), "Kept"), "yes");
  // This load reads the rewritten file. An empty list now shows that the bad lines were dropped
  // from it and not carried along.
  SetRegistryLocations(GetRegistryLocations());
  EXPECT_TRUE(TakeRegistryProblems().empty()) << "reported once, the file is sound again";
}

TEST_F(RegistryTest, AReadOnlyMachineStoreRefusesWritesButStillReads) {
  {
    // Creating the key first makes the machine file exist, with something in it to read once it is
    // write-protected.
    ScopedKey key;
    RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Internet Explorer", KEY_ALL_ACCESS, key.Out());
  }
  ::chmod(folder.File("install/registry.machine").c_str(), 0444);
  ScopedKey key;
  // Write access is refused at the open itself, not at the first write. The same key then opens
  // for reading.
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Internet Explorer", 0, KEY_ALL_ACCESS, key.Out()),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Internet Explorer", 0, KEY_READ, key.Out()),
            ERROR_SUCCESS);
  ScopedKey created;
  // HKEY_CLASSES_ROOT lives in the machine store, so it is refused as well.
  EXPECT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, "AppId", KEY_ALL_ACCESS, created.Out()), ERROR_ACCESS_DENIED);
  ScopedKey user;  // the user's store is unaffected
  EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Microsoft\\Internet Explorer\\Main", KEY_ALL_ACCESS,
                           user.Out()),
            ERROR_SUCCESS);
}

// Each child adds its own 15 values to one shared key. If a process wrote back a stale copy of the
// store, it would wipe out values the others had added, and the final count would fall below 4 *
// 15 = 60.
TEST_F(RegistryTest, WritersInSeveralProcessesKeepEachOthersValues) {
  constexpr int kProcesses = 4, kValues = 15;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    pid_t pid = ::fork();
    if (pid == 0) {
      ScopedKey key;
      // A failed expectation in a child would not reach the parent's test result, so errors are
      // counted here and passed on through the exit status.
      int failures = 0;
      for (int v = 0; v < kValues; ++v) {
        // The key is created or opened anew for each value, so the children also race to create
        // it. Whichever comes first, the others must get the existing key and ERROR_SUCCESS.
        failures += RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Shared", KEY_ALL_ACCESS, key.Out()) != ERROR_SUCCESS;
        // The process and value numbers make each name unique, "p0v0" to "p3v14", so no write may
        // replace another.
        failures += RegSetDword(key.Get(), "p" + std::to_string(p) + "v" + std::to_string(v), DWORD(v)) != ERROR_SUCCESS;
      }
      ::_exit(failures == 0 ? 0 : 1);
    }
    children.push_back(pid);
  }
  // The children must have ended before the values are counted.
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  ScopedKey key;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Shared", 0, KEY_READ, key.Out()), ERROR_SUCCESS);
  DWORD values = 0;
  RegQueryInfoKey(key.Get(), nullptr, &values);
  EXPECT_EQ(values, DWORD(kProcesses * kValues));
}

}  // namespace
}  // namespace win::test
