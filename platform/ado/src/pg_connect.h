// The SQL Server provider's connection string ("Provider=sqloledb;Data Source=…;Initial Catalog=…")
// read into libpq's keyword/value pairs. Values are never joined into one connection text, so a
// password or a database name holding "=" or a blank reaches the server as it was written.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ado::detail {

class ConnectionString;

struct PgConnectOptions {
  std::vector<std::pair<std::string, std::string>> keywords;
  std::string database;     // as the server knows it (lower case)
  std::string workstation;  // the session's host name, as "who is connected" reports it
  std::string program;      // the session's program name
};

bool IsSqlServerProvider(std::string_view provider);

// The database a T-SQL catalog name opens, in lower case as PostgreSQL folds names; SQL
// Server's administrative "master" is the server's maintenance database "postgres".
std::string ServerDatabaseName(std::string_view catalog);

// The libpq settings for `cs`; `userId`/`password` given to Open win over the string's.
// `computerName` stands in for a missing Workstation ID.
PgConnectOptions PgConnectFrom(const ConnectionString& cs, const std::string& userId, const std::string& password,
                               int connectTimeoutSeconds, const std::string& computerName);

// application_name carries program and host: PostgreSQL has no host name for a socket client,
// and SQL Server's sessions report both. The two halves, back from pg_stat_activity.
std::string SessionName(std::string_view program, std::string_view workstation);
std::pair<std::string, std::string> SplitSessionName(std::string_view applicationName);

}  // namespace ado::detail
