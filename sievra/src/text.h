// Small text and value helpers the module's classes share: trimming, the text of a variant
// (empty for Empty, Null and omitted), literals of ids and texts through the SQL literal
// helper, replacing and splitting.
#pragma once

#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "com/error.h"
#include "com/variant.h"
#include "procedures/common.h"

namespace sievra::text {

inline std::string Trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}
inline std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
inline std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
inline std::string Of(const com::Variant& v) {
  const com::Variant& d = v.Deref();
  return d.IsNull() || d.IsEmpty() || d.IsMissing() ? std::string() : d.ToString();
}
// False for Empty, Null, omitted and anything that is no Boolean.
inline bool AsBool(const com::Variant& v) {
  const com::Variant& d = v.Deref();
  if (d.IsEmpty() || d.IsNull() || d.IsMissing()) return false;
  try {
    return d.ToBool();
  } catch (const com::ComError&) {
    return false;
  }
}
inline std::string Num(std::int32_t v) { return benivo::modCommon::VToSQL(com::Variant(v), benivo::icNUMBER); }
inline std::string Str(const std::string& v) { return benivo::modCommon::VToSQL(com::Variant(v), benivo::icSTRING); }
inline void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
  if (what.empty()) return;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}
inline std::string Replaced(std::string text, std::string_view what, std::string_view with) {
  ReplaceAll(text, what, with);
  return text;
}
inline std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(sep, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  return parts;
}

}  // namespace sievra::text

namespace sievra {
inline std::string Text(const com::Variant& v) { return text::Of(v); }
}  // namespace sievra
