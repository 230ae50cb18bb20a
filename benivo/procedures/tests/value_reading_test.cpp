// Optional flag arguments (omitted is the member's default, an explicit Empty or Null is False)
// and the number a text begins with, exponent included.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "com/error.h"
#include "procedures/value_reading.h"

namespace benivo {
namespace {

using com::Variant;

TEST(ValueReadingTest, AnOmittedFlagIsTheDefaultAndAnExplicitEmptyOrNullIsFalse) {
  Variant empty;
  const struct {
    const char* what;
    Variant flag;
    bool whenTrueByDefault, whenFalseByDefault;
  } cases[] = {
      {"omitted", com::Missing(), true, false},
      {"Empty", Variant(), false, false},
      {"Null", Variant::Null(), false, false},
      {"True", Variant(true), true, true},
      {"False", Variant(false), false, false},
      {"a number", Variant(2), true, true},
      {"0", Variant(0), false, false},
      {"the text True", Variant("True"), true, true},
      {"Empty by reference", Variant::ByRef(empty), false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(OptionalFlag(c.flag, true), c.whenTrueByDefault);
    EXPECT_EQ(OptionalFlag(c.flag, false), c.whenFalseByDefault);
  }
  EXPECT_THROW(OptionalFlag(Variant("maybe"), true), com::ComError);
}

TEST(ValueReadingTest, TheLeadingNumberReadsSignDecimalsAndExponent) {
  const struct {
    const char* text;
    double number;
  } cases[] = {
      {"1E3", 1000},      {"1e3 boxes", 1000}, {"2.5E-1", 0.25}, {"4E+2", 400},  {"2E", 2},
      {"3e+", 3},         {"12abc", 12},       {"  -4.5x", -4.5}, {"\t+7", 7},   {".5", 0.5},
      {"5.", 5},          {"60601-1234", 60601}, {"abc", 0},     {"", 0},       {"-", 0},
      {".", 0},           {"E3", 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(LeadingNumber(c.text), c.number) << c.text;
  // Beyond a double's range: infinity, or 0 for a tiny one; either still orders.
  EXPECT_EQ(LeadingNumber("1E999"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(LeadingNumber("-1E999"), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(LeadingNumber("1E-999"), 0);
}

}  // namespace
}  // namespace benivo
