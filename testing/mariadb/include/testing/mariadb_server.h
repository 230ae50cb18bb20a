// A MariaDB server of the test run's own: a data folder installed in a temporary folder, the
// server listening on a Unix socket in that folder only (no TCP), stopped (and the folder
// removed) when the test process ends, even when it dies. Under root the server runs as the
// `mysql` account. Tests that use it carry the ctest label `mariadb`; MariaDbClient runs
// statements on it.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct st_mysql;

namespace testing_support {

class MariaDbServer {
 public:
  // The one server of this process, started on first use (a few seconds), stopped at exit.
  // The server dies with the thread that started it: start it from one that lives as long.
  static MariaDbServer& Shared();

  MariaDbServer();  // throws std::runtime_error with the server's log when it cannot start
  ~MariaDbServer();
  MariaDbServer(const MariaDbServer&) = delete;
  MariaDbServer& operator=(const MariaDbServer&) = delete;

  // The server's socket; the account `kUser` logs in on it without a password.
  std::filesystem::path Socket() const { return root_ / "mysqld.sock"; }
  static constexpr const char* kUser = "root";
  pid_t Pid() const { return server_; }

  // A new empty database named `name` (dropped first when it exists).
  void CreateDatabase(std::string_view name);

  // Kills the server outright (SIGKILL), as a crash or a pulled cable would end it.
  void Kill();
  void Stop();

 private:
  std::filesystem::path root_;
  pid_t server_ = -1;
};

// One client session on the test server, for the tests' own statements.
class MariaDbClient {
 public:
  explicit MariaDbClient(std::string_view database = {}, const MariaDbServer& server = MariaDbServer::Shared());
  ~MariaDbClient();
  MariaDbClient(const MariaDbClient&) = delete;
  MariaDbClient& operator=(const MariaDbClient&) = delete;

  // Runs `sql` (one statement or several); the server's message on failure, empty on success.
  std::string Exec(std::string_view sql);
  // Rows of a query, each value as text ("NULL" for Null). Throws std::runtime_error on failure.
  std::vector<std::vector<std::string>> Rows(std::string_view sql);
  // The one value of a query, as text.
  std::string Value(std::string_view sql);

  st_mysql* handle() const { return db_; }

 private:
  st_mysql* db_ = nullptr;
};

// The MySQL ODBC connection string of `database` on `server` for the data-access objects (the
// driver named `driver`: its ANSI or Unicode edition types the text fields).
std::string MySqlOdbcString(std::string_view database, std::string_view driver = "MySQL ODBC 5.1 Driver",
                            const MariaDbServer& server = MariaDbServer::Shared());

// `name` as a quoted identifier.
std::string QuoteMariaDbName(std::string_view name);

}  // namespace testing_support
