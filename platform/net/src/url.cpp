// The URL cracker. It keeps the WinINet behaviour callers rely on: any scheme with "//"
// has an authority (so application schemes split like http), an opaque scheme such as
// "mailto:" or "javascript:" keeps everything after the colon as its path, and nothing is
// decoded.
#include "net/url.h"

#include <array>
#include <cctype>
#include <utility>

#include "text.h"

namespace net {
namespace {

// CrackUrl checks the scheme, keeps text without "//" as an opaque URL, and otherwise cuts the
// authority into login, host and port before SplitExtra divides the remainder. The id from
// SchemeOf decides whether a host is required and which default port applies. A rejected URL gives
// nullopt, not partly filled parts. PercentEncode stands apart and shares no state with the
// cracker.
constexpr std::array<std::pair<std::string_view, Scheme>, 11> kSchemes{{
    {"ftp", Scheme::Ftp}, {"gopher", Scheme::Gopher}, {"http", Scheme::Http},
    {"https", Scheme::Https}, {"file", Scheme::File}, {"news", Scheme::News},
    {"mailto", Scheme::Mailto}, {"socks", Scheme::Socks}, {"javascript", Scheme::JavaScript},
    {"vbscript", Scheme::VbScript}, {"res", Scheme::Res},
}};

bool IsSchemeChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

bool NeedsHost(Scheme s) {
  return s == Scheme::Http || s == Scheme::Https || s == Scheme::Ftp || s == Scheme::Gopher;
}

// Splits "?query#fragment" off the end of `rest` into parts.extra.
void SplitExtra(std::string_view rest, UrlParts& parts) {
  // The delimiter stays with the extra part: "/a?b#c" gives path "/a" and extra "?b#c". With
  // neither character present, cut is npos and the whole text becomes the path.
  std::size_t cut = rest.find_first_of("?#");
  parts.path = std::string(rest.substr(0, cut));
  if (cut != std::string_view::npos) parts.extra = std::string(rest.substr(cut));
}

}  // namespace

Scheme SchemeOf(std::string_view name) {
  for (const auto& [text, id] : kSchemes)
    if (detail::AsciiEqualsNoCase(text, name)) return id;
  return Scheme::Unknown;
}

std::uint16_t DefaultPort(Scheme s) {
  switch (s) {
    case Scheme::Http: return 80;
    case Scheme::Https: return 443;
    case Scheme::Ftp: return 21;
    case Scheme::Gopher: return 70;
    // Zero stands for "no default port", which also covers schemes the table does not know.
    default: return 0;
  }
}

std::optional<UrlParts> CrackUrl(std::string_view url) {
  std::size_t colon = url.find(':');
  if (colon == 0 || colon == std::string_view::npos) return std::nullopt;
  if (!std::isalpha(static_cast<unsigned char>(url[0]))) return std::nullopt;
  for (std::size_t i = 0; i < colon; ++i)
    if (!IsSchemeChar(url[i])) return std::nullopt;
  std::string_view rest = url.substr(colon + 1);
  // "C:\dir" and "C:/dir" are file paths, not URLs with a one-letter scheme.
  if (colon == 1 && !rest.empty() && (rest[0] == '\\' || rest[0] == '/') &&
      !(rest.size() > 1 && rest[1] == '/'))
    return std::nullopt;

  UrlParts parts;
  parts.scheme = std::string(url.substr(0, colon));
  parts.schemeId = SchemeOf(parts.scheme);

  if (rest.substr(0, 2) != "//") {
    // Opaque: "mailto:a@b", "javascript:go()", "about:blank".
    if (NeedsHost(parts.schemeId)) return std::nullopt;
    // In script text "?" and "#" can be part of the code, as in "a?b:c", so it is not split.
    if (parts.schemeId == Scheme::JavaScript || parts.schemeId == Scheme::VbScript)
      parts.path = std::string(rest);
    else
      SplitExtra(rest, parts);
    parts.port = DefaultPort(parts.schemeId);
    return parts;
  }

  rest.remove_prefix(2);
  std::size_t authorityEnd = rest.find_first_of("/\\?#");
  std::string_view authority = rest.substr(0, authorityEnd);
  rest = authorityEnd == std::string_view::npos ? std::string_view{} : rest.substr(authorityEnd);

  // The last "@" ends the login, so a password may contain one: "u:p@x@h" gives user "u", password
  // "p@x" and host "h".
  if (std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    std::string_view login = authority.substr(0, at);
    std::size_t sep = login.find(':');
    parts.user = std::string(login.substr(0, sep));
    if (sep != std::string_view::npos) parts.password = std::string(login.substr(sep + 1));
    authority.remove_prefix(at + 1);
  }

  std::string_view hostText = authority;
  std::size_t portSep = std::string_view::npos;
  // Colons inside the brackets belong to the address, so the port is looked for only after "]". In
  // "[::1]:80" the bracket closes at index 4 and the port separator is at 5; the host keeps its
  // brackets.
  if (!authority.empty() && authority.front() == '[') {  // IPv6 literal
    std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    if (close + 1 < authority.size()) {
      if (authority[close + 1] != ':') return std::nullopt;
      portSep = close + 1;
    }
  } else {
    portSep = authority.find(':');
  }
  if (portSep != std::string_view::npos) {
    hostText = authority.substr(0, portSep);
    std::string_view portText = authority.substr(portSep + 1);
    if (!portText.empty()) {
      unsigned long value = 0;
      for (char c : portText) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        value = value * 10 + static_cast<unsigned long>(c - '0');
        // Checking after each digit keeps value at 655359 or less, so a long run of digits cannot
        // overflow it.
        if (value > 65535) return std::nullopt;
      }
      parts.port = static_cast<std::uint16_t>(value);
      parts.portGiven = true;
    }
  }
  parts.host = std::string(hostText);
  if (parts.host.empty() && NeedsHost(parts.schemeId)) return std::nullopt;
  if (!parts.portGiven) parts.port = DefaultPort(parts.schemeId);
  SplitExtra(rest, parts);
  return parts;
}

std::string PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  // The unsigned type keeps c >> 4 within 0 to 15 for bytes above 127; a plain char could be
  // negative and index outside kHex. Byte 0xC3 becomes "%C3".
  for (unsigned char c : text) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '_' || c == '.' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace net
