// Reading the SQL Server provider's connection string into libpq keywords (see pg_connect.h).
#include "pg_connect.h"

#include "com/strings.h"
#include "connection_string.h"

namespace ado::detail {

namespace {

// Only ASCII A to Z change, whatever the locale, so the other bytes of a UTF-8 name pass through
// untouched.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string Trim(std::string_view s) {
  auto b = s.find_first_not_of(" \t");
  // Blank text has to leave here, since substr with npos as its start would throw.
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(b, s.find_last_not_of(" \t") - b + 1));
}

bool IsIntegrated(const ConnectionString& cs) {
  auto v = cs.Get("Integrated Security");
  // Trusted_Connection is read only when Integrated Security is absent, so "Integrated
  // Security=false;Trusted_Connection=yes" is not integrated.
  if (!v) v = cs.Get("Trusted_Connection");
  return v && (com::EqualsNoCase(*v, "SSPI") || com::EqualsNoCase(*v, "true") || com::EqualsNoCase(*v, "yes"));
}

}  // namespace

bool IsSqlServerProvider(std::string_view p) {
  return com::EqualsNoCase(p, "sqloledb") || com::EqualsNoCase(p, "sqloledb.1") || com::EqualsNoCase(p, "SQLNCLI") ||
         com::EqualsNoCase(p, "SQLNCLI11") || com::EqualsNoCase(p, "MSOLEDBSQL");
}

std::string ServerDatabaseName(std::string_view catalog) {
  // Folding comes before the comparison so that "Master" matches too. An empty catalog stays
  // empty, and PgConnectFrom then sends no dbname.
  std::string name = Lower(catalog);
  return name == "master" ? "postgres" : name;
}

PgConnectOptions PgConnectFrom(const ConnectionString& cs, const std::string& userId, const std::string& password,
                               int connectTimeoutSeconds, const std::string& computerName) {
  PgConnectOptions o;
  auto add = [&](const char* key, std::string value) { o.keywords.emplace_back(key, std::move(value)); };
  // "server", "server,port", "server\instance"; "(local)" and "." are the local server's socket.
  std::string source = Trim(cs.GetOr("Data Source", cs.GetOr("Server", cs.GetOr("Address"))));
  std::string port;
  // The port goes first because it follows the instance: "tcp:db1\inst,5433" gives port "5433",
  // and the steps below cut the rest to "tcp:db1" and then to "db1".
  if (auto comma = source.rfind(','); comma != std::string::npos) {
    port = Trim(source.substr(comma + 1));
    source = Trim(source.substr(0, comma));
  }
  // A leading slash is how libpq recognises a socket directory, so such a path is kept whole.
  if (!source.empty() && source.front() != '/') {
    if (auto slash = source.find('\\'); slash != std::string::npos) source.resize(slash);
    if (com::EqualsNoCase(source, "tcp:")) source.clear();
    if (source.size() > 4 && com::EqualsNoCase(source.substr(0, 4), "tcp:")) source = source.substr(4);
  }
  // This test needs the instance and the prefix already gone, so that ".\inst" and "tcp:." count
  // as local too. Without a host keyword libpq picks its own default.
  if (source == "." || com::EqualsNoCase(source, "(local)")) source.clear();
  if (!source.empty()) add("host", source);
  if (!port.empty()) add("port", port);
  o.database = ServerDatabaseName(Trim(cs.GetOr("Initial Catalog", cs.GetOr("Database"))));
  if (!o.database.empty()) add("dbname", o.database);
  // With integrated security no credentials are sent, not even those passed as arguments, and
  // libpq falls back to its defaults.
  if (!IsIntegrated(cs)) {
    std::string user = !userId.empty() ? userId : cs.GetOr("User Id", cs.GetOr("UID"));
    std::string pw = !password.empty() ? password : cs.GetOr("Password", cs.GetOr("PWD"));
    if (!user.empty()) add("user", user);
    if (!pw.empty()) add("password", pw);
  }
  o.workstation = Trim(cs.GetOr("Workstation ID", cs.GetOr("WSID", computerName)));
  o.program = Trim(cs.GetOr("Application Name", "benivo"));
  add("application_name", SessionName(o.program, o.workstation));
  std::string timeout = cs.GetOr("Connect Timeout", cs.GetOr("Connection Timeout"));
  // The argument fills in only when the string names no time-out; zero or less adds no keyword.
  if (timeout.empty() && connectTimeoutSeconds > 0) timeout = std::to_string(connectTimeoutSeconds);
  if (!timeout.empty()) add("connect_timeout", timeout);
  add("client_encoding", "UTF8");
  return o;
}

std::string SessionName(std::string_view program, std::string_view workstation) {
  return std::string(program) + "@" + std::string(workstation);
}

std::pair<std::string, std::string> SplitSessionName(std::string_view name) {
  // The last "@" separates the halves, so a program name may hold one itself: "a@b@pc" gives "a@b"
  // and "pc". Without any, the whole name is the program.
  auto at = name.rfind('@');
  if (at == std::string_view::npos) return {std::string(name), {}};
  return {std::string(name.substr(0, at)), std::string(name.substr(at + 1))};
}

}  // namespace ado::detail
