// One pass over the value: each character is looked at once, so an entity the value already
// held is escaped exactly once more ("&amp;" → "&amp;amp;").
#include <array>
#include <cstdint>

#include "tandrel/Conversions.h"

namespace tandrel {

namespace {

// Windows-1252's characters for the bytes 0x80-0x9F (the five unassigned bytes stand for the
// control character with their own number).
constexpr char32_t kHigh1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The number written for a character above ASCII: its Windows-1252 byte, or its code point.
std::uint32_t ReferenceNumber(char32_t cp) {
  if (cp >= 0xA0 && cp <= 0xFF) return cp;
  for (std::uint32_t i = 0; i < 32; ++i)
    if (kHigh1252[i] == cp) return 0x80 + i;
  return cp;
}

// The code point at `i` of UTF-8 text and its length; a malformed sequence is U+FFFD of one byte.
char32_t Decode(std::string_view s, std::size_t i, std::size_t& length) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  int n = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 ? 2 : 0;
  if (n == 0 || b0 > 0xF4 || i + static_cast<std::size_t>(n) > s.size()) {
    length = 1;
    return 0xFFFD;
  }
  char32_t cp = b0 & (0x7F >> n);
  for (int k = 1; k < n; ++k) {
    const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    if ((b & 0xC0) != 0x80) {
      length = 1;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF)) {
    length = 1;
    return 0xFFFD;
  }
  length = static_cast<std::size_t>(n);
  return cp;
}

// The bytes that pass unchanged: printable ASCII (and DEL) but the markup characters and "@".
constexpr auto kPlain = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c <= 0x7F; ++c) plain[static_cast<std::size_t>(c)] = true;
  for (unsigned char c : {'&', '<', '>', '"', '\'', '@'}) plain[c] = false;
  return plain;
}();

}  // namespace

void AppendEscapedXml(std::string& out, std::string_view value) {
  std::size_t run = 0;  // start of the pending run of characters that pass unchanged
  for (std::size_t i = 0; i < value.size();) {
    const auto c = static_cast<unsigned char>(value[i]);
    if (kPlain[c]) {
      ++i;
      continue;
    }
    const char* entity = nullptr;
    switch (c) {
      case '&': entity = "&amp;"; break;
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      case '"': entity = "&quot;"; break;
      case '\'': entity = "&apos;"; break;
      case '@': entity = "&#64;"; break;
      default: break;
    }
    out.append(value.data() + run, i - run);
    if (entity) {
      out += entity;
      ++i;
    } else if (c < 0x20) {
      out += (c == '\t' || c == '\r' || c == '\n') ? static_cast<char>(c) : ' ';
      ++i;
    } else if (c == 0x7F) {
      out += static_cast<char>(c);
      ++i;
    } else {
      std::size_t length = 1;
      const char32_t cp = Decode(value, i, length);
      out += "&#";
      out += std::to_string(ReferenceNumber(cp));
      out += ';';
      i += length;
    }
    run = i;
  }
  out.append(value.data() + run, value.size() - run);
}

std::string EscapeXml(std::string_view value) {
  std::string out;
  out.reserve(value.size() + value.size() / 8);
  AppendEscapedXml(out, value);
  return out;
}

}  // namespace tandrel
