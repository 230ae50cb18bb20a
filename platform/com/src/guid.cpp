// GUID text form and random GUIDs.
#include "com/guid.h"

#include <cstdio>
#include <random>

namespace com {
namespace {

// Converts GUIDs between their fields and the braced text form, and makes random ones. Parsing
// takes hex digits of either case while formatting writes capitals, so a round trip may change the
// case of the text but not the value.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<GUID> ParseGuid(std::string_view t) {
  // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
  if (t.size() != 38 || t.front() != '{' || t.back() != '}') return std::nullopt;
  // With the braces gone, the offsets below count from the first hex digit.
  t = t.substr(1, 36);
  for (std::size_t i : {8u, 13u, 18u, 23u})
    if (t[i] != '-') return std::nullopt;
  auto field = [&](std::size_t from, std::size_t digits, std::uint32_t& out) {
    out = 0;
    for (std::size_t i = 0; i < digits; ++i) {
      int h = HexValue(t[from + i]);
      if (h < 0) return false;
      // Each digit moves the earlier ones up by four bits; the longest field has eight digits,
      // which just fill the 32 bits.
      out = out << 4 | static_cast<std::uint32_t>(h);
    }
    return true;
  };
  GUID g;
  std::uint32_t v;
  if (!field(0, 8, v)) return std::nullopt;
  g.data1 = v;
  if (!field(9, 4, v)) return std::nullopt;
  g.data2 = static_cast<std::uint16_t>(v);
  if (!field(14, 4, v)) return std::nullopt;
  g.data3 = static_cast<std::uint16_t>(v);
  // The dash at 23 splits data4: two bytes start at 19, six at 24, the last one reading digits 34
  // and 35.
  for (std::size_t i = 0; i < 2; ++i) {
    if (!field(19 + 2 * i, 2, v)) return std::nullopt;
    g.data4[i] = static_cast<std::uint8_t>(v);
  }
  for (std::size_t i = 0; i < 6; ++i) {
    if (!field(24 + 2 * i, 2, v)) return std::nullopt;
    g.data4[2 + i] = static_cast<std::uint8_t>(v);
  }
  return g;
}

std::string FormatGuid(const GUID& g) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.data1,
                g.data2, g.data3, g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4],
                g.data4[5], g.data4[6], g.data4[7]);
  return buf;
}

GUID NewGuid() {
  // Each thread has its own generator, seeded on its first call, so no lock is needed.
  thread_local std::mt19937_64 rng{std::random_device{}()};
  std::uint64_t a = rng(), b = rng();
  GUID g;
  g.data1 = static_cast<std::uint32_t>(a >> 32);
  g.data2 = static_cast<std::uint16_t>(a >> 16);
  g.data3 = static_cast<std::uint16_t>((a & 0x0FFF) | 0x4000);  // version 4
  // The highest byte of b goes first: i = 0 shifts by 56, i = 7 by 0.
  for (int i = 0; i < 8; ++i) g.data4[i] = static_cast<std::uint8_t>(b >> (56 - 8 * i));
  g.data4[0] = static_cast<std::uint8_t>((g.data4[0] & 0x3F) | 0x80);  // RFC 4122 variant
  return g;
}

}  // namespace com
