// Arithmetic, concatenation, logical operators and comparison on Variants: the kind of each
// result, widening on overflow, Null propagation and the standard errors.
#include <gtest/gtest.h>

#include <charconv>
#include <functional>
#include <vector>

#include "com/convert.h"
#include "com/dispatch.h"
#include "com/error.h"

namespace com {
namespace {

// "KIND value" or "error N".
std::string Describe(const Variant& v) {
  const Variant& d = v.Deref();
  char buf[64];
  // Writes the shortest digits that read back as the same value, whatever the locale. The string
  // is built from the start and end pointers because to_chars adds no terminating null.
  auto real = [&](auto x) { return std::string(buf, std::to_chars(buf, buf + sizeof buf, x).ptr); };
  switch (d.vt()) {
    case VT_EMPTY: return "EMPTY";
    case VT_NULL: return "NULL";
    case VT_BOOL: return d.RawBool() ? "BOOL -1" : "BOOL 0";
    case VT_UI1: return "UI1 " + std::to_string(d.RawInt());
    case VT_I2: return "I2 " + std::to_string(d.RawInt());
    case VT_I4: return "I4 " + std::to_string(d.RawInt());
    case VT_I8: return "I8 " + std::to_string(d.RawInt());
    // The cast back to float matters for the digits: 0.1f widened to double would print as
    // 0.10000000149011612 instead of 0.1.
    case VT_R4: return "R4 " + real(static_cast<float>(d.RawDouble()));
    case VT_R8: return "R8 " + real(d.RawDouble());
    case VT_DATE: return "DATE " + real(d.RawDouble());
    case VT_CY: return "CY " + std::to_string(d.RawCurrency().scaled);  // scaled by 10,000
    case VT_DECIMAL: return "DEC " + FormatDecimal(d.RawDecimal());
    case VT_BSTR: return "BSTR " + d.RawString();
    default: return "vt " + std::to_string(d.vt());
  }
}

// Turns a result or a ComError into one string, so a table row can expect either in the same
// column. An exception of another type passes through and fails the test.
std::string Outcome(const std::function<Variant()>& f) {
  try {
    return Describe(f());
  } catch (const ComError& e) {
    return "error " + std::to_string(e.number());
  }
}

// The casts in these helpers choose the Variant constructor and so the kind under test; a plain
// int would make a VT_I4.
Variant UI1(int v) { return Variant(static_cast<std::uint8_t>(v)); }
Variant I2(int v) { return Variant(static_cast<std::int16_t>(v)); }
Variant I4(std::int32_t v) { return Variant(v); }
Variant I8(long long v) { return Variant(v); }
Variant R4(float v) { return Variant(v); }
// Takes ten-thousandths: Cy(15000) is 1.5 and Cy(1) is 0.0001, the smallest step.
Variant Cy(std::int64_t scaled) { return Variant(Currency{scaled}); }
// Whole days with the time as a fraction; 46387 is 12/31/2026, as the comparison test confirms,
// and 46387.5 is noon that day.
Variant Dt(double days) { return Variant(Date{days}); }
// Starts from text so that the decimal is exact; a double literal such as 0.1 would already carry
// its binary rounding.
Variant Dec(const char* text) { return Variant(text).ChangeType(VT_DECIMAL); }

using Binary = Variant (*)(const Variant&, const Variant&);

// One row: the operator, its two operands and the outcome as Outcome() words it, either kind and
// value or an error number.
struct BinaryCase {
  Binary op;
  Variant a, b;
  std::string expected;
};

// Prints both operands with a mismatch, since the rows of a table share one line of code and could
// not be told apart otherwise.
void RunBinary(const std::vector<BinaryCase>& cases) {
  for (const auto& c : cases)
    EXPECT_EQ(Outcome([&] { return c.op(c.a, c.b); }), c.expected) << Describe(c.a) << " , " << Describe(c.b);
}

// The expected strings name the kind as well as the value, because an operator may give the right
// number in the wrong kind. I2 widens to I4 and I4 to R8, while Currency and Decimal have nothing
// wider here and end in error 6.
TEST(OpsTest, AdditionAndSubtractionResultKinds) {
  // Some rows worked through: 32767 + 1 no longer fits an I2 and becomes I4 32768; Cy(15000) +
  // 0.25 is 1.5 + 0.25 = 1.75, shown as CY 17500; True counts as -1, so True + True is -2. A date
  // less a date is a plain number of days, 46387.5 - 46380 = 7.5, but a date less a number stays a
  // date.
  RunBinary({
      {VarAdd, I2(1), I2(2), "I2 3"},
      {VarAdd, I2(32767), I2(1), "I4 32768"},
      {VarSub, I2(-32768), I2(1), "I4 -32769"},
      {VarAdd, I4(2147483647), I4(1), "R8 2147483648"},
      {VarAdd, UI1(200), UI1(100), "I2 300"},
      {VarSub, UI1(1), UI1(2), "I2 -1"},
      {VarAdd, Variant(true), Variant(true), "I2 -2"},
      {VarAdd, I4(1), Variant(0.5), "R8 1.5"},
      {VarAdd, R4(1.5f), I2(1), "R4 2.5"},
      {VarAdd, R4(1.5f), I4(1), "R8 2.5"},
      {VarAdd, I8(9223372036854775807LL), I8(1), "R8 9223372036854775808"},
      {VarAdd, Cy(15000), Variant(0.25), "CY 17500"},
      {VarAdd, Cy(10000), I4(2), "CY 30000"},
      {VarAdd, Cy(9223372036854775807LL), Cy(1), "error 6"},
      {VarAdd, Dec("0.1"), Dec("0.2"), "DEC 0.3"},
      {VarAdd, Dec("0.1"), Variant(0.2), "DEC 0.3"},
      {VarSub, Dec("1"), Dec("0.001"), "DEC 0.999"},
      {VarAdd, Dec("79228162514264337593543950335"), I2(1), "error 6"},
      {VarAdd, Dt(46387), I2(1), "DATE 46388"},
      {VarAdd, Dt(46387), Variant(0.5), "DATE 46387.5"},
      {VarSub, Dt(46387), I2(1), "DATE 46386"},
      {VarSub, Dt(46387.5), Dt(46380), "R8 7.5"},
      {VarAdd, Variant("ab"), Variant("cd"), "BSTR abcd"},
      {VarAdd, Variant("1"), I2(2), "R8 3"},
      {VarSub, Variant("5"), Variant("2"), "R8 3"},
      {VarAdd, Variant("x"), I2(2), "error 13"},
      {VarAdd, Variant::Null(), I2(1), "NULL"},
      {VarAdd, Variant(), Variant(), "I2 0"},
      {VarAdd, Variant(), Variant("a"), "BSTR a"},
      {VarAdd, Variant(), UI1(5), "UI1 5"},
      {VarAdd, Variant(1e308), Variant(1e308), "error 6"},
  });
}

// Division by zero has two errors: 1 / 0 gives 11 and 0 / 0 gives 6. Null comes before both, so
// Null / 0 is Null.
TEST(OpsTest, MultiplicationAndDivisionResultKinds) {
  // Currency products are scaled back and rounded half to even: 1 * 5000 / 10000 = 0.5 goes to 0,
  // and 3 * 5000 / 10000 = 1.5 goes to 2. Integer division and Mod round fractional operands
  // first, so 5.5 Mod 2 is 6 Mod 2 = 0; the quotient is then cut toward zero (-7 by 2 is -3), and
  // the remainder takes the sign of the left operand.
  RunBinary({
      {VarMul, I2(300), I2(300), "I4 90000"},
      {VarMul, UI1(16), UI1(16), "I2 256"},
      {VarMul, I4(65536), I4(65536), "R8 4294967296"},
      {VarMul, Cy(15000), Variant(2.0), "R8 3"},       // Double outranks Currency here
      {VarMul, Cy(15000), I2(3), "CY 45000"},
      {VarMul, Cy(15000), Cy(15000), "CY 22500"},
      {VarMul, Cy(1), Cy(5000), "CY 0"},                // 0.00005 rounds to even
      {VarMul, Cy(3), Cy(5000), "CY 2"},                // 0.00015
      {VarMul, Dt(2), I2(3), "R8 6"},
      {VarMul, Variant("3"), Variant("4"), "R8 12"},
      {VarMul, Dec("2"), Dec("0.5"), "DEC 1"},
      {VarDiv, I2(1), I2(4), "R8 0.25"},
      {VarDiv, R4(1), I2(4), "R4 0.25"},
      {VarDiv, R4(1), I4(4), "R8 0.25"},
      {VarDiv, Cy(100000), I2(4), "CY 25000"},
      {VarDiv, Cy(10000), Cy(30000), "CY 3333"},
      {VarDiv, Dec("1"), Dec("3"), "DEC 0.3333333333333333333333333333"},
      {VarDiv, Dec("2"), Dec("3"), "DEC 0.6666666666666666666666666667"},
      {VarDiv, Dec("10"), I2(4), "DEC 2.5"},
      {VarDiv, Variant("6"), Variant("3"), "R8 2"},
      {VarDiv, Variant(), I2(1), "R8 0"},
      {VarDiv, I2(1), I2(0), "error 11"},
      {VarDiv, I2(0), I2(0), "error 6"},
      {VarDiv, Dec("1"), Dec("0"), "error 11"},
      {VarDiv, Variant::Null(), I2(0), "NULL"},
      {VarIdiv, I2(7), I2(2), "I2 3"},
      {VarIdiv, I2(-7), I2(2), "I2 -3"},
      {VarIdiv, UI1(7), UI1(2), "UI1 3"},
      {VarIdiv, Variant(7.5), I2(2), "I4 4"},           // 7.5 rounds to 8 first
      {VarIdiv, I4(1), I4(0), "error 11"},
      {VarIdiv, Variant(3e10), I2(1), "error 6"},
      {VarMod, I2(7), I2(3), "I2 1"},
      {VarMod, I2(-7), I2(3), "I2 -1"},
      {VarMod, Variant(5.5), I2(2), "I4 0"},
      {VarMod, I2(7), I2(0), "error 11"},
      {VarMod, Variant::Null(), I2(3), "NULL"},
  });
}

TEST(OpsTest, UnaryOperatorsAndRounding) {
  // Holds a whole call rather than an operator and an operand, since VarRound also takes a number
  // of digits.
  struct Case {
    std::function<Variant()> f;
    std::string expected;
  };
  // Fix cuts toward zero and Int goes down, so -2.5 gives -2 and -3. Round takes a half to the
  // even digit: 2.5 gives 2, 3.5 gives 4, and the exact decimals 2.675 and 2.665 give 2.68 and
  // 2.66. Abs of the lowest Currency fails with error 6 because its positive counterpart does not
  // fit in 64 bits.
  const Case cases[] = {
      {[] { return VarNeg(I2(-32768)); }, "I4 32768"},
      {[] { return VarNeg(UI1(5)); }, "I2 -5"},
      {[] { return VarNeg(Variant(true)); }, "I2 1"},
      {[] { return VarNeg(Variant()); }, "I2 0"},
      {[] { return VarNeg(Variant::Null()); }, "NULL"},
      {[] { return VarNeg(Cy(15000)); }, "CY -15000"},
      {[] { return VarNeg(Variant("5")); }, "R8 -5"},
      {[] { return VarNeg(Dec("1.5")); }, "DEC -1.5"},
      {[] { return VarAbs(I2(-5)); }, "I2 5"},
      {[] { return VarAbs(Variant(-2.5)); }, "R8 2.5"},
      {[] { return VarAbs(Cy(INT64_MIN)); }, "error 6"},
      {[] { return VarFix(Variant(-2.5)); }, "R8 -2"},
      {[] { return VarInt(Variant(-2.5)); }, "R8 -3"},
      {[] { return VarFix(Cy(-25000)); }, "CY -20000"},
      {[] { return VarInt(Cy(-25000)); }, "CY -30000"},
      {[] { return VarInt(Dec("-2.5")); }, "DEC -3"},
      {[] { return VarFix(Dec("2.7")); }, "DEC 2"},
      {[] { return VarInt(Dt(46387.75)); }, "DATE 46387"},
      {[] { return VarInt(I4(7)); }, "I4 7"},
      {[] { return VarRound(Variant(2.5)); }, "R8 2"},
      {[] { return VarRound(Variant(3.5)); }, "R8 4"},
      {[] { return VarRound(Variant(0.125), 2); }, "R8 0.12"},
      {[] { return VarRound(R4(2.5f)); }, "R4 2"},
      {[] { return VarRound(Cy(12345), 2); }, "CY 12300"},
      {[] { return VarRound(Cy(1250), 2); }, "CY 1200"},
      {[] { return VarRound(Dec("2.675"), 2); }, "DEC 2.68"},
      {[] { return VarRound(Dec("2.665"), 2); }, "DEC 2.66"},
      {[] { return VarRound(Variant(1.5), -1); }, "error 5"},
  };
  for (const auto& c : cases) EXPECT_EQ(Outcome(c.f), c.expected);
}

// Null means unknown in And and Or: the result is Null unless the other operand settles it alone.
// A zero settles And and a -1, with all bits set, settles Or, so Null And 0 is 0 but Null And 5 is
// Null.
TEST(OpsTest, ConcatenationAndLogicalOperators) {
  // The operators work on bits: 12 And 10 is 1100 And 1010 = 1000, which is 8. Fractions round to
  // an I4 first, so 7 And 2.5 is 7 And 2 = 2. In concatenation Null adds no text, unless both
  // sides are Null.
  RunBinary({
      {VarCat, Variant("a"), I2(1), "BSTR a1"},
      {VarCat, Variant::Null(), Variant("b"), "BSTR b"},
      {VarCat, Variant::Null(), Variant::Null(), "NULL"},
      {VarCat, Variant(true), Variant(""), "BSTR True"},
      {VarCat, Variant(1.5), Cy(25000), "BSTR 1.52.5"},
      {VarCat, Variant(), Variant(), "BSTR "},
      {VarAnd, Variant(true), Variant(false), "BOOL 0"},
      {VarAnd, I2(12), I2(10), "I2 8"},
      {VarAnd, UI1(12), UI1(10), "UI1 8"},
      {VarAnd, Variant(true), I2(6), "I2 6"},
      {VarAnd, I4(7), Variant(2.5), "I4 2"},
      {VarAnd, Variant::Null(), Variant(false), "BOOL 0"},
      {VarAnd, Variant::Null(), Variant(true), "NULL"},
      {VarAnd, Variant::Null(), I2(0), "I2 0"},
      {VarAnd, Variant::Null(), I2(5), "NULL"},
      {VarOr, Variant::Null(), Variant(true), "BOOL -1"},
      {VarOr, Variant::Null(), Variant(false), "NULL"},
      {VarOr, Variant::Null(), I2(-1), "I2 -1"},
      {VarOr, I2(12), I2(3), "I2 15"},
      {VarOr, Variant("True"), Variant(false), "BOOL -1"},
      {VarOr, Variant("x"), I2(1), "error 13"},
  });
  // Not flips every bit within the operand's own kind: a UI1 0 becomes 255 and an I2 0 becomes -1.
  // 2.5 rounds to the I4 2 first, which gives -3.
  const std::pair<Variant, std::string> nots[] = {
      {Variant(true), "BOOL 0"}, {I2(0), "I2 -1"},     {UI1(0), "UI1 255"},
      {Variant::Null(), "NULL"}, {Variant(), "I2 -1"}, {Variant(2.5), "I4 -3"},
  };
  for (const auto& [in, expected] : nots) EXPECT_EQ(Outcome([&] { return VarNot(in); }), expected);
}

TEST(OpsTest, Comparison) {
  struct Case {
    Variant a, b;
    bool ignoreCase;
    VarCmp expected;
  };
  // The two I8 values differ by one near the top of the range; as doubles they would be equal, so
  // they must be compared as integers. Cy(19999) is 1.9999 and so below 2. Text that is no number
  // sorts above a number, and Empty counts as 0 beside a number, hence above -1.
  const std::vector<Case> cases = {
      {I2(1), Variant(1.0), false, VARCMP_EQ},
      {I4(2), Cy(19999), false, VARCMP_GT},
      {Cy(3000), Dec("0.3"), false, VARCMP_EQ},
      {Dec("0.1"), Variant(0.1), false, VARCMP_EQ},
      {I8(9223372036854775807LL), I8(9223372036854775806LL), false, VARCMP_GT},
      {Variant(true), I2(-1), false, VARCMP_EQ},
      {Variant("abc"), Variant("ABC"), false, VARCMP_GT},
      {Variant("abc"), Variant("ABC"), true, VARCMP_EQ},
      {Variant("a"), Variant("b"), false, VARCMP_LT},
      {Variant("10"), Variant("9"), false, VARCMP_LT},  // text with text stays text
      {I2(10), Variant("9"), false, VARCMP_GT},         // numeric text with a number is a number
      {I2(10), Variant("abc"), false, VARCMP_LT},
      {Variant("abc"), I2(10), false, VARCMP_GT},
      {Variant(), I2(0), false, VARCMP_EQ},
      {Variant(), Variant(""), false, VARCMP_EQ},
      {Variant(), Variant("a"), false, VARCMP_LT},
      {Variant(), Variant(), false, VARCMP_EQ},
      {Variant(), Variant(-1.0), false, VARCMP_GT},
      {Variant::Null(), I2(1), false, VARCMP_NULL},
      {Variant("a"), Variant::Null(), false, VARCMP_NULL},
      {Dt(46387), Variant(46387.0), false, VARCMP_EQ},
      {Dt(46387), Variant("12/31/2026"), false, VARCMP_EQ},
      {Dt(46387), Variant("1/1/2027"), false, VARCMP_LT},
  };
  for (const auto& c : cases)
    EXPECT_EQ(VarCompare(c.a, c.b, c.ignoreCase), c.expected) << Describe(c.a) << " vs " << Describe(c.b);
  // An error value has no place in the order, so comparing it throws instead of returning a
  // VarCmp.
  EXPECT_THROW(VarCompare(Variant::Error(E_FAIL), I2(1)), ComError);
}

// An object whose default member returns a chosen Variant. Registering Value under DISPID_VALUE is
// what lets the operators reach it without a member name.
class Amount : public Object {
 public:
  explicit Amount(Variant v) : v_(std::move(v)) {}
  const DispatchTable& Table() const override {
    // Built once, on the first call, and shared by all instances, so the returned reference stays
    // valid after the object is gone.
    static const auto table =
        DispatchTable::Build<Amount>("Test.Amount").Get("Value", &Amount::Value, DISPID_VALUE).Done();
    return table;
  }
  Variant Value() { return v_; }

 private:
  Variant v_;
};

TEST(OpsTest, ObjectsTakePartThroughTheirDefaultValue) {
  auto five = MakeObject<Amount>(I2(5));
  EXPECT_EQ(Describe(VarAdd(Variant(five), I2(1))), "I2 6");
  EXPECT_EQ(VarCompare(Variant(five), Variant("5")), VARCMP_EQ);
  EXPECT_EQ(Describe(VarCat(Variant(five), Variant("!"))), "BSTR 5!");
  // Nothing has no object to ask for a default value, so the operator fails with error 91 rather
  // than treating it as 0.
  EXPECT_EQ(Outcome([] { return VarAdd(Variant::Nothing(), I2(1)); }), "error 91");
}

TEST(OpsTest, IsNumericAndIsDate) {
  // Holds text rather than a number, so IsNumeric must read the default value and then judge that
  // text.
  auto numeric = MakeObject<Amount>(Variant("12"));
  struct Case {
    Variant v;
    bool numeric, date;
  };
  // Empty is numeric but Null is not. 1e400 is well-formed yet beyond the range of a double, so it
  // is refused. A date value is not numeric, although it is stored as a number of days.
  const std::vector<Case> cases = {
      {I4(1), true, false},
      {Variant("12"), true, false},
      {Variant(" 1,234.5 "), true, false},
      {Variant("&H1F"), true, false},
      {Variant("abc"), false, false},
      {Variant(""), false, false},
      {Variant("1e400"), false, false},
      {Variant(), true, false},
      {Variant::Null(), false, false},
      {Variant(true), true, false},
      {Cy(1), true, false},
      {Dt(46387), false, true},
      {Variant("12/31/2026"), false, true},
      {Variant("10:30"), false, true},
      {Variant::Error(E_FAIL), false, false},
      {Variant(numeric), true, false},
      {Variant::Nothing(), false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsNumeric(c.v), c.numeric) << Describe(c.v);
    EXPECT_EQ(IsDate(c.v), c.date) << Describe(c.v);
  }
}

}  // namespace
}  // namespace com
