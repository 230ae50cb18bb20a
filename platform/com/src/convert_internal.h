// Shared pieces of the conversion and arithmetic code: numbers read from text kept exactly as
// digits, 96-bit Decimal arithmetic on 128/256-bit integers, and an object's default value.
// Nothing here allocates.
#pragma once

#include <cstdint>
#include <string_view>

#include "com/convert.h"
#include "com/variant.h"

namespace com::detail {

__extension__ typedef unsigned __int128 u128;
__extension__ typedef __int128 i128;

// A number as written: value = digits × 10^exponent (digits without leading zeros), or the
// bits of a &H / &O literal.
struct NumberText {
  static constexpr int kMaxDigits = 40;
  char digits[kMaxDigits];
  int count = 0;
  int exponent = 0;
  bool negative = false;
  bool sticky = false;  // non-zero digits beyond kMaxDigits were dropped
  bool radix = false;   // &H / &O
  bool radixOverflow = false;
  std::uint64_t bits = 0;
};

// Reads text the way the numeric conversions accept it (regional separators, blanks, sign,
// parentheses, currency symbol, exponent, &H / &O).
bool ReadNumber(std::string_view text, const RegionalSettings& rs, NumberText& out) noexcept;

// The natural value of &H / &O bits: 16-bit when they fit, then 32, then 64 (signed).
std::int64_t RadixNatural(std::uint64_t bits) noexcept;

// Conversions of NumberText; S_OK or DISP_E_OVERFLOW.
HRESULT NumberToDouble(const NumberText& n, double& out) noexcept;
// Magnitude of value × 10^scale rounded half to even; DISP_E_OVERFLOW when it exceeds 10^38.
HRESULT NumberToScaled(const NumberText& n, int scale, u128& magnitude) noexcept;
HRESULT NumberToDecimal(const NumberText& n, Decimal& out) noexcept;

// Digits of a double with `significant` significant digits (15 for R8, 7 for R4).
void DigitsOfDouble(double v, int significant, NumberText& out) noexcept;

// ---- Decimal ----

inline u128 Mantissa(const Decimal& d) noexcept { return (static_cast<u128>(d.hi) << 64) | d.lo; }
constexpr u128 kMaxMantissa = (static_cast<u128>(1) << 96) - 1;
u128 Pow10(int n) noexcept;  // n in 0..38

Decimal MakeDecimal(u128 mantissa, int scale, bool negative) noexcept;
Decimal DecimalFromInt(std::int64_t v) noexcept;
Decimal DecimalFromCurrency(Currency c) noexcept;
HRESULT DecimalFromDouble(double v, int significant, Decimal& out) noexcept;
double DecimalToDouble(const Decimal& d) noexcept;
// |d| rounded half to even to `scale` decimals, as an integer scaled by 10^scale (scale <= 10).
u128 DecimalScaled(const Decimal& d, int scale) noexcept;
// Half to even to `decimals` places (unchanged when it has no more).
Decimal DecimalRound(const Decimal& d, int decimals) noexcept;
Decimal DecimalTrunc(const Decimal& d, bool floor) noexcept;
HRESULT DecimalAdd(const Decimal& a, const Decimal& b, Decimal& out) noexcept;
HRESULT DecimalMul(const Decimal& a, const Decimal& b, Decimal& out) noexcept;
HRESULT DecimalDiv(const Decimal& a, const Decimal& b, Decimal& out) noexcept;
int DecimalCompare(const Decimal& a, const Decimal& b) noexcept;
inline bool DecimalIsZero(const Decimal& d) noexcept { return d.lo == 0 && d.hi == 0; }

// Currency from a double: value × 10,000 rounded half to even; DISP_E_OVERFLOW outside.
HRESULT CurrencyFromDouble(double v, Currency& out) noexcept;
inline double CurrencyToDouble(Currency c) noexcept {
  return static_cast<double>(c.scaled) / static_cast<double>(Currency::kScale);
}

// ---- objects ----

// The value of an object's default member (followed while it is itself an object).
// Nothing gives error 91, an object without one Type mismatch; an exception raised by the
// member is left as the thread's error information and its HRESULT answered.
HRESULT DefaultValue(const Variant& object, Variant& out) noexcept;

// True/False text (any case, surrounding blanks allowed).
bool ReadBoolText(std::string_view text, bool& out) noexcept;

// OLE date range: 0100-01-01 .. 9999-12-31 23:59:59.
inline bool DateInRange(double days) noexcept { return days > -657435.0 && days < 2958466.0; }

}  // namespace com::detail
