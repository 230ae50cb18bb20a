// The MySQL ODBC provider's engine over MariaDB's client library (see mysql_engine.h).
#include "mysql_engine.h"

#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <memory>
#include <utility>

#include "com/strings.h"
#include "mysql_values.h"

namespace ado::detail {

using com::Variant;

namespace {

constexpr const char* kSource = "Microsoft OLE DB Provider for ODBC Drivers";
constexpr std::size_t kKeptStatements = 64;

[[noreturn]] void Raise(com::HRESULT hr, std::string text) { throw com::ComError(hr, kSource, std::move(text)); }

// The failures that mean the session is gone: the client lost or could not use its link, or the
// server ended the session (killed, shut down, timed out).
bool EndsSession(unsigned int code, const char* state) {
  switch (code) {
    case CR_SERVER_GONE_ERROR: case CR_SERVER_LOST: case CR_SERVER_LOST_EXTENDED: case CR_CONNECTION_ERROR:
    case CR_CONN_HOST_ERROR: case CR_UNKNOWN_HOST:
    case ER_CONNECTION_KILLED: case ER_SERVER_SHUTDOWN: case ER_NORMAL_SHUTDOWN: case ER_NET_READ_ERROR:
    case ER_NET_READ_INTERRUPTED: case ER_NET_ERROR_ON_WRITE: case ER_NET_WRITE_INTERRUPTED:
    case ER_ABORTING_CONNECTION: case ER_NEW_ABORTING_CONNECTION:
      return true;
    default: return state && std::strncmp(state, "08", 2) == 0;
  }
}

struct ResultFree {
  void operator()(MYSQL_RES* r) const { mysql_free_result(r); }
};
using Result = std::unique_ptr<MYSQL_RES, ResultFree>;

std::vector<MySqlColumn> Describe(MYSQL_RES* res, bool unicode, ResultSet& out) {
  const unsigned int n = mysql_num_fields(res);
  MYSQL_FIELD* fields = mysql_fetch_fields(res);
  std::vector<MySqlColumn> columns;
  columns.reserve(n);
  out.columns.clear();
  out.cells.clear();
  out.rows = 0;
  for (unsigned int i = 0; i < n; ++i) {
    columns.push_back(DescribeMySqlField(fields[i], unicode));
    out.columns.push_back(columns.back().info);
  }
  return columns;
}

// Statements that manage transactions: a text of several statements holding one is not wrapped
// in a unit of the provider's.
bool IsTransactionControl(std::string_view sql) {
  auto b = sql.find_first_not_of(" \t\r\n(");
  if (b == std::string_view::npos) return false;
  sql.remove_prefix(b);
  for (std::string_view w : {"SAVEPOINT", "RELEASE", "ROLLBACK", "COMMIT", "BEGIN", "START", "XA"})
    if (sql.size() >= w.size() && com::EqualsNoCase(sql.substr(0, w.size()), w) &&
        (sql.size() == w.size() || !std::isalnum(static_cast<unsigned char>(sql[w.size()]))))
      return true;
  return false;
}

bool StartsWithWord(std::string_view sql, std::string_view word) {
  auto b = sql.find_first_not_of(" \t\r\n(");
  if (b == std::string_view::npos) return false;
  sql.remove_prefix(b);
  return sql.size() > word.size() && com::EqualsNoCase(sql.substr(0, word.size()), word) &&
         !std::isalnum(static_cast<unsigned char>(sql[word.size()]));
}

// A text that starts with a definition (or holds one after a ";").
bool IsDefinition(std::string_view sql) {
  for (std::size_t at = 0; at != std::string_view::npos;) {
    std::string_view rest = sql.substr(at);
    auto b = rest.find_first_not_of(" \t\r\n(;");
    if (b == std::string_view::npos) return false;
    rest.remove_prefix(b);
    for (std::string_view w : {"CREATE", "ALTER", "DROP", "RENAME", "TRUNCATE"})
      if (rest.size() > w.size() && com::EqualsNoCase(rest.substr(0, w.size()), w) &&
          !std::isalnum(static_cast<unsigned char>(rest[w.size()])))
        return true;
    at = sql.find(';', at + b);
    if (at != std::string_view::npos) ++at;
  }
  return false;
}

}  // namespace

std::size_t CountStatements(std::string_view text) {
  std::size_t count = 0;
  bool content = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'' || c == '"' || c == '`') {
      // To the closing quote; a backslash escapes inside the string quotes, a doubled quote too.
      content = true;
      for (++i; i < text.size(); ++i) {
        if (text[i] == '\\' && c != '`') { ++i; continue; }
        if (text[i] == c) {
          if (i + 1 < text.size() && text[i + 1] == c) { ++i; continue; }
          break;
        }
      }
    } else if (c == '#' || (c == '-' && i + 2 < text.size() && text[i + 1] == '-' &&
                            std::isspace(static_cast<unsigned char>(text[i + 2])))) {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      auto end = text.find("*/", i + 2);
      i = end == std::string_view::npos ? text.size() : end + 1;
    } else if (c == ';') {
      if (content) ++count;
      content = false;
    } else if (!std::isspace(static_cast<unsigned char>(c))) {
      content = true;
    }
  }
  return count + (content ? 1 : 0);
}

MySqlEngine::MySqlEngine(MySqlConnectOptions options) : options_(std::move(options)) {
  db_ = mysql_init(nullptr);
  if (!db_) Raise(com::E_OUTOFMEMORY, "Out of memory.");
  my_bool off = 0;
  mysql_optionsv(db_, MYSQL_OPT_RECONNECT, &off);  // a new session would silently lose the transaction
  // A statement may not make the client send the server a file of this computer.
  unsigned int noLocalFiles = 0;
  mysql_optionsv(db_, MYSQL_OPT_LOCAL_INFILE, &noLocalFiles);
  mysql_optionsv(db_, MYSQL_SET_CHARSET_NAME, options_.charset.c_str());
  if (options_.connectTimeout) mysql_optionsv(db_, MYSQL_OPT_CONNECT_TIMEOUT, &options_.connectTimeout);
  if (options_.readTimeout) mysql_optionsv(db_, MYSQL_OPT_READ_TIMEOUT, &options_.readTimeout);
  if (options_.writeTimeout) mysql_optionsv(db_, MYSQL_OPT_WRITE_TIMEOUT, &options_.writeTimeout);
  // Found rows: an UPDATE answers the rows it matched, so a record set's write-back of a row whose
  // values did not change still finds its row.
  const unsigned long flags = CLIENT_FOUND_ROWS | CLIENT_MULTI_STATEMENTS | CLIENT_MULTI_RESULTS;
  if (!mysql_real_connect(db_, options_.host.empty() ? nullptr : options_.host.c_str(),
                          options_.user.empty() ? nullptr : options_.user.c_str(), options_.password.c_str(),
                          options_.database.empty() ? nullptr : options_.database.c_str(), options_.port,
                          options_.socket.empty() ? nullptr : options_.socket.c_str(), flags)) {
    std::string why = mysql_error(db_);
    mysql_close(db_);
    db_ = nullptr;
    Raise(com::E_FAIL, "[MySQL][ODBC Driver]Cannot connect to the MySQL server: " + why);
  }
  options_.password.assign(options_.password.size(), '\0');  // not kept beyond the login
  options_.password.clear();
  // INSERT … RETURNING reads a new row back in the same trip.
  const char* info = mysql_get_server_info(db_);
  returning_ = info && std::strstr(info, "MariaDB") && mysql_get_server_version(db_) >= 100500;
}

MySqlEngine::~MySqlEngine() {
  ForgetPrepared();
  if (db_) mysql_close(db_);  // an open transaction is rolled back by the server
}

void MySqlEngine::Forget(std::string_view sql) {
  auto it = keptIndex_.find(sql);
  if (it == keptIndex_.end()) return;
  auto node = it->second;
  keptIndex_.erase(it);
  mysql_stmt_close(node->stmt);
  kept_.erase(node);
}

void MySqlEngine::ForgetPrepared() {
  for (Kept& k : kept_) mysql_stmt_close(k.stmt);
  kept_.clear();
  keptIndex_.clear();
}

void MySqlEngine::Fail(unsigned int code, const char* state, const char* text, FailContext) {
  std::string message = text && *text ? text : "Unknown error";
  if (ended_ || EndsSession(code, state)) {
    // The session is gone, and its transaction with it: the connection reports itself closed from
    // now on, and the statement is not sent again.
    ended_ = true;
    level_ = 0;
    doomed_.reset();
    units_.clear();
    ForgetPrepared();
    Raise(com::E_FAIL, "[MySQL][ODBC Driver]Lost connection to MySQL server during query (" + message + ")");
  }
  // A deadlock's victim: the server has rolled the whole transaction back (an error reports no
  // status, so the code tells). The statements after it run in a transaction again, and the
  // outermost commit rolls back and raises.
  if (code == ER_LOCK_DEADLOCK && (level_ > 0 || !units_.empty())) {
    if (level_ > 0 && !doomed_) doomed_ = "the server rolled the transaction back (" + message + ")";
    mysql_real_query(db_, "START TRANSACTION", 17);
  }
  switch (code) {
    case ER_NO_SUCH_TABLE: case ER_BAD_TABLE_ERROR: Raise(DB_E_NOTABLE, message);
    case ER_DUP_ENTRY: case ER_DUP_KEY: case ER_ROW_IS_REFERENCED_2: case ER_NO_REFERENCED_ROW_2:
    case ER_BAD_NULL_ERROR: case ER_NO_DEFAULT_FOR_FIELD: case ER_CONSTRAINT_FAILED:
      Raise(DB_E_INTEGRITYVIOLATION, message);
    case ER_TABLEACCESS_DENIED_ERROR: case ER_COLUMNACCESS_DENIED_ERROR: case ER_DBACCESS_DENIED_ERROR:
    case ER_SPECIFIC_ACCESS_DENIED_ERROR:
      Raise(DB_SEC_E_PERMISSIONDENIED, message);
    case ER_LOCK_WAIT_TIMEOUT: case ER_STATEMENT_TIMEOUT: case ER_QUERY_INTERRUPTED:
      Raise(DB_E_ABORTLIMITREACHED, "Timeout expired");
    case ER_LOCK_DEADLOCK: Raise(com::E_FAIL, message);
    default: break;
  }
  if (state && std::strncmp(state, "22", 2) == 0) Raise(DB_E_CANTCONVERTVALUE, message);
  if (state && std::strncmp(state, "23", 2) == 0) Raise(DB_E_INTEGRITYVIOLATION, message);
  Raise(DB_E_ERRORSINCOMMAND, message);
}

void MySqlEngine::FailSession(FailContext ctx) { Fail(mysql_errno(db_), mysql_sqlstate(db_), mysql_error(db_), ctx); }

void MySqlEngine::FailStatement(MYSQL_STMT* stmt, FailContext ctx) {
  // A failure met while rows arrive (a RETURNING insert's duplicate key) may be the session's.
  if (mysql_stmt_errno(stmt) == 0) FailSession(ctx);
  Fail(mysql_stmt_errno(stmt), mysql_stmt_sqlstate(stmt), mysql_stmt_error(stmt), ctx);
}

void MySqlEngine::Quiet(const std::string& sql) {
  if (mysql_real_query(db_, sql.data(), sql.size()) != 0) FailSession(FailContext::Statement);
  NoteServerTransaction();
}

void MySqlEngine::SetBusyTimeout(int ms) { wantedTimeoutMs_ = std::max(ms, 0); }

void MySqlEngine::ApplyTimeout() {
  if (wantedTimeoutMs_ == sentTimeoutMs_ || ended_) return;
  // The server's own limit on a statement's time (MariaDB's max_statement_time, in seconds).
  char sql[80];
  std::snprintf(sql, sizeof sql, "SET SESSION max_statement_time = %d.%03d", wantedTimeoutMs_ / 1000,
                wantedTimeoutMs_ % 1000);
  if (mysql_real_query(db_, sql, std::strlen(sql)) != 0) {
    if (EndsSession(mysql_errno(db_), mysql_sqlstate(db_))) FailSession(FailContext::Statement);
    // A server without the setting (MySQL) runs statements without a limit.
  }
  sentTimeoutMs_ = wantedTimeoutMs_;
}

// After each statement: a definition (or the caller's own COMMIT) may have ended the server's
// transaction under an open level. What follows still runs as one transaction, but a rollback
// can no longer undo what came before, and says so.
void MySqlEngine::NoteServerTransaction() {
  if (level_ == 0 && units_.empty()) return;
  unsigned int status = 0;
  if (mariadb_get_infov(db_, MARIADB_CONNECTION_SERVER_STATUS, &status) != 0) return;
  if (status & SERVER_STATUS_IN_TRANS) return;
  committedByServer_ = true;
  if (mysql_real_query(db_, "START TRANSACTION", 17) != 0) FailSession(FailContext::Statement);
}

std::int64_t MySqlEngine::Query(std::string_view sql, ResultSet* rows, FailContext ctx) {
  if (IsDefinition(sql)) {
    // A table made again may have another key and other columns than the statements kept.
    keys_.clear();
    ForgetPrepared();
  }
  if (mysql_real_query(db_, sql.data(), sql.size()) != 0) FailSession(ctx);
  std::int64_t changed = 0;
  ResultSet read;
  bool haveRows = false;
  for (;;) {
    if (mysql_field_count(db_) > 0) {
      // Rows arrive one by one into the cells; the client holds none of them.
      Result res(mysql_use_result(db_));
      if (!res) FailSession(ctx);
      ResultSet current;
      std::vector<MySqlColumn> columns = Describe(res.get(), options_.unicode, current);
      while (MYSQL_ROW row = mysql_fetch_row(res.get())) {
        unsigned long* lengths = mysql_fetch_lengths(res.get());
        for (std::size_t i = 0; i < columns.size(); ++i) {
          if (!row[i]) current.cells.push_null();
          else AppendMySqlCell(current.cells, columns[i], row[i], lengths[i]);
        }
        ++current.rows;
      }
      if (mysql_errno(db_) != 0) FailSession(ctx);  // the rows stopped short
      read = std::move(current);
      haveRows = true;
    } else {
      const my_ulonglong n = mysql_affected_rows(db_);
      if (n != static_cast<my_ulonglong>(-1)) changed += static_cast<std::int64_t>(n);
    }
    const int next = mysql_next_result(db_);
    if (next < 0) break;
    if (next > 0) FailSession(ctx);  // a later statement of the text failed
  }
  NoteServerTransaction();  // once the session is free again
  if (rows && haveRows) *rows = std::move(read);
  return changed;
}

MYSQL_STMT* MySqlEngine::Prepared(std::string_view sql, FailContext ctx) {
  if (auto it = keptIndex_.find(sql); it != keptIndex_.end()) {
    kept_.splice(kept_.begin(), kept_, it->second);
    return kept_.front().stmt;
  }
  MYSQL_STMT* stmt = mysql_stmt_init(db_);
  if (!stmt) FailSession(ctx);
  if (mysql_stmt_prepare(stmt, sql.data(), sql.size()) != 0) {
    const unsigned int code = mysql_stmt_errno(stmt);
    std::string state = mysql_stmt_sqlstate(stmt), text = mysql_stmt_error(stmt);
    mysql_stmt_close(stmt);
    Fail(code, state.c_str(), text.c_str(), ctx);
  }
  if (kept_.size() >= kKeptStatements) {
    keptIndex_.erase(kept_.back().sql);
    mysql_stmt_close(kept_.back().stmt);
    kept_.pop_back();
  }
  kept_.push_front(Kept{std::string(sql), stmt});
  keptIndex_[kept_.front().sql] = kept_.begin();
  return stmt;
}

std::int64_t MySqlEngine::Execute(std::string_view sql, std::span<const Variant> params, ResultSet* rows,
                                  FailContext ctx, bool retried) {
  MYSQL_STMT* stmt = Prepared(sql, ctx);
  const std::size_t marks = mysql_stmt_param_count(stmt);
  if (params.size() < marks) Raise(DB_E_PARAMNOTOPTIONAL, "No value given for one or more required parameters.");
  MySqlParams bound(params.first(marks));
  if (marks && mysql_stmt_bind_param(stmt, bound.binds())) FailStatement(stmt, ctx);
  if (mysql_stmt_execute(stmt) != 0) {
    // Another session's definition changed the columns of a kept query: prepared again, once.
    // (Only a query runs again; a change with RETURNING names its columns.)
    if (mysql_stmt_errno(stmt) == CR_NEW_STMT_METADATA && !retried && StartsWithWord(sql, "SELECT")) {
      Forget(sql);
      return Execute(sql, params, rows, ctx, true);
    }
    FailStatement(stmt, ctx);
  }
  // Whatever else the statement answers (a procedure's further results) is read and let go, so
  // the session is free for the next statement.
  struct Done {
    MYSQL_STMT* s;
    ~Done() {
      mysql_stmt_free_result(s);
      while (mysql_stmt_more_results(s) && mysql_stmt_next_result(s) == 0) mysql_stmt_free_result(s);
    }
  } done{stmt};
  MYSQL_RES* meta = mysql_stmt_result_metadata(stmt);
  if (!meta) {
    NoteServerTransaction();
    const my_ulonglong n = mysql_stmt_affected_rows(stmt);
    return n == static_cast<my_ulonglong>(-1) ? 0 : static_cast<std::int64_t>(n);
  }
  Result owned(meta);
  ResultSet read;
  std::vector<MySqlColumn> columns = Describe(meta, options_.unicode, read);
  // Whole numbers and floating numbers arrive as such; everything else as its text (or bytes),
  // read like the text protocol's.
  const std::size_t n = columns.size();
  std::vector<MYSQL_BIND> binds(n);
  std::memset(binds.data(), 0, sizeof(MYSQL_BIND) * n);
  std::vector<long long> integers(n);
  std::vector<double> numbers(n);
  std::vector<std::vector<char>> buffers(n);
  std::vector<unsigned long> lengths(n);
  std::vector<my_bool> nulls(n), errors(n);
  for (std::size_t i = 0; i < n; ++i) {
    MYSQL_BIND& b = binds[i];
    b.length = &lengths[i];
    b.is_null = &nulls[i];
    b.error = &errors[i];
    switch (columns[i].type) {
      case MYSQL_TYPE_TINY: case MYSQL_TYPE_SHORT: case MYSQL_TYPE_INT24: case MYSQL_TYPE_LONG:
      case MYSQL_TYPE_LONGLONG: case MYSQL_TYPE_YEAR:
        b.buffer_type = MYSQL_TYPE_LONGLONG;
        b.buffer = &integers[i];
        b.is_unsigned = columns[i].info.type == adBigInt &&
                        (mysql_fetch_field_direct(meta, static_cast<unsigned int>(i))->flags & UNSIGNED_FLAG);
        break;
      case MYSQL_TYPE_FLOAT: case MYSQL_TYPE_DOUBLE:
        b.buffer_type = MYSQL_TYPE_DOUBLE;
        b.buffer = &numbers[i];
        break;
      default:
        buffers[i].resize(256);
        b.buffer_type = MYSQL_TYPE_STRING;
        b.buffer = buffers[i].data();
        b.buffer_length = buffers[i].size();
        break;
    }
  }
  if (mysql_stmt_bind_result(stmt, binds.data())) FailStatement(stmt, ctx);
  for (;;) {
    const int r = mysql_stmt_fetch(stmt);
    if (r == MYSQL_NO_DATA) break;
    if (r == 1) FailStatement(stmt, ctx);
    bool rebind = false;
    for (std::size_t i = 0; i < n; ++i) {
      if (nulls[i]) {
        read.cells.push_null();
        continue;
      }
      if (binds[i].buffer_type == MYSQL_TYPE_LONGLONG) {
        AppendMySqlInteger(read.cells, columns[i], integers[i]);
        continue;
      }
      if (binds[i].buffer_type == MYSQL_TYPE_DOUBLE) {
        const bool single = columns[i].info.type == adSingle;
        read.cells.push_back(single ? Variant(static_cast<float>(numbers[i])) : Variant(numbers[i]));
        continue;
      }
      if (lengths[i] > buffers[i].size()) {
        // Longer than the buffer: the rest fetched now, and the buffer kept at that size.
        buffers[i].resize(lengths[i]);
        MYSQL_BIND whole = binds[i];
        whole.buffer = buffers[i].data();
        whole.buffer_length = buffers[i].size();
        if (mysql_stmt_fetch_column(stmt, &whole, static_cast<unsigned int>(i), 0)) FailStatement(stmt, ctx);
        binds[i].buffer = buffers[i].data();
        binds[i].buffer_length = buffers[i].size();
        rebind = true;
      }
      AppendMySqlCell(read.cells, columns[i], buffers[i].data(), lengths[i]);
    }
    ++read.rows;
    if (rebind && mysql_stmt_bind_result(stmt, binds.data())) FailStatement(stmt, ctx);
  }
  NoteServerTransaction();
  if (rows) *rows = std::move(read);
  return 0;
}

std::int64_t MySqlEngine::Run(std::string_view sql, std::span<const Variant> params, ResultSet* rows,
                              FailContext ctx) {
  if (ended_) Fail(CR_SERVER_GONE_ERROR, "08S01", "the session has ended", ctx);
  ApplyTimeout();
  if (params.empty()) return Query(sql, rows, ctx);
  return Execute(sql, params, rows, ctx);
}

std::int64_t MySqlEngine::RunText(std::string_view text, std::span<const Variant> params, ResultSet* rows,
                                  FailContext ctx) {
  // Several statements run as one unit, as on the other providers (unless they manage the
  // transaction themselves).
  const bool unit = params.empty() && CountStatements(text) > 1 && !IsTransactionControl(text);
  if (!unit) return Run(text, params, rows, ctx);
  BeginUnit();
  std::int64_t n = 0;
  try {
    n = Run(text, params, rows, ctx);
  } catch (...) {
    if (!ended_) {
      try {
        EndUnit(false);
      } catch (const com::ComError&) {  // the first failure is the one to report
      }
    }
    throw;
  }
  EndUnit(true);
  return n;
}

std::string MySqlEngine::TableQuery(std::string_view table) const { return "SELECT * FROM " + QuoteName(table); }

std::string MySqlEngine::QuoteName(std::string_view name) const {
  std::string out = "`";
  for (char c : name) {
    if (c == '`') out += '`';
    out += c;
  }
  return out + "`";
}

std::vector<std::string> MySqlEngine::KeyColumns(const std::string& table) {
  if (auto it = keys_.find(table); it != keys_.end()) return it->second;
  Variant name[] = {Variant(table)};
  ResultSet rows;
  Run("SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.KEY_COLUMN_USAGE WHERE TABLE_SCHEMA = DATABASE() AND "
      "TABLE_NAME = ? AND CONSTRAINT_NAME = 'PRIMARY' ORDER BY ORDINAL_POSITION",
      name, &rows);
  std::vector<std::string> out;
  for (std::size_t i = 0; i < rows.rows; ++i) out.push_back(rows.cells.Get(i).ToString());
  keys_[table] = out;
  return out;
}

std::string MySqlEngine::SameAs(std::string_view quotedColumn) const { return std::string(quotedColumn) + " <=> ?"; }

std::string MySqlEngine::OneRowOf(const std::string&, const std::string& where) const {
  return " WHERE " + where + " LIMIT 1";
}

void MySqlEngine::InsertReadBack(const std::string& insert, std::span<const Variant> params, const std::string&,
                                 const std::string& select, ResultSet& back) {
  // Without RETURNING (a MySQL server) the row is written and its assigned values are not read.
  if (returning_) Run(insert + " RETURNING " + select, params, &back, FailContext::RecordsetUpdate);
  else Run(insert, params, nullptr, FailContext::RecordsetUpdate);
}

// The outermost unit is a transaction of its own, or a savepoint inside the caller's (a savepoint
// of its depth: the server keeps one savepoint a name). A unit inside another unit (a record
// set's row inside its batch) sets no savepoint of its own, which would cost two trips a row:
// when it fails, the unit around it can only roll back whole, and its commit refuses.
void MySqlEngine::BeginUnit() {
  Unit kind = !units_.empty() ? Unit::Inner : level_ == 0 ? Unit::Own : Unit::Savepoint;
  if (kind == Unit::Own) Quiet("START TRANSACTION");
  if (kind == Unit::Savepoint) Quiet("SAVEPOINT bv_unit");
  if (units_.empty()) innerFailed_ = false;
  units_.push_back(kind);
}

void MySqlEngine::EndUnit(bool commit) {
  if (units_.empty()) return;  // the session ended under it
  const Unit kind = units_.back();
  units_.pop_back();
  if (kind == Unit::Inner) {
    if (!commit) innerFailed_ = true;
    return;
  }
  const bool failed = std::exchange(innerFailed_, false);
  const bool keep = commit && !failed;
  if (kind == Unit::Own) {
    committedByServer_ = false;
    Quiet(keep ? "COMMIT" : "ROLLBACK");
  } else {
    Quiet(keep ? "RELEASE SAVEPOINT bv_unit" : "ROLLBACK TO SAVEPOINT bv_unit");
  }
  if (commit && failed) Raise(com::E_FAIL, "A part of the unit failed, so none of it was kept.");
}

std::string MySqlEngine::LevelSavepoint(std::int32_t level) { return "bv_level_" + std::to_string(level); }

std::int32_t MySqlEngine::Begin() {
  if (ended_) Fail(CR_SERVER_GONE_ERROR, "08S01", "the session has ended", FailContext::Statement);
  if (level_ == 0) {
    committedByServer_ = false;
    Quiet("START TRANSACTION");
  } else {
    Quiet("SAVEPOINT " + LevelSavepoint(level_ + 1));
  }
  return ++level_;
}

void MySqlEngine::Commit() {
  if (level_ == 0) Raise(XACT_E_NOTRANSACTION, "The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.");
  if (level_ > 1) {
    Quiet("RELEASE SAVEPOINT " + LevelSavepoint(level_));
    --level_;
    return;
  }
  level_ = 0;
  std::optional<std::string> reason = std::move(doomed_);
  doomed_.reset();
  committedByServer_ = false;
  if (reason) {
    if (!ended_) mysql_real_query(db_, "ROLLBACK", 8);
    Raise(com::E_FAIL, "The transaction was rolled back because an earlier step failed: " + *reason);
  }
  Quiet("COMMIT");
}

void MySqlEngine::Rollback() {
  if (level_ == 0)
    Raise(XACT_E_NOTRANSACTION, "The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.");
  if (level_ > 1) {
    Quiet("ROLLBACK TO SAVEPOINT " + LevelSavepoint(level_));
    --level_;
    return;
  }
  level_ = 0;
  doomed_.reset();
  const bool partial = committedByServer_;
  committedByServer_ = false;
  Quiet("ROLLBACK");
  if (partial)
    Raise(com::E_FAIL, "The server committed the transaction at a definition statement; only the work after it was "
                       "rolled back.");
}

}  // namespace ado::detail
