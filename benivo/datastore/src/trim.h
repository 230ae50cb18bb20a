// Blank trimming for the data store's texts (computer names, paths, validation messages).
#pragma once

#include <string>
#include <string_view>

namespace benivo::datastore {

// `s` without leading and trailing spaces and tabs.
inline std::string Trim(std::string_view s) {
  auto b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(b, s.find_last_not_of(" \t") - b + 1));
}

}  // namespace benivo::datastore
