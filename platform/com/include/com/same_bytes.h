// Byte-for-byte equality of short texts, inline: the member and field names that late-bound
// calls look up by the million are compared with two overlapping word loads instead of a call
// to memcmp.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace com {

// Whether `a` and `b` hold the same bytes (no case folding).
inline bool SameBytes(std::string_view a, std::string_view b) noexcept {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  const char* p = a.data();
  const char* q = b.data();
  if (n >= 8) {
    if (n > 24) return std::memcmp(p, q, n) == 0;
    std::uint64_t x, y, u, v;
    std::memcpy(&x, p, 8);
    std::memcpy(&y, q, 8);
    std::memcpy(&u, p + n - 8, 8);
    std::memcpy(&v, q + n - 8, 8);
    if (((x ^ y) | (u ^ v)) != 0) return false;
    if (n <= 16) return true;
    std::memcpy(&x, p + 8, 8);
    std::memcpy(&y, q + 8, 8);
    return x == y;
  }
  if (n >= 4) {
    std::uint32_t x, y, u, v;
    std::memcpy(&x, p, 4);
    std::memcpy(&y, q, 4);
    std::memcpy(&u, p + n - 4, 4);
    std::memcpy(&v, q + n - 4, 4);
    return ((x ^ y) | (u ^ v)) == 0;
  }
  return n == 0 || (p[0] == q[0] && p[n / 2] == q[n / 2] && p[n - 1] == q[n - 1]);
}

}  // namespace com
