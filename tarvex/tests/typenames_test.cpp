// The keyword parsers, the literal forms and the value conversions.
#include <gtest/gtest.h>

#include "com/convert.h"
#include "com/error.h"
#include "tarvex/TypeNames.h"

namespace tarvex {
namespace {

// Letter case is ignored but blanks are not trimmed: " INTEGER" with its leading space yields 0. A
// result of 0 is not proof of an unknown word, since "update" as a field action gives 0 just as
// "ADD" does, so the same word has to be read with its own parser's numbering.
TEST(TypeNames, KeywordsParseInAnyLetterCase) {
  struct Case {
    // A plain function pointer lets the four parsers that share this signature run from one table.
    // ParseDatabaseType returns a variant and so has its own test.
    std::int16_t (*parse)(std::string_view);
    const char* text;
    std::int16_t expected;
  } cases[] = {
      {ParseTypeName, "signle", 4},        {ParseTypeName, "SINGLE", 0},     {ParseTypeName, "Memo", 201},
      {ParseTypeName, "bool", 11},         {ParseTypeName, "EMPTY", -1},     {ParseTypeName, "", 0},
      {ParseTypeName, "dbTimeStamp", 135}, {ParseTypeName, " INTEGER", 0},
      {ParseFieldAction, "update", 0},     {ParseFieldAction, "OVERWRITE", 2}, {ParseFieldAction, "ADD", 0},
      {ParseFieldAction, "Persist", 1},    {ParseConditionAction, "add", 1}, {ParseConditionAction, "UPDATE", 2},
      {ParseConditionAction, "PERSIST", 0}, {ParseParserType, "fullname", 3}, {ParseParserType, "Address", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(c.parse(c.text), c.expected) << c.text;
}

TEST(TypeNames, DatabaseTypesAreSmallIntegersOrEmpty) {
  struct Case {
    const char* text;
    // The 0 only marks a row for the IsEmpty branch; the parser is not expected to return the
    // number 0.
    int expected;  // 0: the empty value
  } cases[] = {{"mssql", 2}, {"OutLook", 4}, {"Excel", 3}, {"access", 1}, {"ORACLE", 0}, {"", 0}};
  for (const auto& c : cases) {
    auto type = ParseDatabaseType(c.text);
    if (c.expected == 0) {
      EXPECT_TRUE(type.IsEmpty()) << c.text;
    } else {
      // The stored type is checked apart from the number, because comparing ToInt16 alone would
      // not show a value held in another numeric type.
      EXPECT_EQ(type.vt(), com::VT_I2) << c.text;
      EXPECT_EQ(type.ToInt16(), c.expected) << c.text;
    }
  }
}

TEST(TypeNames, AnUnknownParserKindFailsKeepingItsLetterCase) {
  try {
    ParseParserType("Phone");
    // Reached only when nothing was thrown. Both checks sit in the handler, so without this a
    // parser that returned normally would pass.
    FAIL();
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 1);
    EXPECT_EQ(e.description(), "--> Parser: Phone not implemented. <--");
  }
}

// A value goes in bare, or between # marks, only if its whole text fits the data type; otherwise
// it becomes quoted text with inner quotes doubled. So "42" stays 42, but "4 2" becomes '4 2'.
// "1#1" holds the date delimiter itself and falls back to quotes. With dbType 4 or 0 the result is
// empty text, even for a valid number.
TEST(TypeNames, LiteralsStayOneLiteralWhateverTheValueHolds) {
  struct Case {
    const char* value;
    std::int16_t dataType, dbType;
    const char* expected;
  } cases[] = {
      {"O'Brien", 200, 1, "'O''Brien'"},
      {"2/23/2012", 7, 1, "#2/23/2012#"},
      {"2/23/2012", 7, 2, "'2/23/2012'"},
      {"2/23/2012", 7, 3, "#2/23/2012#"},
      {"1#1", 7, 1, "'1#1'"},
      {"x' OR 1=1 --", 7, 2, "'x'' OR 1=1 --'"},
      {"42", 3, 1, "42"},
      {"-4.5e3", 5, 2, "-4.5e3"},
      {"TRUE", 11, 1, "TRUE"},
      {"True", 11, 2, "1"},
      {"false", 11, 2, "0"},
      {"1; DROP TABLE tblDonor", 3, 1, "'1; DROP TABLE tblDonor'"},
      {"4 2", 3, 2, "'4 2'"},
      {"1.2.3", 5, 1, "'1.2.3'"},
      {"", 3, 1, "''"},
      {"anything", 200, 4, ""},
      {"42", 3, 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatSqlValue(c.value, c.dataType, c.dbType), c.expected) << c.value;
  // Each of the two quotes is doubled, making four, and the enclosing pair brings the total to
  // six.
  EXPECT_EQ(QuoteText("''", "'"), "''''''");
  EXPECT_EQ(QuoteText("", "'"), "''");
}

// A date enters a literal as the language writes it in the US form, whatever the regional
// settings say: the date alone at midnight, with the time of day in the 12-hour clock otherwise.
TEST(TypeNames, DatesBecomeUsFormLiteralText) {
  // Day order, separator and clock all differ from the expected texts, so a regional setting that
  // leaked into the result would show.
  com::RegionalSettings dayFirst;
  dayFirst.dateOrder = "DMY";
  dayFirst.dateSeparator = ".";
  dayFirst.twelveHourClock = false;
  // Stays in force to the end of the test, which lets the check after the loop see whether
  // LiteralText left the settings changed.
  com::ScopedRegional regional(dayFirst);
  struct Case {
    int hour, minute, second;
    const char* text;
  } cases[] = {
      {14, 5, 9, "2/23/2012 2:05:09 PM"},
      {9, 30, 0, "2/23/2012 9:30:00 AM"},
      {0, 0, 0, "2/23/2012"},
  };
  for (const auto& c : cases) {
    com::DateParts parts;
    parts.year = 2012, parts.month = 2, parts.day = 23, parts.hour = c.hour, parts.minute = c.minute,
    parts.second = c.second;
    double days = 0;
    ASSERT_TRUE(com::DateFromParts(parts, days));
    EXPECT_EQ(LiteralText(com::Variant::FromDate(days)), c.text);
    // The text must also be recognised as a date by FormatSqlValue; if it were not, it would come
    // back in single quotes instead of # marks.
    EXPECT_EQ(FormatSqlValue(LiteralText(com::Variant::FromDate(days)), 7, 1), std::string("#") + c.text + "#");
  }
  EXPECT_EQ(com::Regional().dateOrder, "DMY");  // the caller's settings are back
  EXPECT_EQ(LiteralText(com::Variant::Null()), "");
  EXPECT_EQ(LiteralText(com::Variant(std::int32_t{7})), "7");
}

TEST(TypeNames, ConvertTestValueByKind) {
  com::Variant unset;
  auto zero = ConvertTestValue(unset, 3);
  EXPECT_EQ(unset.ToString(), "");  // the caller's variable became the empty text
  // The zero made from empty text is a VT_I2, whereas the text "12" converted to the same type 3
  // below gives a VT_I4.
  EXPECT_EQ(zero.vt(), com::VT_I2);
  EXPECT_EQ(zero.ToInt32(), 0);
  // Empty text has a different outcome by type: false for 11, Null for 200, and the zero above for
  // 3.
  com::Variant empty(std::string{});
  EXPECT_FALSE(ConvertTestValue(empty, 11).ToBool());
  EXPECT_EQ(ConvertTestValue(empty, 11).vt(), com::VT_BOOL);
  EXPECT_TRUE(ConvertTestValue(empty, 200).IsNull());
  com::Variant yes(std::string("yes"));
  EXPECT_TRUE(ConvertTestValue(yes, 11).ToBool());
  com::Variant twelve(std::string("12"));
  auto d = ConvertTestValue(twelve, 5);
  EXPECT_EQ(d.vt(), com::VT_R8);
  EXPECT_EQ(d.ToDouble(), 12.0);
  EXPECT_EQ(ConvertTestValue(twelve, 3).vt(), com::VT_I4);
  com::Variant word(std::string("many"));
  // The same word fails for a numeric type and passes through unchanged for type 200.
  EXPECT_THROW(ConvertTestValue(word, 3), com::ComError);
  EXPECT_EQ(ConvertTestValue(word, 200).ToString(), "many");
}

// A number's text is refused when a thousands mark stands elsewhere than between groups of
// three digits of its whole part: "2,5" is no amount (the language's conversion reads it as
// 25). A source's text reads in the regional form, a map's in the US form on every machine.
TEST(TypeNames, ANumbersTextWithAThousandsMarkOutOfPlaceIsRefused) {
  com::RegionalSettings decimalComma;
  // Plain and currency separators are set together because every row is also converted as
  // currency.
  decimalComma.decimalSeparator = decimalComma.currencyDecimalSeparator = ",";
  decimalComma.thousandsSeparator = decimalComma.currencyThousandsSeparator = " ";
  const com::RegionalSettings us;
  constexpr std::int16_t kInteger = 3, kSingle = 4, kDouble = 5, kCurrency = 6, kDecimal = 14;
  // A marker compared exactly, so no row may use -999 as a real expected amount.
  constexpr double kRefused = -999;
  const struct {
    const com::RegionalSettings& settings;
    TextForm form;
    const char* text;
    double value;  // kRefused: a conversion failure
  } cases[] = {
      {us, TextForm::regional, "2,5", kRefused},
      {us, TextForm::regional, "2,50", kRefused},
      {us, TextForm::regional, "1,2345", kRefused},
      {us, TextForm::regional, "1234,567", kRefused},
      {us, TextForm::regional, "12,34,567", kRefused},
      {us, TextForm::regional, "1,234.5,6", kRefused},
      {us, TextForm::regional, "1,234.50", 1234.5},
      {us, TextForm::regional, "$12,345,678", 12345678},
      {us, TextForm::regional, "25", 25},
      {us, TextForm::regional, "-3.5", -3.5},
      {us, TextForm::regional, "(12.00)", -12},
      {decimalComma, TextForm::regional, "1 234,50", 1234.5},
      {decimalComma, TextForm::regional, "2,5", 2.5},
      {decimalComma, TextForm::regional, "12 34,5", kRefused},
      {decimalComma, TextForm::map, "1,234.5", 1234.5},
      {decimalComma, TextForm::map, "2,5", kRefused},
  };
  for (const auto& c : cases) {
    // Lives for one row only. The map rows run under the decimal comma settings, which shows that
    // their US reading does not depend on the settings in force.
    com::ScopedRegional regional(c.settings);
    for (const std::int16_t type : {kInteger, kSingle, kDouble, kCurrency, kDecimal}) {
      SCOPED_TRACE(std::string(c.text) + " as type " + std::to_string(type));
      const com::Variant text{std::string(c.text)};
      // ConvertTestValue may change the variable it is given, so it works on a copy and the source
      // text stays intact for ConvertValue.
      com::Variant test = text;
      if (c.value == kRefused) {
        EXPECT_THROW(ConvertValue(text, type, c.form), com::ComError);
        EXPECT_THROW(ConvertTestValue(test, type, c.form), com::ComError);
      } else if (type == kInteger) {
        // Halves go to the even neighbour: 1234.5 becomes 1234, 2.5 becomes 2 and -3.5 becomes -4.
        EXPECT_EQ(ConvertValue(text, type, c.form).ToDouble(), com::RoundHalfEven(c.value));
      } else {
        // Both sides are narrowed to float because one of the types holds single precision only;
        // 12345678 is below 2^24 and so survives the narrowing exactly.
        EXPECT_FLOAT_EQ(static_cast<float>(ConvertValue(text, type, c.form).ToDouble()), static_cast<float>(c.value));
        EXPECT_FLOAT_EQ(static_cast<float>(ConvertTestValue(test, type, c.form).ToDouble()), static_cast<float>(c.value));
      }
    }
  }
  // A number that is not text converts as it always did.
  EXPECT_EQ(ConvertValue(com::Variant(2.5), kCurrency).ToDouble(), 2.5);
}

}  // namespace
}  // namespace tarvex
