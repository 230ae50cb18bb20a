// Comparison and arithmetic on Variants with the automation rules for the kind of the result:
// the operands' kinds are ranked, the result takes the higher one and widens when an integer
// result overflows (Byte → Integer → Long → Double). Errors are thrown as ComError.
#include <cfloat>
#include <cmath>
#include <limits>

#include "com/error.h"
#include "com/strings.h"
#include "convert_internal.h"

namespace com {
namespace {

using detail::i128;
using detail::u128;

// Operand kinds after folding the ones the language does not have into ones it has.
enum class K : std::uint8_t { Empty, Null, Bool, UI1, I2, I4, I8, R4, R8, Cy, Date, Dec, Str };

// A Variant unpacked for calculation: `k` tells which of the other fields holds the value. `s` is
// borrowed from the source Variant or from `holder`, so an Operand must not outlive the Variant it
// was loaded from.
struct Operand {
  K k = K::Empty;
  std::int64_t i = 0;  // Bool (-1/0), UI1, I2, I4, I8; Cy scaled
  double d = 0;        // R4, R8, Date
  Decimal dec;
  const std::string* s = nullptr;
  Variant holder;  // an object's default value, which `s` may point into
};

// Folds the stored type into a K without losing value: signed bytes become Integer, unsigned
// 16-bit values become Long. Throws a type mismatch for types it has no kind for, arrays included.
void Load(const Variant& in, Operand& o) {
  const Variant& v = in.Deref();
  switch (v.vt()) {
    case VT_EMPTY: o.k = K::Empty; return;
    case VT_NULL: o.k = K::Null; return;
    case VT_BOOL: o.k = K::Bool, o.i = v.RawBool() ? -1 : 0; return;
    case VT_UI1: o.k = K::UI1, o.i = v.RawInt(); return;
    case VT_I1: case VT_I2: o.k = K::I2, o.i = v.RawInt(); return;
    case VT_UI2: case VT_I4: case VT_INT: o.k = K::I4, o.i = v.RawInt(); return;
    case VT_UI4: case VT_UINT:
      o.i = v.RawInt();
      // The kind depends on the value: 5 becomes a Long, while 3000000000 exceeds the Long maximum
      // of 2147483647 and becomes a 64-bit integer.
      o.k = o.i <= std::numeric_limits<std::int32_t>::max() ? K::I4 : K::I8;
      return;
    case VT_I8: o.k = K::I8, o.i = v.RawInt(); return;
    case VT_UI8:
      if (v.RawUInt() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        o.k = K::I8, o.i = static_cast<std::int64_t>(v.RawUInt());
      } else {
        // Values above the signed 64-bit maximum do not fit `i`, so they are carried as Decimal,
        // which keeps them exact.
        o.k = K::Dec, o.dec = detail::MakeDecimal(v.RawUInt(), 0, false);
      }
      return;
    case VT_R4: o.k = K::R4, o.d = v.RawDouble(); return;
    case VT_R8: o.k = K::R8, o.d = v.RawDouble(); return;
    case VT_DATE: o.k = K::Date, o.d = v.RawDouble(); return;
    case VT_CY: o.k = K::Cy, o.i = v.RawCurrency().scaled; return;
    case VT_DECIMAL: o.k = K::Dec, o.dec = v.RawDecimal(); return;
    case VT_BSTR: o.k = K::Str, o.s = &v.RawString(); return;
    case VT_DISPATCH: case VT_UNKNOWN:
      // The default value is kept in the operand's own `holder` because the second Load may leave
      // `s` pointing at its string; a local Variant would be gone by the time the text is used.
      Check(detail::DefaultValue(v, o.holder));
      Load(o.holder, o);
      return;
    default:
      RaiseTypeMismatch();
  }
}

bool IsInt(K k) noexcept { return k == K::Bool || k == K::UI1 || k == K::I2 || k == K::I4 || k == K::I8; }

// Text as a number (R8); false when it is not one.
bool TryTextToDouble(Operand& o) {
  detail::NumberText n;
  // On false the operand is left as text, which lets VarCompare go on to order it as text.
  if (!detail::ReadNumber(*o.s, Regional(), n)) return false;
  double v;
  // Text that reads as a number but does not convert to a Double is an overflow, not a "false":
  // the caller must not mistake it for ordinary text.
  if (Failed(detail::NumberToDouble(n, v))) RaiseOverflow();
  o.k = K::R8, o.d = v;
  return true;
}

void TextToDouble(Operand& o) {
  if (o.k == K::Str && !TryTextToDouble(o)) RaiseTypeMismatch();
}

// Text to R8, Boolean to Integer, Empty to the zero of the smallest kind.
void Numeric(Operand& o) {
  // Callers deal with Null before this, as it has no numeric form here. A Boolean keeps its -1 or
  // 0, so True + True is the Integer -2. Empty takes the lowest-ranked kind, so the other operand
  // decides the kind of the result.
  TextToDouble(o);
  if (o.k == K::Bool) o.k = K::I2;
  else if (o.k == K::Empty) o.k = K::UI1, o.i = 0;
}

// The default branch reads `i`, which is right for the integer kinds; text has to be converted
// before it comes here.
double AsDouble(const Operand& o) noexcept {
  switch (o.k) {
    case K::R4: case K::R8: case K::Date: return o.d;
    case K::Cy: return detail::CurrencyToDouble(Currency{o.i});
    case K::Dec: return detail::DecimalToDouble(o.dec);
    default: return static_cast<double>(o.i);
  }
}

Decimal AsDecimal(const Operand& o) {
  Decimal out;
  HRESULT hr = S_OK;
  switch (o.k) {
    case K::Dec: return o.dec;
    case K::Cy: return detail::DecimalFromCurrency(Currency{o.i});
    case K::R4: hr = detail::DecimalFromDouble(o.d, 7, out); break;
    case K::R8: case K::Date: hr = detail::DecimalFromDouble(o.d, 15, out); break;
    default: return detail::DecimalFromInt(o.i);
  }
  if (Failed(hr)) RaiseOverflow();
  return out;
}

Currency AsCurrency(const Operand& o) {
  if (o.k == K::Cy) return Currency{o.i};
  if (IsInt(o.k) || o.k == K::Empty) {
    // The product is formed in 128 bits so that the range test sees the true value; a 64-bit
    // product could overflow before it was tested.
    i128 v = static_cast<i128>(o.i) * Currency::kScale;
    if (v < std::numeric_limits<std::int64_t>::min() || v > std::numeric_limits<std::int64_t>::max())
      RaiseOverflow();
    return Currency{static_cast<std::int64_t>(v)};
  }
  Currency c;
  if (Failed(detail::CurrencyFromDouble(AsDouble(o), c))) RaiseOverflow();
  return c;
}

bool IsZero(const Operand& o) noexcept {
  switch (o.k) {
    case K::R4: case K::R8: case K::Date: return o.d == 0;
    case K::Dec: return detail::DecimalIsZero(o.dec);
    default: return o.i == 0;
  }
}

// Ranks of the result kind: "+" and "-" put Currency above Double, "*" and "/" below it.
int AddRank(K k) noexcept {
  switch (k) {
    case K::UI1: return 1;
    case K::I2: return 2;
    case K::I4: return 3;
    case K::I8: return 4;
    case K::R4: return 5;
    case K::R8: return 6;
    case K::Cy: return 7;
    case K::Dec: return 8;
    // Date ranks 0 along with Boolean and Empty, so it cannot win a ranking. Arithmetic therefore
    // handles dates before ranking, and VarDiv first turns them into Double.
    default: return 0;
  }
}
// Swapping these two makes Currency * Double a Double, while Currency + Double stays Currency.
// Single still ranks below Currency in both tables.
int MulRank(K k) noexcept {
  switch (k) {
    case K::R8: return 7;
    case K::Cy: return 6;
    default: return AddRank(k);
  }
}

// An integer result in `kind`, widened while it does not fit.
Variant IntegerResult(i128 v, K kind) {
  // Each case falls through to the next wider kind. Byte 200 + 100 = 300 gives an Integer, Byte 1
  // - 2 = -1 also an Integer, Integer 30000 + 10000 gives the Long 40000. A Long that overflows
  // goes to Double, not to the 64-bit integer: 2147483647 + 1 gives the Double 2147483648.
  switch (kind) {
    case K::UI1:
      if (v >= 0 && v <= 255) return Variant(static_cast<std::uint8_t>(v));
      [[fallthrough]];
    case K::Bool:
    case K::I2:
      if (v >= -32768 && v <= 32767) return Variant(static_cast<std::int16_t>(v));
      [[fallthrough]];
    case K::I4:
      if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
        return Variant(static_cast<std::int32_t>(v));
      return Variant(static_cast<double>(v));
    // A 64-bit operand keeps its kind even when the result is small, and moves to Double only past
    // the 64-bit range.
    default:
      if (v >= std::numeric_limits<std::int64_t>::min() && v <= std::numeric_limits<std::int64_t>::max())
        return Variant(static_cast<long long>(v));
      return Variant(static_cast<double>(v));
  }
}

Variant DoubleResult(double r) {
  // Catches NaN as well as infinity, so neither gets into a result Variant.
  if (!std::isfinite(r)) RaiseOverflow();
  return Variant(r);
}

// A Single result, or Double when it leaves the Single range.
Variant SingleResult(double r) {
  if (!std::isfinite(r)) RaiseOverflow();
  // Tested before narrowing, since a value past FLT_MAX has no finite Single. For example, 3E38 +
  // 3E38 as Singles returns about 6E38 as a Double.
  if (std::fabs(r) > FLT_MAX) return Variant(r);
  return Variant(static_cast<float>(r));
}

Variant CurrencyResult(i128 scaled) {
  if (scaled < std::numeric_limits<std::int64_t>::min() || scaled > std::numeric_limits<std::int64_t>::max())
    RaiseOverflow();
  return Variant(Currency{static_cast<std::int64_t>(scaled)});
}

Variant DecimalResult(HRESULT hr, const Decimal& d) {
  // Division by zero keeps its own error number; every other failure of the Decimal helpers is
  // reported as overflow.
  if (hr == DISP_E_DIVBYZERO) Raise(11);
  if (Failed(hr)) RaiseOverflow();
  return Variant(d);
}

// a / b rounded half to even.
i128 DivRound(i128 a, i128 b) noexcept {
  // C++ division truncates toward zero, so the remainder decides whether to step away from zero. 5
  // / 2 is a tie with even quotient 2 and stays 2; 7 / 2 is a tie with odd quotient 3 and becomes
  // 4. `b` must not be zero.
  i128 q = a / b, r = a % b;
  if (r != 0) {
    const i128 twice = 2 * (r < 0 ? -r : r), absB = b < 0 ? -b : b;
    // The direction comes from the signs of the operands because `q` may be 0 and carry no sign:
    // -3 / 4 has q = 0 and r = -3, and 6 > 4 rounds it to -1.
    if (twice > absB || (twice == absB && (q & 1))) q += ((a < 0) != (b < 0)) ? -1 : 1;
  }
  return q;
}

enum class Op { kAdd, kSub, kMul };

Variant Arithmetic(const Variant& a, const Variant& b, Op op) {
  Operand x, y;
  Load(a, x);
  Load(b, y);
  // Null is settled before any text is converted, so "abc" * Null is Null and not a type mismatch.
  if (x.k == K::Null || y.k == K::Null) return Variant::Null();
  // Two strings are joined, so "1" + "2" is "12". A string with a number goes on to the numeric
  // path, where "1" + 2 gives the Double 3.
  if (op == Op::kAdd) {
    if (x.k == K::Str && y.k == K::Str) {
      std::string s;
      s.reserve(x.s->size() + y.s->size());
      s.append(*x.s).append(*y.s);
      return Variant(std::move(s));
    }
    if (x.k == K::Str && y.k == K::Empty) return Variant(*x.s);
    if (y.k == K::Str && x.k == K::Empty) return Variant(*y.s);
  }
  // Without this case Numeric would turn both into Byte zeros and the result would be a Byte
  // instead of an Integer.
  if (x.k == K::Empty && y.k == K::Empty) return Variant(std::int16_t{0});
  Numeric(x);
  Numeric(y);

  // One Date makes a sum or difference a Date, but Date minus Date is a number of days and so a
  // Double. A product is a plain Double too. A result outside the date range is returned as a
  // Double rather than raised as an error.
  if (x.k == K::Date || y.k == K::Date) {
    if (op == Op::kMul) {
      return DoubleResult(AsDouble(x) * AsDouble(y));
    }
    const double r = op == Op::kAdd ? AsDouble(x) + AsDouble(y) : AsDouble(x) - AsDouble(y);
    if (op == Op::kSub && x.k == K::Date && y.k == K::Date) return DoubleResult(r);
    if (!std::isfinite(r)) RaiseOverflow();
    if (!detail::DateInRange(r)) return Variant(r);
    return Variant(Date{r});
  }

  K top = (op == Op::kMul ? MulRank(x.k) >= MulRank(y.k) : AddRank(x.k) >= AddRank(y.k)) ? x.k : y.k;
  // Single with Long gives Double: a Single cannot hold every Long.
  if (top == K::R4 && (x.k == K::I4 || x.k == K::I8 || y.k == K::I4 || y.k == K::I8)) top = K::R8;

  switch (top) {
    case K::Dec: {
      Decimal da = AsDecimal(x), db = AsDecimal(y), r;
      // Subtraction is addition with the sign of `db` flipped. Zero is kept positive so that no
      // negative zero is made.
      if (op == Op::kSub) db.negative = !db.negative && !detail::DecimalIsZero(db);
      return DecimalResult(op == Op::kMul ? detail::DecimalMul(da, db, r) : detail::DecimalAdd(da, db, r), r);
    }
    case K::Cy: {
      if (op == Op::kMul) {
        const Operand& other = x.k == K::Cy ? y : x;
        const Operand& cy = x.k == K::Cy ? x : y;
        // Both values carry the scale, so the product carries it twice and one is divided out: 1.5
        // * 2 is 15000 * 20000 / 10000 = 30000, which is 3.
        if (other.k == K::Cy) return CurrencyResult(DivRound(static_cast<i128>(x.i) * y.i, Currency::kScale));
        // An integer is unscaled, so the product is already in Currency units and is exact; no
        // rounding is needed.
        if (IsInt(other.k)) return CurrencyResult(static_cast<i128>(cy.i) * other.i);
        Currency c;
        // Single is the one kind left for the other operand: Double and Decimal outrank Currency
        // here, and dates were handled above.
        if (Failed(detail::CurrencyFromDouble(AsDouble(x) * AsDouble(y), c))) RaiseOverflow();
        return Variant(c);
      }
      // Currency outranks Double for "+" and "-", so a Double or Single operand is converted to
      // Currency before the sum, not after it.
      const Currency ca = AsCurrency(x), cb = AsCurrency(y);
      return CurrencyResult(op == Op::kAdd ? static_cast<i128>(ca.scaled) + cb.scaled
                                           : static_cast<i128>(ca.scaled) - cb.scaled);
    }
    case K::R8: {
      const double p = AsDouble(x), q = AsDouble(y);
      return DoubleResult(op == Op::kAdd ? p + q : op == Op::kSub ? p - q : p * q);
    }
    case K::R4: {
      const double p = AsDouble(x), q = AsDouble(y);
      return SingleResult(op == Op::kAdd ? p + q : op == Op::kSub ? p - q : p * q);
    }
    default: {
      // 128 bits hold even the product of two 64-bit operands, so IntegerResult gets the exact
      // value and can choose the width from it.
      const i128 p = x.i, q = y.i;
      return IntegerResult(op == Op::kAdd ? p + q : op == Op::kSub ? p - q : p * q, top);
    }
  }
}

// The operand as a Long, rounded half to even, for "\" and Mod.
std::int64_t RoundedLong(const Operand& o) {
  i128 v;
  switch (o.k) {
    case K::Cy: v = DivRound(o.i, Currency::kScale); break;
    case K::Dec: {
      // The scaled value is an unsigned magnitude, so the sign is put back separately.
      const u128 m = detail::DecimalScaled(o.dec, 0);
      v = o.dec.negative ? -static_cast<i128>(m) : static_cast<i128>(m);
      break;
    }
    case K::R4: case K::R8: case K::Date: {
      const double r = RoundHalfEven(o.d);
      // The negated comparison also rejects NaN. The rough bound keeps the integer cast below
      // defined; the exact Long limits are tested after the switch.
      if (!(std::fabs(r) < 3e9)) RaiseOverflow();
      v = static_cast<i128>(r);
      break;
    }
    // Integer kinds skip the Long range check, so 64-bit operands of "\" and Mod keep their full
    // value.
    default: return o.i;
  }
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) RaiseOverflow();
  return static_cast<std::int64_t>(v);
}

Variant IntegerDivision(const Variant& a, const Variant& b, bool modulo) {
  Operand x, y;
  Load(a, x);
  Load(b, y);
  if (x.k == K::Null || y.k == K::Null) return Variant::Null();
  Numeric(x);
  Numeric(y);
  auto kindOf = [](const Operand& o) { return IsInt(o.k) ? o.k : K::I4; };
  const K kx = kindOf(x), ky = kindOf(y);
  const K kind = AddRank(kx) >= AddRank(ky) ? kx : ky;
  const i128 p = RoundedLong(x), q = RoundedLong(y);
  if (q == 0) Raise(11);
  return IntegerResult(modulo ? p % q : p / q, kind);
}

enum class Un { kNeg, kAbs, kFix, kInt, kRound };

Variant Unary(const Variant& a, Un op, int decimals) {
  // Checked before the operand is loaded, so a negative digit count is an error even when the
  // value is Null.
  if (op == Un::kRound && decimals < 0) Raise(5);
  Operand x;
  Load(a, x);
  if (x.k == K::Null) return Variant::Null();
  if (x.k == K::Empty) return Variant(std::int16_t{0});
  Numeric(x);
  switch (x.k) {
    case K::R4: case K::R8: case K::Date: {
      double r = x.d;
      // Fix cuts toward zero and Int goes down, so -2.5 gives -2 with Fix and -3 with Int.
      switch (op) {
        case Un::kNeg: r = -r; break;
        case Un::kAbs: r = std::fabs(r); break;
        case Un::kFix: r = std::trunc(r); break;
        case Un::kInt: r = std::floor(r); break;
        case Un::kRound: r = RoundHalfEven(r, decimals); break;
      }
      if (x.k == K::R4) return Variant(static_cast<float>(r));
      // A Date stays a Date while the result is in range; otherwise the same number is returned as
      // a Double.
      if (x.k == K::Date && detail::DateInRange(r)) return Variant(Date{r});
      return Variant(r);
    }
    case K::Cy: {
      const i128 v = x.i;
      switch (op) {
        // Negated in 128 bits, so the lowest Currency, whose opposite does not fit, raises
        // overflow instead of wrapping.
        case Un::kNeg: return CurrencyResult(-v);
        case Un::kAbs: return CurrencyResult(v < 0 ? -v : v);
        case Un::kFix: return CurrencyResult(v / Currency::kScale * Currency::kScale);
        case Un::kInt: {
          i128 q = v / Currency::kScale;
          // Division truncates toward zero, so a negative fraction needs one more step down: -1.5
          // is -15000, giving q = -1 with remainder -5000, then q = -2.
          if (v % Currency::kScale < 0) --q;
          return CurrencyResult(q * Currency::kScale);
        }
        case Un::kRound: {
          // Currency has four decimals, so there is nothing to round. This exit also keeps the
          // exponent below from going negative.
          if (decimals >= 4) return Variant(Currency{x.i});
          // `step` is one unit of the last kept digit. Round(1.25, 1) has v = 12500 and step =
          // 1000; 12.5 is a tie and goes to the even 12, giving 12000, which is 1.2.
          const i128 step = static_cast<i128>(detail::Pow10(4 - decimals));
          return CurrencyResult(DivRound(v, step) * step);
        }
      }
      break;
    }
    case K::Dec: {
      Decimal d = x.dec;
      switch (op) {
        case Un::kNeg: d.negative = !d.negative && !detail::DecimalIsZero(d); return Variant(d);
        case Un::kAbs: d.negative = false; return Variant(d);
        case Un::kFix: return Variant(detail::DecimalTrunc(d, false));
        case Un::kInt: return Variant(detail::DecimalTrunc(d, true));
        case Un::kRound: return Variant(detail::DecimalRound(d, decimals));
      }
      break;
    }
    default:
      break;
  }
  // Integers: Fix, Int and Round leave them as they are; minus a Byte is an Integer.
  const i128 v = x.i;
  switch (op) {
    // IntegerResult still widens here: minus the Integer -32768 is 32768, a Long. Treating a Byte
    // as Integer matters for 0, which would otherwise fit a Byte and stay one.
    case Un::kNeg: return IntegerResult(-v, x.k == K::UI1 ? K::I2 : x.k);
    case Un::kAbs: return IntegerResult(v < 0 ? -v : v, x.k);
    default: return IntegerResult(v, x.k);
  }
}

// ---- logical / bitwise ----

// Operands of Not, And, Or: Booleans and integers as they are, anything else as a Long.
void Bitwise(Operand& o) {
  bool b;
  // Boolean words are tried before numbers, so such text acts as a Boolean and not as a type
  // mismatch.
  if (o.k == K::Str && detail::ReadBoolText(*o.s, b)) {
    o.k = K::Bool, o.i = b ? -1 : 0;
    return;
  }
  TextToDouble(o);
  // For the remaining kinds the value is rounded first and `k` changed after, because RoundedLong
  // chooses its conversion by the old kind.
  if (o.k == K::Empty) o.k = K::I2, o.i = 0;
  else if (!IsInt(o.k)) o.i = RoundedLong(o), o.k = K::I4;
}

Variant BitResult(std::int64_t v, K kind) {
  // Bit results are cut to the kind's width and do not widen. Not on Byte 0 gives ~0 = -1, and the
  // mask turns it into 255.
  switch (kind) {
    case K::Bool: return Variant(v != 0);
    case K::UI1: return Variant(static_cast<std::uint8_t>(v & 0xFF));
    case K::I2: return Variant(static_cast<std::int16_t>(v));
    case K::I4: return Variant(static_cast<std::int32_t>(v));
    default: return Variant(static_cast<long long>(v));
  }
}

// Two Booleans give a Boolean. Beside any other kind a Boolean counts as an Integer, so Byte And
// True is an Integer and not a Byte.
K BitKind(K a, K b) noexcept {
  if (a == K::Bool && b == K::Bool) return K::Bool;
  if (a == K::Bool) a = K::I2;
  if (b == K::Bool) b = K::I2;
  return AddRank(a) >= AddRank(b) ? a : b;
}

// A Byte is held unsigned, so its all-bits value is 255; the signed kinds hold it as -1.
bool AllOnes(const Operand& o) noexcept { return o.k == K::UI1 ? o.i == 0xFF : o.i == -1; }

Variant Logical(const Variant& a, const Variant& b, bool isAnd) {
  Operand x, y;
  Load(a, x);
  Load(b, y);
  if (x.k == K::Null && y.k == K::Null) return Variant::Null();
  if (x.k == K::Null || y.k == K::Null) {
    // Null is unknown: False And Null is False, True Or Null is True, the rest unknown.
    Operand& o = x.k == K::Null ? y : x;
    Bitwise(o);
    // The known operand settles the result when it is 0 for And or all ones for Or, and the result
    // then has that operand's kind. 5 Or Null stays Null, since the unknown bits could still
    // change it.
    if (isAnd ? o.i == 0 : AllOnes(o)) return BitResult(o.i, o.k);
    return Variant::Null();
  }
  Bitwise(x);
  Bitwise(y);
  return BitResult(isAnd ? (x.i & y.i) : (x.i | y.i), BitKind(x.k, y.k));
}

// ---- comparison ----

template <class T>
VarCmp Order(T a, T b) noexcept {
  return a < b ? VARCMP_LT : (b < a ? VARCMP_GT : VARCMP_EQ);
}

// Takes operands that are neither Null nor text; VarCompare sees to both first. Exact comparisons
// are preferred, and Double is used once a Single, Double or Date is involved.
VarCmp CompareNumbers(Operand& x, Operand& y) {
  if (x.k == K::Empty) x.k = K::I4, x.i = 0;
  if (y.k == K::Empty) y.k = K::I4, y.i = 0;
  if (IsInt(x.k) && IsInt(y.k)) return Order(x.i, y.i);
  const bool xReal = x.k == K::R4 || x.k == K::R8 || x.k == K::Date;
  const bool yReal = y.k == K::R4 || y.k == K::R8 || y.k == K::Date;
  if ((x.k == K::Dec || y.k == K::Dec) && !xReal && !yReal) {
    const int c = detail::DecimalCompare(AsDecimal(x), AsDecimal(y));
    return c < 0 ? VARCMP_LT : (c > 0 ? VARCMP_GT : VARCMP_EQ);
  }
  if ((x.k == K::Cy || y.k == K::Cy) && !xReal && !yReal) {
    // Integers are raised to the Currency scale in 128 bits, so Currency 1 and Long 1 both compare
    // as 10000 without overflow or rounding.
    auto scaled = [](const Operand& o) { return o.k == K::Cy ? static_cast<i128>(o.i) : static_cast<i128>(o.i) * Currency::kScale; };
    return Order(scaled(x), scaled(y));
  }
  return Order(AsDouble(x), AsDouble(y));
}

void AppendText(const Variant& v, std::string& out) {
  const Variant& d = v.Deref();
  // Null adds nothing, so "a" & Null is "a"; VarCat returns Null when both sides are Null.
  if (d.vt() == VT_NULL) return;
  if (d.vt() == VT_BSTR) {
    out += d.RawString();
    return;
  }
  Variant text;
  Check(VariantChangeType(text, d, VT_BSTR));
  out += text.RawString();
}

}  // namespace

VarCmp VarCompare(const Variant& a, const Variant& b, bool ignoreCase) {
  Operand x, y;
  Load(a, x);
  Load(b, y);
  if (x.k == K::Null || y.k == K::Null) return VARCMP_NULL;
  if (x.k == K::Str && y.k == K::Str) {
    const int c = ignoreCase ? CompareNoCase(*x.s, *y.s) : CompareBinary(*x.s, *y.s);
    return c < 0 ? VARCMP_LT : (c > 0 ? VARCMP_GT : VARCMP_EQ);
  }
  if (x.k == K::Empty && y.k == K::Empty) return VARCMP_EQ;
  if (x.k == K::Str || y.k == K::Str) {
    const bool textLeft = x.k == K::Str;
    Operand& text = textLeft ? x : y;
    const Operand& other = textLeft ? y : x;
    // Empty compares like an empty string here, so any non-empty text is greater, even text such
    // as "-5".
    if (other.k == K::Empty) {
      if (text.s->empty()) return VARCMP_EQ;
      return textLeft ? VARCMP_GT : VARCMP_LT;
    }
    double days;
    bool flag;
    // The text is first read as the other operand's kind and then as a number: "10" against 9
    // compares 10 with 9 and is greater. Date or Boolean text that does not parse as such still
    // gets the number test.
    if (other.k == K::Date && ParseDate(*text.s, days)) {
      text.k = K::Date, text.d = days;
    } else if (other.k == K::Bool && detail::ReadBoolText(*text.s, flag)) {
      text.k = K::Bool, text.i = flag ? -1 : 0;
    } else if (!TryTextToDouble(text)) {
      return textLeft ? VARCMP_GT : VARCMP_LT;  // text that is no number sorts after numbers
    }
  }
  return CompareNumbers(x, y);
}

Variant VarAdd(const Variant& a, const Variant& b) { return Arithmetic(a, b, Op::kAdd); }
Variant VarSub(const Variant& a, const Variant& b) { return Arithmetic(a, b, Op::kSub); }
Variant VarMul(const Variant& a, const Variant& b) { return Arithmetic(a, b, Op::kMul); }

Variant VarDiv(const Variant& a, const Variant& b) {
  Operand x, y;
  Load(a, x);
  Load(b, y);
  if (x.k == K::Null || y.k == K::Null) return Variant::Null();
  Numeric(x);
  Numeric(y);
  if (x.k == K::Date) x.k = K::R8;
  if (y.k == K::Date) y.k = K::R8;
  // Tested before the result kind is chosen, so every path below divides by a non-zero value.
  if (IsZero(y)) {
    if (IsZero(x)) RaiseOverflow();  // 0 / 0 has no value at all
    Raise(11);
  }
  const K top = MulRank(x.k) >= MulRank(y.k) ? x.k : y.k;
  switch (top) {
    case K::Dec: {
      Decimal r;
      return DecimalResult(detail::DecimalDiv(AsDecimal(x), AsDecimal(y), r), r);
    }
    case K::Cy:
      // Dividing cancels the scale of both sides, so one factor is multiplied back: 6 / 1.5 is
      // 60000 * 10000 / 15000 = 40000, which is 4. An integer over Currency needs two factors: 10
      // / 4 is 10 * 10000 * 10000 / 40000 = 25000, which is 2.5.
      if (x.k == K::Cy && y.k == K::Cy) return CurrencyResult(DivRound(static_cast<i128>(x.i) * Currency::kScale, y.i));
      if (x.k == K::Cy && IsInt(y.k)) return CurrencyResult(DivRound(x.i, y.i));
      if (y.k == K::Cy && IsInt(x.k))
        return CurrencyResult(DivRound(static_cast<i128>(x.i) * Currency::kScale * Currency::kScale, y.i));
      {
        Currency c;
        if (Failed(detail::CurrencyFromDouble(AsDouble(x) / AsDouble(y), c))) RaiseOverflow();
        return Variant(c);
      }
    case K::R4: {
      // A Long or 64-bit integer beside a Single makes the quotient a Double, the same rule
      // Arithmetic applies.
      const bool small = (x.k == K::R4 || x.k == K::UI1 || x.k == K::I2) &&
                         (y.k == K::R4 || y.k == K::UI1 || y.k == K::I2);
      const double r = AsDouble(x) / AsDouble(y);
      return small ? SingleResult(r) : DoubleResult(r);
    }
    default:
      // Integer kinds also end here, so "/" on two integers gives a Double: 7 / 2 is 3.5.
      return DoubleResult(AsDouble(x) / AsDouble(y));
  }
}

Variant VarIdiv(const Variant& a, const Variant& b) { return IntegerDivision(a, b, false); }
Variant VarMod(const Variant& a, const Variant& b) { return IntegerDivision(a, b, true); }
Variant VarNeg(const Variant& a) { return Unary(a, Un::kNeg, 0); }
Variant VarAbs(const Variant& a) { return Unary(a, Un::kAbs, 0); }
Variant VarFix(const Variant& a) { return Unary(a, Un::kFix, 0); }
Variant VarInt(const Variant& a) { return Unary(a, Un::kInt, 0); }
Variant VarRound(const Variant& a, int decimals) { return Unary(a, Un::kRound, decimals); }

Variant VarCat(const Variant& a, const Variant& b) {
  if (a.IsNull() && b.IsNull()) return Variant::Null();
  std::string out;
  AppendText(a, out);
  AppendText(b, out);
  return Variant(std::move(out));
}

Variant VarNot(const Variant& a) {
  Operand x;
  Load(a, x);
  if (x.k == K::Null) return Variant::Null();
  Bitwise(x);
  // True is -1, so its complement is 0, False; for a number every bit flips, and Not 5 is -6.
  return BitResult(~x.i, x.k);
}

Variant VarAnd(const Variant& a, const Variant& b) { return Logical(a, b, true); }
Variant VarOr(const Variant& a, const Variant& b) { return Logical(a, b, false); }

// Tells whether the value counts as a number without throwing for bad text. Empty and Booleans
// count; Null, dates and arrays do not.
bool IsNumeric(const Variant& v) noexcept {
  const Variant& d = v.Deref();
  switch (d.vt()) {
    case VT_EMPTY: case VT_BOOL: case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_I4:
    case VT_UI4: case VT_I8: case VT_UI8: case VT_INT: case VT_UINT: case VT_R4: case VT_R8:
    case VT_CY: case VT_DECIMAL:
      return true;
    case VT_BSTR: {
      detail::NumberText n;
      double value;
      // Text must also convert, so digits describing a value too large for a Double are not
      // numeric.
      return detail::ReadNumber(d.RawString(), Regional(), n) && Succeeded(detail::NumberToDouble(n, value));
    }
    case VT_DISPATCH: case VT_UNKNOWN: {
      if (d.IsNothing()) return false;
      Variant value;
      if (Failed(detail::DefaultValue(d, value))) {
        // The failed read is turned into a plain false, so error information it may have left is
        // dropped and cannot be taken for that of a later call.
        ClearErrorInfo();
        return false;
      }
      return IsNumeric(value);
    }
    default:
      return false;
  }
}

}  // namespace com
