// The test server: initdb and postgres run as child processes (as `postgres` under root), the
// postmaster tied to this process by a parent-death signal so that a crashed test leaves nothing
// running, and a small libpq client for the tests' own statements.
#include "testing/pg_server.h"

#include <libpq-fe.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "testing/server_process.h"

namespace testing_support {

namespace {

namespace fs = std::filesystem;

// The newest installed server's programs.
fs::path BinDir() {
  // A missing folder only sets the error code and gives an empty listing, so it ends in the
  // message below and not in a filesystem error. An entry without bin/postgres, as a client-only
  // package leaves, is passed over.
  fs::path best;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
    if (fs::exists(entry.path() / "bin" / "postgres") && (best.empty() || entry.path().filename() > best.filename())) {
      best = entry.path();
    }
  }
  if (best.empty()) throw std::runtime_error("PostgreSQL is not installed: run scripts/install-deps");
  return best / "bin";
}

// libpq's keyword and value arrays over a copy of the pairs.
struct Params {
  // The pointers in the two arrays point into these strings, so the pairs must stay unchanged, and
  // the object alive and in place, for as long as libpq reads the arrays.
  std::vector<std::pair<std::string, std::string>> pairs;
  std::vector<const char*> keys, values;
  explicit Params(std::vector<std::pair<std::string, std::string>> kw) : pairs(std::move(kw)) {
    for (const auto& [k, v] : pairs) {
      keys.push_back(k.c_str());
      values.push_back(v.c_str());
    }
    // libpq finds the end of the arrays by a null keyword, as no length is passed.
    keys.push_back(nullptr);
    values.push_back(nullptr);
  }
};

// Quoting keeps the capitals and spaces of a test database's name. A quote inside is doubled: a"b
// becomes "a""b".
std::string QuoteIdent(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

}  // namespace

// A constructor that throws leaves the static unmade, so the next call tries to start the server
// again.
PgServer& PgServer::Shared() {
  static PgServer server;
  return server;
}

PgServer::PgServer() {
  // The relative path is where the cluster made below has its pid file, so it must change together
  // with the data folder's name.
  SweepStaleServerFolders("benivo-pg-", fs::path("data") / "postmaster.pid");
  ServerAccount account = ServerAccountNamed("postgres");
  root_ = NewServerFolder("benivo-pg-", account);
  fs::path bin = BinDir(), log = root_ / "server.log", data = root_ / "data";
  try {
    pid_t init = SpawnServerChild({(bin / "initdb").string(), "-D", data.string(), "-U", kUser, "--auth=trust", "-E", "UTF8",
                        "--locale=C", "--no-sync", "--no-instructions"},
                       log, root_, account, SIGQUIT);
    if (int rc = WaitForChild(init, std::chrono::minutes(2)); rc != 0) {
      if (rc < 0) kill(init, SIGKILL), WaitForChild(init, std::chrono::seconds(5));
      // The log lies in the folder that the handler below removes, so its text is read into the
      // message first.
      throw std::runtime_error("initdb failed:\n" + ReadServerLog(log));
    }
    // Syncing and full page writes are off because the cluster is thrown away after the run. With
    // autovacuum off, a test that depends on planner statistics has to run ANALYZE itself.
    postmaster_ = SpawnServerChild({(bin / "postgres").string(), "-D", data.string(), "-p", std::to_string(kPort), "-c",
                         "listen_addresses=", "-c", "unix_socket_directories=" + root_.string(), "-c", "fsync=off",
                         "-c", "synchronous_commit=off", "-c", "full_page_writes=off", "-c", "shared_buffers=16MB",
                         "-c", "max_connections=40", "-c", "autovacuum=off", "-c", "log_min_messages=warning"},
                        log, root_, account, SIGQUIT);
    Params p(Keywords());
    WaitForServerReady(
        postmaster_, [&] { return PQpingParams(p.keys.data(), p.values.data(), 0) == PQPING_OK; }, log, "PostgreSQL");
  } catch (...) {
    // The destructor does not run for a constructor that throws, so the child and the folder are
    // cleared away here.
    Stop();
    throw;
  }
}

PgServer::~PgServer() { Stop(); }

// May be called again, as the destructor does after an explicit call: the pid and the folder are
// reset once dealt with. The server is ended before its folder goes, and a failed removal is
// ignored so that nothing is thrown from the destructor.
void PgServer::Stop() {
  if (postmaster_ > 0) {
    kill(postmaster_, SIGQUIT);  // immediate shutdown: nothing here is worth a checkpoint
    if (WaitForChild(postmaster_, std::chrono::seconds(10)) < 0) {
      kill(postmaster_, SIGKILL);
      WaitForChild(postmaster_, std::chrono::seconds(5));
    }
    postmaster_ = -1;
  }
  if (!root_.empty()) {
    std::error_code ec;
    fs::remove_all(root_, ec);
    root_.clear();
  }
}

std::vector<std::pair<std::string, std::string>> PgServer::Keywords(std::string_view database) const {
  // libpq takes a host that is an absolute path as a socket folder, and the port then picks the
  // file in it, .s.PGSQL.5432.
  return {{"host", root_.string()},
          {"port", std::to_string(kPort)},
          {"user", kUser},
          {"dbname", std::string(database)},
          {"connect_timeout", "10"}};
}

void PgServer::CreateDatabase(std::string_view name) {
  // Connected to another database, since a session cannot drop the one it is in. The two
  // statements are sent apart because neither may run inside a transaction block, which a batch in
  // one call would form. FORCE ends sessions still open on the old database.
  PgClient admin("postgres", *this);
  std::string err = admin.Exec("DROP DATABASE IF EXISTS " + QuoteIdent(name) + " WITH (FORCE)");
  if (err.empty()) err = admin.Exec("CREATE DATABASE " + QuoteIdent(name));
  if (!err.empty()) throw std::runtime_error("cannot create test database " + std::string(name) + ": " + err);
}

PgClient::PgClient(std::string_view database, const PgServer& server) {
  Params p(server.Keywords(database));
  conn_ = PQconnectdbParams(p.keys.data(), p.values.data(), 0);
  if (PQstatus(conn_) != CONNECTION_OK) {
    // The message belongs to the connection, so it is copied before PQfinish frees it.
    std::string message = PQerrorMessage(conn_);
    PQfinish(conn_);
    conn_ = nullptr;
    throw std::runtime_error("cannot connect to the test server: " + message);
  }
  // Drops notices such as the one DROP DATABASE IF EXISTS gives for a missing database, which
  // libpq would print to stderr.
  PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
}

PgClient::~PgClient() {
  if (conn_) PQfinish(conn_);
}

std::string PgClient::Exec(std::string_view sql) {
  std::unique_ptr<PGresult, void (*)(PGresult*)> r(PQexec(conn_, std::string(sql).c_str()), PQclear);
  ExecStatusType s = PQresultStatus(r.get());
  if (s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK) return "";
  std::string message = PQresultErrorMessage(r.get());
  // When PQexec has no result to give, for example out of memory, the reason is found on the
  // connection only.
  return message.empty() ? std::string(PQerrorMessage(conn_)) : message;
}

std::vector<std::vector<std::string>> PgClient::Rows(std::string_view sql) {
  std::unique_ptr<PGresult, void (*)(PGresult*)> r(PQexec(conn_, std::string(sql).c_str()), PQclear);
  // A statement that returns no row set, such as a plain INSERT, throws here too; Exec is the call
  // for those.
  if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
    throw std::runtime_error(std::string(PQresultErrorMessage(r.get())) + " in: " + std::string(sql));
  }
  std::vector<std::vector<std::string>> rows(static_cast<std::size_t>(PQntuples(r.get())));
  for (int i = 0; i < PQntuples(r.get()); ++i) {
    for (int j = 0; j < PQnfields(r.get()); ++j) {
      // PQgetvalue gives an empty text for Null, so Null is asked for separately.
      rows[static_cast<std::size_t>(i)].push_back(PQgetisnull(r.get(), i, j) ? "NULL" : PQgetvalue(r.get(), i, j));
    }
  }
  return rows;
}

std::string PgClient::Value(std::string_view sql) {
  auto rows = Rows(sql);
  if (rows.size() != 1 || rows[0].size() != 1) throw std::runtime_error("not one value: " + std::string(sql));
  return rows[0][0];
}

std::string SharedServerAddress() {
  const auto& server = PgServer::Shared();
  return server.SocketDir().string() + "," + std::to_string(server.Port());
}

void CopySqlSchema(const fs::path& dataFolder, const fs::path& app) {
  fs::create_directories(app / "Data");
  // Overwriting lets the same program folder be prepared again.
  for (const char* file : {"data-schema-sql.xml", "datastore-data.inc"})
    fs::copy_file(dataFolder / file, app / "Data" / file, fs::copy_options::overwrite_existing);
}

}  // namespace testing_support
