// The SQL Server provider's engine over libpq (see pg_engine.h): the session set up as the
// translated T-SQL expects it, statements run with their parameters, each statement inside a
// transaction guarded by a savepoint (PostgreSQL would otherwise abort the whole transaction on
// one failure), nested transactions as savepoints, a session the server dropped reported as
// lost, and the server's SQLSTATEs turned into the provider's HRESULTs.
#include "pg_engine.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

#include "com/strings.h"
#include "sql/translator.h"

namespace ado::detail {

using com::Variant;

namespace {

constexpr const char* kSource = "Microsoft OLE DB Provider for SQL Server";

struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

[[noreturn]] void Raise(com::HRESULT hr, std::string text) { throw com::ComError(hr, kSource, std::move(text)); }

std::string Field(const PGresult* r, int code) {
  const char* v = r ? PQresultErrorField(r, code) : nullptr;
  return v ? v : "";
}

// The support schema and the table of declarations, once per database and process; concurrent
// sessions take an advisory lock, since two CREATE OR REPLACE of one function collide.
constexpr const char* kDeclarations =
    "CREATE TABLE IF NOT EXISTS tsql.declared_columns (table_name text NOT NULL, column_name text NOT NULL, "
    "type text NOT NULL, length integer NOT NULL DEFAULT 0, PRIMARY KEY (table_name, column_name))";

}  // namespace

namespace {

// The places where `word` (ASCII letters) starts in `s` without regard to case, each handed to
// `found` until it answers true. Only a place whose first letter matches is compared: every
// statement's text is searched for a few words.
template <class Found>
bool FindNoCase(std::string_view s, std::string_view word, Found found) {
  if (word.empty() || word.size() > s.size()) return false;
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(word[0])));
  const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
  for (std::size_t i = 0; i + word.size() <= s.size(); ++i)
    if ((s[i] == lower || s[i] == upper) && com::EqualsNoCase(s.substr(i, word.size()), word) && found(i)) return true;
  return false;
}

}  // namespace

bool MentionsNoCase(std::string_view s, std::string_view word) {
  return FindNoCase(s, word, [](std::size_t) { return true; });
}

bool MentionsWordNoCase(std::string_view s, std::string_view word) {
  auto part = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  return FindNoCase(s, word, [&](std::size_t i) {
    return (i == 0 || !part(s[i - 1])) && (i + word.size() == s.size() || !part(s[i + word.size()]));
  });
}

PgEngine::PgEngine(PgConnectOptions options) : options_(std::move(options)) {
  std::vector<const char*> keys, values;
  for (const auto& [k, v] : options_.keywords) {
    keys.push_back(k.c_str());
    values.push_back(v.c_str());
  }
  keys.push_back(nullptr);
  values.push_back(nullptr);
  conn_ = PQconnectdbParams(keys.data(), values.data(), 0);
  if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
    std::string why = conn_ ? PQerrorMessage(conn_) : "out of memory";
    if (conn_) PQfinish(conn_);
    conn_ = nullptr;
    while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
    Raise(com::E_FAIL, "[DBNETLIB][ConnectionOpen (Connect()).]SQL Server does not exist or access is denied. (" +
                           why + ")");
  }
  try {
    Setup();
  } catch (...) {
    PQfinish(conn_);
    conn_ = nullptr;
    throw;
  }
}

PgEngine::~PgEngine() {
  ForgetIdentity();
  if (conn_) PQfinish(conn_);  // an open transaction is rolled back by the server
}

void PgEngine::Quiet(const char* sql) {
  std::string released;
  if (guardDepth_ > 0) {
    // The open guard levels are released in the same trip (a transaction the server aborted
    // cannot release them; what runs there rolls back past them or fails).
    if (PQtransactionStatus(conn_) == PQTRANS_INTRANS) released = std::string("RELEASE SAVEPOINT bv_statement; ") + sql;
    guardDepth_ = 0;
  }
  Result r(PQexec(conn_, released.empty() ? sql : released.c_str()));
  auto st = PQresultStatus(r.get());
  if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) Fail(r.get(), FailContext::Statement);
}

void PgEngine::Setup() {
  Quiet("SET client_min_messages = warning");
  static std::mutex mutex;
  // "host/port/database/oid" whose schema this process brought up. The database's oid is part
  // of the key: one dropped and created again under its name (by any program) is a new
  // database without the support objects, and gets them on its first open here.
  static std::set<std::string> ready;
  std::string oid;
  {
    Result r(PQexec(conn_, "SELECT oid::text FROM pg_database WHERE datname = current_database()"));
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) Fail(r.get(), FailContext::Statement);
    if (PQntuples(r.get()) == 1) oid = PQgetvalue(r.get(), 0, 0);
  }
  std::string key = std::string(PQhost(conn_) ? PQhost(conn_) : "") + "/" + (PQport(conn_) ? PQport(conn_) : "") +
                    "/" + PQdb(conn_) + "/" + oid;
  std::lock_guard lock(mutex);
  // The maintenance database stands in for "master", whose uses (the database list, creating
  // and dropping databases) are all hooks: it is left as the server has it, and a login
  // without rights there still opens it.
  bool maintenance = std::string_view(PQdb(conn_)) == "postgres";
  if (!maintenance && !ready.count(key)) {
    Quiet("BEGIN");
    try {
      Quiet("SELECT pg_advisory_xact_lock(74201113)");
      Quiet("CREATE SCHEMA IF NOT EXISTS dbo");
      Quiet(std::string(sql::PostgresSupportSchema()).c_str());
      Quiet(kDeclarations);
      Quiet("COMMIT");
    } catch (...) {
      PQclear(PQexec(conn_, "ROLLBACK"));
      throw;
    }
    ready.insert(key);
  }
  // Where a login that may not rebuild them left the prefix indexes in another case map
  // (tsql.sql), matches compare without them until a login that may opens the database. A login
  // that may not use the support schema gets the plain path (its statements fail as they would).
  bool pathSet = false;
  if (!maintenance) {
    Result r(PQexec(conn_, "SELECT set_config('search_path', CASE WHEN tsql.bv_casefold_indexes_current() "
                           "THEN 'dbo, public, tsql' ELSE 'dbo, public, tsql_unindexed, tsql' END, false)"));
    pathSet = PQresultStatus(r.get()) == PGRES_TUPLES_OK;
  }
  if (!pathSet) Quiet("SET search_path = dbo, public, tsql");
  Quiet("SET DateStyle = ISO, MDY");
  // The program's statements run for milliseconds, or a few seconds at the most: compiling one
  // to machine code (which the server starts above a plan cost the wide reads reach) costs more
  // than it saves (a mailing's row read: 166 ms of 2.9 s).
  // Values the server compresses (a view's stored rule, a long text) compress with lz4 where the
  // server has it (14 and later): making a view spent a tenth of its time in the default pglz.
  // The values read back the same, and a dump holds the values themselves. Both settings go in
  // one trip.
  Quiet("SET jit = off; SELECT set_config('default_toast_compression', 'lz4', false) FROM pg_settings "
        "WHERE name = 'default_toast_compression' AND 'lz4' = ANY (enumvals)");
}

namespace {

// The server's SQLSTATEs of a session it has ended or will not serve: the connection exceptions
// (class 08), an administrator's or the server's shutdown (57P01, 57P02) and a server not
// accepting sessions yet (57P03).
bool EndsSession(const std::string& state) {
  return state.rfind("08", 0) == 0 || state == "57P01" || state == "57P02" || state == "57P03";
}

// libpq's own message on one line: it spreads a lost session's explanation over several.
std::string OneLine(std::string_view text) {
  std::string out;
  bool blank = false;
  for (char c : text) {
    if (c == '\n' || c == '\t' || c == '\r' || c == ' ') {
      blank = true;
      continue;
    }
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

}  // namespace

bool PgEngine::SessionEnded(const std::string& state) {
  if (ended_ || EndsSession(state) || PQstatus(conn_) != CONNECTION_OK) return true;
  // A failure libpq made itself (no SQLSTATE) with its status still "ok": after a server that
  // went away at once its socket is dead, which only a read shows.
  return state.empty() && PQconsumeInput(conn_) == 0;
}

void PgEngine::Fail(PGresult* r, FailContext) {
  std::string state = Field(r, PG_DIAG_SQLSTATE);
  failedState_ = state;
  std::string text = Field(r, PG_DIAG_MESSAGE_PRIMARY);
  if (text.empty()) text = OneLine(PQerrorMessage(conn_));
  if (SessionEnded(state)) {
    // The session is gone, and its transaction with it: the connection reports itself closed
    // from now on, so that its owner opens a new one; the failed statement is not sent again.
    ended_ = true;
    level_ = 0;
    guardDepth_ = 0;
    doomed_.reset();
    units_.clear();
    Raise(com::E_FAIL, "[DBNETLIB][ConnectionWrite (send()).]General network error. " + text);
  }
  std::string table = Field(r, PG_DIAG_TABLE_NAME), constraint = Field(r, PG_DIAG_CONSTRAINT_NAME);
  if (state == "23505")
    Raise(DB_E_INTEGRITYVIOLATION, "Violation of UNIQUE KEY constraint '" + constraint +
                                       "'. Cannot insert duplicate key in object 'dbo." + table + "'.");
  if (state.rfind("23", 0) == 0) Raise(DB_E_INTEGRITYVIOLATION, text);
  if (state == "42501") Raise(DB_SEC_E_PERMISSIONDENIED, text);
  if (state == "42P01") Raise(DB_E_NOTABLE, text);
  // Dropping an index, function or column that is not there: the one not-found kind.
  if (dropping_ && (state == "42704" || state == "42883" || state == "42703")) RaiseNotFound(text, kSource);
  if (state == "57014" || state == "55P03") Raise(DB_E_ABORTLIMITREACHED, "Timeout expired");
  if (state.rfind("22", 0) == 0) Raise(DB_E_CANTCONVERTVALUE, text);
  Raise(DB_E_ERRORSINCOMMAND, text);
}

namespace {

// The parameters' texts as libpq takes them (Null as a null pointer), one after the other in one
// buffer, each ended by a NUL.
struct ParamTexts {
  explicit ParamTexts(std::span<const Variant> params) {
    if (params.empty()) return;
    constexpr std::size_t null = static_cast<std::size_t>(-1);
    // Where each text starts, known only once the buffer stops moving.
    std::size_t few[16];
    std::vector<std::size_t> many(params.size() > std::size(few) ? params.size() : 0);
    std::size_t* starts = many.empty() ? few : many.data();
    texts.reserve(24 * params.size());
    for (std::size_t i = 0; i < params.size(); ++i) {
      const std::size_t start = texts.size();
      starts[i] = AppendPgParamText(params[i], texts) ? start : null;
      if (starts[i] != null) texts += '\0';
    }
    values.resize(params.size());
    for (std::size_t i = 0; i < params.size(); ++i) values[i] = starts[i] == null ? nullptr : texts.data() + starts[i];
  }
  ParamTexts(const ParamTexts&) = delete;
  ParamTexts& operator=(const ParamTexts&) = delete;
  int count() const { return static_cast<int>(values.size()); }
  std::string texts;
  std::vector<const char*> values;
};

}  // namespace

namespace {

// The results of the command being processed, up to its end: rows go to `rows` one by one (and
// are released), the last result is answered (an error, or the end of the rows).
PGresult* DrainCommand(PGconn* conn, PgRowStream* rows) {
  Result last;
  while (PGresult* r = PQgetResult(conn)) {
    if (PQresultStatus(r) == PGRES_SINGLE_TUPLE && rows) {
      Result row(r);
      rows->Add(r);
      continue;
    }
    last.reset(r);
  }
  if (last && rows && PQresultStatus(last.get()) == PGRES_TUPLES_OK) rows->Add(last.get());
  return last.release();
}

// Whether a plain DML statement gives rows: a query, or a change with RETURNING.
bool GivesRows(std::string_view sql) {
  auto b = sql.find_first_not_of(" \t\r\n(");
  if (b == std::string_view::npos) return false;
  sql.remove_prefix(b);
  return (sql.size() >= 6 && com::EqualsNoCase(sql.substr(0, 6), "SELECT")) || MentionsWordNoCase(sql, "RETURNING");
}

// The server's refusal of a prepared statement that runs unnamed: its kept plan's result
// columns no longer fit (a table of `SELECT *` gained a column: 0A000), or the session no
// longer holds it (26000).
bool PlanRefused(const PGresult* r) {
  const std::string state = Field(r, PG_DIAG_SQLSTATE);
  return state == "0A000" || state == "26000";
}

}  // namespace

PGresult* PgEngine::Exec(std::string_view sql, std::span<const Variant> params, FailContext ctx, PgRowStream* rows) {
  ForgetIdentity();
  ReleaseGuard();
  DropUnused();
  ParamTexts p(params);
  std::string text(sql);
  // Outside a transaction a prepared statement the server refuses runs again unnamed; inside one
  // (a unit without its guard) that refusal would end the transaction, and only a statement
  // giving rows can meet it (its plan's columns changed), so those stay unnamed there.
  const bool idle = PQtransactionStatus(conn_) == PQTRANS_IDLE;
  PgPreparedStatements::Use use = prepared_.For(text, !defining_ && (idle || !GivesRows(text)));
  if (use.prepare) {
    Result parsed(PQprepare(conn_, use.name.c_str(), text.c_str(), p.count(), nullptr));
    if (PQresultStatus(parsed.get()) != PGRES_COMMAND_OK) Fail(parsed.get(), ctx);
    prepared_.Prepared(text, use.name);
  }
  const bool named = !use.name.empty();
  PGresult* r = nullptr;
  if (!rows) {
    r = named ? PQexecPrepared(conn_, use.name.c_str(), p.count(), p.values.data(), nullptr, nullptr, 0)
              : PQexecParams(conn_, text.c_str(), p.count(), nullptr, p.values.data(), nullptr, nullptr, 0);
  } else if ((named ? PQsendQueryPrepared(conn_, use.name.c_str(), p.count(), p.values.data(), nullptr, nullptr, 0)
                    : PQsendQueryParams(conn_, text.c_str(), p.count(), nullptr, p.values.data(), nullptr, nullptr, 0)) == 1) {
    PQsetSingleRowMode(conn_);
    r = DrainCommand(conn_, rows);
  }
  if (!r) r = PQmakeEmptyPGresult(conn_, PGRES_FATAL_ERROR);
  auto st = PQresultStatus(r);
  if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
    Result owned(r);
    if (named && PlanRefused(r) && PQtransactionStatus(conn_) == PQTRANS_IDLE && !Lost()) {
      prepared_.Forget(text);
      return Exec(sql, params, ctx, rows);  // unnamed now
    }
    Fail(r, ctx);
  }
  return r;
}

void PgEngine::DropUnused() {
  if (prepared_.DroppedCount() < PgPreparedStatements::kDeallocateBatch || PQtransactionStatus(conn_) != PQTRANS_IDLE)
    return;
  std::string sql;
  for (const std::string& name : prepared_.TakeDropped()) sql += "DEALLOCATE " + name + ";";
  PQclear(PQexec(conn_, sql.c_str()));  // a name the server no longer holds is no failure
}

namespace {

// Statements that manage the caller's own savepoints: a guard around one would release what it
// made.
bool IsTransactionControl(std::string_view sql) {
  auto b = sql.find_first_not_of(" \t\r\n(");
  if (b == std::string_view::npos) return false;
  sql.remove_prefix(b);
  for (std::string_view w : {"SAVEPOINT", "RELEASE", "ROLLBACK", "COMMIT", "BEGIN", "START", "END", "ABORT"})
    if (sql.size() >= w.size() && com::EqualsNoCase(sql.substr(0, w.size()), w) &&
        (sql.size() == w.size() || !std::isalnum(static_cast<unsigned char>(sql[w.size()]))))
      return true;
  return false;
}

}  // namespace

bool PgEngine::UndoTo(const char* savepoint) {
  guardDepth_ = 0;
  std::string name(savepoint);
  Result back(PQexec(conn_, ("ROLLBACK TO SAVEPOINT " + name).c_str()));
  if (PQresultStatus(back.get()) == PGRES_COMMAND_OK) {
    PQclear(PQexec(conn_, ("RELEASE SAVEPOINT " + name).c_str()));
    return true;
  }
  // The savepoint could not be returned to: the server's transaction can only roll back now,
  // so its commit must say so rather than end it silently.
  if (level_ > 0 && !doomed_)
    doomed_ = "the server could not undo a failed statement (" + Field(back.get(), PG_DIAG_MESSAGE_PRIMARY) + ")";
  return false;
}

void PgEngine::UndoStatement() {
  const int depth = guardDepth_;
  if (depth == 0) return;
  const bool back = UndoTo(depth > 1 ? "bv_statement_inner" : "bv_statement");
  guardDepth_ = back ? depth - 1 : 0;
}

void PgEngine::ReleaseGuard() {
  if (guardDepth_ == 0) return;
  guardDepth_ = 0;
  if (PQtransactionStatus(conn_) != PQTRANS_INTRANS) return;
  Result r(PQexec(conn_, "RELEASE SAVEPOINT bv_statement"));
  if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) Fail(r.get(), FailContext::Statement);
}

namespace {

// The session's names of the guard's statements: the first level's savepoint, a level inside
// it, and the release of the first with every level inside.
constexpr const char* kGuardSavepoint = "bv_guard_savepoint";
constexpr const char* kGuardInner = "bv_guard_inner";
constexpr const char* kGuardRelease = "bv_guard_release";

// The identity query as the translator writes SELECT @@IDENTITY.
const std::string& IdentityQuery() {
  static const std::string text = sql::Translate("SELECT @@IDENTITY", sql::Dialect::TSql, sql::Target::PostgreSQL);
  return text;
}

bool IsInsert(std::string_view sql) {
  auto b = sql.find_first_not_of(" \t\r\n(");
  if (b == std::string_view::npos) return false;
  sql.remove_prefix(b);
  return sql.size() > 6 && com::EqualsNoCase(sql.substr(0, 6), "INSERT") &&
         !std::isalnum(static_cast<unsigned char>(sql[6])) && sql[6] != '_';
}

}  // namespace

void PgEngine::ForgetIdentity() {
  if (identityAhead_) {
    PQclear(identityAhead_);
    if (identityUnread_.size() >= kIdentityUnreadKept) identityUnread_.clear();
    identityUnread_.insert(identityInsert_);
  }
  identityAhead_ = nullptr;
  identityNotRead_ = false;
}

PGresult* PgEngine::TakeIdentity(std::string_view sql, std::span<const Variant> params, PgRowStream* rows) {
  if (!identityAhead_ || !params.empty() || sql != IdentityQuery()) {
    if (identityNotRead_ && params.empty() && sql == IdentityQuery()) identityUnread_.erase(identityInsert_);
    ForgetIdentity();
    return nullptr;
  }
  PGresult* r = identityAhead_;
  identityAhead_ = nullptr;
  if (rows) rows->Add(r);
  return r;
}

PGresult* PgEngine::Pipelined(std::string_view sql, std::span<const Variant> params, FailContext ctx,
                              PgRowStream* rows) {
  ForgetIdentity();
  ParamTexts p(params);
  std::string text(sql);
  // After an insert the session's identity is read in the same trip, inside the statement's
  // savepoint, for the SELECT @@IDENTITY that as a rule follows (the maintenance database has
  // no support schema).
  const bool insert = IsInsert(sql);
  const std::size_t insertText = insert ? std::hash<std::string_view>{}(sql) : 0;
  const bool identity = !identityAheadBroken_ && insert && std::string_view(PQdb(conn_)) != "postgres" &&
                        !identityUnread_.contains(insertText);
  // Under the guard a prepared statement the server refuses is undone and runs again unnamed.
  const PgPreparedStatements::Use use = prepared_.For(text, !defining_);
  const PgPreparedStatements::Use identityUse = identity ? prepared_.For(IdentityQuery()) : PgPreparedStatements::Use{};
  // The commands of the trip in order, each one's place among the results (none: not sent). The
  // statement's savepoint is left open (guardDepth_): the first level, one inside the open ones,
  // or, once kGuardDepth are open, the first again after releasing them all.
  constexpr std::size_t none = static_cast<std::size_t>(-1);
  std::size_t count = 0;
  const bool prepareGuard = !guardPrepared_;
  const std::size_t guardParse = prepareGuard ? count : none;
  if (prepareGuard) count += 3;
  const bool fold = guardDepth_ >= kGuardDepth;
  const std::size_t release = fold ? count++ : none;
  const bool first = fold || guardDepth_ == 0;
  const std::size_t savepoint = count++;
  const std::size_t parse = use.prepare ? count++ : none;
  const std::size_t statement = count++;
  const std::size_t identityParse = identityUse.prepare ? count++ : none;
  const std::size_t identityRead = identity ? count++ : none;
  auto send = [&](const PgPreparedStatements::Use& u, const std::string& query, const ParamTexts& values) {
    return (u.name.empty() ? PQsendQueryParams(conn_, query.c_str(), values.count(), nullptr, values.values.data(), nullptr, nullptr, 0)
                           : PQsendQueryPrepared(conn_, u.name.c_str(), values.count(), values.values.data(), nullptr, nullptr, 0)) == 1;
  };
  auto sendGuard = [&](const char* name) { return PQsendQueryPrepared(conn_, name, 0, nullptr, nullptr, nullptr, 0) == 1; };
  const ParamTexts noValues(std::span<const Variant>{});
  if (PQenterPipelineMode(conn_) != 1) return nullptr;
  bool sent = (!prepareGuard || (PQsendPrepare(conn_, kGuardSavepoint, "SAVEPOINT bv_statement", 0, nullptr) == 1 &&
                                  PQsendPrepare(conn_, kGuardInner, "SAVEPOINT bv_statement_inner", 0, nullptr) == 1 &&
                                  PQsendPrepare(conn_, kGuardRelease, "RELEASE SAVEPOINT bv_statement", 0, nullptr) == 1)) &&
              (!fold || sendGuard(kGuardRelease)) && sendGuard(first ? kGuardSavepoint : kGuardInner) &&
              (!use.prepare || PQsendPrepare(conn_, use.name.c_str(), text.c_str(), p.count(), nullptr) == 1) &&
              send(use, text, p) &&
              (!identityUse.prepare ||
               PQsendPrepare(conn_, identityUse.name.c_str(), IdentityQuery().c_str(), 0, nullptr) == 1) &&
              (!identity || send(identityUse, IdentityQuery(), noValues)) && PQpipelineSync(conn_) == 1;
  // Each command's result, then the sync; a command that never ran answers PIPELINE_ABORTED.
  Result results[10];
  bool synced = false;
  bool streamed = false;  // rows of the statement reached `rows`
  if (sent) {
    for (std::size_t i = 0; i < count; ++i) {
      if (i == statement && rows) {
        // The statement's rows one by one, each released once read.
        PQsetSingleRowMode(conn_);
        results[i].reset(DrainCommand(conn_, rows));
        streamed = results[i] && PQresultStatus(results[i].get()) == PGRES_TUPLES_OK;
      } else {
        results[i].reset(DrainCommand(conn_, nullptr));
      }
      if (!results[i]) break;
    }
    Result sync(PQgetResult(conn_));
    synced = sync && PQresultStatus(sync.get()) == PGRES_PIPELINE_SYNC;
  }
  PQexitPipelineMode(conn_);
  auto ok = [](const Result& r) {
    auto st = PQresultStatus(r.get());
    return st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
  };
  // A Parse the server took holds its name from now on, whatever came after it.
  if (prepareGuard && std::all_of(results + guardParse, results + guardParse + 3, [&](const Result& r) { return r && ok(r); }))
    guardPrepared_ = true;
  if (parse != none && results[parse] && ok(results[parse])) prepared_.Prepared(text, use.name);
  if (identityParse != none && results[identityParse] && ok(results[identityParse]))
    prepared_.Prepared(IdentityQuery(), identityUse.name);
  // The levels the server holds open now.
  if (fold && results[release] && ok(results[release])) guardDepth_ = 0;
  const bool guarded = results[savepoint] && ok(results[savepoint]);
  if (guarded) ++guardDepth_;
  if (!synced) {
    // The session failed under the pipeline: report it as any statement's failure would, with
    // the first error the server sent (the commands after it only answer that they never ran).
    Result failed(PQmakeEmptyPGresult(conn_, PGRES_FATAL_ERROR));
    PGresult* firstError = failed.get();
    for (const Result& r : results) {
      if (r && PQresultStatus(r.get()) == PGRES_FATAL_ERROR) {
        firstError = r.get();
        break;
      }
    }
    Fail(firstError, ctx);
  }
  for (std::size_t i = 0; prepareGuard && i < 3; ++i)
    if (!ok(results[guardParse + i])) Fail(results[guardParse + i].get(), ctx);
  if (fold && !ok(results[release])) Fail(results[release].get(), ctx);
  if (!guarded) Fail(results[savepoint].get(), ctx);
  if (parse != none && !ok(results[parse])) {
    if (!Lost()) UndoStatement();
    Fail(results[parse].get(), ctx);
  }
  if (!ok(results[statement])) {
    if (!Lost()) UndoStatement();
    if (!use.name.empty() && !streamed && !Lost() && PlanRefused(results[statement].get())) {
      prepared_.Forget(text);
      return Pipelined(sql, params, ctx, rows);  // unnamed now
    }
    Fail(results[statement].get(), ctx);
  }
  const bool identityFailed = (identityParse != none && !ok(results[identityParse])) ||
                              (identityRead != none && !ok(results[identityRead]));
  if (identityFailed) {
    // The statement ran, the identity query did not: both are undone and the statement runs
    // again on its own (its rows, had it given any, were already read: its failure stands).
    identityAheadBroken_ = true;
    if (!Lost()) UndoStatement();
    PGresult* why = (identityParse != none && !ok(results[identityParse])) ? results[identityParse].get()
                                                                            : results[identityRead].get();
    if (streamed || Lost()) Fail(why, ctx);
    return Pipelined(sql, params, ctx, rows);
  }
  if (identity) identityAhead_ = results[identityRead].release();
  identityInsert_ = insertText;
  identityNotRead_ = insert && !identity;
  return results[statement].release();
}

PGresult* PgEngine::Guarded(std::string_view sql, std::span<const Variant> params, FailContext ctx,
                            PgRowStream* rows) {
  // Inside a transaction one failed statement must undo only itself (PostgreSQL would
  // otherwise refuse every later statement of the transaction).
  if (PGresult* known = TakeIdentity(sql, params, rows)) return known;
  bool guard = level_ > 0 && PQtransactionStatus(conn_) == PQTRANS_INTRANS && !IsTransactionControl(sql);
  // The savepoint, the statement and its release go to the server together: one round trip.
  if (guard) {
    if (PGresult* r = Pipelined(sql, params, ctx, rows)) return r;
  }
  if (guard) Quiet("SAVEPOINT bv_statement");
  PGresult* r = nullptr;
  try {
    r = Exec(sql, params, ctx, rows);
  } catch (...) {
    if (guard && !Lost()) UndoTo("bv_statement");
    throw;
  }
  if (guard) {
    Result owned(r);
    Quiet("RELEASE SAVEPOINT bv_statement");
    owned.release();
  }
  return r;
}

std::int64_t PgEngine::Run(std::string_view sql, std::span<const Variant> params, ResultSet* rows, FailContext ctx) {
  std::string text(sql);
  // "?" marks are numbered here; text already numbered ($1, …) keeps its parameters.
  if (int marks = NumberMarks(text, 1); marks > 0)
    params = params.first(std::min<std::size_t>(params.size(), static_cast<std::size_t>(marks)));
  std::optional<PgRowStream> stream;
  if (rows) stream.emplace(*this, *rows);
  Result r(Guarded(text, params, ctx, stream ? &*stream : nullptr));
  if (stream) stream->Finish();
  const char* n = PQcmdTuples(r.get());
  return n && *n ? std::stoll(n) : 0;
}

namespace {

// The statement recording `entries` in tsql.declared_columns (a later one for a column replaces
// it), with its values in `values`.
std::string DeclarationsInsert(const std::vector<DeclaredEntry>& entries, std::vector<Variant>& values) {
  std::string sql = "INSERT INTO tsql.declared_columns (table_name, column_name, type, length) VALUES ";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::size_t b = values.size();
    sql += (i ? ", (" : "(") + ("$" + std::to_string(b + 1)) + ", $" + std::to_string(b + 2) + ", $" +
           std::to_string(b + 3) + ", $" + std::to_string(b + 4) + "::integer)";
    values.emplace_back(entries[i].table);
    values.emplace_back(entries[i].column);
    values.emplace_back(entries[i].decl.type);
    values.emplace_back(entries[i].decl.length);
  }
  return sql + " ON CONFLICT (table_name, column_name) DO UPDATE SET type = EXCLUDED.type, length = EXCLUDED.length";
}

}  // namespace

std::int64_t PgEngine::WithRemaking(std::string_view sql, std::span<const Variant> params, const std::string& remake,
                                    std::span<const Variant> remakeValues, FailContext ctx) {
  ForgetIdentity();
  ReleaseGuard();
  DropUnused();
  // Inside a transaction the two undo only themselves together (the guard's savepoint); outside
  // one the pipeline's sync makes them one transaction, as the server runs them.
  const bool guard = level_ > 0 && PQtransactionStatus(conn_) == PQTRANS_INTRANS;
  const std::string text(sql);
  const ParamTexts p(params), values(remakeValues);
  auto send = [&](const char* query, const ParamTexts& v) {
    return PQsendQueryParams(conn_, query, v.count(), nullptr, v.values.data(), nullptr, nullptr, 0) == 1;
  };
  const ParamTexts none(std::span<const Variant>{});
  if (PQenterPipelineMode(conn_) != 1) {
    // No pipeline on this session: one after the other, each under its own guard.
    Result r(Guarded(sql, params, ctx));
    Result(Guarded(remake, remakeValues, ctx));
    const char* n = PQcmdTuples(r.get());
    return n && *n ? std::stoll(n) : 0;
  }
  const bool sent = (!guard || send("SAVEPOINT bv_statement", none)) && send(text.c_str(), p) &&
                    send(remake.c_str(), values) && (!guard || send("RELEASE SAVEPOINT bv_statement", none)) &&
                    PQpipelineSync(conn_) == 1;
  const std::size_t commands = guard ? 4 : 2;
  std::vector<Result> results;
  for (std::size_t i = 0; sent && i < commands; ++i) {
    results.emplace_back(DrainCommand(conn_, nullptr));
    if (!results.back()) break;
  }
  bool synced = false;
  if (sent && results.size() == commands && results.back()) {
    Result sync(PQgetResult(conn_));
    synced = sync && PQresultStatus(sync.get()) == PGRES_PIPELINE_SYNC;
  }
  PQexitPipelineMode(conn_);
  // The first failure is the one reported (the commands after it answer only that they never ran).
  PGresult* failed = nullptr;
  for (const Result& r : results) {
    const auto st = PQresultStatus(r.get());
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
      failed = r.get();
      break;
    }
  }
  if (!synced && !failed) {
    Result lost(PQmakeEmptyPGresult(conn_, PGRES_FATAL_ERROR));
    Fail(lost.get(), ctx);
  }
  if (failed) {
    if (guard && !Lost()) UndoTo("bv_statement");
    Fail(failed, ctx);
  }
  const char* n = PQcmdTuples(results[guard ? 1 : 0].get());
  return n && *n ? std::stoll(n) : 0;
}

std::int64_t PgEngine::RunText(std::string_view text, std::span<const Variant> params, ResultSet* rows,
                               FailContext ctx) {
  if (!lastChange_.text.empty() && text == lastChange_.text) {
    // The change just run, again (a command's loop): its one step as the general path below runs it.
    const std::string sql = lastChange_.sql;  // a statement run inside this one may replace it
    std::optional<PgRowStream> stream;
    if (rows) stream.emplace(*this, *rows, nullptr);
    Result r(Guarded(sql, params.first(std::min(params.size(), lastChange_.marks)), ctx, stream ? &*stream : nullptr));
    if (stream) stream->Finish();
    const char* n = PQcmdTuples(r.get());
    return n && *n ? std::stoll(n) : 0;
  }
  auto steps = sql::TranslateSteps(text, sql::Dialect::TSql, sql::Target::PostgreSQL);
  dropping_ = IsDropText(text);
  struct Clear { bool& f; ~Clear() { f = false; } } clear{dropping_};
  // What the text defines, read from its words. Hooks alone (CREATE or DROP DATABASE, USE)
  // define nothing in this database: a database named "primary key" or "create" is no
  // definition. The maintenance database holds no support schema, so nothing there is declared
  // or indexed beside a definition, nor remade after it.
  const bool maintenance = std::string_view(PQdb(conn_)) == "postgres";
  std::size_t statements = std::count_if(steps.begin(), steps.end(), [](const sql::Step& s) { return !s.IsHook(); });
  const bool hooksOnly = statements == 0;
  const bool creates = !hooksOnly && !maintenance && MentionsWordNoCase(text, "CREATE"),
             alters = !hooksOnly && !maintenance && MentionsWordNoCase(text, "ALTER"),
             drops = !hooksOnly && MentionsWordNoCase(text, "DROP");
  // A definition and the provider's own statements after it are sent unnamed: a drop lets every
  // kept plan go anyway, so naming them would only add a Parse and a DEALLOCATE to each.
  defining_ = creates || alters || drops;
  struct ClearDefining { bool& f; ~ClearDefining() { f = false; } } clearDefining{defining_};
  // What follows the statements, known from the text alone. A drop through the support schema's
  // functions makes nothing compile again, and a column drop refreshes the table's bit values
  // itself.
  const bool selfServed = std::all_of(steps.begin(), steps.end(), [](const sql::Step& s) {
    return s.sql.starts_with("SELECT tsql.drop_object(") || s.sql.starts_with("SELECT tsql.drop_columns(");
  });
  // After any other definition the views set aside by an earlier drop are made again once they
  // compile (late binding, tsql.sql).
  const bool remakes = defining_ && !selfServed && !maintenance;
  // What the T-SQL declared and PostgreSQL does not keep (bit, tinyint, text lengths). The words
  // alone: a column `created` or a text 'Alternate' is no definition, and keeps the columns'
  // declarations this connection has read.
  std::vector<DeclaredEntry> declared;
  bool bitsKept = true, indexes = false;
  if (creates || alters) {
    declared = DeclarationsOf(text);
    // Columns added beside the others change the table's bit columns only when one is a bit.
    bitsKept = selfServed || (OnlyAddsToTables(text) && std::none_of(declared.begin(), declared.end(), [](const DeclaredEntry& e) {
                                return e.decl.type == "BIT";
                              }));
    indexes = MentionsNoCase(text, "INDEX") || MentionsNoCase(text, "UNIQUE") || MentionsNoCase(text, "PRIMARY");
  }
  // Declarations nothing below reads first go to the server with the views' remaking (a change
  // in WITH runs to its end whether or not the query reads it), and that with a lone statement
  // (an ALTER TABLE … ADD, say): one trip.
  const bool declareWithRemaking = remakes && bitsKept && !indexes;
  std::vector<Variant> remakeValues;
  std::string remake;
  if (remakes) {
    const std::string declare = declareWithRemaking && !declared.empty() ? DeclarationsInsert(declared, remakeValues) : "";
    remake = (declare.empty() ? "" : "WITH declared AS (" + declare + ") ") + "SELECT tsql.create_pending_views()";
  }
  const bool lone = statements == 1 && steps.size() == 1 && steps[0].condition.empty() && steps[0].plain.empty() &&
                    steps[0].into.empty() && !GivesRows(steps[0].sql);
  if (lone && declareWithRemaking) {
    std::string sql = steps[0].sql;
    const int marks = NumberMarks(sql, 1);
    const std::int64_t changed =
        WithRemaking(sql, params.first(std::min(params.size(), static_cast<std::size_t>(marks))), remake, remakeValues, ctx);
    ForgetDeclarations();
    if (drops) prepared_.ForgetAll();
    return changed;
  }
  // A lone change that defines nothing is kept for its next run: the same text translates and
  // numbers the same.
  lastChange_.text.clear();
  const bool keepChange = lone && !defining_ && steps[0].columns.empty() && IsPlainDml(steps[0].sql);
  // Several statements run as one unit, as on SQL Server's batch inside a transaction.
  bool unit = statements > 1;
  if (unit) Quiet(level_ > 0 ? "SAVEPOINT bv_batch" : "BEGIN");
  std::int64_t changed = 0;
  std::size_t used = 0;
  try {
    for (const auto& step : steps) {
      if (!step.condition.empty()) {
        // IF [NOT] EXISTS (…): the test is a query of its own; the step runs when it gives a row.
        Result test(Guarded(step.condition, {}, ctx));
        if (PQntuples(test.get()) == 0) {
          std::string skipped = step.sql;  // its parameters are passed over
          used += std::min(params.size() - used, static_cast<std::size_t>(NumberMarks(skipped, 1)));
          continue;
        }
      }
      if (step.IsHook()) {
        RunHook(step.hook, step.arguments, rows);
        continue;
      }
      std::string s = step.sql;
      int marks = NumberMarks(s, 1);
      std::size_t take = std::min(params.size() - used, static_cast<std::size_t>(marks));
      if (keepChange) lastChange_ = {std::string(text), s, static_cast<std::size_t>(marks)};
      std::vector<DataTypeEnum> bits;
      for (const sql::ColumnType& c : step.columns)
        bits.push_back(c.type == sql::ValueType::Boolean ? adBoolean : c.type == sql::ValueType::Byte ? adUnsignedTinyInt : adEmpty);
      std::optional<PgRowStream> stream;
      if (rows) stream.emplace(*this, *rows, bits.empty() ? nullptr : &bits);
      // A drop bound late is tried as the server takes it first (its usual case: nothing reads
      // what it drops), where a refusal undoes only itself.
      if (!step.plain.empty() && (!unit || level_ > 0)) {
        try {
          Result(Guarded(step.plain, {}, ctx));
          continue;
        } catch (const com::ComError&) {
          if (Lost() || (failedState_ != "2BP01" && failedState_ != "42809")) throw;
        }
      }
      Result r(Guarded(s, params.subspan(used, take), ctx, stream ? &*stream : nullptr));
      if (stream) stream->Finish();
      if (!step.into.empty()) DeclareCopy(step.into, step.query, params.subspan(used, take), ctx);
      used += take;
      const char* n = PQcmdTuples(r.get());
      if (n && *n) changed += std::stoll(n);
    }
  } catch (...) {
    if (unit && !Lost()) {
      if (level_ > 0) UndoTo("bv_batch");
      else PQclear(PQexec(conn_, "ROLLBACK"));
    }
    throw;
  }
  if (unit) Quiet(level_ > 0 ? "RELEASE SAVEPOINT bv_batch" : "COMMIT");
  if (creates || alters) {
    if (!declareWithRemaking) StoreDeclarations(declared, ctx);
    if (!bitsKept)
      for (const std::string& table : TablesDefinedBy(text)) SyncBitValues(table, ctx);
    ForgetDeclarations();
    // A new index (or key) on a text column gets its prefix index beside it (tsql.sql).
    if (indexes) Result(Guarded("SELECT tsql.add_prefix_indexes()", {}, ctx));
  }
  // Plans kept over what was dropped (or made again) are let go.
  if (drops) prepared_.ForgetAll();
  if (remakes) Result(Guarded(remake, remakeValues, ctx));
  return changed;
}

void PgEngine::RunUntranslated(std::string_view text) {
  if (text.find('\0') != std::string_view::npos)
    Raise(DB_E_ERRORSINCOMMAND, "The schema text holds a NUL character.");
  const std::string owned(text);
  // Several statements in one simple query: one unit outside a transaction, one savepoint inside.
  const bool guard = level_ > 0 && PQtransactionStatus(conn_) == PQTRANS_INTRANS;
  if (guard) Quiet("SAVEPOINT bv_statement");
  try {
    Quiet(owned.c_str());
  } catch (...) {
    if (guard && !Lost()) UndoTo("bv_statement");
    throw;
  }
  if (guard) Quiet("RELEASE SAVEPOINT bv_statement");
  prepared_.ForgetAll();
  ForgetDeclarations();
  Result(Guarded("SELECT tsql.create_pending_views()", {}, FailContext::Statement));
}

std::vector<std::string> PgEngine::PendingViews() {
  std::vector<std::string> out;
  if (std::string_view(PQdb(conn_)) == "postgres") return out;
  Result r(Guarded("SELECT nsp || '.' || view_name FROM tsql.pending_views ORDER BY seq", {}, FailContext::Statement));
  for (int i = 0; i < PQntuples(r.get()); ++i) out.emplace_back(PQgetvalue(r.get(), i, 0));
  return out;
}

void PgEngine::StoreDeclarations(const std::vector<DeclaredEntry>& entries, FailContext ctx) {
  if (entries.empty()) return;
  std::vector<Variant> values;
  const std::string sql = DeclarationsInsert(entries, values);
  Result r(Guarded(sql, values, ctx));
}

void PgEngine::SyncBitValues(const std::string& table, FailContext ctx) {
  if (std::string_view(PQdb(conn_)) == "postgres") return;  // the maintenance database has no support schema
  Variant name[] = {Variant(table)};
  Result r(Guarded("SELECT tsql.sync_bit_values($1)", name, ctx));
}

void PgEngine::DeclareCopy(const std::string& into, const std::string& query, std::span<const Variant> params,
                           FailContext ctx) {
  // The new table's name as the declarations key it: unquoted, without owner, lower case.
  std::string table;
  for (char c : into.substr(into.rfind('.') == std::string::npos ? 0 : into.rfind('.') + 1))
    if (c != '"') table += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Which catalog column each result column copies: the query as the server describes it.
  std::string text = query;
  NumberMarks(text, 1);
  // Inside a transaction (the caller's or a batch's) a failure must undo only itself.
  bool guard = PQtransactionStatus(conn_) == PQTRANS_INTRANS;
  if (guard) Quiet("SAVEPOINT bv_statement");
  Result prepared(PQprepare(conn_, "", text.c_str(), static_cast<int>(params.size()), nullptr));
  Result described(PQresultStatus(prepared.get()) == PGRES_COMMAND_OK ? PQdescribePrepared(conn_, "") : nullptr);
  bool ok = described && PQresultStatus(described.get()) == PGRES_COMMAND_OK;
  if (guard) {
    if (ok) Quiet("RELEASE SAVEPOINT bv_statement");
    else UndoTo("bv_statement");
  }
  if (!ok) return;  // the copy keeps PostgreSQL's types
  std::vector<DeclaredEntry> entries;
  for (int i = 0; i < PQnfields(described.get()); ++i) {
    Oid oid = PQftable(described.get(), i);
    int col = PQftablecol(described.get(), i);
    if (oid == InvalidOid || col <= 0) continue;
    const OriginColumn* origin = Origin(oid, col);
    if (!origin || !origin->declared) continue;
    entries.push_back(DeclaredEntry{table, PQfname(described.get(), i), *origin->declared});
  }
  StoreDeclarations(entries, ctx);
  SyncBitValues(table, ctx);
  ForgetDeclarations();
}

std::string PgEngine::TableQuery(std::string_view table) const { return "SELECT * FROM " + PgQuoteName(table); }

void PgEngine::LoadDeclarations(unsigned int tableOid) {
  Variant oid[] = {Variant(static_cast<long long>(tableOid))};
  Result r(Guarded("SELECT a.attnum, c.relname, a.attname, a.attidentity <> '', NOT a.attnotnull, d.type, d.length "
                   "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid LEFT JOIN tsql.declared_columns d "
                   "ON d.table_name = c.relname AND d.column_name = a.attname "
                   "WHERE c.oid = $1::oid AND a.attnum > 0 AND NOT a.attisdropped",
                   oid, FailContext::Statement));
  for (int i = 0; i < PQntuples(r.get()); ++i) {
    OriginColumn o;
    o.table = PQgetvalue(r.get(), i, 1);
    o.column = PQgetvalue(r.get(), i, 2);
    o.identity = PQgetvalue(r.get(), i, 3)[0] == 't';
    o.nullable = PQgetvalue(r.get(), i, 4)[0] == 't';
    if (!PQgetisnull(r.get(), i, 5)) o.declared = DeclaredColumn{PQgetvalue(r.get(), i, 5), std::atoi(PQgetvalue(r.get(), i, 6))};
    declared_[{tableOid, std::atoi(PQgetvalue(r.get(), i, 0))}] = std::move(o);
  }
  declaredLoaded_[tableOid] = true;
}

std::shared_ptr<const PgDescribed> PgEngine::Described(const pg_result* result, const std::vector<DataTypeEnum>* bits) {
  const auto width = static_cast<std::size_t>(PQnfields(result));
  const std::vector<DataTypeEnum> none;
  const std::vector<DataTypeEnum>& given = bits ? *bits : none;
  for (const auto& d : described_) {
    if (d->names.size() != width || d->bits != given) continue;
    bool same = true;
    for (std::size_t i = 0; i < width && same; ++i) {
      const int c = static_cast<int>(i);
      same = PQftable(result, c) == d->tables[i] && PQftablecol(result, c) == d->columns[i] &&
             PQftype(result, c) == d->typeOids[i] && PQfmod(result, c) == d->mods[i] && d->names[i] == PQfname(result, c);
    }
    if (same) return d;
  }
  return nullptr;
}

void PgEngine::KeepDescribed(std::shared_ptr<const PgDescribed> described) {
  if (described_.size() >= kDescribedKept) described_.pop_back();
  described_.insert(described_.begin(), std::move(described));
}

const OriginColumn* PgEngine::Origin(unsigned int tableOid, int column) {
  if (!declaredLoaded_.count(tableOid)) LoadDeclarations(tableOid);
  auto it = declared_.find({tableOid, column});
  return it == declared_.end() ? nullptr : &it->second;
}

std::string PgEngine::QuoteName(std::string_view name) const {
  std::string out = "\"";
  for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

std::vector<std::string> PgEngine::KeyColumns(const std::string& table) {
  Variant name[] = {Variant(table)};
  Result r(Guarded("SELECT a.attname FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid "
                   "AND a.attnum = ANY (i.indkey::int2[]) WHERE i.indrelid = to_regclass(quote_ident($1)) "
                   "AND i.indisprimary ORDER BY array_position(i.indkey::int2[], a.attnum)",
                   name, FailContext::Statement));
  std::vector<std::string> out;
  for (int i = 0; i < PQntuples(r.get()); ++i) out.emplace_back(PQgetvalue(r.get(), i, 0));
  return out;
}

std::string PgEngine::SameAs(std::string_view quotedColumn) const {
  return std::string(quotedColumn) + " IS NOT DISTINCT FROM ?";
}

std::string PgEngine::OneRowOf(const std::string& table, const std::string& where) const {
  return " WHERE ctid = (SELECT ctid FROM " + QuoteName(table) + " WHERE " + where + " LIMIT 1)";
}

void PgEngine::InsertReadBack(const std::string& insert, std::span<const Variant> params, const std::string&,
                              const std::string& select, ResultSet& back) {
  Run(insert + " RETURNING " + select, params, &back, FailContext::RecordsetUpdate);
}

void PgEngine::BeginUnit() {
  bool own = level_ == 0 && units_.empty();
  Quiet(own ? "BEGIN" : "SAVEPOINT bv_recordset");
  units_.push_back(own);
}

void PgEngine::EndUnit(bool commit) {
  bool own = !units_.empty() && units_.back();
  if (!units_.empty()) units_.pop_back();
  if (own) {
    Quiet(commit ? "COMMIT" : "ROLLBACK");
  } else if (commit) {
    Quiet("RELEASE SAVEPOINT bv_recordset");
  } else {
    Quiet("ROLLBACK TO SAVEPOINT bv_recordset");
    Quiet("RELEASE SAVEPOINT bv_recordset");
  }
  if (!commit) RestoreTimeoutAfterRollback();
}

// Level 1 is the server's transaction, deeper levels savepoints: an inner rollback undoes only
// its own level, an inner commit only folds it into the one around it.
std::string PgEngine::LevelSavepoint(std::int32_t level) { return "bv_level_" + std::to_string(level); }

std::int32_t PgEngine::Begin() {
  if (level_ == 0) Quiet("BEGIN");
  else Quiet(("SAVEPOINT " + LevelSavepoint(level_ + 1)).c_str());
  return ++level_;
}

void PgEngine::Commit() {
  if (level_ == 0) Raise(XACT_E_NOTRANSACTION, "The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.");
  if (level_ > 1) {
    Quiet(("RELEASE SAVEPOINT " + LevelSavepoint(level_)).c_str());
    --level_;
    return;
  }
  level_ = 0;
  std::optional<std::string> reason = std::move(doomed_);
  doomed_.reset();
  // A transaction the server has aborted answers COMMIT with a rollback and no error.
  if (!reason && PQtransactionStatus(conn_) == PQTRANS_INERROR) reason = "the server aborted the transaction";
  guardDepth_ = 0;  // the commit or the rollback ends the statements' levels with the transaction
  if (reason) {
    PQclear(PQexec(conn_, "ROLLBACK"));
    RestoreTimeoutAfterRollback();
    Raise(com::E_FAIL, "The transaction was rolled back because an earlier step failed: " + *reason);
  }
  Quiet("COMMIT");
  if (units_.empty()) timeoutInTransaction_ = false;
}

void PgEngine::Rollback() {
  if (level_ == 0)
    Raise(XACT_E_NOTRANSACTION, "The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.");
  if (level_ > 1) {
    std::string name = LevelSavepoint(level_);
    Quiet(("ROLLBACK TO SAVEPOINT " + name).c_str());
    Quiet(("RELEASE SAVEPOINT " + name).c_str());
    --level_;
    RestoreTimeoutAfterRollback();
    return;
  }
  level_ = 0;
  doomed_.reset();
  guardDepth_ = 0;
  Quiet("ROLLBACK");
  RestoreTimeoutAfterRollback();
}

bool PgEngine::Lost() const { return ended_ || (conn_ && PQstatus(conn_) == CONNECTION_BAD); }

void PgEngine::SetBusyTimeout(int ms) {
  if (ms == timeoutMs_) return;
  Variant v[] = {Variant(std::to_string(std::max(ms, 0)))};
  Result r(Guarded("SELECT set_config('statement_timeout', $1, false)", v, FailContext::Statement));
  timeoutMs_ = ms;
  if (level_ > 0 || !units_.empty()) timeoutInTransaction_ = true;
}

// A setting made inside a transaction is undone with it; the time-out the caller asked for
// must outlive the rollback.
void PgEngine::RestoreTimeoutAfterRollback() {
  if (!timeoutInTransaction_ || Lost()) return;
  if (level_ == 0 && units_.empty()) timeoutInTransaction_ = false;
  const int wanted = timeoutMs_;
  timeoutMs_ = -1;
  if (wanted >= 0) SetBusyTimeout(wanted);
}

}  // namespace ado::detail
