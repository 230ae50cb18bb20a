// Parsing and classifying the URLs the control is asked to load, and the own-origin rule.
#include "web/url.h"

#include <cctype>
#include <filesystem>

#include "com/strings.h"

namespace web {
namespace {

// Splits URLs into scheme, library, name and path, joins relative references to a base, and
// decides which URLs belong to the program. ParseUrl is the common entry: CombineUrl uses it to
// recognise absolute references, and OriginPolicy to choose its rule. Paths are compared as
// normalised text with forward slashes, without consulting the disk.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = char(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::string Unescape(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // An incomplete or invalid escape stays as written: "%41" becomes "A", while "%4" and "%zz"
    // are kept.
    if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
      out += char(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string Slashes(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

bool IsDrivePath(std::string_view s) {
  return s.size() >= 2 && std::isalpha(static_cast<unsigned char>(s[0])) && s[1] == ':' &&
         (s.size() == 2 || s[2] == '\\' || s[2] == '/');
}

// "file:///x", "file://localhost/x", "file:/x", "file:///c:/x" → the path.
std::string FilePath(std::string_view rest) {
  std::string p = Slashes(rest);
  // Removes "//localhost" but keeps the slash after it, so "//localhost/x" becomes "/x".
  if (p.rfind("//localhost/", 0) == 0) p.erase(0, 11);
  else if (p.rfind("//", 0) == 0) p.erase(0, 2);
  p = Unescape(p);
  // "/c:/x" loses its leading slash and becomes "c:/x".
  if (p.size() >= 3 && p[0] == '/' && IsDrivePath(std::string_view(p).substr(1))) p.erase(0, 1);
  return p;
}

std::string Normalise(std::string_view path) {
  // Folds dot segments, so "/opt/app/../x" becomes "/opt/x". Links on disk are not resolved.
  std::string p = std::filesystem::path(Slashes(path)).lexically_normal().generic_string();
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

}  // namespace

UrlParts ParseUrl(std::string_view url) {
  UrlParts parts;
  if (url.empty()) return parts;
  // Comes before the scheme test, which would otherwise read the drive in "c:/x" as a scheme named
  // "c". Percent signs in such plain paths are left as they are.
  if (url[0] == '/' || url[0] == '\\' || IsDrivePath(url)) {
    parts.scheme = UrlScheme::File;
    parts.schemeName = "file";
    parts.path = Slashes(url);
    return parts;
  }
  std::size_t colon = url.find(':');
  bool schemeChars = colon != std::string_view::npos && colon > 0;
  for (std::size_t i = 0; schemeChars && i < colon; ++i) {
    char c = url[i];
    schemeChars = std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
  }
  if (!schemeChars) return parts;  // relative reference
  parts.schemeName = com::AsciiLower(url.substr(0, colon));
  std::string_view rest = url.substr(colon + 1);
  const std::string& s = parts.schemeName;
  if (s == "res") {
    parts.scheme = UrlScheme::Resource;
    std::string r = Slashes(rest);
    while (!r.empty() && r[0] == '/') r.erase(0, 1);
    std::size_t slash = r.find('/');
    parts.library = r.substr(0, slash);
    if (slash != std::string::npos) parts.name = r.substr(slash + 1);
  } else if (s == "file") {
    parts.scheme = UrlScheme::File;
    parts.path = FilePath(rest);
  } else if (s == "http") {
    parts.scheme = UrlScheme::Http;
  } else if (s == "https") {
    parts.scheme = UrlScheme::Https;
  } else if (s == "about") {
    parts.scheme = UrlScheme::About;
  } else if (s == "quorvane") {
    parts.scheme = UrlScheme::Application;
  } else {
    parts.scheme = UrlScheme::Other;
  }
  return parts;
}

std::string CombineUrl(std::string_view base, std::string_view ref) {
  if (ref.empty()) return std::string(base);
  // A leading slash is a reference from the base's root here, not a plain path.
  if (ref[0] != '/' && ref[0] != '\\' && ParseUrl(ref).scheme != UrlScheme::None)
    return std::string(ref);
  std::string b = Slashes(base);
  std::string r = Slashes(ref);
  if (r[0] == '/') {
    // From the root of the base: after "scheme://authority", or the base's own root.
    std::size_t start = b.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    std::size_t rootEnd = b.find('/', start);
    return (rootEnd == std::string::npos ? b : b.substr(0, rootEnd)) + r;
  }
  std::size_t last = b.rfind('/');
  std::size_t authority = b.find("://");
  if (last == std::string::npos || (authority != std::string::npos && last < authority + 3))
    return b + "/" + r;
  return b.substr(0, last + 1) + r;
}

OriginPolicy::OriginPolicy(std::string installFolder) : folder_(Normalise(installFolder)) {}

bool OriginPolicy::IsOwnOrigin(std::string_view url) const {
  UrlParts parts = ParseUrl(url);
  if (parts.scheme == UrlScheme::Resource) return true;
  // An empty folder or path matches nothing, so no file counts as the program's own.
  if (parts.scheme != UrlScheme::File || folder_.empty() || parts.path.empty()) return false;
  std::string path = Normalise(parts.path);
  // The root already ends in the separator that the general test expects after the folder.
  if (folder_ == "/") return path[0] == '/';
  // The separator must follow the folder's name: with "/opt/app", "/opt/app/x" matches, but
  // "/opt/app2/x" and "/opt/app" itself do not.
  return path.size() > folder_.size() && path.compare(0, folder_.size(), folder_) == 0 &&
         path[folder_.size()] == '/';
}

}  // namespace web
