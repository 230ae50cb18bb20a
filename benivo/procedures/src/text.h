// Small text helpers the procedures share (internal): the language's Trim, which removes
// blanks only, and the test "equals the empty text" that Empty passes as well.
#pragma once

#include <string>
#include <string_view>

#include "com/variant.h"

namespace benivo::detail {

inline std::string TrimBlanks(std::string_view s) {
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

inline bool IsEmptyText(const com::Variant& v) { return v.IsEmpty() || (v.IsString() && v.RawString().empty()); }

}  // namespace benivo::detail
