// INI files through the profile functions: lookup rules, buffers, lists, writes and encodings.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fixture.h"
#include "win/profile.h"

namespace win::test {
namespace {

// Writes INI text into a new temporary folder, calls the profile functions on it and compares
// their answers or the bytes left in the file. Write and Read use binary mode, so line ends and
// cp1252 bytes are seen just as they lie on disk. Most lookups run as tables of input and expected
// answer. The last test passes no file name and reaches the user's profile through
// XDG_CONFIG_HOME, which it puts back at the end.
class ProfileTest : public ::testing::Test {
 protected:
  TempFolder folder;
  // Initialized from folder, so it must stay declared after it.
  std::string file = folder.File("quorvane.ini");

  // The stream is a temporary: it replaces the old content and is closed at the end of the
  // statement, so the text is on disk before the next call reads it.
  void Write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
  std::string Read() {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

TEST_F(ProfileTest, ValuesAreFoundWithoutRegardToCaseAndTrimmed) {
  Write("; settings\r\n[Application]\r\nName = Benivo Suite \r\nAppClass=Benivo.Application\r\n"
        "Empty=\r\nQuoted=\"  padded  \"\r\nFormula=a=b=c\r\nBare\r\n[Provider]\r\nId={12}\r\n");
  struct Case {
    const char *section, *key, *def;
    DWORD size;
    std::string expected;
  };
  // A line without "=", such as Bare, counts as a key that is present with an empty value, so its
  // default is not used either.
  const Case cases[] = {
      {"Application", "Name", "", 1024, "Benivo Suite"},
      {"APPLICATION", "appclass", "", 1024, "Benivo.Application"},
      {"Application", "Empty", "dflt", 1024, ""},            // present but empty: not the default
      {"Application", "Quoted", "", 1024, "  padded  "},     // quotes removed, inside kept
      {"Application", "Formula", "", 1024, "a=b=c"},         // the first "=" splits
      {"Application", "Bare", "dflt", 1024, ""},
      {"Application", "Missing", "fallback  ", 1024, "fallback"},  // default loses trailing blanks
      {"Nowhere", "Name", "x", 1024, "x"},
      {"Provider", "Id", "", 1024, "{12}"},
      {"Application", "AppClass", "", 7, "Benivo"},          // a buffer of 7 holds 6
      {"Application", "AppClass", "", 0, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetPrivateProfileString(c.section, c.key, c.def, c.size, file), c.expected)
        << c.section << "/" << c.key << " size " << c.size;
}

TEST_F(ProfileTest, AMissingFileGivesTheDefaultAndEmptyLists) {
  std::string missing = folder.File("none.ini");
  // An empty answer alone could also mean an empty value; the last error tells that the file was
  // missing.
  EXPECT_EQ(GetPrivateProfileString("Application", "Name", "", 1024, missing), "");
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetPrivateProfileString("Application", "Trace", "7", 100, missing), "7");
  EXPECT_EQ(GetPrivateProfileSectionNames(8192, missing), "");
  EXPECT_EQ(GetPrivateProfileSection("Application", 8192, missing), "");
}

TEST_F(ProfileTest, ListsAreNulSeparatedAndCutToTheBufferLessTwo) {
  Write("[A]\nk1=v1\n;comment\nk2 = v2\nflag\n[B]\n[Long]\nx=1\n");
  using namespace std::string_literals;
  struct Case {
    std::string actual, expected;
  };
  // The s suffix keeps the embedded NULs, where a plain literal would end at the first. In full
  // the section names take 9 characters with their NULs; a buffer of 8 has room for 6: A, NUL, B,
  // NUL, L, o. Without a key name the lookup lists the keys alone, "flag" included though it has
  // no "=".
  const Case cases[] = {
      {GetPrivateProfileSectionNames(8192, file), "A\0B\0Long\0"s},
      {GetPrivateProfileSectionNames(8, file), "A\0B\0Lo"s},  // 8 - 2 characters, then two NULs
      {GetPrivateProfileSection("a", 8192, file), "k1=v1\0k2=v2\0flag\0"s},
      {GetPrivateProfileSection("B", 8192, file), ""s},
      {GetPrivateProfileString("A", std::nullopt, "", 8192, file), "k1\0k2\0flag\0"s},
      {GetPrivateProfileString(std::nullopt, std::nullopt, "", 1, file), ""s},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST_F(ProfileTest, IntegersReadTheLeadingDigits) {
  Write("[T]\nmask=4294967295\nneg=-1\nlead=12abc\nword=abc\nempty=\n");
  struct Case {
    const char* key;
    UINT expected;
  };
  // -1 wraps round to 0xFFFFFFFF, 12abc stops at 12, and abc has no digits and gives 0. An empty
  // value gives the default 99, unlike the string lookup, which answers the empty value.
  const Case cases[] = {{"mask", 0xFFFFFFFFu}, {"neg", 0xFFFFFFFFu}, {"lead", 12},
                        {"word", 0},          {"empty", 99},        {"missing", 99}};
  for (const auto& c : cases) EXPECT_EQ(GetPrivateProfileInt("T", c.key, 99, file), c.expected) << c.key;
}

TEST_F(ProfileTest, WritesReplaceInPlaceAddMissingSectionsAndDelete) {
  Write("; keep me\r\n[Application]\r\nName=Old\r\nVersion=1.0\r\n\r\n[Other]\r\nx=1\r\n");
  EXPECT_TRUE(WritePrivateProfileString("application", "VERSION", "2.5", file));
  EXPECT_TRUE(WritePrivateProfileString("Application", "Flags", "debug", file));
  EXPECT_TRUE(WritePrivateProfileString("Provider", "Server", "db01", file));
  // No value deletes the key; no key, as in the next call, deletes the section with its heading.
  EXPECT_TRUE(WritePrivateProfileString("Application", "Name", std::nullopt, file));
  EXPECT_TRUE(WritePrivateProfileString("Other", std::nullopt, std::nullopt, file));
  // Version keeps the spelling it had in the file, although it was written as VERSION. Flags goes
  // in after the last entry and before the blank line, and the new section goes to the end with
  // the file's own CRLF line ends.
  EXPECT_EQ(Read(),
            "; keep me\r\n[Application]\r\nVersion=2.5\r\nFlags=debug\r\n\r\n"
            "[Provider]\r\nServer=db01\r\n");
}

TEST_F(ProfileTest, AFileIsCreatedButNotItsFolder) {
  EXPECT_TRUE(WritePrivateProfileString("identity", "name", "Main Identity", file));
  EXPECT_EQ(GetPrivateProfileString("identity", "name", "", 500, file), "Main Identity");
  // The missing parent folders are not made, so the write fails.
  EXPECT_FALSE(WritePrivateProfileString("identity", "name", "x", folder.File("no/such/identity.ini")));
}

TEST_F(ProfileTest, BackslashPathsAndAnsiFilesWork) {
  Write("[Donor]\nCity=Z\xFCrich\n");  // cp1252, not UTF-8
  std::string windowsStyle = folder.Path() + "\\quorvane.ini";
  // Values come out as UTF-8 whatever the file holds: the single byte FC is answered as C3 BC.
  EXPECT_EQ(GetPrivateProfileString("Donor", "City", "", 100, windowsStyle), "Z\u00FCrich");
  EXPECT_TRUE(WritePrivateProfileString("Donor", "Country", "\u00D6sterreich", windowsStyle));
  EXPECT_EQ(Read(), "[Donor]\nCity=Z\xFCrich\nCountry=\xD6sterreich\n");  // stays cp1252
}

TEST_F(ProfileTest, WriteSectionReplacesAllEntries) {
  Write("[S]\na=1\nb=2\n[T]\nc=3\n");
  using namespace std::string_literals;
  // The section's old entries a and b go, not just the keys named in the list; section T is left
  // as it was.
  EXPECT_TRUE(WritePrivateProfileSection("s", "x=9\0y=8\0"s, file));
  EXPECT_EQ(GetPrivateProfileSection("S", 100, file), "x=9\0y=8\0"s);
  EXPECT_EQ(GetPrivateProfileString("T", "c", "", 10, file), "3");
  // Given no list, the call removes the heading too, so S is gone from the section names.
  EXPECT_TRUE(WritePrivateProfileSection("S", std::nullopt, file));
  EXPECT_EQ(GetPrivateProfileSectionNames(100, file), "T\0"s);
}

TEST_F(ProfileTest, TheUsersProfileIsWinIniInTheConfigurationFolder) {
  const char* old = std::getenv("XDG_CONFIG_HOME");
  // Copied now, because the setenv below may invalidate the pointer getenv returned.
  const std::string saved = old ? old : "";
  setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);
  EXPECT_EQ(ProfileFileName(), folder.Path() + "/benivo/win.ini");
  EXPECT_EQ(GetProfileString("intl", "sCountry", "none", 255), "none");  // no file yet
  std::filesystem::create_directories(folder.Path() + "/benivo");
  std::ofstream(ProfileFileName()) << "[intl]\nsCountry=Deutschland\n";
  // The earlier miss is not remembered: the file is found as soon as it exists.
  EXPECT_EQ(GetProfileString("Intl", "SCOUNTRY", "none", 255), "Deutschland");
  EXPECT_EQ(GetProfileString("intl", "sDecimal", "none", 255), "none");
  // From here old only tells whether the variable was set at all; a variable that was unset must
  // be removed again, not set to an empty string.
  if (old) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace win::test
