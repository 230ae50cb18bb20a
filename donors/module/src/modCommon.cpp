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

com::Variant FormatAddressLine(const com::Variant& line1, const com::Variant& line2, const com::Variant& city,
                               const com::Variant& state, const com::Variant& zip, const com::Variant& country) {
  // Every field reads Null as empty, the first one too: a donor without a first line must not
  // stop the mailing that formats the address.
  std::string line = host::Text(line1);
  line = AppendAddressSeparator(line).ToString() + host::Text(line2);
  line = AppendAddressSeparator(line).ToString() + host::Text(city);
  line = AppendAddressSeparator(line).ToString() + host::Text(state);
  if (!benivo::TrimBlanks(host::Text(zip)).empty()) {
    if (!benivo::TrimBlanks(host::Text(state)).empty()) line += ' ';
    line += host::Text(zip);
  }
  line = AppendAddressSeparator(line).ToString() + host::Text(country);
  return com::Variant(benivo::TrimBlanks(TrimAddressSeparators(line).ToString()));
}

}  // namespace modCommon

}  // namespace donors::module
