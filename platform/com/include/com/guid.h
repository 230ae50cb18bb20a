// GUIDs: interface ids, class ids, and the registry text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace com {

struct GUID {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::array<std::uint8_t, 8> data4{};

  friend constexpr bool operator==(const GUID&, const GUID&) = default;
  friend constexpr auto operator<=>(const GUID&, const GUID&) = default;
};
using IID = GUID;
using CLSID = GUID;

constexpr GUID GUID_NULL{};

// Parses the registry form with braces (hex digits in either case); nullopt when malformed.
std::optional<GUID> ParseGuid(std::string_view text);
// The registry form with braces and upper-case hex digits.
std::string FormatGuid(const GUID& g);
// A new random (version 4) GUID.
GUID NewGuid();

// Compile-time GUID from its text form without braces, for interface ids:
//   constexpr IID IID_Foo = MakeGuid("00020400-0000-0000-C000-000000000046");
consteval GUID MakeGuid(const char (&s)[37]) {
  auto hex = [](char c) -> std::uint32_t {
    return c >= '0' && c <= '9' ? std::uint32_t(c - '0')
         : c >= 'a' && c <= 'f' ? std::uint32_t(c - 'a' + 10)
                                : std::uint32_t(c - 'A' + 10);
  };
  auto field = [&](int from, int digits) {
    std::uint32_t v = 0;
    for (int i = 0; i < digits; ++i) v = v << 4 | hex(s[from + i]);
    return v;
  };
  GUID g;
  g.data1 = field(0, 8);
  g.data2 = static_cast<std::uint16_t>(field(9, 4));
  g.data3 = static_cast<std::uint16_t>(field(14, 4));
  g.data4[0] = static_cast<std::uint8_t>(field(19, 2));
  g.data4[1] = static_cast<std::uint8_t>(field(21, 2));
  for (int i = 0; i < 6; ++i) g.data4[2 + i] = static_cast<std::uint8_t>(field(24 + 2 * i, 2));
  return g;
}

struct GuidHash {
  std::size_t operator()(const GUID& g) const noexcept {
    std::uint64_t a = (std::uint64_t(g.data1) << 32) | (std::uint64_t(g.data2) << 16) | g.data3;
    std::uint64_t b = 0;
    for (auto byte : g.data4) b = b << 8 | byte;
    return std::size_t(a * 0x9E3779B97F4A7C15ull ^ b);
  }
};

}  // namespace com
