// Numbers between text, double, Currency and Decimal: the reader of numeric text, exact
// Decimal arithmetic (96-bit mantissas on 128- and 256-bit integers), rounding half to even
// and the printed forms of numbers. No allocation here except for the returned strings.
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "convert_internal.h"

namespace com {
namespace detail {
namespace {

inline bool IsBlank(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}
inline bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// An empty `what` never matches, so a setting left blank cannot make the reader loop without
// moving on. `i` must not exceed `t.size()`, because the subtraction is unsigned.
inline bool At(std::string_view t, std::size_t i, std::string_view what) noexcept {
  return !what.empty() && t.size() - i >= what.size() && t.compare(i, what.size(), what) == 0;
}

// A 256-bit unsigned integer, enough for a Decimal mantissa times another or times 10^28.
struct Wide {
  // Least significant limb first.
  std::uint64_t w[4] = {0, 0, 0, 0};

  static Wide From(u128 v) noexcept {
    Wide r;
    r.w[0] = static_cast<std::uint64_t>(v);
    r.w[1] = static_cast<std::uint64_t>(v >> 64);
    return r;
  }
  // Schoolbook product of 64-bit halves. The two cross products straddle limbs 1 and 2, so their
  // low halves go into `mid` and their high halves into `hi`, each with the carry from below.
  static Wide Mul(u128 a, u128 b) noexcept {
    const std::uint64_t a0 = static_cast<std::uint64_t>(a), a1 = static_cast<std::uint64_t>(a >> 64);
    const std::uint64_t b0 = static_cast<std::uint64_t>(b), b1 = static_cast<std::uint64_t>(b >> 64);
    Wide r;
    u128 p00 = static_cast<u128>(a0) * b0, p01 = static_cast<u128>(a0) * b1;
    u128 p10 = static_cast<u128>(a1) * b0, p11 = static_cast<u128>(a1) * b1;
    r.w[0] = static_cast<std::uint64_t>(p00);
    u128 mid = (p00 >> 64) + static_cast<std::uint64_t>(p01) + static_cast<std::uint64_t>(p10);
    r.w[1] = static_cast<std::uint64_t>(mid);
    u128 hi = (mid >> 64) + (p01 >> 64) + (p10 >> 64) + static_cast<std::uint64_t>(p11);
    r.w[2] = static_cast<std::uint64_t>(hi);
    r.w[3] = static_cast<std::uint64_t>((hi >> 64) + (p11 >> 64));
    return r;
  }
  bool IsZero() const noexcept { return (w[0] | w[1] | w[2] | w[3]) == 0; }
  bool Fits96() const noexcept { return w[3] == 0 && w[2] == 0 && (w[1] >> 32) == 0; }
  // Drops the two upper limbs, so it gives the whole value only after Fits96 has said yes.
  u128 Low() const noexcept { return (static_cast<u128>(w[1]) << 64) | w[0]; }
  // A carry out of the top limb is lost; the product has to stay below 2^256.
  void MulSmall(std::uint64_t k) noexcept {
    u128 carry = 0;
    for (auto& limb : w) {
      u128 p = static_cast<u128>(limb) * k + carry;
      limb = static_cast<std::uint64_t>(p);
      carry = p >> 64;
    }
  }
  void MulPow10(int n) noexcept {
    // 10^19 is the largest power of ten that fits in 64 bits, so 10^28 is applied as 10^19 and
    // then 10^9.
    for (; n >= 19; n -= 19) MulSmall(10000000000000000000ull);
    if (n > 0) MulSmall(static_cast<std::uint64_t>(Pow10(n)));
  }
  // Divides in place from the top limb down and answers the remainder. As `rem` stays below `k`,
  // each partial quotient fits in one limb.
  std::uint64_t DivSmall(std::uint64_t k) noexcept {
    u128 rem = 0;
    for (int i = 3; i >= 0; --i) {
      u128 cur = (rem << 64) | w[i];
      w[i] = static_cast<std::uint64_t>(cur / k);
      rem = cur % k;
    }
    return static_cast<std::uint64_t>(rem);
  }
  void AddSmall(std::uint64_t k) noexcept {
    for (auto& limb : w) {
      limb += k;
      // A sum smaller than what was added has wrapped, so a carry of 1 goes on to the next limb.
      if (limb >= k) break;
      k = 1;
    }
  }
  void Add(const Wide& o) noexcept {
    unsigned carry = 0;
    for (int i = 0; i < 4; ++i) {
      u128 s = static_cast<u128>(w[i]) + o.w[i] + carry;
      w[i] = static_cast<std::uint64_t>(s);
      carry = static_cast<unsigned>(s >> 64);
    }
  }
  void Sub(const Wide& o) noexcept {  // requires *this >= o
    unsigned borrow = 0;
    for (int i = 0; i < 4; ++i) {
      std::uint64_t a = w[i], b = o.w[i];
      std::uint64_t d = a - b - borrow;
      borrow = (a < b || (a == b && borrow)) ? 1 : 0;
      w[i] = d;
    }
  }
  int Compare(const Wide& o) const noexcept {
    for (int i = 3; i >= 0; --i)
      if (w[i] != o.w[i]) return w[i] < o.w[i] ? -1 : 1;
    return 0;
  }
};

// Brings a mantissa to at most 96 bits and scale 28 by dropping digits, rounding half to even.
HRESULT Normalize(Wide m, int scale, bool negative, bool sticky, Decimal& out) noexcept {
  // `last` is the digit dropped most recently and `sticky` tells whether anything nonzero was
  // dropped before it. Together they settle the rounding: dropping one digit of 25 gives 2 (a tie,
  // 2 is even), dropping two of 251 gives 3 (above the tie).
  unsigned last = 0;
  while (scale > 28 || !m.Fits96()) {
    // With no fractional digits left to give up, the whole part itself is too large.
    if (scale == 0) return DISP_E_OVERFLOW;
    // Must come before the division, which overwrites `last`.
    sticky |= last != 0;
    last = static_cast<unsigned>(m.DivSmall(10));
    --scale;
  }
  if (last > 5 || (last == 5 && (sticky || (m.w[0] & 1)))) {
    m.AddSmall(1);
    if (!m.Fits96()) {  // 2^96: one digit fewer
      if (scale == 0) return DISP_E_OVERFLOW;
      // 2^96 ends in 6, so the shortened mantissa is rounded up once more.
      if (m.DivSmall(10) >= 5) m.AddSmall(1);
      --scale;
    }
  }
  out = MakeDecimal(m.Low(), scale, negative);
  return S_OK;
}

Wide WideOfDigits(const NumberText& n) noexcept {
  Wide m;
  for (int k = 0; k < n.count; ++k) {
    m.MulSmall(10);
    m.AddSmall(static_cast<std::uint64_t>(n.digits[k] - '0'));
  }
  return m;
}

// Digits of a mantissa, most significant first; answers their number.
int MantissaDigits(u128 m, char* buf) noexcept {
  // The largest 128-bit number has 39 digits.
  char tmp[40];
  int n = 0;
  // The body runs once even for zero, which therefore prints as "0" and not as no digits.
  do {
    tmp[n++] = static_cast<char>('0' + static_cast<int>(m % 10));
    m /= 10;
  } while (m != 0);
  for (int k = 0; k < n; ++k) buf[k] = tmp[n - 1 - k];
  return n;
}

// std::to_chars writes a point whatever the locale, so the regional separator is put in
// afterwards.
void ReplaceDecimalPoint(std::string& s) {
  const std::string& sep = Regional().decimalSeparator;
  if (sep == ".") return;
  auto dot = s.find('.');
  if (dot != std::string::npos) s.replace(dot, 1, sep);
}

}  // namespace

// Exact up to 10^38, the largest power of ten in 128 bits; zero or a negative `n` gives 1.
u128 Pow10(int n) noexcept {
  u128 p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// ---- reading numbers ----

bool ReadNumber(std::string_view t, const RegionalSettings& rs, NumberText& n) noexcept {
  // Everything but the digits themselves is reset, since `count` says how many of them are valid.
  n.count = 0, n.exponent = 0, n.negative = false, n.sticky = false;
  n.radix = false, n.radixOverflow = false, n.bits = 0;
  std::size_t i = 0, e = t.size();
  while (i < e && IsBlank(t[i])) ++i;
  while (e > i && IsBlank(t[e - 1])) --e;
  if (i == e) return false;
  // Only the tail is cut off; `i` already stands past the leading blanks.
  t = t.substr(0, e);

  if (t[i] == '&' && i + 1 < e) {
    // Setting bit 0x20 turns an ASCII capital into its small letter, so &H and &h read alike.
    const char r = static_cast<char>(t[i + 1] | 0x20);
    if (r != 'h' && r != 'o') return false;
    const unsigned shift = r == 'h' ? 4 : 3;
    i += 2;
    if (i == e) return false;
    for (; i < e; ++i) {
      const char c = t[i];
      unsigned d;
      if (IsDigit(c)) d = static_cast<unsigned>(c - '0');
      else if (shift == 4 && (c | 0x20) >= 'a' && (c | 0x20) <= 'f') d = static_cast<unsigned>((c | 0x20) - 'a' + 10);
      else return false;
      // Turns away 8 and 9 in octal text.
      if (d >= (1u << shift)) return false;
      // The bits about to be shifted out are not all zero. Reading goes on, so that a bad
      // character later still makes the text no number rather than an overflow.
      if (n.bits >> (64 - shift)) n.radixOverflow = true;
      n.bits = (n.bits << shift) | d;
    }
    n.radix = true;
    return true;
  }

  bool sign = false, paren = false, currency = false, neg = false;
  auto skipBlanks = [&] { while (i < e && IsBlank(t[i])) ++i; };
  // Sign, currency symbol and "(" may come in different orders with blanks between, each at most
  // once; a sign and "(" exclude each other.
  for (;;) {
    if (!currency && At(t, i, rs.currencySymbol)) {
      i += rs.currencySymbol.size(), currency = true;
    } else if (!sign && !paren && (t[i] == '+' || t[i] == '-')) {
      neg = t[i] == '-', sign = true, ++i;
    } else if (!paren && !sign && t[i] == '(') {
      paren = true, ++i;
    } else {
      break;
    }
    skipBlanks();
    // Also keeps the next pass from reading `t[i]` past the end.
    if (i == e) return false;
  }

  bool anyDigit = false, inFraction = false;
  // `dropped` counts whole-part digits beyond the buffer, each worth a factor of ten.
  // `fractionDigits` counts the places after the decimal mark that the exponent has to take back.
  int dropped = 0, fractionDigits = 0;
  while (i < e) {
    const char c = t[i];
    if (IsDigit(c)) {
      anyDigit = true;
      // Zeros before the first significant digit count here too: "0.005" keeps the single digit 5
      // with exponent -3.
      if (inFraction) ++fractionDigits;
      if (n.count == 0 && c == '0') {
        // leading zero: only its place counts
      } else if (n.count < NumberText::kMaxDigits) {
        n.digits[n.count++] = c;
      } else {
        // A lost digit other than zero is remembered, so that a later tie can be told from a value
        // just above it.
        if (c != '0') n.sticky = true;
        if (inFraction) --fractionDigits;
        else ++dropped;
      }
      ++i;
    } else if (!inFraction && At(t, i, rs.decimalSeparator)) {
      // The decimal mark is tried before the thousands mark, so it wins if both settings are the
      // same text.
      inFraction = true;
      i += rs.decimalSeparator.size();
    } else if (!inFraction && anyDigit && At(t, i, rs.thousandsSeparator)) {
      // Marks are skipped wherever they stand between or after whole digits; whether they group by
      // threes is the question ThousandsMarksInPlace answers.
      i += rs.thousandsSeparator.size();
    } else {
      break;
    }
  }
  if (!anyDigit) return false;

  int exp10 = 0;
  // Both "e" and "d" introduce an exponent, in either case.
  if (i < e && ((t[i] | 0x20) == 'e' || (t[i] | 0x20) == 'd')) {
    std::size_t j = i + 1;
    bool expNeg = false;
    if (j < e && (t[j] == '+' || t[j] == '-')) expNeg = t[j++] == '-';
    if (j == e || !IsDigit(t[j])) return false;
    // Growth stops once `v` reaches 100000, so it never exceeds 999999 and the int arithmetic
    // cannot overflow, however many exponent digits follow.
    int v = 0;
    for (; j < e && IsDigit(t[j]); ++j)
      if (v < 100000) v = v * 10 + (t[j] - '0');
    exp10 = expNeg ? -v : v;
    i = j;
  }
  // The value is the kept digits times 10^exponent: "12.50e3" keeps 1250 with exponent 3 + 0 - 2 =
  // 1, which is 12500.
  n.exponent = exp10 + dropped - fractionDigits;

  skipBlanks();
  // What may follow the digits: a sign or currency symbol not yet seen in front, and the ")" that
  // closes an earlier "(" and makes the number negative.
  while (i < e) {
    if (!sign && !paren && (t[i] == '+' || t[i] == '-')) {
      neg = t[i] == '-', sign = true, ++i;
    } else if (!currency && At(t, i, rs.currencySymbol)) {
      i += rs.currencySymbol.size(), currency = true;
    } else if (paren && t[i] == ')') {
      paren = false, neg = true, ++i;
    } else {
      return false;
    }
    skipBlanks();
  }
  if (paren) return false;  // "(" without ")"
  n.negative = neg;
  return true;
}

// The narrowest of 16, 32 and 64 bits that holds the pattern decides its sign: 0xFFFF is -1 and
// 0x8000 is -32768, but 0x10000 is 65536.
std::int64_t RadixNatural(std::uint64_t bits) noexcept {
  if (bits <= 0xFFFF) return static_cast<std::int16_t>(bits);
  if (bits <= 0xFFFFFFFF) return static_cast<std::int32_t>(bits);
  return static_cast<std::int64_t>(bits);
}

HRESULT NumberToDouble(const NumberText& n, double& out) noexcept {
  if (n.radix) {
    if (n.radixOverflow) return DISP_E_OVERFLOW;
    out = static_cast<double>(RadixNatural(n.bits));
    return S_OK;
  }
  if (n.count == 0) {
    out = 0;
    return S_OK;
  }
  // The 16 spare bytes hold the "e" and an exponent of up to 11 characters.
  char buf[NumberText::kMaxDigits + 16];
  std::memcpy(buf, n.digits, static_cast<std::size_t>(n.count));
  char* p = buf + n.count;
  *p++ = 'e';
  p = std::to_chars(p, buf + sizeof buf, n.exponent).ptr;
  double v = 0;
  // Digits and exponent are read back in one piece, so the value is rounded to a double only once.
  auto r = std::from_chars(buf, p, v, std::chars_format::scientific);
  if (r.ec == std::errc::result_out_of_range) {
    // The same error code reports too large and too small. The place of the leading digit tells
    // them apart: 1e400 gives 1 + 400 > 0, 1e-400 gives 1 - 400.
    if (n.count + n.exponent > 0) return DISP_E_OVERFLOW;
    v = 0;  // too small to tell from zero
  }
  out = n.negative ? -v : v;
  return S_OK;
}

// Answers the magnitude in units of 10^-scale, rounded half to even; the sign is left to the
// caller. "1.23455" at scale 4 keeps 12345, drops a lone 5 and, 12345 being odd, becomes 12346.
HRESULT NumberToScaled(const NumberText& n, int scale, u128& magnitude) noexcept {
  magnitude = 0;
  if (n.count == 0) return S_OK;
  const int k = n.exponent + scale;
  // 38 digits always fit in 128 bits, 39 may not.
  if (n.count + k > 38) return DISP_E_OVERFLOW;
  const int keep = n.count + k;
  u128 m = 0;
  for (int j = 0; j < keep && j < n.count; ++j) m = m * 10 + static_cast<unsigned>(n.digits[j] - '0');
  for (int j = n.count; j < keep; ++j) m *= 10;
  // A negative `keep` means that even the first digit lies below the rounding place, so the result
  // stays zero.
  if (keep >= 0 && keep < n.count) {
    const int first = n.digits[keep] - '0';
    bool rest = n.sticky;
    for (int j = keep + 1; j < n.count && !rest; ++j) rest = n.digits[j] != '0';
    if (first > 5 || (first == 5 && (rest || (m & 1)))) ++m;
  }
  magnitude = m;
  return S_OK;
}

HRESULT NumberToDecimal(const NumberText& n, Decimal& out) noexcept {
  if (n.radix) {
    if (n.radixOverflow) return DISP_E_OVERFLOW;
    out = DecimalFromInt(RadixNatural(n.bits));
    return S_OK;
  }
  out = Decimal{};
  if (n.count == 0) return S_OK;
  if (n.exponent >= 0) {
    // The largest mantissa has 29 digits. Since the first kept digit is not zero, the count alone
    // rules out longer numbers before the multiplication.
    if (n.count + n.exponent > 29) return DISP_E_OVERFLOW;
    Wide m = WideOfDigits(n);
    m.MulPow10(n.exponent);
    if (!m.Fits96()) return DISP_E_OVERFLOW;
    out = MakeDecimal(m.Low(), 0, n.negative);
    return S_OK;
  }
  const int scale = -n.exponent;
  // Here the value is under 10^-30 and `out` is already zero. Leaving now also spares Normalize a
  // loop over a scale that may run to hundreds of thousands.
  if (scale - n.count > 29) return S_OK;  // below half of the smallest step
  return Normalize(WideOfDigits(n), scale, n.negative, n.sticky, out);
}

void DigitsOfDouble(double v, int significant, NumberText& out) noexcept {
  out.count = 0, out.exponent = 0, out.sticky = false, out.radix = false;
  out.negative = std::signbit(v);
  // Zero, infinity and NaN all come out with no digits, so a caller that cares must test for
  // finite values first, as DecimalFromDouble does.
  if (v == 0 || !std::isfinite(v)) return;
  char buf[48];
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific,
                         significant - 1);
  const char* p = buf;
  for (; p < r.ptr && *p != 'e'; ++p)
    if (IsDigit(*p)) out.digits[out.count++] = *p;
  int exp10 = 0;
  // std::from_chars accepts "-" but not "+", hence the step over a plus sign.
  if (p < r.ptr) std::from_chars(p + 1 + (p[1] == '+'), r.ptr, exp10);
  // Moves the point behind the last digit. 1234.5 at 15 digits has exponent 3 - 14 = -11;
  // stripping ten zeros then leaves 12345 with exponent -1.
  out.exponent = exp10 - (out.count - 1);
  while (out.count > 1 && out.digits[out.count - 1] == '0') --out.count, ++out.exponent;
}

// ---- Decimal ----

Decimal MakeDecimal(u128 mantissa, int scale, bool negative) noexcept {
  Decimal d;
  d.lo = static_cast<std::uint64_t>(mantissa);
  // Only 32 bits are kept here, so the mantissa must be below 2^96.
  d.hi = static_cast<std::uint32_t>(mantissa >> 64);
  d.scale = static_cast<std::uint8_t>(scale);
  // Zero never carries a sign.
  d.negative = negative && mantissa != 0;
  return d;
}

Decimal DecimalFromInt(std::int64_t v) noexcept {
  // Negated as unsigned, because the lowest int64 has no positive counterpart.
  const std::uint64_t mag = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  return MakeDecimal(mag, 0, v < 0);
}

Decimal DecimalFromCurrency(Currency c) noexcept {
  const std::uint64_t mag =
      c.scaled < 0 ? 0 - static_cast<std::uint64_t>(c.scaled) : static_cast<std::uint64_t>(c.scaled);
  return MakeDecimal(mag, 4, c.scaled < 0);
}

// Goes through the decimal digits, not the binary value: 0.1 at 15 digits becomes exactly 0.1,
// without the binary tail.
HRESULT DecimalFromDouble(double v, int significant, Decimal& out) noexcept {
  if (!std::isfinite(v)) return DISP_E_OVERFLOW;
  NumberText n;
  DigitsOfDouble(v, significant, n);
  return NumberToDecimal(n, out);
}

// Writes the mantissa with its negated scale as exponent, 1.5 as "15e-1", and reads that back.
// Converting the mantissa and then dividing could round twice.
double DecimalToDouble(const Decimal& d) noexcept {
  char buf[48];
  int n = MantissaDigits(Mantissa(d), buf);
  buf[n++] = 'e';
  char* p = std::to_chars(buf + n, buf + sizeof buf, -static_cast<int>(d.scale)).ptr;
  double v = 0;
  std::from_chars(buf, p, v, std::chars_format::scientific);
  return d.negative ? -v : v;
}

u128 DecimalScaled(const Decimal& d, int scale) noexcept {
  const u128 m = Mantissa(d);
  // Nine extra places fit for any mantissa, since 10^9 is below 2^32; the caller has to keep
  // larger steps within 128 bits.
  if (d.scale <= scale) return m * Pow10(scale - d.scale);
  const u128 p = Pow10(d.scale - scale);
  u128 q = m / p, r = m % p;
  // 2.345 at scale 2 leaves q = 234 and r = 5 of 10, a tie, and stays 234 because that is even.
  if (2 * r > p || (2 * r == p && (q & 1))) ++q;
  return q;
}

// `decimals` must not be negative, as it becomes the new scale. A value that already has no more
// places comes back unchanged.
Decimal DecimalRound(const Decimal& d, int decimals) noexcept {
  if (decimals >= d.scale) return d;
  return MakeDecimal(DecimalScaled(d, decimals), decimals, d.negative);
}

Decimal DecimalTrunc(const Decimal& d, bool floor) noexcept {
  const u128 p = Pow10(d.scale), m = Mantissa(d);
  u128 q = m / p;
  // The mantissa has no sign, so going down from a negative value means a larger one: -1.5 gives 2
  // and so -2, where plain truncation gives -1.
  if (floor && d.negative && m % p != 0) ++q;
  return MakeDecimal(q, 0, d.negative);
}

HRESULT DecimalAdd(const Decimal& a, const Decimal& b, Decimal& out) noexcept {
  const int scale = a.scale > b.scale ? a.scale : b.scale;
  // Both mantissas are brought to the larger scale. 2^96 times 10^28 stays far below 2^256, so
  // nothing is lost before Normalize rounds.
  Wide x = Wide::From(Mantissa(a)), y = Wide::From(Mantissa(b));
  x.MulPow10(scale - a.scale);
  y.MulPow10(scale - b.scale);
  bool negative = a.negative;
  if (a.negative == b.negative) {
    x.Add(y);
  } else if (x.Compare(y) >= 0) {
    x.Sub(y);
  } else {
    y.Sub(x);
    x = y;
    negative = b.negative;
  }
  return Normalize(x, scale, negative, false, out);
}

HRESULT DecimalMul(const Decimal& a, const Decimal& b, Decimal& out) noexcept {
  // The exact product may have a scale of up to 56; Normalize brings it back to 28 with a single
  // rounding.
  return Normalize(Wide::Mul(Mantissa(a), Mantissa(b)), a.scale + b.scale,
                   a.negative != b.negative, false, out);
}

HRESULT DecimalDiv(const Decimal& a, const Decimal& b, Decimal& out) noexcept {
  const u128 divisor = Mantissa(b);
  if (divisor == 0) return DISP_E_DIVBYZERO;
  const u128 dividend = Mantissa(a);
  u128 q = dividend / divisor, r = dividend % divisor;
  // May start negative: 1 / 0.01 begins at -2, and two more quotient digits turn 1 into 100 at
  // scale 0.
  int scale = a.scale - b.scale;
  // Long division, one digit at a time, while digits fit and the scale allows.
  while (scale < 0 || (r != 0 && scale < 28)) {
    const u128 r10 = r * 10;
    const u128 next = q * 10 + r10 / divisor;
    if (next > kMaxMantissa) {
      // A negative scale still asks for digits that do not fit, so the quotient itself is too
      // large. Otherwise only precision is lost, and the remainder rounds what is there.
      if (scale < 0) return DISP_E_OVERFLOW;
      break;
    }
    q = next;
    r = r10 % divisor;
    ++scale;
  }
  // Twice the remainder against the divisor says which side of the half the rest lies on: 2 / 3
  // ends with r = 2, and 4 > 3 raises the last 6 to 7.
  if (r != 0 && (2 * r > divisor || (2 * r == divisor && (q & 1)))) {
    ++q;
    if (q > kMaxMantissa) {
      if (scale == 0) return DISP_E_OVERFLOW;
      const u128 rem = q % 10;
      q = q / 10 + (rem >= 5 ? 1 : 0);
      --scale;
    }
  }
  out = MakeDecimal(q, scale, a.negative != b.negative);
  return S_OK;
}

int DecimalCompare(const Decimal& a, const Decimal& b) noexcept {
  const bool za = DecimalIsZero(a), zb = DecimalIsZero(b);
  // Zeros are equal whatever their scale or sign.
  if (za && zb) return 0;
  const bool na = a.negative && !za, nb = b.negative && !zb;
  if (na != nb) return na ? -1 : 1;
  const int scale = a.scale > b.scale ? a.scale : b.scale;
  Wide x = Wide::From(Mantissa(a)), y = Wide::From(Mantissa(b));
  x.MulPow10(scale - a.scale);
  y.MulPow10(scale - b.scale);
  const int c = x.Compare(y);
  // Below zero the larger magnitude is the smaller number.
  return na ? -c : c;
}

HRESULT CurrencyFromDouble(double v, Currency& out) noexcept {
  if (!std::isfinite(v)) return DISP_E_OVERFLOW;
  if (v == 0) {
    out.scaled = 0;
    return S_OK;
  }
  // The exact product of the double's binary value and 10,000, rounded half to even: a tie
  // only when the double really is one (0.03125), not when its decimal form looks like one.
  int exp2 = 0;
  const double frac = std::frexp(std::fabs(v), &exp2);
  // `frac` has at most 53 significant bits, so this is exact and loses nothing.
  const auto m = static_cast<std::uint64_t>(std::ldexp(frac, 53));
  const int shift = 53 - exp2;  // |v| = m / 2^shift
  const u128 p = static_cast<u128>(m) * static_cast<std::uint64_t>(Currency::kScale);
  u128 q;
  if (shift <= 0) {
    // Keeps the shift inside 128 bits; values this large are far beyond the range anyway.
    if (-shift > 60) return DISP_E_OVERFLOW;
    q = p << -shift;
  } else if (shift > 100) {
    q = 0;
  } else {
    q = p >> shift;
    const u128 rem = p - (q << shift), half = static_cast<u128>(1) << (shift - 1);
    // For 0.03125 the product is 312.5: `rem` equals `half`, 312 is even, and so it stays.
    if (rem > half || (rem == half && (q & 1))) ++q;
  }
  const u128 limit = static_cast<u128>(1) << 63;
  // The negative side reaches one step further, to -2^63.
  if (v < 0 ? q > limit : q >= limit) return DISP_E_OVERFLOW;
  out.scaled = v < 0 ? static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(q)) : static_cast<std::int64_t>(q);
  return S_OK;
}

}  // namespace detail

// ---- public: rounding, parsing, printing ----

double RoundHalfEven(double v) noexcept {
  if (!std::isfinite(v) || std::fabs(v) >= 4503599627370496.0) return v;  // 2^52: integral
  const double f = std::floor(v);
  const double diff = v - f;
  if (diff > 0.5) return f + 1;
  if (diff < 0.5) return f;
  // On a tie the even neighbour wins: 2.5 has f = 2 and gives 2, -2.5 has f = -3 and gives -2.
  return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

double RoundHalfEven(double v, int decimals) noexcept {
  if (decimals == 0) return RoundHalfEven(v);
  if (!std::isfinite(v)) return v;
  if (decimals > 0) {
    // 10^22 is the largest power of ten that a double holds exactly.
    if (decimals > 22) return v;
    const double p = std::pow(10.0, decimals);
    const double x = v * p;
    // The scaled value either overflowed or has no fraction left to round.
    if (!std::isfinite(x) || std::fabs(x) >= 4503599627370496.0) return v;
    return RoundHalfEven(x) / p;
  }
  if (decimals < -308) return 0;
  // Negative `decimals` round to tens, hundreds and so on: 1250 at -2 is 12.5 hundreds, a tie that
  // goes to 1200.
  const double p = std::pow(10.0, -decimals);
  return RoundHalfEven(v / p) * p;
}

// False covers both text that is no number and a number out of range; `out` is left untouched in
// either case.
bool ParseNumber(std::string_view text, double& out) noexcept {
  detail::NumberText n;
  if (!detail::ReadNumber(text, Regional(), n)) return false;
  return Succeeded(detail::NumberToDouble(n, out));
}

namespace {

// The marks `group` of `text` stand only between groups of three digits before the decimal
// mark `decimal` (the first group one to three digits long), and none after it.
bool MarksInPlace(std::string_view text, std::string_view group, std::string_view decimal) noexcept {
  constexpr auto npos = std::string_view::npos;
  if (group.empty() || text.find(group) == npos) return true;
  const std::size_t point = decimal.empty() ? npos : text.find(decimal);
  if (point != npos && text.find(group, point) != npos) return false;
  const std::string_view whole = text.substr(0, point);
  // Starts at the first digit, past any sign or currency symbol.
  std::size_t i = whole.find_first_of("0123456789");
  if (i == npos) return false;
  std::size_t digits = 0;
  bool first = true;
  while (i < whole.size()) {
    if (detail::IsDigit(whole[i])) {
      ++digits, ++i;
    } else if (whole.compare(i, group.size(), group) == 0) {
      // "1,234" passes; "1234,567" fails here on its first group of four digits.
      if (first ? digits < 1 || digits > 3 : digits != 3) return false;
      first = false, digits = 0, i += group.size();
    } else {
      break;
    }
  }
  // The last group has no mark behind it and is checked here, so "12,34" fails. Nor may a mark
  // turn up after the place where the digits stopped.
  return (first || digits == 3) && whole.find(group, i) == npos;
}

}  // namespace

bool ThousandsMarksInPlace(std::string_view text) noexcept {
  const RegionalSettings& r = Regional();
  // The text has to satisfy both sets of separators, the plain and the currency ones.
  return MarksInPlace(text, r.thousandsSeparator, r.decimalSeparator) &&
         MarksInPlace(text, r.currencyThousandsSeparator, r.currencyDecimalSeparator);
}

namespace {

// The language's number text: `digits` significant digits, exponent form beyond them.
template <class T>
std::string FormatReal(T v, int digits) {
  // Catches -0.0 as well, which would otherwise print a sign.
  if (v == 0) return "0";
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
  char buf[40];
  // The general format drops trailing zeros and turns to an exponent from 10^digits up or below
  // 0.0001: 1e15 at 15 digits prints as "1E+15".
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, digits);
  std::string s(buf, r.ptr);
  for (char& c : s)
    if (c == 'e') c = 'E';
  detail::ReplaceDecimalPoint(s);
  return s;
}

}  // namespace

std::string FormatDouble(double v) { return FormatReal(v, 15); }

// Seven digits are about what a float carries; at 15, 0.1f would show as 0.100000001490116.
std::string FormatSingle(float v) { return FormatReal(v, 7); }

namespace {

// Digits with `scale` of them after the decimal separator, trailing fractional zeros dropped.
std::string FormatScaled(detail::u128 mantissa, int scale, bool negative) {
  char digits[48];
  int n = detail::MantissaDigits(mantissa, digits);
  std::string s;
  s.reserve(static_cast<std::size_t>(n + 4));
  if (negative && mantissa != 0) s.push_back('-');
  const int whole = n - scale;  // digits before the separator; <= 0 means "0.000ddd"
  // Index of the first fractional digit in `digits`. Mantissa 1250 at scale 2 gives "12" and, once
  // the last zero is dropped, ".5".
  const int from = whole > 0 ? whole : 0;
  if (whole <= 0) s.push_back('0');
  else s.append(digits, static_cast<std::size_t>(whole));
  int last = n;
  while (last > from && digits[last - 1] == '0') --last;
  if (last > from) {
    s += Regional().decimalSeparator;
    // Zeros between separator and first digit: mantissa 5 at scale 2 has whole = -1 and prints
    // "0.05".
    for (int k = whole; k < 0; ++k) s.push_back('0');
    s.append(digits + from, static_cast<std::size_t>(last - from));
  }
  return s;
}

}  // namespace

std::string FormatCurrency(Currency c) {
  const std::uint64_t mag =
      c.scaled < 0 ? 0 - static_cast<std::uint64_t>(c.scaled) : static_cast<std::uint64_t>(c.scaled);
  return FormatScaled(mag, 4, c.scaled < 0);
}

std::string FormatDecimal(const Decimal& d) {
  return FormatScaled(detail::Mantissa(d), d.scale, d.negative);
}

std::string FormatMoney(Currency c) {
  const RegionalSettings& r = Regional();
  const bool negative = c.scaled < 0;
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(c.scaled) : static_cast<std::uint64_t>(c.scaled);
  const std::uint64_t cents = (magnitude + 50) / 100;  // ten-thousandths to hundredths, half away from zero
  const std::string digits = std::to_string(cents / 100);
  std::string number;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A mark goes in wherever the digits still to come are a multiple of three, but never in
    // front: 1234567 gets one before 234 and one before 567.
    if (i > 0 && (digits.size() - i) % 3 == 0) number += r.currencyThousandsSeparator;
    number += digits[i];
  }
  const std::uint64_t fraction = cents % 100;
  // Two places are always shown, so 5 cents become "05".
  number += r.currencyDecimalSeparator + (fraction < 10 ? "0" : "") + std::to_string(fraction);
  std::string text;
  switch (r.currencyPattern) {
    case 1: text = number + r.currencySymbol; break;
    case 2: text = r.currencySymbol + " " + number; break;
    case 3: text = number + " " + r.currencySymbol; break;
    default: text = r.currencySymbol + number; break;
  }
  // An amount that rounds to nothing is no debt: "$0.00", not "($0.00)".
  return negative && cents != 0 ? "(" + text + ")" : text;
}

}  // namespace com
