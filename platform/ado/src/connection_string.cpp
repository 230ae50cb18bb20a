// Connection string parsing (see connection_string.h).
#include "connection_string.h"

#include "ado/connection_values.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>

#include "ado/constants.h"
#include "com/error.h"
#include "crypto/secret_protector.h"

namespace ado::detail {
namespace {

std::string Trim(std::string_view s) {
  std::size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  std::size_t e = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(b, e - b + 1));
}

[[noreturn]] void Malformed() {
  throw com::ComError(adErrInvalidArgument, "ADODB.Connection",
                      "The connection string is not valid: a quoted value is not closed.");
}

// Where the ODBC braced value starting at `i` closes ("}" not doubled), npos when `text[i]` opens
// none or it is not closed.
std::size_t BracedEnd(std::string_view text, std::size_t i) {
  if (i >= text.size() || text[i] != '{') return std::string_view::npos;
  for (std::size_t j = i + 1; j < text.size(); ++j) {
    if (text[j] != '}') continue;
    if (j + 1 < text.size() && text[j + 1] == '}') { ++j; continue; }
    return j;
  }
  return std::string_view::npos;
}

// Calls `pair(key, value, begin, end)` for each pair, [begin, end) its span in `text` including
// the ";" that ends it; keys trimmed, values unquoted.
template <class F>
void ForEachPair(std::string_view text, F&& pair) {
  std::size_t i = 0, n = text.size();
  while (i < n) {
    const std::size_t begin = i;
    // Key: up to a single "=" ("==" is a literal "=").
    std::string key;
    while (i < n && text[i] != ';') {
      if (text[i] == '=') {
        if (i + 1 < n && text[i + 1] == '=') { key += '='; i += 2; continue; }
        break;
      }
      key += text[i++];
    }
    if (i >= n || text[i] == ';') {  // a pair without "=": ignored, as OLE DB does
      ++i;
      continue;
    }
    ++i;  // '='
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::string value;
    if (i < n && (text[i] == '"' || text[i] == '\'')) {
      char q = text[i++];
      bool closed = false;
      while (i < n) {
        if (text[i] == q) {
          if (i + 1 < n && text[i + 1] == q) { value += q; i += 2; continue; }
          ++i;
          closed = true;
          break;
        }
        value += text[i++];
      }
      if (!closed) Malformed();
      while (i < n && text[i] != ';') ++i;  // blanks after the closing quote
    } else if (std::size_t close = BracedEnd(text, i); close != std::string_view::npos) {
      // An ODBC value in braces may hold ";" ("}}" stands for "}"): kept with its braces here,
      // for the ODBC reader to take off (UnbraceOdbcValue).
      value = std::string(text.substr(i, close + 1 - i));
      i = close + 1;
      while (i < n && text[i] != ';') ++i;
    } else {
      std::size_t end = text.find(';', i);
      if (end == std::string_view::npos) end = n;
      value = Trim(text.substr(i, end - i));
      i = end;
    }
    ++i;  // ';'
    std::string k = Trim(key);
    if (!k.empty()) pair(k, std::move(value), begin, std::min(i, n));
  }
}

bool IsSecretKey(std::string_view key) {
  static constexpr std::string_view kSecrets[] = {"Password", "Pwd", "Jet OLEDB:Database Password",
                                                  "Jet OLEDB:New Database Password"};
  for (std::string_view secret : kSecrets)
    if (com::EqualsNoCase(key, secret)) return true;
  return false;
}

}  // namespace

ConnectionString ConnectionString::Parse(std::string_view text) {
  ConnectionString out;
  ForEachPair(text, [&](const std::string& key, std::string value, std::size_t, std::size_t) {
    out.values_[key] = std::move(value);
  });
  return out;
}

std::string WithoutSecrets(std::string_view text) {
  bool persist = false;
  ForEachPair(text, [&](const std::string& key, const std::string& value, std::size_t, std::size_t) {
    if (com::EqualsNoCase(key, "Persist Security Info"))
      persist = com::EqualsNoCase(value, "true") || com::EqualsNoCase(value, "yes");
  });
  if (persist) return std::string(text);
  std::string out;
  std::size_t kept = 0;
  ForEachPair(text, [&](const std::string& key, const std::string&, std::size_t begin, std::size_t end) {
    if (!IsSecretKey(key)) return;
    out.append(text.substr(kept, begin - kept));
    kept = end;
  });
  out.append(text.substr(kept));
  return out;
}

std::string UnbraceOdbcValue(std::string_view value) {
  if (value.size() < 2 || value.front() != '{' || value.back() != '}') return std::string(value);
  std::string out;
  for (std::size_t i = 1; i + 1 < value.size(); ++i) {
    out += value[i];
    if (value[i] == '}' && i + 2 < value.size() && value[i + 1] == '}') ++i;
  }
  return out;
}

std::optional<std::string> ConnectionString::Get(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

std::string ConnectionString::GetOr(std::string_view key, std::string fallback) const {
  auto v = Get(key);
  return v ? *v : std::move(fallback);
}

int ParseMode(std::string_view text) {
  std::string t = Trim(text);
  if (t.empty()) return 0;
  char* end = nullptr;
  long v = std::strtol(t.c_str(), &end, 10);
  if (end && *end == '\0') return static_cast<int>(v);
  static const std::pair<const char*, int> kNames[] = {
      {"read", adModeRead}, {"write", adModeWrite}, {"readwrite", adModeReadWrite},
      {"share deny read", adModeShareDenyRead}, {"share deny write", adModeShareDenyWrite},
      {"share exclusive", adModeShareExclusive}, {"share deny none", adModeShareDenyNone}};
  int mode = 0;
  std::size_t start = 0;
  while (start <= t.size()) {
    std::size_t bar = t.find('|', start);
    std::string part = Trim(std::string_view(t).substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    for (auto [name, value] : kNames)
      if (com::EqualsNoCase(part, name)) mode |= value;
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return mode;
}

bool IsJetProvider(std::string_view p) {
  return com::EqualsNoCase(p, "Microsoft.Jet.OLEDB.4.0") || com::EqualsNoCase(p, "Microsoft.ACE.OLEDB.12.0") ||
         com::EqualsNoCase(p, "Microsoft.Jet.OLEDB") || com::EqualsNoCase(p, "Microsoft.ACE.OLEDB");
}

int ParseMaxBufferSize(std::string_view text, int fallback) {
  const std::string t = Trim(text);
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(t.c_str(), &end, 10);
  const bool whole = !t.empty() && end && *end == '\0' && errno == 0;
  return whole && v > 0 && v <= std::numeric_limits<int>::max() ? static_cast<int>(v) : fallback;
}

}  // namespace ado::detail

namespace ado {

std::optional<std::string> ConnectionStringValue(std::string_view connectionString, std::string_view key) {
  return detail::ConnectionString::Parse(connectionString).Get(key);
}

std::string WithMaxBufferSize(std::string_view connectionString, int kilobytes) {
  const auto cs = detail::ConnectionString::Parse(connectionString);
  if (!detail::IsJetProvider(cs.GetOr("Provider")) || cs.Get(detail::kMaxBufferSize)) return std::string(connectionString);
  std::string out(connectionString);
  if (!out.empty() && out.back() != ';') out += ';';
  return out + std::string(detail::kMaxBufferSize) + "=" + std::to_string(kilobytes) + ";";
}

std::string WithConnectionValue(std::string_view connectionString, std::string_view key, std::string_view value) {
  const std::string pair = std::string(key) + "=" + QuoteConnectionValue(value) + ";";
  std::string out;
  std::size_t kept = 0;
  bool placed = false;
  detail::ForEachPair(connectionString, [&](const std::string& k, const std::string&, std::size_t begin, std::size_t end) {
    if (!com::EqualsNoCase(k, key)) return;
    out.append(connectionString.substr(kept, begin - kept));
    if (!placed) out += pair;
    placed = true;
    kept = end;
  });
  out.append(connectionString.substr(kept));
  if (placed) return out;
  if (!out.empty() && out.back() != ';') out += ';';
  return out + pair;
}

namespace {
crypto::SecretProtector Protector() { return crypto::SecretProtector(crypto::SecretProtector::DefaultKeyFile()); }
}  // namespace

std::string WithProtectedPassword(std::string_view connectionString) {
  const auto password = ConnectionStringValue(connectionString, "Password");
  if (!password || password->empty() || crypto::SecretProtector::IsProtected(*password))
    return std::string(connectionString);
  return WithConnectionValue(connectionString, "Password", Protector().Protect(*password));
}

std::string WithOpenablePassword(std::string_view connectionString) {
  const auto password = ConnectionStringValue(connectionString, "Password");
  if (!password || !crypto::SecretProtector::IsProtected(*password)) return std::string(connectionString);
  const auto clear = Protector().Unprotect(*password);
  return clear ? WithConnectionValue(connectionString, "Password", *clear) : std::string(connectionString);
}

std::string QuoteConnectionValue(std::string_view value) {
  const bool plain = value.find_first_of(";\"'=") == std::string_view::npos &&
                     (value.empty() || (value.front() != ' ' && value.back() != ' ' && value.front() != '\t' &&
                                        value.back() != '\t'));
  if (plain) return std::string(value);
  std::string out = "\"";
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

}  // namespace ado
