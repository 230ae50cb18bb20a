// Text encodings at the program's boundaries (UTF-8 inside, UTF-16, UTF-16LE bytes and
// Windows-1252 outside), counting in UTF-16 units, and comparison without regard to case.
// Comparisons and hashing decode on the fly so that names compare without allocating.
#include "com/strings.h"

#include <bit>
#include <cstring>

#include "com/fold.h"

#include <cstdint>

namespace com {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at s[i], advancing i; an invalid or truncated sequence consumes
// one byte and gives U+FFFD. Overlong forms, surrogates and values above U+10FFFF are invalid.
inline char32_t Decode(std::string_view s, std::size_t& i) noexcept {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  std::size_t need;
  char32_t cp;
  char32_t min;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1, cp = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2, cp = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3, cp = b0 & 0x07, min = 0x10000;
  } else {
    ++i;
    return kReplacement;
  }
  if (s.size() - i <= need) {
    ++i;
    return kReplacement;
  }
  for (std::size_t k = 1; k <= need; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return kReplacement;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return kReplacement;
  }
  i += need + 1;
  return cp;
}

inline void Encode(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

inline std::size_t UnitsOf(char32_t cp) noexcept { return cp >= 0x10000 ? 2 : 1; }

// Reads UTF-16 units through `unit(i)`, pairing surrogates; lone surrogates give U+FFFD.
template <class UnitAt>
std::string FromUtf16(std::size_t n, UnitAt unit) {
  std::string out;
  out.reserve(n + n / 2);
  for (std::size_t i = 0; i < n; ++i) {
    char32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n) {
      char32_t lo = unit(i + 1);
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        Encode(0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00), out);
        ++i;
        continue;
      }
    }
    Encode(u >= 0xD800 && u <= 0xDFFF ? kReplacement : u, out);
  }
  return out;
}

// ---- Windows-1252 ----

// 0x80..0x9F; the five bytes the code page leaves undefined map to the C1 controls of the
// same value, as the platform's converter does, so that they round-trip.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

int Cp1252Byte(char32_t cp) noexcept {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int k = 0; k < 32; ++k)
    if (kCp1252High[k] == cp) return 0x80 + k;
  return -1;
}

// ---- case folding ----

char32_t LowerOf(char32_t c) noexcept {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  if (c < 0x100) return (c >= 0xC0 && c <= 0xDE && c != 0xD7) ? c + 32 : c;
  if (c < 0x180) {  // Latin Extended-A
    if (c == 0x130) return 'i';
    if (c == 0x178) return 0xFF;
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c | 1;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
    return c;
  }
  if (c >= 0x370 && c < 0x400) {  // Greek
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 37;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 63;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
    return c;
  }
  if (c >= 0x400 && c < 0x530) {  // Cyrillic and its supplement
    if (c <= 0x40F) return c + 80;
    if (c <= 0x42F) return c + 32;
    if (c < 0x460) return c;
    if (c == 0x4C0) return 0x4CF;
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F))
      return c | 1;
    if (c >= 0x4C1 && c <= 0x4CE) return (c & 1) ? c + 1 : c;
  }
  return c;
}

char32_t UpperOf(char32_t c) noexcept {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
  if (c < 0x100) {
    if (c == 0xFF) return 0x178;
    return (c >= 0xE0 && c <= 0xFE && c != 0xF7) ? c - 32 : c;
  }
  if (c < 0x180) {
    if (c == 0x131) return 'I';
    if (c == 0x17F) return 'S';
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c & ~char32_t{1};
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c : c - 1;
    return c;
  }
  if (c >= 0x370 && c < 0x400) {
    if (c == 0x3AC) return 0x386;
    if (c >= 0x3AD && c <= 0x3AF) return c - 37;
    if (c == 0x3CC) return 0x38C;
    if (c == 0x3CD || c == 0x3CE) return c - 63;
    if (c == 0x3C2) return 0x3A3;
    if (c >= 0x3B1 && c <= 0x3CB) return c - 32;
    return c;
  }
  if (c >= 0x400 && c < 0x530) {
    if (c >= 0x430 && c <= 0x44F) return c - 32;
    if (c >= 0x450 && c <= 0x45F) return c - 80;
    if (c == 0x4CF) return 0x4C0;
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F))
      return c & ~char32_t{1};
    if (c >= 0x4C1 && c <= 0x4CE) return (c & 1) ? c : c - 1;
  }
  return c;
}

inline char AsciiLowerByte(char c) noexcept {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// Unicode's simple case mappings of every character, beyond LowerOf's and UpperOf's blocks.
struct CaseRun {
  std::uint32_t first, last;
  std::uint32_t stride;
  std::int32_t delta;
};
#include "case_table.inc"

template <std::size_t N>
char32_t MapByRuns(const CaseRun (&runs)[N], char32_t c) noexcept {
  // The last run that starts at or before c; the runs are disjoint and in order.
  std::size_t low = 0, high = N;
  while (low < high) {
    const std::size_t mid = (low + high) / 2;
    if (runs[mid].first <= c) low = mid + 1;
    else high = mid;
  }
  if (low == 0) return c;
  const CaseRun& r = runs[low - 1];
  if (c > r.last || (c - r.first) % r.stride != 0) return c;
  return static_cast<char32_t>(static_cast<std::int32_t>(c) + r.delta);
}

inline char32_t AnyLowerOf(char32_t c) noexcept { return c < 0x80 ? LowerOf(c) : MapByRuns(kLowerRuns, c); }
inline char32_t AnyUpperOf(char32_t c) noexcept { return c < 0x80 ? UpperOf(c) : MapByRuns(kUpperRuns, c); }

// A key whose order is the order of the first UTF-16 unit: code points from U+E000 up sort
// above the supplementary planes, whose units are surrogates (D800..DFFF).
inline std::uint32_t Utf16OrderKey(char32_t c) noexcept {
  return (c >= 0xE000 && c <= 0xFFFF) ? c + 0x200000 : c;
}

inline char32_t AsItIs(char32_t c) noexcept { return c; }

// Compares code point by code point from byte `i` on (both texts agree before it), each mapped
// by `Map` first (AsItIs, LowerOf or AnyLowerOf).
template <char32_t (*Map)(char32_t) noexcept>
int CompareFrom(std::string_view a, std::string_view b, std::size_t i) noexcept {
  std::size_t ia = i, ib = i;
  while (ia < a.size() && ib < b.size()) {
    const char32_t ca = Map(Decode(a, ia)), cb = Map(Decode(b, ib));
    if (ca != cb) return Utf16OrderKey(ca) < Utf16OrderKey(cb) ? -1 : 1;
  }
  if (ia < a.size()) return 1;
  if (ib < b.size()) return -1;
  return 0;
}

template <class Map>
std::string MapLetters(std::string_view s, Map map) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) Encode(map(Decode(s, i)), out);
  return out;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp = Decode(s, i);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
  return FromUtf16(s.size(), [&](std::size_t i) { return static_cast<char32_t>(s[i]); });
}

std::string Utf8ToUtf16LeBytes(std::string_view s) {
  std::u16string units = Utf8ToUtf16(s);
  std::string out(units.size() * 2, '\0');
  for (std::size_t k = 0; k < units.size(); ++k) {
    out[2 * k] = static_cast<char>(units[k] & 0xFF);
    out[2 * k + 1] = static_cast<char>(units[k] >> 8);
  }
  return out;
}

std::string Utf16LeBytesToUtf8(std::string_view bytes) {
  std::string out = FromUtf16(bytes.size() / 2, [&](std::size_t i) {
    return static_cast<char32_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                 (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  });
  if (bytes.size() % 2) Encode(kReplacement, out);  // a stray last byte
  return out;
}

bool IsValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t n;
    char32_t cp, least;
    if ((c & 0xE0) == 0xC0) n = 2, cp = c & 0x1F, least = 0x80;
    else if ((c & 0xF0) == 0xE0) n = 3, cp = c & 0x0F, least = 0x800;
    else if ((c & 0xF8) == 0xF0) n = 4, cp = c & 0x07, least = 0x10000;
    else return false;
    if (i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
      const auto t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (t & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n;
  }
  return true;
}

std::string Utf8ToCp1252(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    int b = Cp1252Byte(Decode(s, i));
    out.push_back(b < 0 ? '?' : static_cast<char>(b));
  }
  return out;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    Encode(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : b, out);
  }
  return out;
}

std::size_t Utf16Length(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i, ++n;
      continue;
    }
    n += UnitsOf(Decode(s, i));
  }
  return n;
}

std::string Utf16Left(std::string_view s, std::size_t units) {
  std::size_t i = 0, n = 0;
  while (i < s.size()) {
    std::size_t next = i;
    std::size_t u = UnitsOf(Decode(s, next));
    if (n + u > units) break;
    n += u;
    i = next;
  }
  return std::string(s.substr(0, i));
}

std::string Utf16Mid(std::string_view s, std::size_t start, std::size_t units) {
  std::size_t i = 0, n = 0;
  // A start inside a surrogate pair begins after the pair.
  while (i < s.size() && n < start) n += UnitsOf(Decode(s, i));
  const std::size_t from = i;
  if (units == std::string::npos) return std::string(s.substr(from));
  std::size_t taken = 0;
  while (i < s.size()) {
    std::size_t next = i;
    std::size_t u = UnitsOf(Decode(s, next));
    if (taken + u > units) break;
    taken += u;
    i = next;
  }
  return std::string(s.substr(from, i - from));
}

std::string ToLower(std::string_view s) { return MapLetters(s, LowerOf); }
std::string ToUpper(std::string_view s) { return MapLetters(s, UpperOf); }

std::string FoldCase(std::string_view s) { return MapLetters(s, AnyLowerOf); }

bool TextOrderFoldsCase(std::string_view s) noexcept {
  for (std::size_t i = 0; i < s.size();) {
    const char32_t c = Decode(s, i);
    if (c >= 0x80 && (LowerOf(c) != AnyLowerOf(c) || UpperOf(c) != AnyUpperOf(c))) return false;
  }
  return true;
}

std::string AsciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiLowerByte(c);
  return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) noexcept {
  std::size_t i = 0;
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (; i < n; ++i) {
    const char ca = a[i], cb = b[i];
    if ((static_cast<unsigned char>(ca) | static_cast<unsigned char>(cb)) >= 0x80) break;
    if (AsciiLowerByte(ca) != AsciiLowerByte(cb)) return false;
  }
  if (i == a.size() && i == b.size()) return true;
  if (i == n) return false;  // one is an ASCII prefix of the other
  // Everything before i was ASCII in both, so i starts a code point in both.
  return CompareFrom<LowerOf>(a, b, i) == 0;
}

int CompareNoCase(std::string_view a, std::string_view b) noexcept {
  std::size_t i = 0;
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (; i < n; ++i) {
    const char ca = a[i], cb = b[i];
    if ((static_cast<unsigned char>(ca) | static_cast<unsigned char>(cb)) >= 0x80) break;
    const char la = AsciiLowerByte(ca), lb = AsciiLowerByte(cb);
    if (la != lb) return la < lb ? -1 : 1;
  }
  if (i == n) return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
  return CompareFrom<LowerOf>(a, b, i);
}

int CompareBinary(std::string_view a, std::string_view b) noexcept {
  std::size_t i = 0;
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  while (i < n && a[i] == b[i]) ++i;
  if (i == n) return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
  const auto ba = static_cast<unsigned char>(a[i]), bb = static_cast<unsigned char>(b[i]);
  // Byte order is code point order, which is UTF-16 order except against the planes above.
  if (ba < 0xEE && bb < 0xEE) return ba < bb ? -1 : 1;
  while (i > 0 && (static_cast<unsigned char>(a[i]) & 0xC0) == 0x80) --i;
  return CompareFrom<AsItIs>(a, b, i);
}

std::size_t NoCaseHash::operator()(std::string_view s) const noexcept {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (std::size_t i = 0; i < s.size();) {
    char32_t c;
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      c = static_cast<unsigned char>(AsciiLowerByte(s[i]));
      ++i;
    } else {
      c = LowerOf(Decode(s, i));
    }
    h = (h ^ c) * 0x100000001b3ull;
  }
  return static_cast<std::size_t>(h);
}

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// Eight ASCII bytes with 'A'…'Z' made lower case (no byte carries into the next: all are < 0x80).
std::uint64_t LowerAsciiWord(std::uint64_t w) noexcept {
  const std::uint64_t upper = (w + 0x3f3f3f3f3f3f3f3full) & ~(w + 0x2525252525252525ull) & kHighBits;
  return w | (upper >> 2);
}

// The hash of a byte stream taken eight bytes (little-endian) at a time; a short last word is
// padded with zeros and the stream's length mixed in at the end.
struct WordMixer {
  std::uint64_t h = 0x243f6a8885a308d3ull, word = 0;
  unsigned fill = 0;
  std::size_t bytes = 0;
  void Mix(std::uint64_t w) noexcept {
    h = (h ^ w) * 0x9e3779b97f4a7c15ull;
    h ^= h >> 32;
  }
  void Push(std::uint8_t b) noexcept {
    word |= static_cast<std::uint64_t>(b) << (8 * fill);
    ++bytes;
    if (++fill == 8) {
      Mix(word);
      word = 0;
      fill = 0;
    }
  }
  std::uint64_t Done() noexcept {
    if (fill) Mix(word);
    return h ^ bytes;
  }
};

}  // namespace

std::uint64_t NoCaseWordHash(std::string_view s) noexcept {
  static_assert(std::endian::native == std::endian::little);
  // The stream hashed: each code point lowered, an ASCII one as its byte and any other as four
  // bytes with the high bit set, so an ASCII text read a word at a time is the same stream.
  const std::size_t n = s.size();
  std::uint64_t any = 0;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    any |= w;
  }
  for (; i < n; ++i) any |= static_cast<unsigned char>(s[i]);
  WordMixer m;
  if ((any & kHighBits) == 0) {
    for (i = 0; i + 8 <= n; i += 8) {
      std::uint64_t w;
      std::memcpy(&w, s.data() + i, 8);
      m.Mix(LowerAsciiWord(w));
    }
    if (i < n) {
      std::uint64_t w = 0;
      std::memcpy(&w, s.data() + i, n - i);
      m.word = LowerAsciiWord(w);
      m.fill = static_cast<unsigned>(n - i);
    }
    m.bytes = n;
    return m.Done();
  }
  for (i = 0; i < n;) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      m.Push(static_cast<std::uint8_t>(AsciiLowerByte(s[i])));
      ++i;
      continue;
    }
    const char32_t c = LowerOf(Decode(s, i));
    if (c < 0x80) {
      m.Push(static_cast<std::uint8_t>(c));
      continue;
    }
    for (int k = 0; k < 4; ++k) m.Push(static_cast<std::uint8_t>(0x80 | ((c >> (7 * k)) & 0x7f)));
  }
  return m.Done();
}

std::string EscapeMarkup(std::string_view text, MarkupEscape how) {
  std::string out;
  out.reserve(text.size() + 8);
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '"': out += "&quot;"; break;
      case '>': out += how.greaterThan ? "&gt;" : ">"; break;
      case '\'':
        out += how.apostrophe == MarkupEscape::Apostrophe::Numeric ? "&#39;"
               : how.apostrophe == MarkupEscape::Apostrophe::Named ? "&apos;"
                                                                   : "'";
        break;
      case '\r': out += how.whitespaceReferences ? "&#13;" : "\r"; break;
      case '\n': out += how.whitespaceReferences ? "&#10;" : "\n"; break;
      case '\t': out += how.whitespaceReferences ? "&#9;" : "\t"; break;
      default:
        if (how.whitespaceReferences && static_cast<unsigned char>(c) < 0x20) break;
        out += c;
    }
  }
  return out;
}

// ---- folding for search (com/fold.h) ----

namespace {

// U+00C0 to U+017F without their marks, lower case; "" keeps the character (× and ÷).
constexpr const char* kFolded[0x180 - 0xC0] = {
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    "d", "n", "o", "o", "o", "o", "o", "", "o", "u", "u", "u", "u", "y", "th", "ss",
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    "d", "n", "o", "o", "o", "o", "o", "", "o", "u", "u", "u", "u", "y", "th", "y",
    "a", "a", "a", "a", "a", "a", "c", "c", "c", "c", "c", "c", "c", "c", "d", "d",
    "d", "d", "e", "e", "e", "e", "e", "e", "e", "e", "e", "e", "g", "g", "g", "g",
    "g", "g", "g", "g", "h", "h", "h", "h", "i", "i", "i", "i", "i", "i", "i", "i",
    "i", "i", "ij", "ij", "j", "j", "k", "k", "k", "l", "l", "l", "l", "l", "l", "l",
    "l", "l", "l", "n", "n", "n", "n", "n", "n", "n", "n", "n", "o", "o", "o", "o",
    "o", "o", "oe", "oe", "r", "r", "r", "r", "r", "r", "s", "s", "s", "s", "s", "s",
    "s", "s", "t", "t", "t", "t", "t", "t", "u", "u", "u", "u", "u", "u", "u", "u",
    "u", "u", "u", "u", "w", "w", "y", "y", "y", "z", "z", "z", "z", "z", "z", "s"};

}  // namespace

namespace {

bool FoldsForSearch(char32_t c) noexcept { return c >= 0xC0 && c < 0x180 && *kFolded[c - 0xC0]; }

// One character folded for searching onto `out`: lowered first where it has no folding of its
// own, so that a capital lowered into Latin-1 ("ẞ" to "ß", the ångström sign to "å") folds as
// its small letter does; every other letter lowered by `Lower`.
template <char32_t (*Lower)(char32_t) noexcept>
void AppendFoldedForSearch(char32_t c, std::string& out) {
  if (!FoldsForSearch(c)) c = Lower(c);
  if (FoldsForSearch(c))
    out += kFolded[c - 0xC0];
  else
    Encode(c, out);
}

}  // namespace

std::string FoldForSearch(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      out += AsciiLowerByte(s[i++]);
      continue;
    }
    AppendFoldedForSearch<AnyLowerOf>(Decode(s, i), out);
  }
  return out;
}

namespace {

// The bytes of the text order's folded form of s, one at a time, without making the folded
// text: the Latin letters of Latin-1 and Latin Extended-A as FoldForSearch folds them, every
// other character lowered by `Lower` (LowerOf in the order older files keep, AnyLowerOf in the
// current one). The order compares folded texts up to their first difference, most often within
// a letter or two.
template <char32_t (*Lower)(char32_t) noexcept>
class FoldedBytes {
 public:
  explicit FoldedBytes(std::string_view s) : s_(s) {}
  // The next byte, or -1 after the last.
  int Next() {
    if (at_ < piece_.size()) return static_cast<unsigned char>(piece_[at_++]);
    if (i_ >= s_.size()) return -1;
    if (static_cast<unsigned char>(s_[i_]) < 0x80) return static_cast<unsigned char>(AsciiLowerByte(s_[i_++]));
    piece_.clear();
    AppendFoldedForSearch<Lower>(Decode(s_, i_), piece_);
    at_ = 1;
    return static_cast<unsigned char>(piece_[0]);
  }

 private:
  std::string_view s_;
  std::size_t i_ = 0;
  std::string piece_;  // one character folded (a few bytes: never allocated)
  std::size_t at_ = 0;
};

template <char32_t (*Lower)(char32_t) noexcept>
int CompareInTextOrder(std::string_view a, std::string_view b) noexcept {
  std::size_t i = 0;
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (; i < n; ++i) {
    const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
    if ((ca | cb) >= 0x80) break;
    const int la = ca >= 'A' && ca <= 'Z' ? ca + 32 : ca, lb = cb >= 'A' && cb <= 'Z' ? cb + 32 : cb;
    if (la != lb) return la < lb ? -1 : 1;
  }
  if (i == n) return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
  // Everything before i was ASCII in both and equal but for case, so i starts a code point in
  // both: the letters without their marks decide, then the letters as they are, case aside.
  const std::string_view ra = a.substr(i), rb = b.substr(i);
  FoldedBytes<Lower> fa(ra), fb(rb);
  for (;;) {
    const int x = fa.Next(), y = fb.Next();
    if (x != y) return x < y ? -1 : 1;
    if (x < 0) break;
  }
  return CompareFrom<Lower>(ra, rb, 0);
}

}  // namespace

int CompareTextOrder(std::string_view a, std::string_view b) noexcept { return CompareInTextOrder<AnyLowerOf>(a, b); }

int CompareEarlierTextOrder(std::string_view a, std::string_view b) noexcept {
  return CompareInTextOrder<LowerOf>(a, b);
}

}  // namespace com
