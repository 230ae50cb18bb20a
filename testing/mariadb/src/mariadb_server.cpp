// The test server: mariadb-install-db and mariadbd run as child processes (as `mysql` under
// root), the server tied to this process by a parent-death signal, and a small client for the
// tests' own statements.
#include "testing/mariadb_server.h"

#include <mysql.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "testing/server_process.h"

namespace testing_support {

namespace {

namespace fs = std::filesystem;

constexpr const char* kInstall = "/usr/bin/mariadb-install-db";
constexpr const char* kServer = "/usr/sbin/mariadbd";

// Settings for a server whose data matters for one test run only: small buffers, nothing synced,
// its temporary files in its own folder (servers started at once would meet in /tmp).
std::vector<std::string> ServerSettings(const fs::path& root) {
  return {"--tmpdir=" + root.string(), "--innodb-buffer-pool-size=32M", "--innodb-log-file-size=8M",
          "--innodb-flush-log-at-trx-commit=0", "--innodb-doublewrite=0", "--character-set-server=utf8mb4",
          "--collation-server=utf8mb4_general_ci", "--skip-name-resolve", "--skip-log-bin"};
}

// A session on `socket` as the test account, or null with the client's message in `why`.
MYSQL* Connect(const fs::path& socket, const char* database, std::string& why) {
  MYSQL* db = mysql_init(nullptr);
  if (!db) {
    why = "out of memory";
    return nullptr;
  }
  unsigned int timeout = 10;
  mysql_optionsv(db, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
  mysql_optionsv(db, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  if (!mysql_real_connect(db, nullptr, MariaDbServer::kUser, "", database, 0, socket.c_str(), CLIENT_MULTI_STATEMENTS)) {
    why = mysql_error(db);
    mysql_close(db);
    return nullptr;
  }
  return db;
}

// Runs `argv` to its end (two minutes at the most); its exit status.
int Run(const std::vector<std::string>& argv, const fs::path& log, const fs::path& cwd, const ServerAccount& account) {
  pid_t pid = SpawnServerChild(argv, log, cwd, account, SIGKILL);
  int rc = WaitForChild(pid, std::chrono::minutes(2));
  if (rc < 0) kill(pid, SIGKILL), WaitForChild(pid, std::chrono::seconds(5));
  return rc;
}

// Where a new installation is kept for the next test processes: one a user and server program
// (its time stamp), outside the test folders' sweep.
fs::path KeptInstallation() {
  struct stat st {};
  stat(kServer, &st);
  return fs::temp_directory_path() / ("benivo-mariadbdata-v1-" + std::to_string(geteuid()) + "-" +
                                      std::to_string(static_cast<long long>(st.st_mtime)));
}

// Copies the installation `data` to `kept` (whole or not at all: copied beside it and renamed);
// another process that kept one first wins.
void Keep(const fs::path& data, const fs::path& kept, const fs::path& log, const fs::path& cwd,
          const ServerAccount& account) {
  const fs::path part = kept.string() + ".part-" + std::to_string(getpid());
  std::error_code ec;
  fs::remove_all(part, ec);
  if (!fs::create_directory(part, ec) || (account.drop && chown(part.c_str(), account.uid, account.gid) != 0) ||
      Run({"/bin/cp", "-a", data.string(), (part / "data").string()}, log, cwd, account) != 0 ||
      rename(part.c_str(), kept.c_str()) != 0)
    fs::remove_all(part, ec);
}

}  // namespace

MariaDbServer& MariaDbServer::Shared() {
  static MariaDbServer server;
  return server;
}

MariaDbServer::MariaDbServer() {
  SweepStaleServerFolders("benivo-mariadb-", "mysqld.pid");
  // A kept installation goes after ten minutes too (the next process keeps a new one), and with
  // it the parts of copies whose process was killed.
  SweepStaleServerFolders("benivo-mariadbdata-", "no-server");
  if (!fs::exists(kServer) || !fs::exists(kInstall))
    throw std::runtime_error("MariaDB is not installed: run scripts/install-deps");
  ServerAccount account = ServerAccountNamed("mysql");
  root_ = NewServerFolder("benivo-mariadb-", account);
  const fs::path log = root_ / "server.log", data = root_ / "data";
  try {
    // A new installation is the same every time: the first test process keeps a copy beside the
    // test folders, and later ones copy it (a few seconds of installation each, else).
    const fs::path kept = KeptInstallation();
    if (!fs::exists(kept / "data" / "mysql") || Run({"/bin/cp", "-a", (kept / "data").string(), data.string()}, log,
                                                    root_, account) != 0) {
      std::error_code ec;
      fs::remove_all(data, ec);
      std::vector<std::string> install = {kInstall, "--no-defaults", "--datadir=" + data.string(),
                                          "--auth-root-authentication-method=normal", "--skip-test-db"};
      for (std::string& s : ServerSettings(root_)) install.push_back(std::move(s));
      if (Run(install, log, root_, account) != 0)
        throw std::runtime_error("mariadb-install-db failed:\n" + ReadServerLog(log));
      Keep(data, kept, log, root_, account);
    }
    std::vector<std::string> args = {kServer,
                                     "--no-defaults",
                                     "--datadir=" + data.string(),
                                     "--socket=" + Socket().string(),
                                     "--pid-file=" + (root_ / "mysqld.pid").string(),
                                     "--skip-networking",
                                     "--max-connections=40"};
    for (std::string& s : ServerSettings(root_)) args.push_back(std::move(s));
    server_ = SpawnServerChild(args, log, root_, account, SIGKILL);
    WaitForServerReady(
        server_,
        [&] {
          std::string why;
          MYSQL* db = fs::exists(Socket()) ? Connect(Socket(), nullptr, why) : nullptr;
          if (db) mysql_close(db);
          return db != nullptr;
        },
        log, "MariaDB");
  } catch (...) {
    Stop();
    throw;
  }
}

MariaDbServer::~MariaDbServer() { Stop(); }

void MariaDbServer::Kill() {
  if (server_ <= 0) return;
  kill(server_, SIGKILL);  // nothing here is worth a clean shutdown
  WaitForChild(server_, std::chrono::seconds(10));
  server_ = -1;
}

void MariaDbServer::Stop() {
  Kill();
  if (!root_.empty()) {
    std::error_code ec;
    fs::remove_all(root_, ec);
    root_.clear();
  }
}

void MariaDbServer::CreateDatabase(std::string_view name) {
  MariaDbClient admin({}, *this);
  std::string err = admin.Exec("DROP DATABASE IF EXISTS " + QuoteMariaDbName(name));
  if (err.empty()) err = admin.Exec("CREATE DATABASE " + QuoteMariaDbName(name));
  if (!err.empty()) throw std::runtime_error("cannot create test database " + std::string(name) + ": " + err);
}

MariaDbClient::MariaDbClient(std::string_view database, const MariaDbServer& server) {
  std::string why, name(database);
  db_ = Connect(server.Socket(), name.empty() ? nullptr : name.c_str(), why);
  if (!db_) throw std::runtime_error("cannot connect to the test server: " + why);
}

MariaDbClient::~MariaDbClient() {
  if (db_) mysql_close(db_);
}

std::string MariaDbClient::Exec(std::string_view sql) {
  if (mysql_real_query(db_, sql.data(), sql.size()) != 0) return mysql_error(db_);
  // Every result of a text of several statements, up to the first failure.
  for (;;) {
    if (MYSQL_RES* r = mysql_store_result(db_)) mysql_free_result(r);
    int next = mysql_next_result(db_);
    if (next < 0) return "";
    if (next > 0) return mysql_error(db_);
  }
}

std::vector<std::vector<std::string>> MariaDbClient::Rows(std::string_view sql) {
  if (mysql_real_query(db_, sql.data(), sql.size()) != 0)
    throw std::runtime_error(std::string(mysql_error(db_)) + " in: " + std::string(sql));
  std::unique_ptr<MYSQL_RES, void (*)(MYSQL_RES*)> r(mysql_store_result(db_), mysql_free_result);
  if (!r) throw std::runtime_error("no rows from: " + std::string(sql));
  std::vector<std::vector<std::string>> rows;
  const unsigned int n = mysql_num_fields(r.get());
  while (MYSQL_ROW row = mysql_fetch_row(r.get())) {
    unsigned long* lengths = mysql_fetch_lengths(r.get());
    rows.emplace_back();
    for (unsigned int i = 0; i < n; ++i) rows.back().push_back(row[i] ? std::string(row[i], lengths[i]) : "NULL");
  }
  return rows;
}

std::string MariaDbClient::Value(std::string_view sql) {
  auto rows = Rows(sql);
  if (rows.size() != 1 || rows[0].size() != 1) throw std::runtime_error("not one value: " + std::string(sql));
  return rows[0][0];
}

std::string MySqlOdbcString(std::string_view database, std::string_view driver, const MariaDbServer& server) {
  return "Driver={" + std::string(driver) + "};Server=localhost;Socket=" + server.Socket().string() +
         ";Database=" + std::string(database) + ";User=" + MariaDbServer::kUser + ";Password=;Option=3;";
}

std::string QuoteMariaDbName(std::string_view name) {
  std::string out = "`";
  for (char c : name) {
    if (c == '`') out += '`';
    out += c;
  }
  return out + "`";
}

}  // namespace testing_support
