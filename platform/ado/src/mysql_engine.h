// The MySQL ODBC provider's engine: one session of MariaDB's client library with a MySQL or
// MariaDB server. Statements go to the server as written (no translation); `?` marks are the
// server's own parameters (prepared statements, kept per session). Rows are read as they arrive
// into the cells; nested transactions are savepoints; a session the server dropped is reported
// as lost; the server's errors are mapped to the provider's HRESULTs.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine.h"
#include "mysql_connect.h"

struct st_mysql;
struct st_mysql_stmt;

namespace ado::detail {

class MySqlEngine final : public Engine {
 public:
  // Connects; throws ComError 0x80004005 when the server cannot be reached or refuses the login.
  explicit MySqlEngine(MySqlConnectOptions options);
  ~MySqlEngine() override;

  std::int64_t Run(std::string_view sql, std::span<const com::Variant> params, ResultSet* rows,
                   FailContext ctx = FailContext::Statement) override;
  // The text as written: a text of several statements runs as one unit.
  std::int64_t RunText(std::string_view text, std::span<const com::Variant> params, ResultSet* rows,
                       FailContext ctx = FailContext::Statement) override;
  std::string TableQuery(std::string_view table) const override;

  std::string QuoteName(std::string_view name) const override;
  std::vector<std::string> KeyColumns(const std::string& table) override;
  std::string SameAs(std::string_view quotedColumn) const override;
  std::string OneRowOf(const std::string& table, const std::string& where) const override;
  void InsertReadBack(const std::string& insert, std::span<const com::Variant> params, const std::string& table,
                      const std::string& select, ResultSet& back) override;
  void BeginUnit() override;
  void EndUnit(bool commit) override;

  std::int32_t Begin() override;
  void Commit() override;
  void Rollback() override;
  void SetBusyTimeout(int ms) override;
  bool Lost() const override { return ended_; }

 private:
  struct Kept {
    std::string sql;
    st_mysql_stmt* stmt;
  };
  // Runs one text without parameters (several statements allowed); rows of the last result that
  // has any go to `rows`.
  std::int64_t Query(std::string_view sql, ResultSet* rows, FailContext ctx);
  // Runs one statement with parameters as a prepared statement, kept for the next run.
  std::int64_t Execute(std::string_view sql, std::span<const com::Variant> params, ResultSet* rows, FailContext ctx,
                       bool retried = false);
  st_mysql_stmt* Prepared(std::string_view sql, FailContext ctx);
  void Forget(std::string_view sql);
  void ForgetPrepared();
  // A statement of the provider's own (transactions, savepoints, settings).
  void Quiet(const std::string& sql);
  // The time-out asked for, sent to the server before the next statement when it changed.
  void ApplyTimeout();
  // Raises the session's (or `stmt`'s) current failure; a lost session is marked so first.
  [[noreturn]] void Fail(unsigned int code, const char* state, const char* text, FailContext ctx);
  [[noreturn]] void FailSession(FailContext ctx);
  [[noreturn]] void FailStatement(st_mysql_stmt* stmt, FailContext ctx);
  // A definition commits an open transaction on the server: what the provider then does.
  void NoteServerTransaction();
  static std::string LevelSavepoint(std::int32_t level);

  MySqlConnectOptions options_;
  st_mysql* db_ = nullptr;
  bool ended_ = false;        // a failure showed the session gone
  bool returning_ = false;    // the server takes INSERT … RETURNING (MariaDB 10.5 and later)
  int wantedTimeoutMs_ = 0;   // CommandTimeout asked for (0: none)
  int sentTimeoutMs_ = -1;    // the one the server has
  // Per open unit: a transaction of its own, a savepoint inside the caller's, or inside another
  // unit (no savepoint; its failure makes the outermost unit roll back whole).
  enum class Unit { Own, Savepoint, Inner };
  std::vector<Unit> units_;
  bool innerFailed_ = false;
  // The server ended the open transaction itself (a definition commits it): a rollback can no
  // longer undo what came before.
  bool committedByServer_ = false;
  std::list<Kept> kept_;  // most recently used first
  std::unordered_map<std::string_view, std::list<Kept>::iterator> keptIndex_;
  std::map<std::string, std::vector<std::string>> keys_;  // primary keys by table
};

// The number of statements in `text` (";" outside quotes and comments separates them; empty ones
// do not count).
std::size_t CountStatements(std::string_view text);

}  // namespace ado::detail
