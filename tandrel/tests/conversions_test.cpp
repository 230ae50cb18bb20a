// The conversions as tables: amounts, quantities, dates, numbers, enumeration texts both ways,
// blank removal, un-escaping and escaping.
#include <gtest/gtest.h>

#include <functional>

#include "com/error.h"
#include "tandrel/Conversions.h"
#include "tandrel/EnumerationType.h"
#include "tandrel/Errors.h"
#include "tandrel/LibraryState.h"

namespace tandrel {
namespace {

// Table-driven tests pin the exact text that the conversions write and the values they read back.
// Most walk an array of input and expected pairs with non-fatal checks, so one bad row doesn't
// hide the rows after it. The library keeps its session in process-wide state, which the fixture
// resets before and after each test. A test that depends on the session's version number therefore
// sets it first, and the setting holds for the conversions called after it in that test.
class Conversions : public ::testing::Test {
 protected:
  void SetUp() override { ResetLibraryState(); }
  void TearDown() override { ResetLibraryState(); }
  static void AtVersion(std::int64_t number) { State().session.versionNumber = number; }
};

// Currency is a scaled integer, so 121000 stands for 12.10 and one cent is 100 units.
com::Currency Money(std::int64_t tenThousandths) { return com::Currency{tenThousandths}; }

// Halves go towards positive infinity, not away from zero: 23450 (2.345) gives 2.35, but -23450
// gives -2.34 and only -23451 reaches -2.35. A negative amount that rounds to nothing loses its
// sign, as -50 does. The INT64_MAX row needs rounding that doesn't overflow, since adding 50 units
// before dividing would leave the 64-bit range.
TEST_F(Conversions, AmountsRoundHalfUpAtTheCent) {
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "0.00"},           {121000, "12.10"},          {12345678910, "1234567.89"},
      {23450, "2.35"},       {-23450, "-2.34"},          {23449, "2.34"},
      {-23449, "-2.34"},     {-23451, "-2.35"},          {123456789000, "12345678.90"},
      {-40, "0.00"},         {-50, "0.00"},              {-60, "-0.01"},
      {50, "0.01"},          {-1000000, "-100.00"},      {INT64_MAX, "922337203685477.58"},
      {23540, "2.35"},       {-23460, "-2.35"},  // nearest cent, never a cent further away
  };
  for (const auto& [amount, text] : cases) EXPECT_EQ(AmountToXml(Money(amount)), text) << amount;
  EXPECT_EQ(AmountToDisplay(Money(12345678910)), "1,234,567.89");
  // Three integer digits after a sign take no separator; grouping that counted the minus as a
  // digit would give "-,999.00".
  EXPECT_EQ(AmountToDisplay(Money(-9990000)), "-999.00");
}

// Seven is a minimum width, not a limit: zeros fill shorter whole parts, while the eight digits of
// 12345678 are all kept. The sign stands before the padding and isn't counted in it. Quantities
// and prices held as floats get five decimals, those held as currency get four.
TEST_F(Conversions, QuantitiesPadToSevenIntegerDigits) {
  EXPECT_EQ(QuantityToXml(12.5f), "0000012.50000");
  EXPECT_EQ(QuantityToXml(-3.0f), "-0000003.00000");
  EXPECT_EQ(QuantityToXml(12345678.0f), "12345678.00000");
  EXPECT_EQ(PriceToXml(0.0f), "0000000.00000");
  EXPECT_EQ(CurrencyQuantityToXml(Money(125000)), "0000012.5000");
  EXPECT_EQ(CurrencyQuantityToXml(Money(-30000)), "-0000003.0000");
  EXPECT_EQ(BoolToXml(true), "1");
  EXPECT_EQ(BoolToXml(false), "0");
}

// The fixed-decimal writer rounds the exact binary value, as printf's "%.5f" does: a value
// that reads as a half lies just below or just above it.
TEST_F(Conversions, DoublesRoundTheirExactValueAtTheFifthDecimal) {
  // The row at 11258999068.42623 sits on a boundary: 2^50 is 1125899906842624, which as
  // hundred-thousandths is 11258999068.42624, one step above it. The 1e300 row shows that very
  // long output is truncated, decimals included, and raises no error.
  const std::pair<double, const char*> cases[] = {
      {25.0, "0000025.00000"},
      {0.1, "0000000.10000"},
      {9999999999.99999, "9999999999.99999"},
      {11258999068.42623, "11258999068.42623"},  // the last below 2^50 hundred-thousandths
      {1.000025, "0000001.00002"},  // 1.0000249999…
      {1.000035, "0000001.00004"},  // 1.0000350000…1
      {0.125, "0000000.12500"},
      {2.0 / 3.0, "0000000.66667"},
      {-0.000004, "0000000.00000"},  // rounds to zero: no sign
      {-0.000006, "-0000000.00001"},
      {-1234.5, "-0001234.50000"},
      {9999999.5, "9999999.50000"},  // the widest whole part the seven places hold
      {9999999.0, "9999999.00000"},  // whole numbers: the widest, a negative one, a negative zero
      {-7.0, "-0000007.00000"},
      {-0.0, "0000000.00000"},
      {10000000.0, "10000000.00000"},
      {12345678.25, "12345678.25000"},
      {999999999999999.0, "999999999999999.00000"},
      {1e15, "1000000000000000.00000"},
      {1e300, "100000000000000005250476025520442024870446858110815915491585411"},  // cut at 63 characters
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(DoubleToXml(value), text) << value;
}

// The readers take the caller's string by reference and may change it: a trailing percent sign is
// removed from the text itself, which is why every row makes its own copy. Ties at the fourth
// decimal go to the even neighbour, so 0.00005 (half a unit) becomes 0 and 0.00015 (one and a
// half) becomes 2.
TEST_F(Conversions, NumbersAreReadInQbxmlForm) {
  struct Case {
    const char* text;
    std::int64_t amount;
    const char* left;  // the caller's text afterwards
  };
  const Case cases[] = {
      {"12.5%", 125000, "12.5"}, {"", 0, ""}, {"-2.345", -23450, "-2.345"},
      {"1234567.89", 12345678900, "1234567.89"}, {"0.00005", 0, "0.00005"}, {"0.00015", 2, "0.00015"},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(XmlToCurrency(text).scaled, c.amount) << c.text;
    EXPECT_EQ(text, c.left);
  }
  // Empty text reads as zero, yet a lone "%" is an error, so the two must not be treated alike
  // once the sign is stripped.
  for (const char* bad : {"%", "abc", "1.2.3"}) {
    std::string text = bad;
    EXPECT_THROW(XmlToCurrency(text), com::ComError) << bad;
  }
  // A Single is read whole, not as an amount: a price's fifth decimal comes back.
  const std::pair<const char*, float> singles[] = {
      {"7.25%", 7.25f}, {"0000001.23456", 1.23456f}, {"-0000003.00005", -3.00005f}, {"0.123456", 0.123456f}, {"", 0.0f}};
  for (const auto& [given, value] : singles) {
    std::string text = given;
    EXPECT_EQ(XmlToSingle(text), value) << given;
  }
  std::string price = PriceToXml(12.34567f);
  // Exact equality is meant here: five decimals are enough to bring this Single back to the same
  // bits.
  EXPECT_EQ(XmlToSingle(price), 12.34567f);
  // A rate is an amount of four decimals, also when its text has an exponent.
  const std::pair<const char*, float> rates[] = {{"1.2345", 1.2345f}, {"1.23456789E0", 1.2346f}, {"1.5E-5", 0.0f}, {"", 0.0f}};
  // Rounding to four decimals happens after the exponent is applied: 1.5E-5 is 0.15 of a
  // ten-thousandth and becomes 0, while 1.23456789E0 becomes 1.2346.
  for (const auto& [given, rate] : rates) {
    std::string text = given;
    EXPECT_FLOAT_EQ(XmlToExchangeRate(text), rate) << given;
  }
  std::string notANumber = "abc";
  EXPECT_THROW(XmlToExchangeRate(notANumber), com::ComError);
}

TEST_F(Conversions, DatesAreReadAndWrittenYearMonthDay) {
  struct Case {
    const char* text;
    const char* date;  // written back with the time (at 2.0)
  };
  // The zone offset is dropped without shifting the clock, so 14:05:09-05:00 stays 14:05:09.
  // Months and days out of range carry over instead of failing: month 13 of 2005 is January 2006,
  // and day 0 of March is the last day of February.
  const Case cases[] = {
      {"2005-03-07", "2005-03-07T00:00:00"},
      {"2005-03-07T14:05:09-05:00", "2005-03-07T14:05:09"},
      {"2005-13-01", "2006-01-01T00:00:00"},
      {"2005-03-00", "2005-02-28T00:00:00"},
  };
  AtVersion(20000);
  for (const auto& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(DateTimeToXml(XmlToDate(text)), c.date) << c.text;
  }
  // Day zero is the mark for "no date". Both "None" and empty text read as it, and it is written
  // as "None" with or without a time. The word is matched by case, so "none" throws.
  std::string none = "None", empty;
  EXPECT_EQ(XmlToDate(none).days, 0);
  EXPECT_EQ(XmlToDate(empty).days, 0);
  std::string lower = "none";
  EXPECT_THROW(XmlToDate(lower), com::ComError);
  EXPECT_EQ(DateToXml(com::Date{0}), "None");
  EXPECT_EQ(DateTimeToXml(com::Date{0}), "None");
  std::string afternoon = "2005-03-07T14:05:09";
  const auto d = XmlToDate(afternoon);
  EXPECT_EQ(DateToXml(d), "2005-03-07");
  for (std::string text : {"0100-01-01", "9999-12-31", "2026-10-09"}) EXPECT_EQ(DateToXml(XmlToDate(text)), text);
  // The same value, still holding its time, now loses it in the output: the version is consulted
  // when the text is written, not when the date is read.
  AtVersion(11000);
  EXPECT_EQ(DateTimeToXml(d), "2005-03-07");
}

// Positions count from 1 and are distinct from codes: the key leads back to the code, the wire
// text to the position. Two entries of one enumeration sharing a wire text would break this, as a
// lookup can return only one position. An enumeration with no entries passes without a check.
TEST_F(Conversions, WireValuesAreInvariantBothWaysInEveryEnumeration) {
  for (int type = 1; type <= 56; ++type) {
    auto& e = Enum(type);
    for (std::int32_t i = 1; i <= e.Count(); ++i) {
      const auto value = e.Item(static_cast<std::size_t>(i));
      const auto code = value->Code();
      const std::string wire = EnumToXml(code, type);
      // Read back by key; the tag, where a value has its own, is read by position only.
      EXPECT_EQ(XmlToEnum(value->CollectionKey(), type), code) << type << " " << wire;
      EXPECT_EQ(XmlToEnumIndex(wire, type), i) << type << " " << wire;
    }
  }
}

// Lookup by key ignores case and blanks, so "accountspayable" and "Accounts Payable" both give 1.
// Lookup by position wants the exact wire text and rejects the lower-case form. Where key and tag
// differ, each lookup accepts only its own: "OpenPurchaseOrders" is the key and "OpenPOs" the tag
// of report 17.
TEST_F(Conversions, EnumerationTextsAndTheirErrors) {
  EXPECT_EQ(EnumToXml(1, qoeAccountType), "AccountsPayable");
  EXPECT_EQ(EnumToDescription(1, qoeAccountType), "Accounts Payable");
  EXPECT_EQ(EnumToXml(42, qoeObjectType), "BillPaymentCheck");
  EXPECT_EQ(XmlToEnum("accountspayable", qoeAccountType), 1);
  EXPECT_EQ(XmlToEnum("Accounts Payable", qoeAccountType), 1);
  EXPECT_EQ(XmlToEnum("BillPayment", qoeObjectType), 42);
  EXPECT_EQ(XmlToEnum("OpenPurchaseOrders", qoeReport), 17);
  EXPECT_EQ(XmlToEnum("Open Purchase Orders", qoeReport), 17);
  EXPECT_EQ(XmlToEnumIndex("OpenPOs", qoeReport), 17);
  // A tag that is not the key is the reader's to map: the bill payments' two kinds.
  EXPECT_EQ(XmlToObjectType("BillPaymentCheck"), 42);
  EXPECT_EQ(XmlToObjectType("BillPaymentCreditCard"), 42);
  EXPECT_EQ(XmlToObjectType("invoice"), 36);

  struct Failure {
    std::function<void()> call;
    std::int32_t number;
  };
  // The direction decides the error number: writing from a code reports an invalid value, reading
  // from text an invalid string, even when the enumeration number itself is out of range, as 57
  // and 0 are. Code 70000 doesn't fit in 16 bits; narrowed, it would turn into 4464.
  const Failure failures[] = {
      {[] { EnumToXml(99, qoeItemType); }, kErrInvalidEnumValue},
      {[] { EnumToXml(70000, qoeItemType); }, kErrInvalidEnumValue},
      {[] { EnumToXml(1, qoeTaxForm); }, kErrInvalidEnumValue},
      {[] { EnumToDescription(1, 57); }, kErrInvalidEnumValue},
      {[] { XmlToEnum("Nothing", qoeAccountType); }, kErrInvalidEnumString},
      {[] { XmlToEnum("BillPaymentCheck", qoeObjectType); }, kErrInvalidEnumString},
      {[] { XmlToEnum("OpenPOs", qoeReport); }, kErrInvalidEnumString},
      {[] { XmlToEnumIndex("OpenPurchaseOrders", qoeReport); }, kErrInvalidEnumString},
      {[] { XmlToEnum("DataExtDef", qoeDataBaseTableName); }, kErrInvalidEnumString},
      {[] { XmlToObjectType("Nothing"); }, kErrInvalidEnumString},
      {[] { XmlToEnum("Bank", 0); }, kErrInvalidEnumString},
      {[] { XmlToEnumIndex("accountspayable", qoeAccountType); }, kErrInvalidEnumString},
      {[] { XmlToEnumIndex("OpenPurchaseOrders", qoeReport); }, kErrInvalidEnumString},
  };
  for (const auto& f : failures) {
    try {
      f.call();
      // A call that returns normally must be recorded here, because the checks in the handler
      // would never run.
      ADD_FAILURE() << "no error";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), f.number);
      EXPECT_EQ(e.source(), "Tandrel");
    }
  }
}

// Only the space character is removed, inner ones included; a tab stays. A value that isn't text
// keeps its variant type and isn't turned into a string.
TEST_F(Conversions, RemoveSpacesTouchesOnlyTextBlanks) {
  EXPECT_EQ(RemoveSpaces(com::Variant("  a  b c ")).ToString(), "abc");
  EXPECT_EQ(RemoveSpaces(com::Variant("a\tb")).ToString(), "a\tb");
  const auto number = RemoveSpaces(com::Variant(12));
  EXPECT_EQ(number.vt(), com::Variant(12).vt());
  EXPECT_EQ(number.ToString(), "12");
}

// Each replacement can form a new reference, so "&amp;amp;amp;" shrinks step by step to "&". Of
// the numeric references in the table only "&#64;" is decoded, while "&#65;" stays as it is, as
// does a name without its semicolon.
TEST_F(Conversions, UnescapingRepeatsUntilNoReferenceIsLeft) {
  const std::pair<const char*, const char*> cases[] = {
      {"&lt;a&gt;", "<a>"},
      {"x&#64;y", "x@y"},
      {"&quot;&apos;", "\"'"},
      {"&amp;lt;", "<"},  // a doubly escaped "<" comes back plain
      {"&amp;amp;amp;", "&"},
      {"&amp;#64;&amp;quot;", "@\""},
      {"&lt b", "&lt b"},
      {"&#65;", "&#65;"},
      {"a & b", "a & b"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(XmlUnescape(in), out) << in;
  std::vector<std::string> texts{"&amp;", "&gt;"};
  // The array form replaces the elements in place.
  XmlUnescapeArray(texts);
  EXPECT_EQ(texts, (std::vector<std::string>{"&", ">"}));
}

TEST_F(Conversions, EscapingIsOnePassInWindows1252Numbers) {
  // Input is UTF-8, but the numbers written are Windows-1252 byte values where the character has
  // one: the euro sign, U+20AC, becomes 128. Control characters turn into a blank, except tab,
  // carriage return and line feed. The literal is split after \x01 because a hex escape takes
  // every hex digit that follows, and "d" is one.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"plain text", "plain text"},
      {"a&b<c>d\"e'f@g\xE2\x82\xAC", "a&amp;b&lt;c&gt;d&quot;e&apos;f&#64;g&#128;"},
      {"&amp;", "&amp;amp;"},
      {"\xE2\x80\x9C" "q" "\xE2\x80\x9D", "&#147;q&#148;"},
      {"\xC2\xA0\xC3\xA9", "&#160;&#233;"},
      {"\xC2\x81", "&#129;"},              // an unassigned byte stands for its control character
      {"\xE2\x98\x83", "&#9731;"},         // outside the code page: its code point
      {"\xF0\x9F\x98\x80", "&#128512;"},
      {"a\tb\r\nc\x01" "d\x1F", "a\tb\r\nc d "},
      {"\xFF", "&#65533;"},                // not UTF-8
  };
  // One pass means that ampersands the escaping itself adds aren't escaped again, while one
  // already in the input always is: "&amp;" becomes "&amp;amp;".
  for (const auto& [in, out] : cases) EXPECT_EQ(EscapeXml(in), out) << in;
}

}  // namespace
}  // namespace tandrel
