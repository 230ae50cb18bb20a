// The SQL Server provider's engine: one libpq connection to a PostgreSQL database. T-SQL text
// goes through the SQL layer's translator; its provider hooks (catalog reads, CREATE DATABASE,
// system procedures) are answered here from PostgreSQL's catalogs. The storage mapping reads
// citext as text, numeric(19,4) as Currency, timestamp(3) as Date, and the smallint columns the
// T-SQL declared as bit as Booleans, from the declarations the provider records. Transactions
// nest as savepoints.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine.h"
#include "pg_connect.h"
#include "pg_prepared.h"

struct pg_conn;
struct pg_result;

namespace ado::detail {

// A column as the T-SQL declared it, kept by the provider beside the table.
struct DeclaredColumn {
  std::string type;  // upper case: "BIT", "VARCHAR", "MONEY", …
  std::int32_t length = 0;
};

// A column's declaration as recorded for a table.
struct DeclaredEntry {
  std::string table, column;
  DeclaredColumn decl;
};

// A result column's origin in the catalog, with its declaration when the provider has one.
struct OriginColumn {
  std::string table, column;
  bool identity = false, nullable = true;
  std::optional<DeclaredColumn> declared;
};

class PgEngine;

// A wide result's columns as once described: what the server said of each column (origin
// table and column, type and modifier, name) and the smallint columns the T-SQL typed as bit or
// tinyint, with the columns that description gave (origins and declarations looked up), the
// types and scales the cells are read with, and the columns whose cells are converted after.
// A later result that the server describes alike takes them without the look-ups.
struct PgDescribed {
  std::vector<unsigned int> tables, typeOids;
  std::vector<int> columns, mods;
  std::vector<std::string> names;
  std::vector<DataTypeEnum> bits;
  std::vector<ColumnInfo> finished;
  std::vector<DataTypeEnum> readTypes;
  std::vector<int> scales;
  std::vector<std::pair<std::size_t, com::VARTYPE>> conversions;
};

// The rows of one statement read into a result set as they arrive (libpq's single-row mode), so
// the server's whole result is never held beside the cells: each row is converted and released.
// The columns are described from the first row without their origins, since looking those up
// needs the connection, which is busy until the last row; Finish adds them afterwards, retyping
// (and converting the cells of) the smallint columns declared bit or tinyint.
class PgRowStream {
 public:
  // `bits` (per result column, when given) names the smallint expression columns the T-SQL typed
  // as bit (adBoolean) or tinyint.
  PgRowStream(PgEngine& engine, ResultSet& out, const std::vector<DataTypeEnum>* bits = nullptr)
      : engine_(engine), out_(out), bits_(bits) {}
  // Every row of `result` (one in single-row mode, all of them otherwise).
  void Add(pg_result* result);
  // The columns' origins and declarations, once the connection is free again.
  void Finish();

 private:
  void Describe(pg_result* result);
  PgEngine& engine_;
  ResultSet& out_;
  const std::vector<DataTypeEnum>* bits_;
  bool described_ = false;
  std::shared_ptr<const PgDescribed> kept_;  // the description this result matched, if any
  std::vector<int> scales_;
  std::vector<DataTypeEnum> types_;
  std::vector<std::pair<unsigned int, int>> origins_;  // table oid and column number, per column
  std::vector<unsigned int> typeOids_;
  std::vector<int> mods_;
};

class PgEngine final : public Engine {
 public:
  // Connects and prepares the session; throws ComError 0x80004005 when the server cannot be
  // reached or refuses the login.
  explicit PgEngine(PgConnectOptions options);
  ~PgEngine() override;

  std::int64_t Run(std::string_view sql, std::span<const com::Variant> params, ResultSet* rows,
                   FailContext ctx = FailContext::Statement) override;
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

  // Nested levels are savepoints, as on the Jet provider; Begin answers the new level.
  std::int32_t Begin() override;
  void Commit() override;
  void Rollback() override;
  void SetBusyTimeout(int ms) override;
  // The server ended the session: a failed call found it gone (see SessionEnded).
  bool Lost() const override;
  std::vector<std::string> PendingViews() override;
  void RunUntranslated(std::string_view text) override;

  pg_conn* conn() const { return conn_; }
  const PgConnectOptions& options() const { return options_; }

  // The origin of a result column (table oid, column number); cached per connection.
  const OriginColumn* Origin(unsigned int tableOid, int column);
  void ForgetDeclarations() {
    declared_.clear();
    declaredLoaded_.clear();
    described_.clear();
  }
  // The kept description of a wide result the server describes as it describes `result` (with
  // the same `bits`), or null; Keep keeps one, the most recent first.
  std::shared_ptr<const PgDescribed> Described(const pg_result* result, const std::vector<DataTypeEnum>* bits);
  void KeepDescribed(std::shared_ptr<const PgDescribed> described);
  // Results of more columns than this have their description kept.
  static constexpr int kDescribedWidth = 8;

  // Runs one statement of the engine's own text; the result is the caller's to clear.
  // With `rows`, the rows are read into it as they arrive and the result answered is the last,
  // without rows.
  pg_result* Exec(std::string_view sql, std::span<const com::Variant> params, FailContext ctx,
                  PgRowStream* rows = nullptr);
  [[noreturn]] void Fail(pg_result* result, FailContext ctx);
  // Exec inside a savepoint while a transaction is open, so that its failure undoes only
  // itself; every statement the provider sends on a caller's behalf goes through it.
  pg_result* Guarded(std::string_view sql, std::span<const com::Variant> params, FailContext ctx,
                     PgRowStream* rows = nullptr);
  // The guard's savepoint, the statement and the release in one pipeline; null when libpq
  // could not enter pipeline mode (the caller then sends them one by one).
  pg_result* Pipelined(std::string_view sql, std::span<const com::Variant> params, FailContext ctx,
                       PgRowStream* rows = nullptr);

 private:
  void Setup();
  void RunHook(const std::string& hook, const std::vector<std::string>& args, ResultSet* rows);
  void Catalog(const std::string& statement, ResultSet* rows);
  void Quiet(const char* sql);
  // Whether the failure with SQLSTATE `state` (empty when libpq made it) means the server has
  // ended the session, or the session could not reach it any more.
  bool SessionEnded(const std::string& state);
  // Back to `savepoint` after a failed statement; dooms the transaction when that fails, and
  // answers whether it went back. The statements' open guard levels (see guardDepth_) are inside
  // any other savepoint, so they go with it.
  bool UndoTo(const char* savepoint);
  // Back to the savepoint of the statement just run under the guard, its level closed.
  void UndoStatement();
  // The statements' open guard levels folded into the transaction (one trip), before a
  // statement that does not run under the guard.
  void ReleaseGuard();
  static std::string LevelSavepoint(std::int32_t level);
  void RestoreTimeoutAfterRollback();
  void LoadDeclarations(unsigned int tableOid);
  // Records declarations in tsql.declared_columns (a later one for a column replaces it).
  void StoreDeclarations(const std::vector<DeclaredEntry>& entries, FailContext ctx);
  // A lone definition and the statement remaking the views waiting for it (`remake`) in one
  // trip; answers the rows the definition changed.
  std::int64_t WithRemaking(std::string_view sql, std::span<const com::Variant> params, const std::string& remake,
                            std::span<const com::Variant> remakeValues, FailContext ctx);
  // SELECT … INTO: the new table's columns get the declarations of the columns they copy.
  void DeclareCopy(const std::string& into, const std::string& query, std::span<const com::Variant> params,
                   FailContext ctx);

 public:
  // Keeps a table's bit columns at 0/1 after its definition changed (tsql.sync_bit_values).
  void SyncBitValues(const std::string& table, FailContext ctx);

 private:

  // The answer of the session's identity query (SELECT @@IDENTITY), read in the pipeline of the
  // INSERT just run: the query asked next is answered with it, without a trip to the server;
  // any other statement forgets it.
  pg_result* identityAhead_ = nullptr;
  bool identityAheadBroken_ = false;  // the query failed once beside an insert: asked on its own
  void ForgetIdentity();
  // Insert texts (their hashes) whose identity read ahead went unasked: a loop of inserts that
  // never asks is not made to run the identity query with each row. The text's identity is read
  // ahead again once the query follows one of its inserts.
  static constexpr std::size_t kIdentityUnreadKept = 4096;
  std::unordered_set<std::size_t> identityUnread_;
  std::size_t identityInsert_ = 0;   // the text of the insert just run
  bool identityNotRead_ = false;     // that insert ran without its identity read ahead
  // The guard's savepoint and its release are held prepared on the session (as kGuardSavepoint
  // and kGuardRelease) once the server took them: a statement in a transaction then binds and
  // runs them without their Parse (a tenth of a short insert's time on the server).
  bool guardPrepared_ = false;
  // A statement's savepoint is not released after it: the next statement's savepoint nests inside
  // it, so each statement's trip holds two commands instead of three, and one release every
  // kGuardDepth statements folds the levels into the transaction. A failed statement goes back
  // to its own level only. The levels are the innermost savepoints: anything else that runs in
  // the transaction releases them first (Quiet in the same trip), and a rollback to an older
  // savepoint or of the transaction ends them.
  static constexpr int kGuardDepth = 16;
  int guardDepth_ = 0;
  // The last lone change RunText ran (no definition, no rows, one step): its text, the statement
  // it became with its marks numbered, and how many marks. Run again, it skips the translation.
  struct LastChange {
    std::string text, sql;
    std::size_t marks = 0;
  } lastChange_;
  // The statements kept prepared on this session, and the deallocation of those it let go (when
  // no transaction is open).
  PgPreparedStatements prepared_;
  void DropUnused();
  // Whether `sql` is the identity query, and answered ahead (the result is then the caller's).
  pg_result* TakeIdentity(std::string_view sql, std::span<const com::Variant> params, PgRowStream* rows);

  PgConnectOptions options_;
  pg_conn* conn_ = nullptr;
  bool dropping_ = false;
  bool defining_ = false;  // the text being run creates, alters or drops: nothing is prepared for it
  std::string failedState_;  // the SQLSTATE of the last statement the server refused  // the text being run drops an object: what is missing is not found
  bool ended_ = false;  // a failure showed the session gone, whatever libpq's status says
  int timeoutMs_ = -1;
  bool timeoutInTransaction_ = false;  // set since the last transaction ended: a rollback undoes it
  std::map<std::pair<unsigned int, int>, OriginColumn> declared_;
  std::vector<bool> units_;  // per open unit: it began a transaction of its own
  std::map<unsigned int, bool> declaredLoaded_;
  // Wide results' descriptions (a donor's row of 191 columns was described, its origins looked
  // up and its names copied on every read), let go with the declarations.
  static constexpr std::size_t kDescribedKept = 8;
  std::vector<std::shared_ptr<const PgDescribed>> described_;
};

// Rows of a whole `result` into `out` with the storage mapping (a PgRowStream given it at once);
// `bits` as for PgRowStream.
void ReadPgRows(PgEngine& engine, pg_result* result, ResultSet& out, const std::vector<DataTypeEnum>* bits = nullptr);
// A parameter's text for the server (C locale; dates "yyyy-mm-dd hh:mm:ss.fff"); nullopt for Null.
std::optional<std::string> PgParamText(const com::Variant& v);
// The same text appended to `out`; false (nothing appended) for Null.
bool AppendPgParamText(const com::Variant& v, std::string& out);
// Whether `word` occurs in `text`, without regard to case.
bool MentionsNoCase(std::string_view text, std::string_view word);
// `word` in `text` as a word of its own: no letter, digit or underscore either side.
bool MentionsWordNoCase(std::string_view text, std::string_view word);
// `"name"` in lower case, as the translator spells the T-SQL names.
std::string PgQuoteName(std::string_view name);
// "?" marks outside quotes numbered $first, $first+1, …; answers how many there were.
int NumberMarks(std::string& sql, int first);
// The declarations a T-SQL CREATE TABLE or ALTER TABLE … ADD makes: (table, column, type).
std::vector<DeclaredEntry> DeclarationsOf(std::string_view tsql);
// The tables a T-SQL text creates or alters (lower case, without owner), in order.
std::vector<std::string> TablesDefinedBy(std::string_view tsql);
// Whether every statement of the T-SQL text is an ALTER TABLE … ADD, which leaves the columns
// the table had as they were.
bool OnlyAddsToTables(std::string_view tsql);
// Backup and restore of a database with pg_dump/pg_restore (argument vectors, no shell).
void PgBackup(const PgConnectOptions& options, const std::string& database, const std::string& file);
void PgRestore(const PgConnectOptions& options, const std::string& database, const std::string& file);

}  // namespace ado::detail
