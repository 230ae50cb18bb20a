// The module procedures' text helpers: capitalisation, the e-mail address check and the one-line address.
#include "donorsmodule/modCommon.h"

#include <cctype>
#include <vector>

#include "com/error.h"
#include "com/late.h"
#include "host.h"
#include "procedures/clock.h"
#include "procedures/common.h"
#include "procedures/email_address.h"
#include "procedures/text.h"

namespace donors::module {

namespace modCommon {

bool IsValidEmailAddress(const com::Variant& address, const com::Variant& separator) {
  const std::string text = host::Text(address), sep = host::Text(separator);
  if (sep.empty() || text.find(sep) == std::string::npos) return benivo::IsEmailAddress(text);
  bool result = true;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(sep, start);
    const std::string piece = text.substr(start, at == std::string::npos ? std::string::npos : at - start);
    if (!piece.empty()) result = result && benivo::IsEmailAddress(piece);
    if (at == std::string::npos) break;
    start = at + sep.size();
  }
  return result;
}

com::Variant AppendAddressSeparator(const std::string& text) {
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, ", ") == 0) return com::Variant(text);
  return com::Variant(text + ", ");
}

com::Variant TrimAddressSeparators(const std::string& text) {
  std::string t = text;
  if (t.rfind(", ", 0) == 0) t.erase(0, 2);
  if (t.size() >= 2 && t.compare(t.size() - 2, 2, ", ") == 0) t.erase(t.size() - 2);
  return com::Variant(t);
}

namespace {

// ", " after the text unless it ends so already.
void Separate(std::string& line) {
  if (line.size() < 2 || line.compare(line.size() - 2, 2, ", ") != 0) line += ", ";
}

}  // namespace

std::string FormatAddressText(std::string_view line1, std::string_view line2, std::string_view city,
                              std::string_view state, std::string_view zip, std::string_view country) {
  std::string line(line1);
  for (std::string_view next : {line2, city, state}) {
    Separate(line);
    line += next;
  }
  if (!benivo::TrimBlanks(zip).empty()) {
    if (!benivo::TrimBlanks(state).empty()) line += ' ';
    line += zip;
  }
  Separate(line);
  line += country;
  return benivo::TrimBlanks(TrimAddressSeparators(line).ToString());
}

com::Variant FormatAddressLine(const com::Variant& line1, const com::Variant& line2, const com::Variant& city,
                               const com::Variant& state, const com::Variant& zip, const com::Variant& country) {
  // Every field reads Null as empty, the first one too: a donor without a first line must not
  // stop the mailing that formats the address.
  return com::Variant(FormatAddressText(host::Text(line1), host::Text(line2), host::Text(city), host::Text(state),
                                        host::Text(zip), host::Text(country)));
}

}  // namespace modCommon

}  // namespace donors::module
