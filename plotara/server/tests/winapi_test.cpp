// The WinAPI object and the text helpers behind it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "com/late.h"
#include "com/registry.h"
#include "com/safearray.h"
#include "com/strings.h"
#include "server/ServerClasses.h"
#include "server/measureString.h"
#include "server/winapi.h"
#include "testing/temp_dir.h"

namespace plotara::server::test {
namespace {

using com::Variant;

// Checks the text helpers directly, then the WinAPI object through late-bound calls. Escape and
// Unescape wrap the UTF-16 helpers so that the tables can be written in UTF-8. Both directions
// show up again in the object: lengths are measured on text whose references are resolved, and
// dates come back with their non-ASCII characters written as references.
std::string Escape(const std::string& s) { return com::Utf16ToUtf8(EscapeNonAscii(com::Utf8ToUtf16(s))); }
std::string Unescape(const std::string& s) { return com::Utf16ToUtf8(UnescapeEntities(com::Utf8ToUtf16(s))); }

TEST(MeasureStringTest, EscapingWritesEveryCodeUnitAbove127AsAReference) {
  // Markup characters lie below 128 and stay as they are. A reference has four hex digits, so é,
  // E9, is padded to 00E9.
  const std::pair<const char*, const char*> cases[] = {
      {"Café", "Caf&#x00E9;"},
      {"a<b & \"c\" 'd'>", "a<b & \"c\" 'd'>"},
      {"€", "&#x20AC;"},
      {"😀", "&#xD83D;&#xDE00;"},  // each UTF-16 unit of its own
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(Escape(in), out) << in;
}

TEST(MeasureStringTest, UnescapingResolvesEntitiesAndReferences) {
  // The text is resolved in one pass: "&amp;#65;" becomes "&#65;" and is not read again as "A".
  // The limit is on the value, not on the digit count: nine digits that make 0x41 are accepted,
  // while 2147483648, one past the largest signed 32-bit number, is left alone. Entity names are
  // matched with their case.
  const std::pair<const char*, const char*> cases[] = {
      {"a&amp;b", "a&b"},
      {"&lt;&gt;&apos;&quot;", "<>'\""},
      {"A&#66;C", "ABC"},
      {"A&#x42;C", "ABC"},
      {"A&#X42;C", "ABC"},
      {"AB&#67", "ABC"},
      {"a&#zz;b", "a&#zz;b"},
      {"a&#;b", "a&#;b"},
      {"a&#x;b", "a&#x;b"},
      {"&#x10041;", "A"},  // the low 16 bits
      {"a&#2147483648;b", "a&#2147483648;b"},  // no 32-bit number: left as it was
      {"a&#x100000041;b", "a&#x100000041;b"},
      {"&#x000000041;", "A"},
      {"&amp;#65;", "&#65;"},
      {"x&", "x&"},
      {"&AMP;", "&AMP;"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(Unescape(in), out) << in;
}

TEST(MeasureStringTest, TheFontFollowsTheRequest) {
  const gdi::Font f = CreateTextFont(120, std::string(40, 'F'), true, true);
  // A face name of 40 characters is cut to 31.
  EXPECT_EQ(f.face.size(), 31u);
  EXPECT_EQ(f.height, 120);
  EXPECT_EQ(f.weight, 700);
  EXPECT_TRUE(f.italic);
  EXPECT_EQ(CreateTextFont(10, "Arial", false, false).weight, 400);
}

class WinApiTest : public ::testing::Test {
 protected:
  com::ComPtr<com::IDispatch> api;
  void SetUp() override {
    // SetUp runs before each test, but the static's initialiser runs once, so the classes are
    // registered a single time for this fixture.
    static const bool registered = [] {
      RegisterChartServerClasses(com::ClassRegistry::Instance());
      return true;
    }();
    (void)registered;
    api = com::CreateObject(kWinApiProgId);
  }
  std::int32_t Width(const std::string& text, bool bold = false) {
    return com::Call(api, "GetTextLength", text, 20, "Arial", bold, false).ToInt32();
  }
};

TEST_F(WinApiTest, TextLengthsMeasureTheResolvedText) {
  // Widths are compared with each other, not with fixed numbers, so the table does not depend on
  // the metrics of the installed font.
  const std::pair<const char*, const char*> same[] = {
      {"a&amp;b", "a&b"}, {"A&#66;C", "ABC"}, {"A&#x42;C", "ABC"}, {"AB&#67", "ABC"}};
  for (const auto& [escaped, plain] : same) EXPECT_EQ(Width(escaped), Width(plain)) << escaped;
  // A reference that cannot be read is measured as the literal text it is.
  EXPECT_GT(Width("a&#zz;b"), Width("ab"));
  EXPECT_GT(Width("Heading", true), Width("Heading", false));
  EXPECT_GT(Width("WWWW"), Width("iiii"));
  EXPECT_GT(Width("東京"), 0);  // no character is lost on the way
  EXPECT_EQ(Width(""), 0);
  // The width follows the height passed in.
  const auto small = com::Call(api, "GetTextLength", "Donations", 10, "Arial", false, false).ToInt32();
  const auto large = com::Call(api, "GetTextLength", "Donations", 100, "Arial", false, false).ToInt32();
  // Widths are whole numbers, so rounding at the small height is multiplied by ten. A width of 50
  // at height 10 allows 450 to 550 at height 100.
  EXPECT_NEAR(large, small * 10, small);
}

TEST_F(WinApiTest, DatesAndTimesComeBackWithReferencesForNonAscii) {
  // The order is year, month, weekday, day, hour, minute, second, millisecond. The weekday given
  // is 0, yet Tuesday is expected below, so the name follows from the date. The ninth element has
  // no effect on the results.
  const Variant march(com::SafeArray::FromVector({Variant(2024), Variant(3), Variant(0), Variant(5),
                                                  Variant(19), Variant(4), Variant(9), Variant(0), Variant(99)}));
  struct Case {
    const char* member;
    std::int32_t locale;
    const char* format;
    const char* expected;
  };
  const Case cases[] = {
      {"GetDateFormat", 0x0407, "d. MMMM yyyy", "5. M&#x00E4;rz 2024"},
      {"GetDateFormat", 0x040C, "dddd d MMMM", "mardi 5 mars"},
      {"GetDateFormat", 0x0409, "dddd, MMMM d, yyyy", "Tuesday, March 5, 2024"},
      {"GetTimeFormat", 0x0409, "hh:mm:ss tt", "07:04:09 PM"},
      {"GetTimeFormat", 0x0407, "HH:mm", "19:04"},
      // An empty picture is passed as one: it formats as the empty text.
      {"GetDateFormat", 0x0409, "", ""},
      {"GetTimeFormat", 0x0409, "", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(com::Call(api, c.member, c.locale, 0, march, c.format).RawString(), c.expected) << c.format;
  // Anything but an array: the current time.
  EXPECT_EQ(com::Call(api, "GetDateFormat", 0x0409, 0, Variant(), "yyyy").RawString().size(), 4u);
  // A lower bound other than 0 is read from.
  const Variant fromOne(com::SafeArray::FromVector({Variant(1999), Variant(12), Variant(0), Variant(31)}, 1));
  // The array stops after the day, so the time parts may be left out.
  EXPECT_EQ(com::Call(api, "GetDateFormat", 0x0409, 0, fromOne, "yyyy-MM-dd").RawString(), "1999-12-31");
  // A locale the system does not know fails with the object's source, and so does an empty
  // array: it is a time, of year 0. A time element that is no number is a conversion that
  // cannot be made, E_UNEXPECTED.
  const Variant notANumber(com::SafeArray::FromVector({Variant("year"), Variant(3)}));
  const struct {
    std::int32_t locale;
    Variant time;
    com::HRESULT hr;
  } failures[] = {{0x7777, march, com::E_INVALIDARG},
                  {0x0409, Variant(com::SafeArray(com::VT_VARIANT, {{0, 0}})), com::E_INVALIDARG},  // year 0
                  {0x0409, notANumber, com::E_UNEXPECTED}};
  for (const auto& f : failures) {
    try {
      com::Call(api, "GetDateFormat", f.locale, 0, f.time, "d");
      // Reached only when the call did not throw, which would otherwise pass unnoticed.
      ADD_FAILURE() << f.locale;
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.source(), "plotara.WinAPI");
      EXPECT_EQ(e.hr(), f.hr) << f.locale;
    }
  }
}

TEST_F(WinApiTest, ProfileStringsComeFromTheUsersWinIni) {
  testing_support::TempDir home;
  // Points the profile lookup at the temporary folder, so the settings of whoever runs the test
  // play no part.
  setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
  // Asked before the file exists, so the default comes back.
  EXPECT_EQ(com::Call(api, "GetProfileString", "intl", "sCountry", "fallback").RawString(), "fallback");
  std::filesystem::create_directories(home / "benivo");
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before the next lookup.
  std::ofstream(home / "benivo" / "win.ini") << "[intl]\nsCountry=Österreich\nlong=" << std::string(300, 'x') << "\n";
  // Section and key are found whatever their case, and the value comes back as plain text, without
  // references.
  EXPECT_EQ(com::Call(api, "GetProfileString", "Intl", "SCOUNTRY", "").RawString(), "Österreich");
  EXPECT_EQ(com::Call(api, "GetProfileString", "intl", "missing", "").RawString(), "");
  // A value of 300 characters is cut to 254.
  EXPECT_EQ(com::Call(api, "GetProfileString", "intl", "long", "").RawString().size(), 254u);
  // The variable belongs to the whole process and would otherwise still name the deleted folder in
  // later tests.
  unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace plotara::server::test
