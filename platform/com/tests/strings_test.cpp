// Text at the boundaries: UTF-8/UTF-16/UTF-16LE/Windows-1252 conversion with replacement of
// bad input, counting and cutting in UTF-16 units, case mapping and comparison without case.
#include <gtest/gtest.h>

#include <algorithm>
#include <unordered_set>

#include "com/fold.h"
#include "com/strings.h"
#include "testing/case_map_names.h"

namespace com {
namespace {

// U+20AC (3 bytes), U+1D11E (4 bytes, a surrogate pair in UTF-16).
constexpr const char* kEuro = "\xE2\x82\xAC";
constexpr const char* kClef = "\xF0\x9D\x84\x9E";
constexpr const char* kFffd = "\xEF\xBF\xBD";

TEST(StringsTest, Utf8AndUtf16RoundTrip) {
  const std::string text = std::string("a") + kEuro + kClef + "\xC3\xA9";
  const std::u16string units = Utf8ToUtf16(text);
  EXPECT_EQ(units, (std::u16string{u'a', 0x20AC, 0xD834, 0xDD1E, 0xE9}));
  EXPECT_EQ(Utf16ToUtf8(units), text);
  EXPECT_EQ(Utf16LeBytesToUtf8(Utf8ToUtf16LeBytes(text)), text);
  EXPECT_EQ(Utf8ToUtf16LeBytes(std::string("A") + kEuro), std::string("A\0\xAC\x20", 4));
}

TEST(StringsTest, BadInputBecomesReplacementCharacters) {
  struct Case {
    std::string utf8;
    std::u16string expected;
  };
  const Case cases[] = {
      {"\xFF" "a", u"\uFFFDa"},
      {"\xE2\x82", u"\uFFFD\uFFFD"},          // truncated sequence
      {"\xC0\xAF", u"\uFFFD\uFFFD"},          // overlong '/'
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"a\x80z", u"a\uFFFDz"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToUtf16(c.utf8), c.expected) << c.utf8;
  EXPECT_EQ(Utf16ToUtf8(std::u16string{0xD800, u'x'}), std::string(kFffd) + "x");
  EXPECT_EQ(Utf16ToUtf8(std::u16string{0xDC00}), kFffd);
  EXPECT_EQ(Utf16LeBytesToUtf8(std::string("A\0B", 3)), std::string("A") + kFffd);
}

TEST(StringsTest, Windows1252) {
  struct Case {
    std::string utf8;
    std::string cp1252;
  };
  const Case cases[] = {
      {kEuro, "\x80"},
      {"\xC5\xB8", "\x9F"},            // Ÿ
      {"\xE2\x80\x9C" "q\xE2\x80\x9D", "\x93q\x94"},
      {"\xC3\xA9t\xC3\xA9", "\xE9t\xE9"},
      {"\xC2\x81", "\x81"},            // an unassigned byte keeps its C1 control
      {"\xE4\xB8\xAD", "?"},           // not in the code page
      {kClef, "?"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
  std::string all;
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
  EXPECT_EQ(Cp1252ToUtf8("\x80\x8A\x99"), "\xE2\x82\xAC\xC5\xA0\xE2\x84\xA2");
}

TEST(StringsTest, CountsAndCutsInUtf16Units) {
  const std::string s = std::string("a") + kClef + "b";  // a, pair, b: 4 units
  EXPECT_EQ(Utf16Length(""), 0u);
  EXPECT_EQ(Utf16Length("abc"), 3u);
  EXPECT_EQ(Utf16Length(std::string("\xC3\xA9") + kEuro), 2u);
  EXPECT_EQ(Utf16Length(s), 4u);
  struct Cut {
    std::string got, expected;
  };
  const Cut cuts[] = {
      {Utf16Left(s, 0), ""},
      {Utf16Left(s, 2), "a"},  // would split the pair
      {Utf16Left(s, 3), std::string("a") + kClef},
      {Utf16Left(s, 99), s},
      {Utf16Mid(s, 1, 2), kClef},
      {Utf16Mid(s, 2), "b"},  // a start inside the pair begins after it
      {Utf16Mid(s, 4), ""},
      {Utf16Mid("h\xC3\xA9llo", 1, 3), "\xC3\xA9ll"},
      {Utf16Mid("hello", 10, 2), ""},
  };
  for (const auto& c : cuts) EXPECT_EQ(c.got, c.expected);
}

TEST(StringsTest, CaseMappingCoversEuropeanScripts) {
  struct Case {
    const char* upper;
    const char* lower;
  };
  const Case cases[] = {
      {"HELLO, WORLD 1", "hello, world 1"},
      {"\xC3\x80\xC3\x89\xC3\x8E\xC3\x98", "\xC3\xA0\xC3\xA9\xC3\xAE\xC3\xB8"},                 // ÀÉÎØ
      {"\xC4\x80\xC4\x84\xC5\x81\xC5\x83\xC5\xBD", "\xC4\x81\xC4\x85\xC5\x82\xC5\x84\xC5\xBE"},  // ĀĄŁŃŽ
      {"\xCE\x91\xCE\x92\xCE\x93\xCE\xA3\xCE\x86\xCE\x8F", "\xCE\xB1\xCE\xB2\xCE\xB3\xCF\x83\xCE\xAC\xCF\x8E"},  // ΑΒΓΣΆΏ
      {"\xD0\x94\xD0\x96\xD0\x81\xD0\xAF\xD2\x90", "\xD0\xB4\xD0\xB6\xD1\x91\xD1\x8F\xD2\x91"},  // ДЖЁЯҐ
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToLower(c.upper), c.lower);
    EXPECT_EQ(ToUpper(c.lower), c.upper);
  }
  EXPECT_EQ(ToUpper("\xC3\xBF"), "\xC5\xB8");        // ÿ → Ÿ
  EXPECT_EQ(ToUpper("\xCF\x82"), "\xCE\xA3");        // final sigma
  EXPECT_EQ(ToUpper("\xC3\x9F"), "\xC3\x9F");        // ß has no single upper case letter
  EXPECT_EQ(ToLower("\xC3\x97"), "\xC3\x97");        // × is no letter
  EXPECT_EQ(AsciiLower("ABC\xC3\x80"), "abc\xC3\x80");
}

TEST(StringsTest, FoldingForSearchDropsCaseAndAccents) {
  const std::pair<const char*, const char*> cases[] = {
      {"Müller", "muller"},           {"ŁUKASZ", "lukasz"},       {"Ó Súilleabháin", "o suilleabhain"},
      {"Straße", "strasse"},          {"Æbeltoft", "aebeltoft"},  {"Œuvre", "oeuvre"},
      {"Þór", "thor"},                {"İstanbul", "istanbul"},   {"Dvořák", "dvorak"},
      {"3 × 4 ÷ 2", "3 × 4 ÷ 2"},     {"ΑΒΓ", "αβγ"},             {"", ""},
      {"\xff bad", "\xef\xbf\xbd bad"},  // an invalid byte becomes U+FFFD, as everywhere
      // Every letter loses its case as FoldCase lowers it, beyond Latin-1 and Latin Extended-A too.
      {"\xC8\x98TEFAN", "\xC8\x99tefan"},                          // ȘTEFAN → ștefan
      {"\xC7\x84URI\xC4\x86", "\xC7\x86uric"},                    // ǄURIĆ → ǆuric
      {"NGUY\xE1\xBB\x84N", "nguy\xE1\xBB\x85n"},                // NGUYỄN → nguyễn
      {"\xD4\xB1\xD5\x90\xD4\xB1\xD5\x8F", "\xD5\xA1\xD6\x80\xD5\xA1\xD5\xBF"},  // ԱՐԱՏ → արատ
      {"\xE1\xB2\x9C\xE1\xB2\x98\xE1\xB2\x9C\xE1\xB2\x9D", "\xE1\x83\x9C\xE1\x83\x98\xE1\x83\x9C\xE1\x83\x9D"},  // ᲜᲘᲜᲝ → ნინო
      // A capital whose small letter is in Latin-1 folds as that letter does.
      {"STRA\xE1\xBA\x9E" "E", "strasse"},                          // STRAẞE
      {"\xE2\x84\xAB" "ngstr\xC3\xB6m", "angstrom"},              // Ångström with the ångström sign
  };
  for (const auto& [text, folded] : cases) EXPECT_EQ(com::FoldForSearch(text), folded) << text;
}

// The folded text a search compares: the names a match without regard to case finds fold as the
// typed text does, and the others apart, but where the marks of Latin-1 and Latin Extended-A go
// ("ß" is "ss", so "Straße" and "Strasse" meet).
TEST(StringsTest, FoldingForSearchMeetsTheNamesAMatchWithoutRegardToCaseFinds) {
  namespace names = testing_support::case_map;
  const std::vector<std::pair<std::string, std::vector<int>>> alsoWithoutMarks = {
      {"stra\xC3\x9F" "e", {19}}, {"STRASSE", {17, 18}}};
  for (const names::Match& m : names::kWholeNames) {
    std::vector<int> ids = m.ids;
    for (const auto& [typed, more] : alsoWithoutMarks)
      if (typed == m.typed) ids.insert(ids.end(), more.begin(), more.end());
    for (std::size_t i = 0; i < names::kLastNames.size(); ++i) {
      const bool found = std::find(ids.begin(), ids.end(), static_cast<int>(i + 1)) != ids.end();
      EXPECT_EQ(com::FoldForSearch(names::kLastNames[i]) == com::FoldForSearch(m.typed), found)
          << m.typed << " and " << names::kLastNames[i];
    }
  }
}

// A match without regard to case lowers every letter by Unicode's simple mapping, beyond
// ToLower's blocks too, and keeps the marks; a range in the text order serves only letters that
// the earlier order, in which a file may still be read, folds too.
TEST(StringsTest, CaseFoldingLowersEveryLetterAndTellsWhatTheTextOrderFolds) {
  const struct {
    const char* text;
    const char* folded;
    bool orderFolds;
  } cases[] = {
      {"\xC3\x89MILE \xC3\x85SA", "\xC3\xA9mile \xC3\xA5sa", true},               // ÉMILE ÅSA, Latin-1
      {"\xC5\x81UKASZ", "\xC5\x82ukasz", true},                                    // ŁUKASZ, Latin Extended-A
      {"\xC8\x98TEFAN", "\xC8\x99tefan", false},                                   // ȘTEFAN, Latin Extended-B
      {"NGUY\xE1\xBB\x84N", "nguy\xE1\xBB\x85n", false},                           // NGUYỄN, Latin Extended Additional
      {"\xD4\xB1\xD5\x90\xD4\xB1\xD5\x84", "\xD5\xA1\xD6\x80\xD5\xA1\xD5\xB4", false},  // ԱՐԱՄ, Armenian
      {"\xEF\xBC\xA1\xEF\xBC\xA2", "\xEF\xBD\x81\xEF\xBD\x82", false},             // ＡＢ, full-width
      {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8", false},                             // 𐐀, Deseret (four bytes)
      {"\xC7\x85", "\xC7\x86", false},                                             // ǅ, a title-case digraph
      {"\xC8\x99tefan", "\xC8\x99tefan", false},                                   // its small letter has a capital
      {"\xCE\x91\xCE\x92\xD0\x96", "\xCE\xB1\xCE\xB2\xD0\xB6", true},              // ΑΒЖ, Greek and Cyrillic
      {"\xC4\xB0", "i", true},                                                     // İ: the plain i
      {"\xCE\xA3\xCE\x91\xCE\xA3 \xCF\x83\xCE\xB1\xCF\x82", "\xCF\x83\xCE\xB1\xCF\x83 \xCF\x83\xCE\xB1\xCF\x83", false},  // ΣΑΣ σας: the final sigma is σ
      {"\xE4\xB8\xAD 3 \xC3\x97", "\xE4\xB8\xAD 3 \xC3\x97", true},                // 中 3 ×: no case
      {"", "", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(com::FoldCase(c.text), c.folded) << c.text;
    EXPECT_EQ(com::TextOrderFoldsCase(c.text), c.orderFolds) << c.text;
  }
  // What ToLower folds, FoldCase folds the same way.
  std::string latin;
  for (char32_t c = 0x20; c < 0x180; ++c) latin += Utf16ToUtf8(std::u16string(1, static_cast<char16_t>(c)));
  EXPECT_EQ(com::FoldCase(latin), ToLower(latin));
}

// The databases' and the record sets' text order: the folded letters decide, then the letters
// as they are with case aside (the bare letter first); equal only when the case alone differs.
TEST(StringsTest, TextOrderSortsAMarkedLetterWithItsBareOne) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  const Case cases[] = {
      {"Ó Briain", "o briain", 1},    {"Ó Briain", "O'Brien", -1},  {"Ó Briain", "Zeller", -1},
      {"obama", "OBAMA", 0},          {"Straße", "Strasse", 1},     {"Straße", "Strauss", -1},
      {"Æbelø", "Aebischer", -1},     {"é", "E", 1},                {"", "a", -1},
      {"abc", "ab", 1},               {"Łukasz", "Lukasz", 1},      {"Łukasz", "lukaszy", -1},
  };
  for (const Case& c : cases) {
    const int forward = com::CompareTextOrder(c.a, c.b), backward = com::CompareTextOrder(c.b, c.a);
    EXPECT_EQ((forward > 0) - (forward < 0), c.order) << c.a << " / " << c.b;
    EXPECT_EQ((backward > 0) - (backward < 0), -c.order) << c.b << " / " << c.a;
    const int earlier = com::CompareEarlierTextOrder(c.a, c.b);
    EXPECT_EQ((earlier > 0) - (earlier < 0), c.order) << "earlier order: " << c.a << " / " << c.b;
  }
}

// Every letter loses its case in the text order, as FoldCase folds it: a letter beyond ToLower's
// blocks meets its other case, which the earlier order kept apart; the marks and "ß" still count.
TEST(StringsTest, TextOrderFoldsTheCaseOfEveryLetter) {
  struct Case {
    const char* a;
    const char* b;
    int order, earlier;
  };
  const Case cases[] = {
      {"Ștefan", "ștefan", 0, -1},   {"ȘTEFAN", "ștefan", 0, -1},  {"ǄURO", "ǆuro", 0, -1},  // Latin Extended-B
      {"ǅuro", "ǆuro", 0, -1},       {"Nguyễn", "NGUYỄN", 0, 1},   {"Արամ", "ԱՐԱՄ", 0, 1},   // title case, Vietnamese, Armenian
      {"Ğül", "ğül", 0, 0},          {"Łoś", "ŁOŚ", 0, 0},         {"Øye", "øye", 0, 0},     // in both orders
      {"Σοφία", "σοφία", 0, 0},      {"Дмитрий", "дмитрий", 0, 0}, {"İpek", "ipek", 0, 0},
      {"ß", "ẞ", 0, -1},             {"Straße", "STRASSE", 1, 1},  {"Ștefan", "stefan", 1, 1},  // ẞ is ß; marks count
      {"Ștefan", "Ștefanescu", -1, -1}, {"ștefan", "Șerban", 1, 1},
      {"Σαμαράς", "ΣΑΜΑΡΆΣ", 0, -1},  // the final sigma is σ
  };
  for (const Case& c : cases) {
    const int forward = com::CompareTextOrder(c.a, c.b), backward = com::CompareTextOrder(c.b, c.a);
    EXPECT_EQ((forward > 0) - (forward < 0), c.order) << c.a << " / " << c.b;
    EXPECT_EQ((backward > 0) - (backward < 0), -c.order) << c.b << " / " << c.a;
    EXPECT_EQ(forward == 0, com::FoldCase(c.a) == com::FoldCase(c.b)) << c.a << " / " << c.b;
    const int earlier = com::CompareEarlierTextOrder(c.a, c.b);
    EXPECT_EQ((earlier > 0) - (earlier < 0), c.earlier) << "earlier order: " << c.a << " / " << c.b;
  }
}

TEST(StringsTest, ComparisonWithoutCase) {
  struct Case {
    std::string a, b;
    int order;  // sign of CompareNoCase
  };
  const Case cases[] = {
      {"Name", "NAME", 0},
      {"Name", "Names", -1},
      {"apple", "BANANA", -1},
      {"B", "a", 1},
      {"", "", 0},
      {"a", "", 1},
      {"\xC3\x84rger", "\xC3\xA4RGER", 0},                          // Ärger
      {"\xD0\x9F\xD0\xA0\xD0\x98", "\xD0\xBF\xD1\x80\xD0\xB8", 0},  // ПРИ / при
      {"abc", "abd", -1},
      {"\xC3\xA9", "f", 1},  // é sorts after the ASCII letters
      // Texts across the eight-byte words the word hash reads, ASCII and not.
      {"FK=1234567", "fk=1234567", 0},
      {"Emailservicedatelastupdate", "EMAILSERVICEDATELASTUPDATE", 0},
      {"Donor \xC3\x84rger 12345678", "DONOR \xC3\xA4RGER 12345678", 0},
      {"FK=1234567", "FK=1234568", -1},
      {"ABCDEFGH", "ABCDEFGH\x01", -1},
  };
  NoCaseHash hash;
  for (const auto& c : cases) {
    const int got = CompareNoCase(c.a, c.b);
    EXPECT_EQ((got > 0) - (got < 0), c.order) << c.a << " / " << c.b;
    EXPECT_EQ(EqualsNoCase(c.a, c.b), c.order == 0) << c.a << " / " << c.b;
    if (c.order == 0) {
      EXPECT_EQ(hash(c.a), hash(c.b)) << c.a;
      EXPECT_EQ(NoCaseWordHash(c.a), NoCaseWordHash(c.b)) << c.a;
    } else {
      EXPECT_NE(NoCaseWordHash(c.a), NoCaseWordHash(c.b)) << c.a;
    }
  }
  std::unordered_set<std::string, NoCaseHash, NoCaseEqual> names{"Donor", "\xC3\x89tat"};
  EXPECT_EQ(names.count("DONOR"), 1u);
  EXPECT_EQ(names.count("\xC3\xA9TAT"), 1u);
  EXPECT_EQ(names.count("Donors"), 0u);
}

TEST(StringsTest, BinaryComparisonIsByUtf16Unit) {
  struct Case {
    std::string a, b;
    int order;
  };
  const Case cases[] = {
      {"A", "a", -1},
      {"abc", "abc", 0},
      {"ab", "abc", -1},
      {"b", "abc", 1},
      {"\xC3\xA9", "e", 1},
      // U+FF21 is one unit above the surrogates of U+1D11E, though its code point is lower.
      {"\xEF\xBC\xA1", kClef, 1},
      {std::string("x") + kClef, "x\xEF\xBC\xA1", -1},
  };
  for (const auto& c : cases) {
    const int got = CompareBinary(c.a, c.b);
    EXPECT_EQ((got > 0) - (got < 0), c.order) << c.a << " / " << c.b;
    EXPECT_EQ(Utf8ToUtf16(c.a).compare(Utf8ToUtf16(c.b)) < 0, c.order < 0);
  }
}

TEST(StringsTest, EscapeMarkupAsEachPlaceOfMarkupWantsIt) {
  using A = MarkupEscape::Apostrophe;
  const std::string text = std::string("a<b>&\"c'\r\n\t") + '\x01' + kEuro;
  struct Case {
    MarkupEscape how;
    const char* expected;
  };
  const Case cases[] = {
      {{}, "a&lt;b&gt;&amp;&quot;c&#39;\r\n\t\x01\xE2\x82\xAC"},
      {{.apostrophe = A::Named}, "a&lt;b&gt;&amp;&quot;c&apos;\r\n\t\x01\xE2\x82\xAC"},
      {{.apostrophe = A::Kept, .greaterThan = false}, "a&lt;b>&amp;&quot;c'\r\n\t\x01\xE2\x82\xAC"},
      {{.apostrophe = A::Kept, .whitespaceReferences = true}, "a&lt;b&gt;&amp;&quot;c'&#13;&#10;&#9;\xE2\x82\xAC"},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeMarkup(text, c.how), c.expected);
  EXPECT_EQ(EscapeMarkup(""), "");
}

}  // namespace
}  // namespace com
