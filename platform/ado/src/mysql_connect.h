// The MySQL ODBC connection string ("Driver={MySQL ODBC 8.0 Unicode Driver};Server=…;Database=…;
// User=…;Password=…;Option=3;") read into the client library's connection settings. Each value
// reaches the client as written (braces taken off), never joined into one text.
#pragma once

#include <string>
#include <string_view>

namespace ado::detail {

class ConnectionString;

struct MySqlConnectOptions {
  std::string host;      // empty or "localhost": the local server's socket
  unsigned int port = 0;  // 0: the client's default
  std::string socket;    // a Unix socket path, when given (or when Server names one)
  std::string database;
  std::string user;
  std::string password;
  std::string charset = "utf8mb4";
  unsigned int connectTimeout = 0;  // seconds; 0: the client's default
  unsigned int readTimeout = 0, writeTimeout = 0;
  // The driver's Unicode edition reports text as wide (adVarWChar, adLongVarWChar); its ANSI
  // edition as adVarChar and adLongVarChar, as the export's long-text rule expects.
  bool unicode = false;
};

// Whether `cs` names the MySQL ODBC driver: a Driver holding "MySQL ODBC" (without regard to
// case), with no Provider or ODBC's own (MSDASQL).
bool IsMySqlOdbc(const ConnectionString& cs);

// The settings for `cs`; `userId`/`password` given to Open win over the string's.
// `connectTimeoutSeconds` stands in for a missing timeout key.
MySqlConnectOptions MySqlConnectFrom(const ConnectionString& cs, const std::string& userId,
                                     const std::string& password, int connectTimeoutSeconds);

}  // namespace ado::detail
