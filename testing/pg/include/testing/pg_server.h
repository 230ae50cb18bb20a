// A PostgreSQL cluster of the test run's own: initdb in a temporary folder, the server listening
// on a Unix socket in that folder only, stopped (and the folder removed) when the test process
// ends, even when it dies. Under root the server runs as the `postgres` account, which PostgreSQL
// insists on. Tests that use it carry the ctest label `pg`; PgClient runs statements on it.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct pg_conn;

namespace testing_support {

class PgServer {
 public:
  // The one server of this process, started on first use (a second or two), stopped at exit.
  // The server dies with the thread that started it: start it from one that lives as long.
  static PgServer& Shared();

  PgServer();  // throws std::runtime_error with the server's log when it cannot start
  ~PgServer();
  PgServer(const PgServer&) = delete;
  PgServer& operator=(const PgServer&) = delete;

  // libpq connection keywords and values for `database` (host is the socket folder).
  std::vector<std::pair<std::string, std::string>> Keywords(std::string_view database = "postgres") const;
  const std::filesystem::path& SocketDir() const { return root_; }
  int Port() const { return kPort; }
  static constexpr const char* kUser = "postgres";

  // A new empty database named `name` (dropped first when it exists).
  void CreateDatabase(std::string_view name);

  void Stop();

 private:
  static constexpr int kPort = 5432;  // names the socket file only: nothing listens on TCP
  std::filesystem::path root_;
  pid_t postmaster_ = -1;
};

// The shared server's address as the document provider takes it: "<socket folder>,<port>".
std::string SharedServerAddress();
// Gives the program folder `app` (its Data folder) the data store's schema files from
// `dataFolder`, from which the provider creates a SQL Server database.
void CopySqlSchema(const std::filesystem::path& dataFolder, const std::filesystem::path& app);

// One libpq connection to a database of the test server.
class PgClient {
 public:
  explicit PgClient(std::string_view database = "postgres", const PgServer& server = PgServer::Shared());
  ~PgClient();
  PgClient(const PgClient&) = delete;
  PgClient& operator=(const PgClient&) = delete;

  // Runs `sql` (one statement or a batch); the server's message on failure, empty on success.
  std::string Exec(std::string_view sql);
  // Rows of a query, each value as text ("NULL" for Null). Throws std::runtime_error on failure.
  std::vector<std::vector<std::string>> Rows(std::string_view sql);
  // The one value of a query, as text.
  std::string Value(std::string_view sql);

  pg_conn* handle() const { return conn_; }

 private:
  pg_conn* conn_ = nullptr;
};

}  // namespace testing_support
