// Text helpers every module uses: the language's Trim, and the text of a value that may be empty.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

#include "com/variant.h"

namespace benivo {

// The language's Trim: blanks (spaces) only, never tabs or line ends, off both ends.
inline std::string TrimBlanks(std::string_view s) {
  const std::size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

// The text of a value; Missing, Empty and Null read as "".
inline std::string ValueText(const com::Variant& v) {
  const com::Variant& d = v.Deref();
  if (d.IsMissing() || d.IsEmpty() || d.IsNull()) return {};
  return d.ToDisplayString();
}

// Whether a name read from a registry may stand in a statement as a column: letters, digits
// and underscores, 1 to 63 of them.
inline bool IsColumnName(std::string_view name) {
  if (name.empty() || name.size() > 63) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

}  // namespace benivo
