// The id arrays a late-bound GetMultiple is handed: one of "T9"s by its bounds, and those it
// refuses unsent, each with the error it raises.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "com/safearray.h"
#include "com/variant.h"

namespace tandrel::testing {

inline com::Variant IdArray(std::vector<com::ArrayBound> bounds) {
  com::SafeArray a(com::VT_VARIANT, std::move(bounds));
  for (auto& item : a.items()) item = com::Variant("T9");
  return com::Variant(std::move(a));
}

struct RefusedIds {
  const char* what;
  com::Variant ids;
  std::uint32_t error;
};

// No array or two dimensions are out of range (9); bounds past a 16-bit index overflow (6).
inline std::vector<RefusedIds> RefusedIdArrays() {
  return {
      {"no array", com::Variant(), 9},
      {"two dimensions", IdArray({{0, 2}, {0, 2}}), 9},
      {"an upper bound of 32767", IdArray({{32767, 1}}), 6},
      {"a lower bound below -32768", IdArray({{-32769, 1}}), 6},
  };
}

}  // namespace tandrel::testing
