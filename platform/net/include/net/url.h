// URL splitting the way the WinINet URL cracker does it without flags: no decoding, no
// escaping, the port filled in from the scheme when the URL names none. The host's task
// records, the add-in engine and the download code split addresses through this.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace net {

// The cracker's scheme numbers (INTERNET_SCHEME_*).
enum class Scheme : std::int32_t {
  Unknown = -1,
  Ftp = 1,
  Gopher = 2,
  Http = 3,
  Https = 4,
  File = 5,
  News = 6,
  Mailto = 7,
  Socks = 8,
  JavaScript = 9,
  VbScript = 10,
  Res = 11,
};

struct UrlParts {
  std::string scheme;     // as written, without ":"
  Scheme schemeId = Scheme::Unknown;
  std::string host;
  std::uint16_t port = 0;  // the URL's, or the scheme's default (0 when it has none)
  bool portGiven = false;
  std::string user;
  std::string password;
  std::string path;       // from the first "/" after the host, up to "?" or "#"
  std::string extra;      // "?query#fragment", leading "?" or "#" included; may be empty
};

// Splits `url`; nullopt when it is not an absolute URL (no scheme, a drive path such as
// "C:\x", a malformed port, or an empty host for a scheme that needs one).
std::optional<UrlParts> CrackUrl(std::string_view url);

// The scheme's number, compared without regard to case; Unknown for any other name.
Scheme SchemeOf(std::string_view name);
// The default port of a scheme (80, 443, 21, 70), 0 when it has none.
std::uint16_t DefaultPort(Scheme s);

// `text` with every byte but the unreserved characters (letters, digits, "-", "_", ".", "~")
// written as %XX: a name or value that goes into a query string.
std::string PercentEncode(std::string_view text);

}  // namespace net
