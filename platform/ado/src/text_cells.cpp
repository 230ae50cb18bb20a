// Server text values read into cells (see text_cells.h).
#include "text_cells.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "com/convert.h"

namespace ado::detail {

using com::Variant;

namespace {

// Turns a column's text into the kind of Variant its type calls for. CellFromText picks the parser
// and falls back when one declines: a decimal that ParseScaledCurrency rejects becomes a Double,
// and a date that ParseServerTimestamp rejects stays text. Text comes as a pointer and a length
// and needs no terminating null.
std::int64_t ParseInt(const char* s, int len) {
  std::int64_t v = 0;
  std::from_chars(s, s + len, v);
  return v;
}

// Digits s[from, from + n) as a number; -1 when one is not a digit.
int Digits(std::string_view s, std::size_t from, std::size_t n) {
  if (from + n > s.size()) return -1;
  int v = 0;
  for (std::size_t i = from; i < from + n; ++i) {
    // Characters below '0' wrap to large unsigned values, so the one test against 9 catches both
    // sides.
    unsigned d = static_cast<unsigned char>(s[i]) - '0';
    if (d > 9) return -1;
    v = v * 10 + static_cast<int>(d);
  }
  return v;
}

}  // namespace

Variant IntegerCell(std::int64_t v) {
  if (v >= INT32_MIN && v <= INT32_MAX) return Variant(static_cast<std::int32_t>(v));
  return Variant(static_cast<long long>(v));
}

// Read by position: the servers' ISO layouts fix it, and this runs for every date of every row.
bool ParseServerTimestamp(const char* s, int len, double& days) {
  std::string_view t(s, static_cast<std::size_t>(len));
  com::DateParts p;
  if (t.size() >= 10 && t[4] == '-' && t[7] == '-') {
    p.year = Digits(t, 0, 4);
    p.month = Digits(t, 5, 2);
    p.day = Digits(t, 8, 2);
    if (p.year < 0 || p.month < 0 || p.day < 0) return false;
    // Drops the ten characters of the date and the one after it, whichever it is; a bare date
    // leaves nothing, and the time is skipped.
    t.remove_prefix(std::min<std::size_t>(11, t.size()));
  }
  if (t.size() >= 8 && t[2] == ':' && t[5] == ':') {
    p.hour = Digits(t, 0, 2);
    p.minute = Digits(t, 3, 2);
    p.second = Digits(t, 6, 2);
    if (p.hour < 0 || p.minute < 0 || p.second < 0) return false;
    if (t.size() > 9 && t[8] == '.') {
      // Milliseconds from up to three digits, rounded from the fourth.
      int ms = 0, n = 0;
      std::size_t i = 9;
      for (; i < t.size() && n < 3 && std::isdigit(static_cast<unsigned char>(t[i])); ++i, ++n) ms = ms * 10 + (t[i] - '0');
      for (; n < 3; ++n) ms *= 10;
      // ".1235" gives 124, but ".9996" stays at 999, so that rounding never has to carry into the
      // seconds.
      if (i < t.size() && t[i] >= '5' && t[i] <= '9' && ms < 999) ++ms;
      p.millisecond = ms;
    }
  } else if (!t.empty()) {
    return false;
  }
  // Text after the seconds or fraction, such as a zone offset, is neither checked nor applied.
  return com::DateFromParts(p, days);
}

bool ParseScaledCurrency(const char* s, int len, std::int64_t& scaled) {
  const char* end = s + len;
  const char* dot = static_cast<const char*>(std::memchr(s, '.', static_cast<std::size_t>(len)));
  std::int64_t whole = 0;
  // The sign is set aside and applied last because a whole part of 0 cannot carry it: "-0.5" gives
  // whole 0 and frac 5000, then -5000.
  bool neg = len > 0 && s[0] == '-';
  auto r = std::from_chars(s + (neg ? 1 : 0), dot ? dot : end, whole);
  if (r.ec != std::errc() || whole > 922337203685477) return false;
  std::int64_t frac = 0;
  int digits = 0;
  if (dot) {
    for (const char* q = dot + 1; q < end; ++q, ++digits) {
      // Decimals past the fourth must be zeros: "1.50000" gives 15000, while "1.23456" is declined
      // instead of being rounded.
      if (digits >= 4) { if (*q != '0') return false; continue; }
      frac = frac * 10 + (*q - '0');
    }
  }
  for (; digits < 4; ++digits) frac *= 10;
  scaled = whole * 10000 + frac;
  if (neg) scaled = -scaled;
  return true;
}

Variant CellFromText(DataTypeEnum type, int scale, const char* s, int len) {
  switch (type) {
    case adBoolean: return Variant(!(len == 1 && (s[0] == '0' || s[0] == 'f')));
    case adSmallInt: return Variant(static_cast<std::int16_t>(ParseInt(s, len)));
    case adUnsignedTinyInt: return Variant(static_cast<std::uint8_t>(ParseInt(s, len)));
    case adInteger: case adBigInt: return IntegerCell(ParseInt(s, len));
    case adSingle: case adDouble: {
      double d = 0;
      std::from_chars(s, s + len, d);
      return type == adSingle ? Variant(static_cast<float>(d)) : Variant(d);
    }
    case adCurrency: case adNumeric: {
      std::int64_t scaled = 0;
      // A scale above 4 goes straight to Double, so the kind does not change from row to row with
      // how many trailing decimals are zero.
      if (scale <= 4 && ParseScaledCurrency(s, len, scaled)) return Variant::FromCurrencyScaled(scaled);
      double d = 0;
      std::from_chars(s, s + len, d);
      return Variant(d);
    }
    case adDBTimeStamp: {
      double days = 0;
      if (ParseServerTimestamp(s, len, days)) return Variant::FromDate(days);
      return Variant(std::string_view(s, static_cast<std::size_t>(len)));
    }
    default: return Variant(std::string_view(s, static_cast<std::size_t>(len)));
  }
}

}  // namespace ado::detail
