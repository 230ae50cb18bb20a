// The working-folder rule (tokens and host-flag overrides), the database file name, the rows
// per page and the file-store identifier check, as tables of cases.
#include <gtest/gtest.h>

#include "com/error.h"
#include "core/WorkingFolders.h"

namespace benivo::testcore {
namespace {

using core::TokenResolver;

// {programdata} and {usersettings} as the host's folders, numbers as special folders; any
// other text fails as a conversion would.
const TokenResolver kResolve = [](const std::string& token) -> std::string {
  if (token == "{programdata}") return "/home/ada/.local/share/Benivo.Application";
  if (token == "{usersettings}") return "/home/ada/.config/Benivo.Application";
  if (token == "28") return "/home/ada/.local/share";
  com::RaiseTypeMismatch("test");
};

TEST(WorkingFoldersTest, FolderTokens) {
  struct Case {
    const char* path;
    std::optional<std::string> expected;
  } cases[] = {
      {"/opt/benivo/Data", std::nullopt},
      {"100% sure", std::nullopt},                       // one sign: no token
      {"/opt/%%/Data", std::nullopt},                    // adjacent signs: no token
      {"%{programdata}%/Data", "/home/ada/.local/share/Benivo.Application/Data"},
      {" % {usersettings} % /Import ", "/home/ada/.config/Benivo.Application/Import"},
      {"%28%/Benivo/%{programdata}%", "/home/ada/.local/share/Benivo/%{programdata}%"},  // only the first pair
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(core::ResolveFolderToken(c.path, kResolve), c.expected);
  }
  EXPECT_THROW(core::ResolveFolderToken("%{ProgramData}%/x", kResolve), com::ComError);  // case counts
}

TEST(WorkingFoldersTest, DefaultsAndOverrides) {
  struct Case {
    std::int32_t type;
    const char* defaultFolder;
    const char* relative;
    const char* flags;
    const char* expected;
  } cases[] = {
      // No override: a default without a token is used alone, the relative part left off.
      {4, "/opt/benivo/Data", "/Sample", "", "/opt/benivo/Data"},
      {4, "/opt/benivo/Data", "/Sample", "|programdata=/srv/pd|", "/opt/benivo/Data"},  // another type's key
      {4, "%{programdata}%/Data", "/Sample", "", "/home/ada/.local/share/Benivo.Application/Data/Sample"},
      // The override, with the relative part, up to the next "|".
      {4, "/opt/benivo/Data", "/Sample", "|userstorage=/srv/store|", "/srv/store/Sample"},
      {4, "/opt/benivo/Data", "/Sample", "x|remote||userstorage= /srv/store |y", "/srv/store/Sample"},
      {1, "/opt/benivo/Data", "/Import/", "|programdata=%28%/pd|", "/home/ada/.local/share/pd/Import/"},
      {2, "/d", "/r", "|usersettings=/u|", "/u/r"},
      {3, "/d", "/r", "|usertemp=/t|", "/t/r"},
      // No closing "|", an empty value or a type without a key: no override.
      {4, "/opt/benivo/Data", "/Sample", "|userstorage=/srv/store", "/opt/benivo/Data"},
      {4, "/opt/benivo/Data", "", "|userstorage= |", "/opt/benivo/Data"},
      {5, "/d", "/r", "|userstorage=/s|", "/d"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.flags) + " " + c.defaultFolder);
    EXPECT_EQ(core::ChooseWorkingDirectory(c.type, c.defaultFolder, c.relative, c.flags, kResolve), c.expected);
  }
}

TEST(WorkingFoldersTest, DatabaseFileNames) {
  struct Case {
    const char* name;
    std::int32_t type;
    const char* expected;
  } cases[] = {
      {"My Org/East Side", 0, "my-orgeast-side.bds"},
      {"A|b>c<d:e\"f?g*h;i/j\\k", 0, "abcdefghijk.bds"},
      {"", 0, ".bds"},
      {"", 1, ""},
      {"Big Org", 1, "big-org"},
      {"Big Org", 2, "big-org"},  // only type 0 gets the Jet extension
  };
  for (const auto& c : cases) EXPECT_EQ(core::FixDataStoreName(c.name, c.type), c.expected) << c.name;
}

TEST(WorkingFoldersTest, RowsPerPage) {
  struct Case {
    const char* preference;
    const char* defaultRows;
    const char* maximum;
    std::int32_t expected;
  } cases[] = {
      {"", "", "", 100},     {"8000", "", "", 5000}, {"0", "", "", 100},   {"", "25", "", 25},
      {"40", "25", "", 40},  {"300", "", "200", 200}, {"-5", "", "", 1},   {"50", "", "-3", 1},
      {" 60 ", "", "", 60},  {"40.6", "", "", 41},   {"", "12.4", "", 12},
  };
  for (const auto& c : cases)
    EXPECT_EQ(core::CalculateRowsPerPage(c.preference, c.defaultRows, c.maximum), c.expected)
        << "'" << c.preference << "' '" << c.defaultRows << "' '" << c.maximum << "'";
  EXPECT_THROW(core::CalculateRowsPerPage("ten", "", ""), com::ComError);
  EXPECT_THROW(core::CalculateRowsPerPage("9999999999", "", ""), com::ComError);
}

TEST(WorkingFoldersTest, FileStoreIdentifiers) {
  EXPECT_TRUE(core::IsFileStoreId("0123456789abcdefABCDEF0123456789"));
  for (const char* bad : {"", "0123456789abcdef0123456789abcde", "0123456789abcdef0123456789abcdef0",
                          "../../../../etc/passwd/0123456789a", "0123456789abcdef/123456789abcdef",
                          "{01234567-89AB-CDEF-0123-456789ABCDEF}", "0123456789abcdefg123456789abcdef"})
    EXPECT_FALSE(core::IsFileStoreId(bad)) << bad;
  EXPECT_EQ(core::FileStoreFolder("/data/benivo-file-storage-x", "abcd0123456789abcdef0123456789ab"),
            "/data/benivo-file-storage-x/a/b/c/d/");
}

}  // namespace
}  // namespace benivo::testcore
