// Settings through the preferences object and the default setting provider: reading with
// defaults, round trips through the identity's file, removals that last, the identity section
// that is never written, and blob files that stay inside the identity folder.
#include <filesystem>
#include <fstream>

#include "model/DefaultSettingProvider.h"
#include "SettingsTestSupport.h"
#include "com/safearray.h"

namespace quorvane::testing {
namespace {

using SettingsTest = SettingsFixture;

// Wraps raw bytes in a variant holding a byte array, the form in which blobs are written and read
// back.
com::Variant Bytes(std::vector<std::uint8_t> bytes) { return com::Variant(com::SafeArray::FromBytes(bytes)); }

TEST_F(SettingsTest, ReadingWithAndWithoutADefault) {
  // The number 12 is stored as the text "12", so the cases below expect text even where the
  // default is a number, a fraction or a Boolean. Without a default, or with an Empty one, a
  // missing setting is Empty.
  com::Put(prefs, "Value", "Grid", "Rows", 12);
  struct Case {
    const char* category;
    const char* name;
    com::Variant defaultValue;
    com::Variant expected;
  } cases[] = {
      {"grid", "ROWS", com::Variant::Missing(), com::Variant("12")},  // stored as text, found in any case
      {"Grid", "Rows", com::Variant(20), com::Variant("12")},         // a stored value beats the default
      {"Grid", "Cols", com::Variant(20), com::Variant("20")},         // the default answers as text
      {"Grid", "Cols", com::Variant(2.5), com::Variant("2.5")},
      {"Grid", "Cols", com::Variant::Missing(), com::Variant()},
      {"Grid", "Cols", com::Variant(), com::Variant()},
      {"Other", "Rows", com::Variant(true), com::Variant("True")},
  };
  for (const Case& c : cases) {
    com::Variant got = com::Get(prefs, "Value", c.category, c.name, c.defaultValue);
    EXPECT_EQ(got.vt(), c.expected.vt()) << c.category << "/" << c.name;
    // An Empty result is fully checked by its type, so the text is compared only where one is
    // expected.
    if (!c.expected.IsEmpty()) {
      EXPECT_EQ(got.ToString(), c.expected.ToString()) << c.category << "/" << c.name;
    }
  }
}

TEST_F(SettingsTest, ValuesThatAreNotTextAreRefusedWithTheirMessage) {
  // Despite its name the variable holds Null, not an array. Null cannot be turned into text, which
  // is what the refusal needs.
  com::Variant array = com::Variant::Null();
  std::string text;
  // Outcome runs the call, gives back its result code and puts the error's text into the second
  // argument.
  EXPECT_EQ(Outcome([&] { com::Put(prefs, "Value", "Grid", "Rows", array); }, &text), com::DISP_E_EXCEPTION);
  EXPECT_EQ(text, "Value must be able to be converted to a string type.");
  EXPECT_TRUE(com::Get(prefs, "Value", "Grid", "Rows").IsEmpty());  // nothing changed
  // Without clearing, the text of the first refusal would still be there and could make the second
  // check pass.
  text.clear();
  // Nothing is stored under this name, so the default would have to be the answer. It must
  // therefore meet the same rule as a stored value.
  EXPECT_EQ(Outcome([&] { com::Get(prefs, "Value", "Grid", "Rows", array); }, &text), com::DISP_E_EXCEPTION);
  EXPECT_EQ(text, "Value must be able to be converted to a string type.");
}

TEST_F(SettingsTest, FlushWritesSectionsAndAReloadReadsThemBack) {
  com::Put(prefs, "Value", "Grid", "Rows", 5);
  // The value contains an equals sign itself, so its line in the file has two. The reload must
  // give all text after the first one back as the value.
  com::Put(prefs, "Value", "Grid", "Title", "Donors = all");
  com::Put(prefs, "Value", "WindowManager", "State", 3);
  EXPECT_EQ(FileValue("Grid", "Rows"), "<none>");  // nothing reaches the file before a flush
  Flush();
  EXPECT_EQ(FileValue("Grid", "Rows"), "5");
  EXPECT_EQ(FileValue("WindowManager", "State"), "3");
  // From here on the values have to come from the file, so the lower-case read below also shows
  // that case is ignored for names read from disk.
  Reload();
  EXPECT_EQ(com::Get(prefs, "Value", "grid", "rows").ToString(), "5");
  EXPECT_EQ(com::Get(prefs, "Value", "Grid", "Title").ToString(), "Donors = all");  // split at the first "="
  EXPECT_TRUE(com::Get(prefs, "Exist").ToBool());
}

TEST_F(SettingsTest, RemovedSettingsStayRemovedAfterAFlushAndReload) {
  com::Put(prefs, "Value", "Grid", "Rows", 5);
  com::Put(prefs, "Value", "Grid", "Cols", 7);
  com::Put(prefs, "Value", "Grid", "Sort", "Name");
  // The first flush and reload bring the three settings in from the file. The removals below must
  // then take effect on disk, not merely drop values that were never written.
  Flush();
  Reload();
  com::Put(prefs, "Value", "Grid", "Rows", com::Variant());  // read from the file, then removed
  com::Put(prefs, "Value", "Grid", "Cols", com::Variant());  // removed, then written again
  com::Put(prefs, "Value", "Grid", "Cols", 9);
  EXPECT_TRUE(com::Get(prefs, "Value", "Grid", "Rows").IsEmpty());
  Flush();
  Reload();
  EXPECT_TRUE(com::Get(prefs, "Value", "Grid", "Rows").IsEmpty());
  EXPECT_EQ(com::Get(prefs, "Value", "Grid", "Cols").ToString(), "9");
  // Sort was not touched after the reload, so its survival shows that a flush drops only what was
  // removed.
  EXPECT_EQ(com::Get(prefs, "Value", "Grid", "Sort").ToString(), "Name");
  EXPECT_EQ(FileValue("Grid", "Rows"), "<none>");
}

TEST_F(SettingsTest, TheIdentitySectionIsReadButNeverWritten) {
  // The write is accepted and can be read back in memory; the flush then leaves it out, and after
  // the reload it is gone.
  com::Put(prefs, "Value", "Identity", "Colour", "blue");
  EXPECT_EQ(com::Get(prefs, "Value", "identity", "name").ToString(), "Main Identity");
  EXPECT_EQ(com::Get(prefs, "Value", "Identity", "Colour").ToString(), "blue");
  // Removing the identity's name must not reach the file either: after the flush the section still
  // holds "Main Identity".
  com::Put(prefs, "Value", "Identity", "name", com::Variant());
  Flush();
  EXPECT_EQ(FileValue("identity", "Colour"), "<none>");
  EXPECT_EQ(FileValue("identity", "name"), "Main Identity");
  Reload();
  EXPECT_TRUE(com::Get(prefs, "Value", "Identity", "Colour").IsEmpty());
}

TEST_F(SettingsTest, ALineWithoutEqualsIsANameWithEmptyText) {
  // Append mode keeps the identity section that the file already has. The stream is a temporary,
  // so it is closed at the end of the statement and the lines are on disk before Reload reads
  // them.
  std::ofstream(CurrentIni(), std::ios::app) << "[Grid]\nFrozen\nRows=4\nRows=8\n";
  Reload();
  com::Variant frozen = com::Get(prefs, "Value", "Grid", "Frozen");
  // The type is what matters here: VT_BSTR with no characters means the setting exists, while an
  // Empty variant would mean it does not.
  EXPECT_EQ(frozen.vt(), com::VT_BSTR);
  EXPECT_EQ(frozen.ToString(), "");
  EXPECT_EQ(com::Get(prefs, "Value", "Grid", "Rows").ToString(), "4");  // the first value wins
}

TEST_F(SettingsTest, BlobsRoundTripAndAnEmptyArrayDeletesTheFile) {
  // The bytes include 0x00 and 0xFF, so treating the data as text that ends at a zero or
  // converting its characters would change the size or content checked below.
  com::Put(prefs, "Blob", "Quorvane", "Notifications", Bytes({0x00, 0x41, 0xFF}));
  // The file is named from category and name, joined by a hyphen and followed by ".dat", inside
  // the identity's folder.
  std::filesystem::path file = std::filesystem::path(CurrentPath()) / "Quorvane-Notifications.dat";
  EXPECT_EQ(std::filesystem::file_size(file), 3u);
  com::Variant back = com::Get(prefs, "Blob", "Quorvane", "Notifications");
  ASSERT_EQ(back.vt(), com::VT_ARRAY | com::VT_UI1);
  EXPECT_EQ(back.RawArray()->bytes(), (std::vector<std::uint8_t>{0x00, 0x41, 0xFF}));
  // A string goes in as its UTF-16 bytes and comes back as the same text.
  com::Put(prefs, "Blob", "Quorvane", "Text", "Grüße");
  EXPECT_EQ(com::Get(prefs, "Blob", "Quorvane", "Text").ToString(), "Grüße");
  com::Put(prefs, "Blob", "Quorvane", "Notifications", Bytes({}));
  EXPECT_FALSE(std::filesystem::exists(file));
  // Reading a blob that has no file gives Empty and raises nothing.
  EXPECT_TRUE(com::Get(prefs, "Blob", "Quorvane", "Notifications").IsEmpty());
  com::Put(prefs, "Blob", "Quorvane", "Other", Bytes({7}));
  com::Call(prefs, "DeleteBlob", "Quorvane", "Other");
  com::Call(prefs, "DeleteBlob", "Quorvane", "Other");  // a missing file is no failure
  EXPECT_TRUE(com::Get(prefs, "Blob", "Quorvane", "Other").IsEmpty());
}

TEST_F(SettingsTest, BlobNamesCannotLeaveTheIdentityFolder) {
  // The separator may sit in the category or in the name and may be either slash. "a/b" climbs
  // nowhere and is refused too, so the rule concerns separators as such, not just "..".
  struct Case {
    const char* category;
    const char* name;
  } cases[] = {{"..", "/../../escaped"}, {"../../escaped", "x"}, {"Grid", "..\\..\\escaped"}, {"a/b", "c"}};
  for (const Case& c : cases) {
    std::string text;
    EXPECT_EQ(Outcome([&] { com::Put(prefs, "Blob", c.category, c.name, Bytes({1})); }, &text), com::DISP_E_EXCEPTION);
    EXPECT_EQ(text, "A blob's category and name must not contain path separators.");
    // Reading and deleting must fail as well, but their exact code is left open; only the write's
    // code and text are fixed.
    EXPECT_NE(Outcome([&] { com::Get(prefs, "Blob", c.category, c.name); }), com::S_OK);
    EXPECT_NE(Outcome([&] { com::Call(prefs, "DeleteBlob", c.category, c.name); }), com::S_OK);
  }
  // The walk covers everything under root_ and looks at whole paths, so a folder or file created
  // by a refused call would be found as well.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root_))
    EXPECT_EQ(entry.path().string().find("escaped"), std::string::npos) << entry.path();
}

TEST(DefaultSettingProviderAlone, BeforeALoadFlushAndBlobsFail) {
  auto provider = com::MakeObject<DefaultSettingProvider>();
  // Error information left on the thread by earlier work would otherwise be taken below as if
  // FlushSettings had set it.
  com::ClearErrorInfo();
  EXPECT_EQ(provider->FlushSettings(), com::DISP_E_EXCEPTION);
  auto info = com::TakeErrorInfo();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->description, "Ini file has not been specified yet");
  EXPECT_EQ(info->source, "Quorvane.SettingProvider");
  com::Variant value;
  // The blob calls answer E_UNEXPECTED directly, unlike the flush, which reports through
  // DISP_E_EXCEPTION with a text and a source.
  EXPECT_EQ(provider->ReadBlob("a", "b", value), com::E_UNEXPECTED);
  EXPECT_EQ(provider->WriteBlob("a", "b", com::Variant(1)), com::E_UNEXPECTED);
  // It starts as true so that the false below must come from Exist, which succeeds even before a
  // load.
  bool exists = true;
  EXPECT_EQ(provider->Exist(exists), com::S_OK);
  EXPECT_FALSE(exists);
}

TEST_F(SettingsTest, IntegerHelpersFallBackToTheirDefault) {
  EXPECT_EQ(WriteIntSetting("WindowManager", "WindowX", -5), com::S_OK);
  // The setting exists but is no number, so the integer read falls back to -1 just as if it were
  // missing.
  com::Put(prefs, "Value", "WindowManager", "WindowY", "not a number");
  struct Case {
    const char* name;
    std::int32_t fallback, expected;
  } cases[] = {{"WindowX", -1, -5}, {"WindowY", -1, -1}, {"WindowWidth", INT32_MIN, INT32_MIN}};
  for (const Case& c : cases) EXPECT_EQ(ReadIntSetting("WindowManager", c.name, c.fallback), c.expected) << c.name;
  // Without a provider a read gives the fallback 3, although -5 was stored earlier. A write
  // answers S_OK but stores nothing, and the preferences object reads Empty.
  Host().settingProvider.reset();
  EXPECT_EQ(ReadIntSetting("WindowManager", "WindowX", 3), 3);
  EXPECT_EQ(WriteIntSetting("WindowManager", "WindowX", 4), com::S_OK);
  EXPECT_TRUE(com::Get(prefs, "Value", "WindowManager", "WindowX").IsEmpty());
}

}  // namespace
}  // namespace quorvane::testing
