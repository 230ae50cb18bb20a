// Addresses and header values: parsing, checking and formatting (see message.h).
#include <algorithm>

#include "mail/message.h"
#include "text.h"

namespace mail {
namespace {

bool ValidDomain(std::string_view d) {
  // 253 characters is the longest domain name that DNS allows. The empty test comes first because
  // front() and back() need at least one character.
  if (d.empty() || d.size() > 253 || d.front() == '.' || d.back() == '.') return false;
  char previous = '.';
  for (char c : d) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letter && c != '-' && c != '.') return false;
    // Two dots in a row would leave an empty label, so "a..b" is refused here.
    if (c == '.' && previous == '.') return false;
    previous = c;
  }
  return true;
}

bool ValidLocal(std::string_view l) {
  if (l.empty() || l.size() > 64 || l.front() == '.' || l.back() == '.') return false;
  char previous = 'x';
  for (char c : l) {
    if (c != '.' && !detail::IsAtext(c)) return false;
    if (c == '.' && previous == '.') return false;
    previous = c;
  }
  return true;
}

bool ValidAddress(std::string_view a) {
  // The last '@' splits the address, so an earlier one falls into the local part and must pass its
  // check. The 254 limit is needed as well as the parts' own limits, which add up to 64 + 1 + 253
  // = 318.
  const std::size_t at = a.rfind('@');
  return at != std::string_view::npos && a.size() <= 254 && ValidLocal(a.substr(0, at)) &&
         ValidDomain(a.substr(at + 1));
}

// A display name as written: surrounding quotes removed, their escapes undone.
std::string Unquote(std::string_view name) {
  name = detail::Trim(name);
  if (name.size() < 2 || name.front() != '"' || name.back() != '"') return std::string(name);
  std::string out;
  for (std::size_t i = 1; i + 1 < name.size(); ++i) {
    // A backslash right before the closing quote has nothing left to escape and stays as it is.
    // Inside the quotes, a\"b gives a"b.
    if (name[i] == '\\' && i + 2 < name.size()) ++i;
    out += name[i];
  }
  return out;
}

[[noreturn]] void NotAnAddress(std::string_view text) {
  throw MailError("Not an e-mail address: \"" + std::string(detail::Trim(text)) + "\".");
}

}  // namespace

// Header lines end at a line break, so a value holding one could start a header of its own. The
// assembly in mime.cpp relies on this check before it writes names and subjects.
void RequireSingleLine(std::string_view value, std::string_view what) {
  if (value.find_first_of("\r\n") != std::string_view::npos)
    throw MailError(std::string(what) + " must not contain a line break.");
}

Address ParseAddress(std::string_view text) {
  RequireSingleLine(text, "An e-mail address");
  Address out;
  bool quoted = false;
  std::size_t open = std::string_view::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An escaped quote must not end the quoted name, and a '<' inside quotes belongs to the name.
    if (text[i] == '\\' && quoted) ++i;
    else if (text[i] == '"') quoted = !quoted;
    else if (text[i] == '<' && !quoted) { open = i; break; }
  }
  if (open == std::string_view::npos) {
    out.address = std::string(detail::Trim(text));
  } else {
    const std::size_t close = text.find('>', open);
    // The search starts at the opening bracket, so a '>' in the name is not taken for the end.
    // Only white space may follow the address.
    if (close == std::string_view::npos || !detail::Trim(text.substr(close + 1)).empty()) NotAnAddress(text);
    out.name = Unquote(text.substr(0, open));
    out.address = std::string(detail::Trim(text.substr(open + 1, close - open - 1)));
  }
  if (!ValidAddress(out.address)) NotAnAddress(text);
  return out;
}

std::vector<Address> ParseAddressList(std::string_view text) {
  RequireSingleLine(text, "An e-mail address");
  std::vector<Address> out;
  bool quoted = false, angle = false;
  std::size_t start = 0;
  // The loop runs one step past the end, where a made-up comma closes the last piece.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const char c = i < text.size() ? text[i] : ',';
    if (c == '\\' && quoted) { ++i; continue; }
    if (c == '"' && !angle) quoted = !quoted;
    else if (c == '<' && !quoted) angle = true;
    else if (c == '>' && !quoted) angle = false;
    else if ((c == ',' || c == ';') && !quoted && !angle) {
      const std::string_view piece = text.substr(start, i - start);
      if (!detail::Trim(piece).empty()) out.push_back(ParseAddress(piece));
      start = i + 1;
    }
  }
  // An open quote or bracket hides the separators after it, so the rest was never added to the
  // list.
  if (quoted || angle) NotAnAddress(text);
  return out;
}

std::string FormatAddress(const Address& a) {
  if (a.name.empty()) return a.address;
  const bool plain = std::all_of(a.name.begin(), a.name.end(), [](char c) { return detail::IsAtext(c) || c == ' '; });
  // Spaces at either end would be lost without quotes, so such a name takes the quoted form below.
  if (plain && a.name.front() != ' ' && a.name.back() != ' ')
    return a.name + " <" + a.address + ">";
  if (detail::IsPrintableAscii(a.name)) {
    std::string q = "\"";
    for (char c : a.name) {
      if (c == '"' || c == '\\') q += '\\';
      q += c;
    }
    return q + "\" <" + a.address + ">";
  }
  return EncodeHeaderText(a.name) + " <" + a.address + ">";
}

}  // namespace mail
