// Conversions between Variant kinds, numbers and dates as text both ways, the calendar
// helpers, rounding, and the regional settings, checked against the automation rules.
#include <gtest/gtest.h>

#include <charconv>
#include <ctime>
#include <thread>
#include <vector>

#include "com/convert.h"
#include "com/dispatch.h"
#include "com/error.h"
#include "com/safearray.h"

namespace com {
namespace {

// A decimal's digits take 96 bits, more than a 64-bit integer holds. The __extension__ mark keeps
// pedantic builds from warning about the non-standard type.
__extension__ typedef unsigned __int128 U128;

// "KIND value", or "error N" for a failed conversion: one readable string per outcome.
std::string Describe(const Variant& v) {
  // A by-reference Variant is described as the value it refers to.
  const Variant& d = v.Deref();
  char buf[64];
  // Prints the shortest digits that read back to the same value. The generic parameter keeps a
  // float a float, so R4 0.1 prints as 0.1 and not with the extra digits of its double.
  auto real = [&](auto x) { return std::string(buf, std::to_chars(buf, buf + sizeof buf, x).ptr); };
  // Prints an integer with its decimal point moved left by scale and keeps trailing zeros, so the
  // scale itself is visible to a test. For m = 312 and scale 4 the digits are padded to 00312 and
  // the point goes in after the first, giving 0.0312.
  auto scaled = [](U128 m, int scale, bool negative) {
    std::string digits;
    // The body runs at least once, so zero still gives a digit.
    do {
      digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
      m /= 10;
    } while (m != 0);
    while (static_cast<int>(digits.size()) <= scale) digits.insert(digits.begin(), '0');
    if (scale > 0) digits.insert(digits.end() - scale, '.');
    return (negative ? "-" : "") + digits;
  };
  switch (d.vt()) {
    case VT_EMPTY: return "EMPTY";
    case VT_NULL: return "NULL";
    case VT_BOOL: return d.RawBool() ? "BOOL -1" : "BOOL 0";
    case VT_I1: return "I1 " + std::to_string(d.RawInt());
    case VT_UI1: return "UI1 " + std::to_string(d.RawInt());
    case VT_I2: return "I2 " + std::to_string(d.RawInt());
    case VT_UI2: return "UI2 " + std::to_string(d.RawInt());
    case VT_I4: return "I4 " + std::to_string(d.RawInt());
    case VT_UI4: return "UI4 " + std::to_string(d.RawInt());
    case VT_I8: return "I8 " + std::to_string(d.RawInt());
    case VT_UI8: return "UI8 " + std::to_string(d.RawUInt());
    case VT_R4: return "R4 " + real(static_cast<float>(d.RawDouble()));
    case VT_R8: return "R8 " + real(d.RawDouble());
    case VT_DATE: return "DATE " + real(d.RawDouble());
    case VT_CY: {
      const std::int64_t s = d.RawCurrency().scaled;
      // The sign is removed in unsigned arithmetic because the lowest 64-bit value has no positive
      // counterpart; this lets -922337203685477.5808 print.
      return "CY " + scaled(s < 0 ? 0 - static_cast<std::uint64_t>(s) : static_cast<std::uint64_t>(s), 4, s < 0);
    }
    case VT_DECIMAL: {
      const Decimal& x = d.RawDecimal();
      // Joins the high 32 bits and the low 64 bits into one integer before printing.
      return "DEC " + scaled((static_cast<U128>(x.hi) << 64) | x.lo, x.scale, x.negative);
    }
    case VT_BSTR: return "BSTR " + d.RawString();
    case VT_DISPATCH: return d.IsNothing() ? "Nothing" : "DISPATCH";
    default: return "vt " + std::to_string(d.vt());
  }
}

// Folds success and failure into one string, so a table row can expect either a typed value or an
// error number. The number comes from the HRESULT, so an error raised by an object's own member
// shows up here too.
std::string Change(const Variant& in, VARTYPE vt) {
  Variant out;
  HRESULT hr = VariantChangeType(out, in, vt);
  if (Failed(hr)) return "error " + std::to_string(ErrorNumberFromHResult(hr));
  return Describe(out);
}

Variant I2(int v) { return Variant(static_cast<std::int16_t>(v)); }
Variant I4(std::int32_t v) { return Variant(v); }
// The argument counts ten-thousandths: Cy(25000) is 2.5.
Variant Cy(std::int64_t scaled) { return Variant(Currency{scaled}); }
Variant R4(float v) { return Variant(v); }

struct ChangeCase {
  Variant in;
  VARTYPE vt;
  std::string expected;
};

// Uses EXPECT, so a failing row does not hide the rows after it; the message names the input and
// the target kind.
void RunChanges(const std::vector<ChangeCase>& cases) {
  for (const auto& c : cases) EXPECT_EQ(Change(c.in, c.vt), c.expected) << Describe(c.in) << " to vt " << c.vt;
}

TEST(ConvertTest, NarrowingRoundsHalfToEvenAndOverflowsOutsideTheRange) {
  // The range is checked on the rounded value, not the input. So -32768.5 goes to the even -32768
  // and fits, -0.5 becomes 0 and fits an unsigned byte, while 255.5 becomes 256 and overflows.
  // Currency and dates follow the same tie rule: a date of 1.5 and one of 2.5 both give 2.
  RunChanges({
      {Variant(2.5), VT_I2, "I2 2"},
      {Variant(3.5), VT_I2, "I2 4"},
      {Variant(-2.5), VT_I4, "I4 -2"},
      {Variant(-3.5), VT_I4, "I4 -4"},
      {Variant(32767.49), VT_I2, "I2 32767"},
      {Variant(32767.5), VT_I2, "error 6"},  // rounds to 32768
      {Variant(-32768.5), VT_I2, "I2 -32768"},
      {Variant(-32769.0), VT_I2, "error 6"},
      {I4(70000), VT_I2, "error 6"},
      {Variant(2147483647.5), VT_I4, "error 6"},
      {Variant(-2147483648.5), VT_I4, "I4 -2147483648"},
      {Variant(-0.5), VT_UI1, "UI1 0"},
      {Variant(255.5), VT_UI1, "error 6"},
      {I2(-1), VT_UI1, "error 6"},
      {Variant(9.3e18), VT_I8, "error 6"},
      {Variant(1e39), VT_R4, "error 6"},
      {Variant(0.1), VT_R4, "R4 0.1"},
      {Cy(25000), VT_I4, "I4 2"},
      {Cy(35000), VT_I4, "I4 4"},
      {Cy(-25000), VT_I2, "I2 -2"},
      {Variant(Date{1.5}), VT_I4, "I4 2"},
      {Variant(Date{2.5}), VT_I4, "I4 2"},
  });
}

TEST(ConvertTest, EmptyNullBooleanAndErrorValues) {
  // Empty turns into the zero of the target kind, while Null converts to nothing but Null and
  // otherwise gives error 94. True is -1, all bits set, and therefore 255 in an unsigned byte,
  // although the integer -1 overflows there. Any nonzero number counts as True, even 0.25, which
  // must not be rounded to 0 first.
  RunChanges({
      {Variant(), VT_I4, "I4 0"},
      {Variant(), VT_R8, "R8 0"},
      {Variant(), VT_BSTR, "BSTR "},
      {Variant(), VT_BOOL, "BOOL 0"},
      {Variant(), VT_DATE, "DATE 0"},
      {Variant::Null(), VT_I4, "error 94"},
      {Variant::Null(), VT_BSTR, "error 94"},
      {Variant::Null(), VT_DATE, "error 94"},
      {Variant::Null(), VT_NULL, "NULL"},
      {Variant(true), VT_I4, "I4 -1"},
      {Variant(true), VT_UI1, "UI1 255"},
      {Variant(true), VT_BSTR, "BSTR True"},
      {Variant(false), VT_BSTR, "BSTR False"},
      {Variant(true), VT_R8, "R8 -1"},
      {I2(0), VT_BOOL, "BOOL 0"},
      {Variant(0.25), VT_BOOL, "BOOL -1"},
      {Variant("True"), VT_BOOL, "BOOL -1"},
      {Variant(" false "), VT_BOOL, "BOOL 0"},
      {Variant("-3"), VT_BOOL, "BOOL -1"},
      {Variant("0.0"), VT_BOOL, "BOOL 0"},
      {Variant("yes"), VT_BOOL, "error 13"},
      {Variant::Error(DISP_E_BADINDEX), VT_I4, "error 13"},
      {Variant::Missing(), VT_BSTR, "error 13"},
  });
}

TEST(ConvertTest, TextReadsAsNumbers) {
  // Text is read with the target kind in view: &HFFFF is -1 as a 16-bit integer but 65535 as a
  // 32-bit one. The parsed value then rounds as numbers do, so "1,234.5" gives the even 1234. The
  // 18-digit row has more digits than a double can hold exactly, so it must reach I8 without
  // passing through one. Empty text is a type mismatch, unlike an Empty Variant, which is 0.
  RunChanges({
      {Variant(" 12 "), VT_I4, "I4 12"},
      {Variant("1,234.5"), VT_R8, "R8 1234.5"},
      {Variant("1,234.5"), VT_I4, "I4 1234"},
      {Variant("2.5"), VT_I2, "I2 2"},
      {Variant("1e3"), VT_I4, "I4 1000"},
      {Variant("-1.5E-3"), VT_R8, "R8 -0.0015"},
      {Variant("&H10"), VT_I4, "I4 16"},
      {Variant("&HFFFF"), VT_I2, "I2 -1"},     // the literal's 16-bit meaning
      {Variant("&HFFFF"), VT_I4, "I4 65535"},
      {Variant("&HFFFFFFFF"), VT_I4, "I4 -1"},
      {Variant("&H10000"), VT_I2, "error 6"},
      {Variant("&O17"), VT_I2, "I2 15"},
      {Variant("($12.50)"), VT_CY, "CY -12.5000"},
      {Variant("12-"), VT_R8, "R8 -12"},
      {Variant("40000"), VT_I2, "error 6"},
      {Variant("1e400"), VT_R8, "error 6"},
      {Variant("123456789012345678"), VT_I8, "I8 123456789012345678"},
      {Variant("abc"), VT_I4, "error 13"},
      {Variant(""), VT_I4, "error 13"},
      {Variant(""), VT_R8, "error 13"},
      {Variant("12/31/2026"), VT_R8, "error 13"},
      {Variant("1 2"), VT_I4, "error 13"},
  });
}

TEST(ConvertTest, NumbersPrintWithFifteenOrSevenSignificantDigits) {
  // Doubles are cut to 15 significant digits, which hides the binary tail of 0.1 + 0.2, and floats
  // to 7, which turns 16777216 into 1.677722E+07. A whole number with more digits than the limit
  // switches to exponent form: 15 digits print plainly, 16 do not. Negative zero loses its sign.
  RunChanges({
      {Variant(0.1), VT_BSTR, "BSTR 0.1"},
      {Variant(0.1 + 0.2), VT_BSTR, "BSTR 0.3"},
      {Variant(1.0 / 3), VT_BSTR, "BSTR 0.333333333333333"},
      {Variant(1e20), VT_BSTR, "BSTR 1E+20"},
      {Variant(1.5e-7), VT_BSTR, "BSTR 1.5E-07"},
      {Variant(0.0001), VT_BSTR, "BSTR 0.0001"},
      {Variant(-0.5), VT_BSTR, "BSTR -0.5"},
      {Variant(-0.0), VT_BSTR, "BSTR 0"},
      {Variant(123456789012345.0), VT_BSTR, "BSTR 123456789012345"},
      {Variant(1234567890123456.0), VT_BSTR, "BSTR 1.23456789012346E+15"},
      {R4(0.1f), VT_BSTR, "BSTR 0.1"},
      {R4(1.0f / 3), VT_BSTR, "BSTR 0.3333333"},
      {R4(16777216.0f), VT_BSTR, "BSTR 1.677722E+07"},
      {I4(-42), VT_BSTR, "BSTR -42"},
      {Cy(12345), VT_BSTR, "BSTR 1.2345"},
      {Cy(-5000), VT_BSTR, "BSTR -0.5"},
      {Cy(10000), VT_BSTR, "BSTR 1"},
  });
}

TEST(ConvertTest, CurrencyKeepsFourDecimalsRoundedHalfToEven) {
  // Rounding is done in ten-thousandths: 0.03125 is 312.5 of them and goes to the even 312,
  // 0.09375 is 937.5 and goes to 938. Text rounds on its written digits, so "0.00035" is a true
  // tie and goes up to 4. The largest value also has to come from text, since doubles of that size
  // are 0.125 apart.
  RunChanges({
      // Ties where the double is exactly one; 0.00015 as a double lies just below its tie.
      {Variant(0.03125), VT_CY, "CY 0.0312"},
      {Variant(0.09375), VT_CY, "CY 0.0938"},
      {Variant(-0.03125), VT_CY, "CY -0.0312"},
      {Variant(0.00015), VT_CY, "CY 0.0001"},
      {Variant(1.23456), VT_CY, "CY 1.2346"},
      {Variant(922337203685477.0), VT_CY, "CY 922337203685477.0000"},
      {Variant("0.00025"), VT_CY, "CY 0.0002"},
      {Variant("0.00035"), VT_CY, "CY 0.0004"},
      {Variant("$1,234.56"), VT_CY, "CY 1234.5600"},
      {Variant("922337203685477.5807"), VT_CY, "CY 922337203685477.5807"},
      {Variant("-922337203685477.5808"), VT_CY, "CY -922337203685477.5808"},
      {Variant("922337203685477.5808"), VT_CY, "error 6"},
      {Variant(1e15), VT_CY, "error 6"},
      {I4(-7), VT_CY, "CY -7.0000"},
      {Variant(true), VT_CY, "CY -1.0000"},
  });
}

TEST(ConvertTest, DecimalKeepsTwentyEightDigits) {
  // The largest decimal is 2 to the 96th less one, and one more overflows. A 29th decimal place is
  // rounded away, ties to even: digits ending in 5678 then 5 stay 5678, those ending in 5679 then
  // 5 become 5680. Text keeps its written scale, so "1.50" stays 1.50 inside the decimal, yet the
  // zero is dropped when it is printed as text. Doubles bring 15 significant digits with them.
  RunChanges({
      {Variant("1.50"), VT_DECIMAL, "DEC 1.50"},
      {Variant("79228162514264337593543950335"), VT_DECIMAL, "DEC 79228162514264337593543950335"},
      {Variant("79228162514264337593543950336"), VT_DECIMAL, "error 6"},
      {Variant("-0.0000000000000000000000000001"), VT_DECIMAL, "DEC -0.0000000000000000000000000001"},
      {Variant("0.12345678901234567890123456785"), VT_DECIMAL, "DEC 0.1234567890123456789012345678"},
      {Variant("0.12345678901234567890123456795"), VT_DECIMAL, "DEC 0.1234567890123456789012345680"},
      {Variant(0.1), VT_DECIMAL, "DEC 0.1"},
      {Variant(1.0 / 3), VT_DECIMAL, "DEC 0.333333333333333"},
      {R4(0.1f), VT_DECIMAL, "DEC 0.1"},
      {Cy(15000), VT_DECIMAL, "DEC 1.5000"},
      {Variant("2.5").ChangeType(VT_DECIMAL), VT_I2, "I2 2"},
      {Variant("3.5").ChangeType(VT_DECIMAL), VT_I2, "I2 4"},
      {Variant("1.00005").ChangeType(VT_DECIMAL), VT_CY, "CY 1.0000"},
      {Variant("-1.50").ChangeType(VT_DECIMAL), VT_BSTR, "BSTR -1.5"},
      {Variant("12345678901234.5678").ChangeType(VT_DECIMAL), VT_R8, "R8 12345678901234.568"},
      {Variant("0.0000000000000000000000000001").ChangeType(VT_DECIMAL), VT_BSTR,
       "BSTR 0.0000000000000000000000000001"},
      {VarMul(Variant("0.0000000000000000000000000001").ChangeType(VT_DECIMAL),
              Variant("0.0000000000000000000000000001").ChangeType(VT_DECIMAL)),
       VT_BSTR, "BSTR 0"},  // below the smallest step: zero at scale 28
  });
}

TEST(ConvertTest, DatesConvertAsDayNumbers) {
  // A date is a count of days from 12/30/1899 with the time as a fraction: 10:30 PM is 22.5 / 24 =
  // 0.9375. Numbers become dates only between -657434 (1/1/0100) and the end of day 2958465
  // (12/31/9999), so 3e6 and -700000 overflow instead of giving odd dates.
  RunChanges({
      {Variant("12/31/2026"), VT_DATE, "DATE 46387"},
      {Variant("10:30:00"), VT_DATE, "DATE 0.4375"},
      {Variant("not a date"), VT_DATE, "error 13"},
      {Variant(46387.9375), VT_DATE, "DATE 46387.9375"},
      {Variant(3e6), VT_DATE, "error 6"},
      {Variant(-700000.0), VT_DATE, "error 6"},
      {Variant(Date{46387.9375}), VT_BSTR, "BSTR 12/31/2026 10:30:00 PM"},
      {Variant(Date{46387.9375}), VT_R8, "R8 46387.9375"},
  });
}

TEST(ConvertTest, ByteArraysHoldUtf16LeText) {
  // Text inside a Variant is UTF-8, while the array holds 16-bit units with the low byte first.
  // Checking both directions against the same bytes keeps the two conversions inverse to each
  // other.
  const std::uint8_t bytes[] = {0x41, 0x00, 0xAC, 0x20};
  Variant blob(SafeArray::FromBytes(bytes));
  EXPECT_EQ(Change(blob, VT_BSTR), "BSTR A\xE2\x82\xAC");
  Variant back;
  ASSERT_EQ(VariantChangeType(back, Variant("A\xE2\x82\xAC"), VT_ARRAY | VT_UI1), S_OK);
  ASSERT_TRUE(back.IsArray());
  EXPECT_EQ(back.RawArray()->bytes(), std::vector<std::uint8_t>(std::begin(bytes), std::end(bytes)));
}

// An object whose default member hands back the Variant it was given. Given an error Variant, it
// raises 1000 instead, which stands for a member that fails while a conversion reads it.
class Holder : public Object {
 public:
  explicit Holder(Variant v) : value_(std::move(v)) {}
  const DispatchTable& Table() const override {
    static const auto table =
        DispatchTable::Build<Holder>("Test.Holder").Get("Value", &Holder::Value, DISPID_VALUE).Done();
    return table;
  }
  Variant Value() {
    if (value_.IsError()) Raise(1000, "Test.Holder", "No value yet");
    return value_;
  }

 private:
  Variant value_;
};

class NoDefault : public Object {};

TEST(ConvertTest, ObjectsConvertThroughTheirDefaultMember) {
  // Conversion keeps reading default members until it meets a plain value, so the nested holder
  // also gives 42. A failing member's own error 1000 comes through unchanged, an object without a
  // default member gives 13, and Nothing gives 91.
  auto number = MakeObject<Holder>(Variant("42"));
  auto nested = MakeObject<Holder>(Variant(number));
  auto failing = MakeObject<Holder>(Variant::Error(E_FAIL));
  auto plain = MakeObject<NoDefault>();
  RunChanges({
      {Variant(number), VT_I4, "I4 42"},
      {Variant(number), VT_BSTR, "BSTR 42"},
      {Variant(nested), VT_R8, "R8 42"},
      {Variant(failing), VT_I4, "error 1000"},
      {Variant(plain), VT_I4, "error 13"},
      {Variant::Nothing(), VT_I4, "error 91"},
      {Variant::Nothing(), VT_BSTR, "error 91"},
      {Variant(number), VT_DISPATCH, "DISPATCH"},
      {Variant(), VT_DISPATCH, "Nothing"},
      {I4(1), VT_DISPATCH, "error 13"},
  });
  Variant same;
  ASSERT_EQ(VariantChangeType(same, Variant(number), VT_DISPATCH), S_OK);
  // Converting to an object must hand back the same object, without reading its default member.
  EXPECT_EQ(same.RawDispatch(), number.get());
}

TEST(ConvertTest, ConversionFollowsByReferenceAndMayWriteOverItsInput) {
  Variant target(2.5);
  EXPECT_EQ(Change(Ref(target), VT_I2), "I2 2");
  Variant v("7");
  // Input and output are one object here, so the text has to be read before the result replaces
  // it.
  ASSERT_EQ(VariantChangeType(v, v, VT_I4), S_OK);
  EXPECT_EQ(Describe(v), "I4 7");
}

TEST(ConvertTest, CopiesAndMovesKeepEveryKindWhole) {
  // A decimal fills the whole payload (its high digits and scale past the first word); the
  // other kinds their first word; text and arrays live beside it.
  Decimal wide;
  // Both words, the scale and the sign are nonzero, so a copy that drops part of the payload
  // cannot compare equal.
  wide.lo = 0x0123456789ABCDEFull;
  wide.hi = 0x89ABCDEFu;
  wide.scale = 7;
  wide.negative = true;
  SafeArray bytes(VT_UI1, {ArrayBound{0, 3}});
  // The two texts differ in length because a short string is commonly kept inside the string
  // object and a long one in its own buffer, and the two move differently.
  const Variant values[] = {Variant(wide),          Variant(std::int64_t{-0x7EDCBA9876543210}), Variant(-2.75),
                            Variant(Currency{-123456789}), Variant(Date{45123.5}), Variant(true),
                            Variant("short"),       Variant(std::string(300, 'y')), Variant::Null(),
                            Variant::Error(DISP_E_PARAMNOTFOUND), Variant(SafeArray(bytes))};
  for (const Variant& v : values) {
    // Taken before any copying, so the results are held against the untouched original.
    const std::string want = Describe(v);
    // The value travels through copy construction, move construction, copy assignment and move
    // assignment in turn, so a loss at any step shows at the end of the chain.
    Variant copy(v);
    Variant moved(std::move(copy));
    Variant assigned;
    assigned = moved;
    // Starts with another kind, so the assignment also has to replace an existing value.
    Variant moveAssigned(7);
    moveAssigned = std::move(assigned);
    for (const Variant* got : {&moved, &moveAssigned}) {
      EXPECT_EQ(got->vt(), v.vt()) << want;
      // Describe shows just the kind of an array, which the line above has already compared.
      if (v.vt() != (VT_ARRAY | VT_UI1)) EXPECT_EQ(Describe(*got), want);
      if (v.vt() == VT_DECIMAL) EXPECT_EQ(got->RawDecimal(), wide);
    }
    // A moved-from Variant must be Empty, which is a stronger promise than the unspecified state
    // of a moved-from standard string.
    EXPECT_TRUE(copy.IsEmpty()) << want;
    EXPECT_TRUE(assigned.IsEmpty()) << want;
  }
}

TEST(ConvertTest, TextOfATemporaryIsMovedOutAndATargetNeverIs) {
  // Long enough to need a heap buffer. A short string stored inside its object would change
  // address even when moved, and the pointer comparison below would prove nothing.
  const std::string big(100'000, 'x');
  Variant text(big);
  const char* buffer = text.RawString().data();
  // Calling ToString on an rvalue lets it give away the buffer instead of copying it.
  std::string moved = std::move(text).ToString();
  EXPECT_EQ(moved, big);
  EXPECT_EQ(moved.data(), buffer);  // the same buffer: no copy
  EXPECT_TRUE(text.IsEmpty());
  // Reading the text of an Empty Variant gives an empty string.
  EXPECT_EQ(text.RawString(), "");
  // Through a by-reference Variant the target is only read; other kinds convert as before.
  Variant target(big);
  // The reference Variant is a temporary, but the text belongs to target, so it must be copied out
  // and not moved.
  EXPECT_EQ(Ref(target).ToString(), big);
  EXPECT_EQ(target.RawString(), big);
  EXPECT_EQ(Variant(2.5).ToString(), "2.5");
  EXPECT_THROW(Variant::Null().ToString(), ComError);
}

TEST(ConvertTest, MemberConversionsThrowTheStandardErrors) {
  EXPECT_EQ(Variant(2.5).ToInt16(), 2);
  EXPECT_EQ(Variant("1,000").ToInt32(), 1000);
  EXPECT_EQ(Variant(3.14159).ToCurrency().scaled, 31416);
  EXPECT_EQ(Variant(true).ToString(), "True");
  struct Failing {
    std::function<void()> call;
    std::int32_t number;
  };
  // The numbers are the classic run-time errors: 13 type mismatch, 6 overflow, 94 invalid use of
  // Null, 91 object variable not set.
  const Failing cases[] = {
      {[] { (void)Variant("abc").ToInt32(); }, 13},
      {[] { (void)Variant(40000).ToInt16(); }, 6},
      {[] { (void)Variant::Null().ToString(); }, 94},
      {[] { (void)Variant("x").ToDate(); }, 13},
      {[] { (void)Variant::Nothing().ToDouble(); }, 91},
  };
  for (const auto& c : cases) {
    try {
      c.call();
      // Reached only when the call returned normally; without this line a conversion that stopped
      // throwing would pass unnoticed.
      ADD_FAILURE() << "no error, expected " << c.number;
    } catch (const ComError& e) {
      EXPECT_EQ(e.number(), c.number);
    }
  }
}

TEST(ConvertTest, ParseNumberAcceptsTheLanguagesForms) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  // With no target kind to go by, &HFFFF takes its 16-bit meaning, -1. D works as an exponent
  // letter like E, while parentheses and a trailing minus both negate. A number too large for a
  // double is refused, not turned into infinity.
  const Case cases[] = {
      {" 12 ", true, 12},     {"1,234.5", true, 1234.5}, {"&H10", true, 16},   {"&HFFFF", true, -1},
      {"&h7fffffff", true, 2147483647}, {"1e3", true, 1000}, {"1D2", true, 100}, {".5", true, 0.5},
      {"5.", true, 5},        {"$1,000", true, 1000},    {"(5)", true, -5},    {"5-", true, -5},
      {"+7", true, 7},        {"- 3", true, -3},         {"0.000001", true, 1e-6},
      {"abc", false, 0},      {"", false, 0},            {"  ", false, 0},     {"1e", false, 0},
      {"1.2.3", false, 0},    {"12abc", false, 0},       {"--5", false, 0},    {"$", false, 0},
      {"(5", false, 0},       {"&H", false, 0},          {"&HG", false, 0},    {",5", false, 0},
      {"1e400", false, 0},
  };
  for (const auto& c : cases) {
    // No row expects -999, so a parser that answers true without storing a value is caught.
    double v = -999;
    EXPECT_EQ(ParseNumber(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
  }
}

// A typed or imported number's thousands marks stand only between groups of three digits of its
// whole part, for the marks of numbers and of money alike; the language's own conversions still
// take a mark anywhere.
TEST(ConvertTest, ThousandsMarksStandOnlyBetweenGroupsOfThreeDigits) {
  RegionalSettings decimalComma;
  decimalComma.decimalSeparator = decimalComma.currencyDecimalSeparator = ",";
  decimalComma.thousandsSeparator = decimalComma.currencyThousandsSeparator = ".";
  const RegionalSettings us;
  // The rows hold references to the settings above, which must therefore outlive the table.
  const struct {
    const RegionalSettings& settings;
    const char* text;
    bool inPlace;
  } cases[] = {
      {us, "2,5", false},          {us, "2,50", false},        {us, "1,2345", false},
      {us, "1234,567", false},     {us, "12,34,567", false},   {us, "1,234.5,6", false},
      {us, "5,", false},           {us, "1,234.50", true},     {us, "$12,345,678", true},
      {us, "-1,000", true},        {us, "(1,000.00)", true},   {us, "25", true},
      {us, "-3.5", true},          {us, "1234.5", true},       {us, "abc", true},
      {decimalComma, "2,5", true}, {decimalComma, "1.234,50", true}, {decimalComma, "12.50", false},
      {decimalComma, "1.234.5", false},
  };
  for (const auto& c : cases) {
    // Lasts for one row, so each row is judged under its own settings.
    ScopedRegional regional(c.settings);
    EXPECT_EQ(ThousandsMarksInPlace(c.text), c.inPlace) << c.text << " " << c.settings.decimalSeparator;
  }
  // The money marks count too: a locale whose money is grouped with a blank.
  RegionalSettings blankMoney;
  // Only the money mark changes and the number mark stays the default, so "1 234" can be accepted
  // only if money marks are looked at as well.
  blankMoney.currencyThousandsSeparator = " ";
  ScopedRegional regional(blankMoney);
  EXPECT_TRUE(ThousandsMarksInPlace("1 234"));
  EXPECT_FALSE(ThousandsMarksInPlace("1 23"));
  // IsNumeric and CDbl are the language's and stay lax.
  EXPECT_TRUE(IsNumeric(Variant("2,5")));
  // The mark is simply skipped here, which makes 25 and not 2.5.
  EXPECT_EQ(Variant("2,5").ToDouble(), 25);
}

TEST(ConvertTest, RoundHalfEven) {
  struct Case {
    double in;
    int decimals;
    double out;
  };
  // Ties are judged on the value really stored: 1.005 lies just below its tie and so gives 1,
  // while 0.125 and 0.375 are exact in binary and go to the even 0.12 and 0.38. Negative decimals
  // round left of the point: 12.5 with -1 is 1.25 tens, which gives 10.
  const Case cases[] = {
      {2.5, 0, 2},     {3.5, 0, 4},      {-2.5, 0, -2},    {-3.5, 0, -4},  {0.5, 0, 0},
      {1.5, 0, 2},     {2.4999, 0, 2},   {-0.4, 0, 0},     {0.125, 2, 0.12}, {0.375, 2, 0.38},
      {1.005, 2, 1},   {12.5, -1, 10},   {1234.5678, -2, 1200}, {1e300, 2, 1e300},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(RoundHalfEven(c.in, c.decimals), c.out) << c.in << " to " << c.decimals;
  // This is 2 to the 52nd plus one, where doubles have no fraction left. Rounding by adding 0.5
  // and taking the floor would give the next even number, so a whole value has to come back as it
  // is.
  EXPECT_EQ(RoundHalfEven(4503599627370497.0), 4503599627370497.0);
}

TEST(ConvertTest, ParseDateReadsTheCommonForms) {
  struct Case {
    const char* text;
    bool ok;
    double days;
  };
  // A slash date is read month first and falls back to day first when that cannot work. Month and
  // year alone mean the first of the month, so "December 2026" is 46357. Two-digit years fall in a
  // window: 26 becomes 2026 but 30 becomes 1930. A lone number such as "2026" or "1.5" is refused,
  // so it is not mistaken for a date.
  const Case cases[] = {
      {"12/31/2026", true, 46387},
      {"2026-12-31", true, 46387},
      {"2026/12/31", true, 46387},
      {"12-31-2026", true, 46387},
      {"31/12/2026", true, 46387},  // not a month first, so day first
      {"31.12.2026", true, 46387},
      {"Dec 31, 2026", true, 46387},
      {"December 31 2026", true, 46387},
      {"31 December 2026", true, 46387},
      {"31-Dec-2026", true, 46387},
      {"Thursday, December 31, 2026", true, 46387},
      {"December 2026", true, 46357},
      {"1/2/26", true, 46024},
      {"1/2/30", true, 10960},
      {"12/31/2026 10:30 PM", true, 46387.9375},
      {"2026-12-31T10:30:00", true, 46387.4375},
      {" 2026-12-31 23:59:59 ", true, 46387 + 86399.0 / 86400},
      {"10:30:00", true, 0.4375},
      {"10:30", true, 0.4375},
      {"10 PM", true, 22.0 / 24},
      {"12:00 AM", true, 0},
      {"12:30 pm", true, 12.5 / 24},
      {"00:00:00.500", true, 0.5 / 86400},
      {"", false, 0},
      {"abc", false, 0},
      {"13/13/2026", false, 0},
      {"2/30/2026", false, 0},
      {"1.5", false, 0},
      {"1,5", false, 0},
      {"2026", false, 0},
      {"25:00", false, 0},
      {"10:61", false, 0},
      {"13:00 PM", false, 0},
      {"10:30 XM", false, 0},
      {"31 Foo 2026", false, 0},
      {"12/31/10000", false, 0},
      {"12//31/2026", false, 0},
  };
  for (const auto& c : cases) {
    double days = -1;
    EXPECT_EQ(ParseDate(c.text, days), c.ok) << c.text;
    if (c.ok) {
      // Times are fractions of a day, which are rarely exact in binary; 1e-9 days is under a tenth
      // of a millisecond.
      EXPECT_NEAR(days, c.days, 1e-9) << c.text;
    }
  }
}

TEST(ConvertTest, FormatDateShowsDateTimeOrBoth) {
  struct Case {
    double days;
    const char* text;
  };
  // Day 0 shows the time alone, and a whole day other than 0 shows the date alone, so 0 prints as
  // midnight and not as 12/30/1899. For -1.25 the day is -1 and the time is 0.25 of a day, 6:00
  // AM. The last row, one second before the end of the range, must not round up into the year
  // 10000.
  const Case cases[] = {
      {46387, "12/31/2026"},
      {46387.9375, "12/31/2026 10:30:00 PM"},
      {46024.5, "1/2/2026 12:00:00 PM"},
      {0, "12:00:00 AM"},
      {0.4375, "10:30:00 AM"},
      {5.0 / 1440, "12:05:00 AM"},
      {1, "12/31/1899"},
      {-1.25, "12/29/1899 6:00:00 AM"},   // the fraction counts away from zero
      {2.99999999, "1/2/1900"},           // rounds to the next midnight
      {-657434, "1/1/0100"},
      {2958465.999988426, "12/31/9999 11:59:59 PM"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDate(Date{c.days}), c.text) << c.days;
}

TEST(ConvertTest, CalendarPartsBothWays) {
  struct Case {
    DateParts parts;
    double days;
  };
  // Each row is converted in both directions. The second guards the negative side, where 6:00 on
  // the day before day 0 is -1.25 and not -0.75.
  const Case cases[] = {
      {{1899, 12, 30}, 0},
      {{1899, 12, 29, 6, 0, 0}, -1.25},
      {{1900, 1, 1}, 2},
      {{2026, 12, 31, 22, 30, 0}, 46387.9375},
      {{100, 1, 1}, -657434},
      {{9999, 12, 31}, 2958465},
      {{2000, 2, 29, 0, 0, 0, 250}, 36585 + 0.25 / 86400},
  };
  for (const auto& c : cases) {
    double days = -1;
    ASSERT_TRUE(DateFromParts(c.parts, days)) << c.days;
    EXPECT_NEAR(days, c.days, 1e-9);
    const DateParts back = PartsFromDate(c.days);
    // Comparing the parts as one list makes a failure print all of them together.
    EXPECT_EQ(std::vector<int>({back.year, back.month, back.day, back.hour, back.minute, back.second,
                                back.millisecond}),
              std::vector<int>({c.parts.year, c.parts.month, c.parts.day, c.parts.hour, c.parts.minute,
                                c.parts.second, c.parts.millisecond}))
        << c.days;
  }
  // Months, days and hours past their ends carry over, as DateSerial does.
  const struct {
    // Day 0 of March 2026 is 28 February. Month 0 would be December of the year before, so month
    // -11 of 2027 is January 2026, 365 days before 1/1/2027.
    DateParts parts;
    double days;
  } carried[] = {
      {{2026, 13, 1}, 46388},
      {{2026, 3, 0}, 46081},
      {{2026, 12, 30, 24, 0, 0}, 46387},
      {{2027, -11, 1}, 46388 - 365},
  };
  for (const auto& c : carried) {
    double days = -1;
    ASSERT_TRUE(DateFromParts(c.parts, days));
    // Whole days are exact in a double, so no tolerance is needed.
    EXPECT_EQ(days, c.days);
  }
  double ignored;
  // The limits are years 100 to 9999 and apply after carrying: 12/32/9999 would be 1/1/10000 and
  // is refused.
  EXPECT_FALSE(DateFromParts({99, 1, 1}, ignored));
  EXPECT_FALSE(DateFromParts({10000, 1, 1}, ignored));
  EXPECT_FALSE(DateFromParts({9999, 12, 32}, ignored));
}

// The settings these tests change belong to the whole process. TearDown puts them back even when
// an ASSERT leaves a test early, so later tests see the defaults again.
class RegionalTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = Regional(); }
  void TearDown() override { SetRegional(saved_); }
  RegionalSettings saved_;
};

TEST_F(RegionalTest, EuropeanSettingsReadAndPrintTheirWay) {
  RegionalSettings de;
  de.decimalSeparator = ",";
  de.thousandsSeparator = ".";
  de.currencySymbol = "\xE2\x82\xAC";
  de.dateSeparator = ".";
  de.dateOrder = "DMY";
  de.twelveHourClock = false;
  SetRegional(de);

  EXPECT_EQ(FormatDouble(1234.5), "1234,5");
  // The currency separators are left at their defaults here, yet the comma appears: this output
  // follows the number's decimal separator.
  EXPECT_EQ(FormatCurrency(Currency{12345}), "1,2345");
  EXPECT_EQ(FormatDate(Date{46387.9375}), "31.12.2026 22:30:00");
  // Day and month are padded to two digits under these settings, unlike the default form such as
  // 1/2/2026.
  EXPECT_EQ(FormatDate(Date{46054}), "01.02.2026");
  double v = 0;
  ASSERT_TRUE(ParseNumber("1.234,5 \xE2\x82\xAC", v));
  EXPECT_EQ(v, 1234.5);
  double days = 0;
  // Both numbers could be a month, so the DMY order decides: 1 February, day 46054.
  ASSERT_TRUE(ParseDate("1.2.2026", days));
  EXPECT_EQ(days, 46054);
  ASSERT_TRUE(ParseDate("31.12.2026 22:30", days));
  EXPECT_EQ(days, 46387.9375);
  // The comma is now the decimal separator, so "2,5" is 2.5, where the default settings read 25.
  EXPECT_EQ(Change(Variant("2,5"), VT_R8), "R8 2.5");
}

TEST_F(RegionalTest, TwoDigitYearWindowFollowsTheSetting) {
  RegionalSettings s;
  // The setting is the last year of the hundred-year window, 1950 to 2049: 30 becomes 2030, and
  // 50, just past the end, falls back to 1950.
  s.twoDigitYearMax = 2049;
  SetRegional(s);
  double days = 0;
  ASSERT_TRUE(ParseDate("1/2/30", days));
  EXPECT_EQ(PartsFromDate(days).year, 2030);
  ASSERT_TRUE(ParseDate("1/2/50", days));
  EXPECT_EQ(PartsFromDate(days).year, 1950);
}

}  // namespace
}  // namespace com

namespace com {
namespace {

TEST_F(RegionalTest, ScopedSettingsApplyToTheirThreadOnlyAndNest) {
  RegionalSettings de;
  de.decimalSeparator = ",";
  de.thousandsSeparator = ".";
  // Sets the process-wide layer that the scoped settings below cover for this thread.
  SetRegional(de);
  EXPECT_EQ(FormatDouble(2.5), "2,5");
  {
    ScopedRegional neutral{RegionalSettings{}};
    EXPECT_EQ(FormatDouble(2.5), "2.5");
    std::string elsewhere;
    // Joining first means the string is completely written before it is read.
    std::thread([&] { elsewhere = FormatDouble(2.5); }).join();
    EXPECT_EQ(elsewhere, "2,5");  // other threads keep the process's settings
    {
      RegionalSettings semicolon;
      semicolon.decimalSeparator = ";";
      ScopedRegional inner{semicolon};
      EXPECT_EQ(FormatDouble(2.5), "2;5");
    }
    // The end of the inner scope brings back the outer scope's settings, not those of the process.
    EXPECT_EQ(FormatDouble(2.5), "2.5");
  }
  EXPECT_EQ(FormatDouble(2.5), "2,5");
}

TEST(ConvertTest, NowIsTodaysLocalDate) {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  DateParts p = PartsFromDate(Now());
  // The C library counts years from 1900 and months from 0, while DateParts holds the calendar
  // numbers.
  EXPECT_EQ(p.year, local.tm_year + 1900);
  EXPECT_EQ(p.month, local.tm_mon + 1);
}

}  // namespace
}  // namespace com
