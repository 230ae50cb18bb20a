// Small text helpers private to the mail layer.
#pragma once

#include <string_view>

namespace mail::detail {

inline std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Bytes 0x20–0x7E and tabs only.
inline bool IsPrintableAscii(std::string_view s) {
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if ((u < 0x20 && c != '\t') || u >= 0x7F) return false;
  }
  return true;
}

// A character of an RFC 5322 atom.
inline bool IsAtext(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u <= 0x20 || u >= 0x7F) return false;
  return std::string_view("()<>[]:;@\\,\".").find(c) == std::string_view::npos;
}

}  // namespace mail::detail
