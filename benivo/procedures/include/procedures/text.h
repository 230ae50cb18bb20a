// The language's Trim: blanks (spaces) only, never tabs or line ends, off both ends.
#pragma once

#include <string>
#include <string_view>

namespace benivo {

inline std::string TrimBlanks(std::string_view s) {
  const std::size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

}  // namespace benivo
