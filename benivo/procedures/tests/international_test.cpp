// Locale-neutral conversion: the text written is the same whatever the user's regional
// settings, reading back gives the value, and bad text fails with the 1717 messages.
#include <gtest/gtest.h>

#include <cmath>

#include "com/convert.h"
#include "com/error.h"
#include "host_fixture.h"
#include "procedures/international.h"
#include "procedures/money_text.h"

namespace benivo {
namespace {

using com::Variant;
using testhost::CommaSettings;
using testhost::DateOf;
namespace mi = modInternational;

// Runs the modInternational conversions under the default US settings and under a decimal comma,
// then checks the money and whole-number texts. UseComma changes the shared regional settings that
// the conversions work against, and the change lasts until the base TearDown puts the defaults
// back. Expected failures go through MessageOf, which checks the error's number and source and
// hands its description to the caller. The last two tests stand outside the fixture and hold their
// settings in a ScopedRegional instead.
class International : public testhost::HostTest {
 protected:
  void UseComma() { com::SetRegional(CommaSettings()); }
};

std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), mi::kErrorNumber);
    EXPECT_EQ(e.source(), "");
    return e.description();
  }
  // FAIL cannot be used in a function that returns a value, so the failure is recorded and an
  // empty text returned, which then fails the caller's comparison as well.
  ADD_FAILURE() << "no error";
  return {};
}

TEST_F(International, NumbersWriteAndReadTheSameInEveryLocale) {
  struct Case {
    double value;
    const char* text;
  };
  // 0.1 + 0.2 is slightly more than 0.3 in binary, yet the text is a clean "0.3". Very large and
  // very small values take an exponent of at least two digits.
  const Case cases[] = {{0.5, "0.5"},      {1234.5, "1234.5"}, {-12.25, "-12.25"},  {1e16, "1E+16"},
                        {1.5e-7, "1.5E-07"}, {0.1 + 0.2, "0.3"}, {1234567.0, "1234567"}};
  // The comma pass has to come second, because nothing inside the loop sets the US settings again.
  for (bool comma : {false, true}) {
    if (comma) UseComma();
    for (const Case& c : cases) {
      EXPECT_EQ(mi::DoubleToString(c.value), c.text) << c.value;
      // Compared with a small tolerance, since "0.3" reads back as the double next to 0.1 + 0.2.
      EXPECT_DOUBLE_EQ(mi::USStringToDouble(c.text), c.value) << c.text;
    }
    EXPECT_EQ(com::Regional().decimalSeparator, comma ? "," : ".") << "user's settings restored";
  }
}

TEST_F(International, UsNumberTextDropsGroupingAndCurrency) {
  UseComma();
  // Blank text reads as 0 and is no error. In "$1,234.50" the comma must be taken as grouping
  // although it is the user's decimal sign.
  const std::pair<const char*, double> cases[] = {{"   ", 0}, {"", 0}, {"$1,234.50", 1234.5}, {" -12.5 ", -12.5}};
  for (const auto& [text, value] : cases) EXPECT_DOUBLE_EQ(mi::USStringToDouble(text), value) << text;
  // The inner error's own text is carried in the parentheses, so these expectations fix both the
  // outer wording and the cause.
  EXPECT_EQ(MessageOf([] { mi::DoubleToString(std::nan("")); }),
            "Error converting double to string value (err=Overflow)");
  EXPECT_EQ(MessageOf([] { mi::USStringToDouble("abc"); }),
            "Error converting string to double value (err=Type mismatch)");
}

TEST_F(International, DateTextHasNoLeadingZerosAndRoundsToTheSecond) {
  UseComma();
  // A day has 86400 seconds, so the third row lies 0.6 seconds past 23:59:59. It rounds up to
  // midnight and must carry into the next day. The 1700 row has a negative day count, and its time
  // must still read 14:30.
  const std::pair<double, const char*> cases[] = {
      {DateOf(2024, 1, 5, 9, 7, 3), "1/5/2024 9:7:3"},
      {DateOf(2024, 12, 31), "12/31/2024 0:0:0"},
      {DateOf(2024, 1, 5, 23, 59, 59) + 0.6 / 86400, "1/6/2024 0:0:0"},
      {DateOf(1700, 3, 3, 14, 30, 0), "3/3/1700 14:30:0"},
  };
  for (const auto& [days, text] : cases) EXPECT_EQ(mi::DateTimeToString(com::Date{days}), text);
}

TEST_F(International, UsDateTextReadsMonthFirstWithCarryOver) {
  UseComma();
  // Parts out of range roll over: month 13 of 2024 is January 2025, and day 0 of March 2024 is 29
  // February. Two-digit years split between the centuries, 24 giving 2024 and 30 giving 1930.
  const std::pair<const char*, double> cases[] = {
      {"12-31-2024", DateOf(2024, 12, 31)}, {"13/1/2024", DateOf(2025, 1, 1)},
      {"3/0/2024", DateOf(2024, 2, 29)},    {" 1/5/24 ", DateOf(2024, 1, 5)},
      {"1/5/30", DateOf(1930, 1, 5)},
      // Month 2024 of 1931 carries 168 years and 8 months forward instead of failing.
      {"2024/12/31", DateOf(2099, 8, 12)},
  };
  for (const auto& [text, days] : cases) EXPECT_EQ(mi::USStringToDate(text).days, days) << text;
}

TEST_F(International, BadUsDateTextQuotesTheTextAsPassed) {
  // The leading blank is kept in the message. Two parts instead of three are refused as a format
  // error before any number is read.
  EXPECT_EQ(MessageOf([] { mi::USStringToDate(" 12/31"); }),
            "Error converting string to date value (err=Invalid US date format, date= 12/31)");
  EXPECT_EQ(MessageOf([] { mi::USStringToDate("1/5/2024 10:00"); }),
            "Error converting day, month or year to integer value (err=Type mismatch, date=1/5/2024 10:00)");
  // 99999 does not fit a 16-bit integer and fails as a number. The 10000 below does fit, but lies
  // past year 9999, so it fails later, when the date is built.
  EXPECT_EQ(MessageOf([] { mi::USStringToDate("1/1/99999"); }),
            "Error converting day, month or year to integer value (err=Overflow, date=1/1/99999)");
  EXPECT_EQ(MessageOf([] { mi::USStringToDate("1/1/10000"); }),
            "Error creating date value (err=Invalid procedure call or argument, date=1/1/10000)");
}

TEST_F(International, XmlInValueByLocaleAndType) {
  struct Case {
    bool comma;
    Variant value, defaultValue, type, expected;
  };
  const Variant none = Variant::Missing();
  // In the US settings "5" with type 3 stays text, while the comma settings turn "42" into a
  // 32-bit integer; type 7 gives a date in both. Text that does not convert gives the default.
  // Currency keeps four decimals, so 12.34567 becomes 12.3457, held as 123457.
  const Case cases[] = {
      {false, Variant(""), Variant(5), none, Variant(5)},
      {false, Variant::Null(), none, none, Variant("")},
      {true, Variant("abc"), Variant(0), Variant(5), Variant(0)},
      {true, Variant("7"), Variant("d"), Variant(17), Variant("d")},
      {true, Variant("1,234.5"), none, Variant(5), Variant(1234.5)},
      {true, Variant("45293.5"), none, Variant(7), Variant(com::Date{DateOf(2024, 1, 2, 12)})},
      // A value that already is a date comes back as itself, not as the default.
      {true, Variant(com::Date{DateOf(2024, 1, 2)}), Variant("d"), Variant(7), Variant(com::Date{DateOf(2024, 1, 2)})},
      {true, Variant("12.34567"), none, Variant(6), Variant(com::Currency{123457})},
      {true, Variant("42"), none, Variant(3), Variant(std::int32_t{42})},
      {true, Variant("0"), none, Variant(11), Variant(false)},
      {false, Variant("5"), none, Variant(3), Variant("5")},
      {false, Variant("45293"), none, Variant(7), Variant(com::Date{DateOf(2024, 1, 2)})},
      {false, Variant("1/2/2024"), none, Variant(7), Variant(com::Date{DateOf(2024, 1, 2)})},
      {false, Variant("x"), none, none, Variant("x")},
  };
  for (const Case& c : cases) {
    // Set for each row in both directions, or a comma row would leave its settings to the US row
    // after it.
    com::SetRegional(c.comma ? CommaSettings() : com::RegionalSettings{});
    Variant got = mi::GetXMLInValue(c.value, c.defaultValue, c.type);
    SCOPED_TRACE(c.value.ToDisplayString() + " type " + c.type.ToDisplayString());
    // The type is checked by itself, because a row may expect text that looks like a number to
    // stay text.
    EXPECT_EQ(got.vt(), c.expected.vt());
    EXPECT_EQ(com::VarCompare(got, c.expected), com::VARCMP_EQ);
  }
}

TEST_F(International, XmlOutValueWritesDayNumbersAndPointDecimals) {
  const Variant jan2 = Variant(com::Date{DateOf(2024, 1, 2)});
  // A date turns into its day number even in the US settings, where the plain number two lines
  // down passes unchanged.
  EXPECT_EQ(mi::GetXMLOutValue(jan2, 7).vt(), com::VT_R8);
  EXPECT_EQ(mi::GetXMLOutValue(jan2, 7).ToDouble(), 45293);
  EXPECT_EQ(mi::GetXMLOutValue(Variant(0.25), 5).vt(), com::VT_R8);  // unchanged in the US
  UseComma();
  EXPECT_EQ(mi::GetXMLOutValue(jan2, 7).ToString(), "45293");
  EXPECT_EQ(mi::GetXMLOutValue(Variant(0.25), 5).ToString(), "0.25");
  // Without a type the number is left as a double, and text that is no number passes through as it
  // came.
  EXPECT_EQ(mi::GetXMLOutValue(Variant(0.25)).vt(), com::VT_R8);
  EXPECT_EQ(mi::GetXMLOutValue(Variant("abc"), 5).ToString(), "abc");
  // What is written reads back as the same value.
  EXPECT_EQ(mi::GetXMLInValue(mi::GetXMLOutValue(jan2, 7), Variant::Missing(), 7).ToDate().days, 45293);
}

TEST_F(International, UsLocaleFollowsTheRegionalSettings) {
  EXPECT_TRUE(mi::IsUSLocale());
  UseComma();
  EXPECT_FALSE(mi::IsUSLocale());
  // Code 14 answers with the decimal separator, here the comma just set.
  EXPECT_EQ(mi::GetLocaleString(14), ",");
}

}  // namespace
}  // namespace benivo

namespace {

// Money texts put the symbol where the regional settings' currency pattern says.
TEST(MoneyText, FollowsTheRegionalCurrencyPattern) {
  // Currency counts ten-thousandths, so 12505000 is 1,250.50.
  const struct {
    int pattern;
    const char* text;
  } cases[] = {{0, "$1,250.50"}, {1, "1,250.50$"}, {2, "$ 1,250.50"}, {3, "1,250.50 $"}};
  for (const auto& c : cases) {
    com::RegionalSettings r;
    r.currencyPattern = c.pattern;
    com::ScopedRegional scope(r);
    EXPECT_EQ(benivo::MoneyText(com::Currency{12505000}), c.text) << c.pattern;
  }
  // The loop's scope has ended, so the default settings apply again; they put a negative amount in
  // parentheses.
  EXPECT_EQ(benivo::MoneyText(com::Currency{-30000}), "($3.00)");
}

// Whole numbers group their digits with the regional thousands separator.
TEST(WholeNumberText, GroupsByThousands) {
  com::RegionalSettings r;
  r.thousandsSeparator = ".";
  com::ScopedRegional scope(r);
  const struct {
    // The lowest 64-bit value has no positive counterpart, so its digits cannot be had by simply
    // negating it.
    std::int64_t n;
    const char* text;
  } cases[] = {{0, "0"}, {999, "999"}, {1200, "1.200"}, {-1234567, "-1.234.567"}, {INT64_MIN, "-9.223.372.036.854.775.808"}};
  for (const auto& c : cases) EXPECT_EQ(benivo::WholeNumberText(c.n), c.text) << c.n;
}

}  // namespace
