// Reading the MySQL ODBC connection string (see mysql_connect.h).
#include "mysql_connect.h"

#include <charconv>

#include "ado/constants.h"
#include "com/error.h"
#include "com/strings.h"
#include "connection_string.h"

namespace ado::detail {

namespace {

// Recognises a MySQL ODBC connection string and turns its keys into connection settings. Lookups
// go through one helper that tries a key's spellings in order and strips braces; numeric settings
// are then trimmed and parsed strictly, raising an error on bad text. Nothing is connected here.
std::string Trim(std::string_view s) {
  auto b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(b, s.find_last_not_of(" \t") - b + 1));
}

// The first of `keys` the string holds, its braces taken off.
std::string Value(const ConnectionString& cs, std::initializer_list<std::string_view> keys) {
  // The order of the keys decides: the first one present wins, even when its value is empty.
  for (std::string_view key : keys)
    if (auto v = cs.Get(key)) return UnbraceOdbcValue(*v);
  return {};
}

unsigned int Number(const ConnectionString& cs, std::initializer_list<std::string_view> keys, const char* what) {
  std::string text = Trim(Value(cs, keys));
  if (text.empty()) return 0;
  unsigned int v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole text must be digits that fit: "30s" stops at the s, "-1" does not parse for an
  // unsigned type, and both raise.
  if (r.ec != std::errc() || r.ptr != text.data() + text.size())
    throw com::ComError(adErrInvalidArgument, "ADODB.Connection",
                        std::string("The connection string's ") + what + " is not a number.");
  return v;
}

}  // namespace

bool IsMySqlOdbc(const ConnectionString& cs) {
  std::string provider = cs.GetOr("Provider");
  if (!provider.empty() && !com::EqualsNoCase(provider, "MSDASQL") && !com::EqualsNoCase(provider, "MSDASQL.1"))
    return false;
  std::string driver = Value(cs, {"Driver"});
  for (char& c : driver) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return driver.find("mysql odbc") != std::string::npos;
}

MySqlConnectOptions MySqlConnectFrom(const ConnectionString& cs, const std::string& userId,
                                     const std::string& password, int connectTimeoutSeconds) {
  MySqlConnectOptions o;
  std::string server = Trim(Value(cs, {"Server", "Host"}));
  // A path in Server is the server's socket.
  if (!server.empty() && server.front() == '/') o.socket = server;
  else if (!com::EqualsNoCase(server, "localhost")) o.host = server;
  // Read after Server, so an explicit Socket replaces a path given there.
  if (std::string socket = Trim(Value(cs, {"Socket"})); !socket.empty()) o.socket = socket;
  o.port = Number(cs, {"Port"}, "Port");
  o.database = Trim(Value(cs, {"Database", "DB"}));
  // User and password are not trimmed, unlike the other text settings, because blanks may belong
  // to them.
  o.user = !userId.empty() ? userId : Value(cs, {"User", "UID", "User Id"});
  o.password = !password.empty() ? password : Value(cs, {"Password", "PWD"});
  if (std::string charset = Trim(Value(cs, {"Charset"})); !charset.empty()) o.charset = charset;
  o.connectTimeout = Number(cs, {"Connect Timeout", "Connection Timeout"}, "Connect Timeout");
  // Zero means missing here, so an explicit "Connect Timeout=0" also takes the caller's value. The
  // sign test keeps a negative one from becoming a huge unsigned number.
  if (o.connectTimeout == 0 && connectTimeoutSeconds > 0) o.connectTimeout = static_cast<unsigned>(connectTimeoutSeconds);
  o.readTimeout = Number(cs, {"ReadTimeout"}, "ReadTimeout");
  o.writeTimeout = Number(cs, {"WriteTimeout"}, "WriteTimeout");
  std::string driver = Value(cs, {"Driver"});
  for (char& c : driver) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  o.unicode = driver.find("unicode") != std::string::npos;
  return o;
}

}  // namespace ado::detail
