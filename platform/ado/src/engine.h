// The Jet provider's engine: one SQLite connection to a database file, with the storage
// mapping (Booleans -1/0, dates as OLE day numbers, money as REAL of 4 decimals), the Jet
// function family, nested transactions as savepoints, and SQLite failures turned into the
// provider's HRESULTs. Connection, Recordset, Command and the catalog sit on top of it; it
// never sees automation objects.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <list>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ado/constants.h"
#include "com/error.h"
#include "com/variant.h"
#include "cells.h"

struct sqlite3;
struct sqlite3_stmt;

namespace ado::detail {

class Presence;
struct EngineText;

// What the record set needs to know of one result column.
struct ColumnInfo {
  std::string name;
  DataTypeEnum type = adVariant;
  std::int32_t definedSize = 0;
  std::string table;   // origin table, empty for an expression
  std::string origin;  // origin column
  bool autoIncrement = false;
  bool nullable = true;
  bool typed = false;  // the type came from a declaration, not from the values
};

// Rows of a statement, read to the end: cells row by row.
struct ResultSet {
  std::vector<ColumnInfo> columns;
  Cells cells;
  std::size_t rows = 0;
};

struct OpenOptions {
  std::string path;
  std::string password;
  bool exclusive = false;
  bool readOnly = false;
  std::string computerName;
  int busyTimeoutMs = 30000;
  // The connection's page cache ("Jet OLEDB:Max Buffer Size"), taken only as pages are read.
  int cacheKb = 65536;
};

// Where a failure happened: the provider reports a duplicate key differently for an
// executed statement and for a record set's update.
enum class FailContext { Statement, RecordsetUpdate };

// A prepared statement that finalises itself.
class Statement {
 public:
  Statement() = default;
  Statement(sqlite3_stmt* s) : s_(s) {}
  Statement(Statement&& o) noexcept : s_(o.s_) { o.s_ = nullptr; }
  Statement& operator=(Statement&& o) noexcept;
  ~Statement();
  sqlite3_stmt* get() const { return s_; }
  explicit operator bool() const { return s_ != nullptr; }
 private:
  sqlite3_stmt* s_ = nullptr;
};

// The rows of one query read a block at a time, its statement kept open between blocks (a
// forward-only read): a large result never sits in memory whole.
class RowStream {
 public:
  virtual ~RowStream();
  // The next rows, at most `max`, into `block` (its columns the query's; a column typed from its
  // values takes the type of the first value read so far). False when none were left.
  virtual bool Next(ResultSet& block, std::size_t max) = 0;
  // The number of rows of the whole result, counted by the engine.
  virtual std::int64_t Count() = 0;
};

// What the ADO objects ask of a provider's engine. Statement text arrives in the provider's
// dialect (Jet or T-SQL) through RunText; Run takes the engine's own text.
class Engine {
 public:
  Engine() = default;
  virtual ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Runs every statement of `sql` (engine dialect) with `params` bound by position to the
  // first statement that has parameters. Rows of the last statement that returns any are
  // read into `rows` when it is given. Answers the rows changed by the statements.
  virtual std::int64_t Run(std::string_view sql, std::span<const com::Variant> params, ResultSet* rows,
                           FailContext ctx = FailContext::Statement) = 0;
  // The same for text in the provider's dialect.
  virtual std::int64_t RunText(std::string_view text, std::span<const com::Variant> params, ResultSet* rows,
                               FailContext ctx = FailContext::Statement) = 0;
  // "SELECT * FROM <table>" in the provider's dialect.
  virtual std::string TableQuery(std::string_view table) const;
  // A forward-only read of `text` (the provider's dialect, one query without parameters); none
  // when the engine reads this text only whole.
  virtual std::unique_ptr<RowStream> Stream(std::string_view) { return nullptr; }

  // Transactions: Begin answers the new level (1 outermost). Commit of a doomed outermost
  // transaction rolls back and raises the reason.
  virtual std::int32_t Begin() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  std::int32_t Level() const { return level_; }
  // Marks the open transaction to be rolled back by its outermost commit. The first reason
  // stays; outside a transaction there is nothing to doom (a later one must not inherit it).
  void Doom(std::string reason) {
    if (level_ > 0 && !doomed_) doomed_ = std::move(reason);
  }
  bool Doomed() const { return doomed_.has_value(); }
  virtual void SetBusyTimeout(int ms) = 0;
  // Whether the session behind the engine has gone (a server that dropped it); the
  // connection then counts as closed.
  virtual bool Lost() const { return false; }
  // The roster of who has a file database open; none for a server.
  virtual Presence* presence() const { return nullptr; }
  // Views set aside because what they read was dropped, in the order they were made, waiting
  // to be made again once they compile (late binding; see late_binding.cpp and the support
  // schema's tsql.pending_views).
  virtual std::vector<std::string> PendingViews() { return {}; }
  // Runs `text` in the engine's own language, untranslated and as one unit: the statements of a
  // server's schema file (function bodies the translator must not touch). Refused by a provider
  // without such a file.
  virtual void RunUntranslated(std::string_view text);
  // "ALTER DATABASE PASSWORD new old"; a server keeps its logins itself.
  virtual void ChangePassword(const std::string& newPassword, const std::string& oldPassword);

  // ---- what a record set's write-back needs, in the engine's own text ----
  // A column or table name as the catalog spells it, quoted.
  virtual std::string QuoteName(std::string_view name) const;
  // The primary key columns of `table`, in key order; empty without one.
  virtual std::vector<std::string> KeyColumns(const std::string& table) = 0;
  // "<column> = ?" that also matches Null with Null.
  virtual std::string SameAs(std::string_view quotedColumn) const = 0;
  // " WHERE …" narrowing `where` (over `table`) to one row among equals.
  virtual std::string OneRowOf(const std::string& table, const std::string& where) const = 0;
  // Inserts a row and reads back `select` of it (keys and defaults the database assigned).
  virtual void InsertReadBack(const std::string& insert, std::span<const com::Variant> params,
                              const std::string& table, const std::string& select, ResultSet& back) = 0;
  // Several writes as one unit: nothing of them stays when one fails.
  virtual void BeginUnit() = 0;
  virtual void EndUnit(bool commit) = 0;

 protected:
  std::int32_t level_ = 0;             // open transaction levels, 0 for none
  std::optional<std::string> doomed_;  // why the open transaction must roll back
};

// The Jet provider's engine on SQLite.
class SqliteEngine final : public Engine {
 public:
  // Opens the file; throws ComError with the provider's codes (file missing, in use,
  // not a database, wrong password).
  explicit SqliteEngine(const OpenOptions& options);
  ~SqliteEngine() override;

  sqlite3* db() const { return db_; }
  const OpenOptions& options() const { return options_; }
  Presence* presence() const override { return presence_.get(); }

  std::int64_t Run(std::string_view sql, std::span<const com::Variant> params, ResultSet* rows,
                   FailContext ctx = FailContext::Statement) override;
  std::int64_t RunText(std::string_view text, std::span<const com::Variant> params, ResultSet* rows,
                       FailContext ctx = FailContext::Statement) override;
  std::unique_ptr<RowStream> Stream(std::string_view text) override;
  // One prepared statement, stepped to the end; for the record set's write-back.
  std::int64_t RunPrepared(sqlite3_stmt* stmt, FailContext ctx);
  Statement Prepare(std::string_view sql);
  std::int64_t LastInsertRowId() const;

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
  // Folds the write-ahead log into the file and empties it: before the file's size or bytes
  // are looked at directly.
  void Checkpoint();
  // Writes a consistent copy of the file, as committed, to the new file `target` with SQLite's
  // online backup, while this and other connections stay open; the copy is one rollback-mode
  // file. Refused inside a transaction of this connection (its uncommitted pages would go too).
  void BackupTo(const std::string& target);

  // The file's password (kept as a salted hash inside it); only on an exclusive open.
  void ChangePassword(const std::string& newPassword, const std::string& oldPassword) override;
  // Whether `password` is the file's password, checked against that hash; a file without a
  // password matches only the empty text.
  bool PasswordMatches(std::string_view password);
  // The first password of a database just created (which has none yet).
  void InitialisePassword(const std::string& password);
  // Tables of the engine and the provider, hidden from catalogs.
  static bool IsInternalTable(std::string_view name);

  // The ComError for the connection's current failure `rc`.
  [[noreturn]] void Fail(int rc, FailContext ctx);
  std::vector<std::string> PendingViews() override;

  // A Jet function called by the engine failed: remembered so the statement's failure
  // can report it in place of the engine's generic text.
  void NoteFunctionError(const com::ComError& e) { functionError_ = e; }

 private:
  void OpenFile(bool immutable);
  void CheckPassword();
  // Money columns keep 4 decimals whatever writes them: triggers round what a statement
  // stored with more. Installed after statements that create or alter tables.
  void EnsureMoneyRounding();
  // At opening: an older file's triggers replaced by the current ones (when the file is writable
  // and free; else they stay, rounding as before).
  void UpgradeMoneyRounding();
  // The text order of NOCASE columns: the file's (PRAGMA user_version), and the rebuild of an
  // older file's indexes by a connection that has it alone.
  int StoredTextOrder();
  void AdoptTextOrder();
  // Removes the triggers of `table`: a column they name could not be dropped while they exist.
  void DropMoneyRounding(const std::string& table);
  std::optional<std::string> StoredPasswordHash();
  void StorePassword(const std::string& password);
  void Exec(const char* sql);
  // A unit of statements that stands or falls whole, named `name` (a savepoint). Outside a
  // transaction a writable connection takes the write lock as the unit begins (BEGIN
  // IMMEDIATE, waiting as long as the busy time-out allows): a unit begun deferred and reading
  // first would be refused the lock at its first write, at once and without waiting, whenever
  // another program holds it. Ending it keeps (`keep`) or undoes its work; undoing never raises.
  void BeginSavepoint(const std::string& name);
  void EndSavepoint(const std::string& name, bool keep);
  // SELECT … INTO: the new table gets the source columns' declared types (and expression
  // columns the type the dialect gives them) before the query fills it, as one unit.
  std::int64_t RunInto(const EngineText& text, std::span<const com::Variant> params, FailContext ctx);
  EngineText Translate(std::string_view jetText);
  std::int64_t RunTranslated(const EngineText& text, std::span<const com::Variant> params, ResultSet* rows,
                             FailContext ctx);
  // Stored queries with parameters or changing data, kept in a table of the file: their
  // creation, drop and run (the translator's hooks).
  std::int64_t RunQueryHook(const EngineText& text, std::span<const com::Variant> params, ResultSet* rows,
                            FailContext ctx);
  std::optional<std::string> KeptQuery(const std::string& name);
  // "SELECT COUNT(*) FROM v" with the view v's first table in its place (and the view's WHERE,
  // when it has one that reads only that table's row), when each row of that table gives at
  // most one row of v and the WHERE alone decides whether it gives one (view_count.cpp); else
  // nothing.
  std::optional<std::string> CountAsTable(std::string_view sql);
  // What stands for the view `view` in such a count ("table", or "table" AS "alias" WHERE (…)),
  // judged once per schema version.
  std::optional<std::string> CountedTable(const std::string& view);
  struct CountedView {
    std::string stamp;  // the schema version it was judged at
    std::optional<std::string> table;
  };
  std::unordered_map<std::string, CountedView> counted_;  // by the view's name in lower case
  Statement schemaVersion_;  // PRAGMA schema_version, kept prepared: read before every count
 public:
  // The main database's schema version (changed by every definition, from any connection), or
  // nothing when it cannot be read.
  std::optional<std::int64_t> SchemaVersion();
  // Whether a stored column may hold Null and is numbered by the engine, as the engine's column
  // look-up answers; kept per schema version for the main database's tables (that look-up walks
  // the table's columns by name, which made describing a wide row quadratic in its columns).
  struct ColumnFlags {
    bool found = false;
    bool nullable = true;
    bool autoIncrement = false;
  };
  ColumnFlags OriginFlags(const char* database, const char* table, const char* column);

 private:
  std::unordered_map<std::string, ColumnFlags> originFlags_;  // by "table.column" in lower case
  std::optional<std::int64_t> originFlagsVersion_;             // the schema version they were read at
  bool originFlagsChecked_ = false;  // the version was checked for the statement being described
  bool originFlagsWanted_ = false;   // that statement is wide enough to use the kept flags
  // Descriptions of wide results at the schema version of the kept flags, by what the engine
  // reports of each column (name, declaration, database, table, origin): a load by key run with
  // another key each time is prepared anew, but its columns read alike and are described once.
  struct DescribedResult {
    std::string signature;
    std::vector<ColumnInfo> columns;
  };
  std::vector<DescribedResult> described_;  // most recently used first
  friend std::vector<ColumnInfo> DescribeColumns(SqliteEngine& engine, sqlite3_stmt* stmt);

  // ALTER COLUMN … SET/DROP DEFAULT: the table's statement edited in place (column_default.cpp);
  // `value` in SQLite's form, empty to drop the default.
  void SetColumnDefault(const std::string& table, const std::string& column, const std::string& value);
  // A text column's declared length set to `size` (ALTER COLUMN c TEXT(n)); a column of another
  // type is left as it is.
  void SetColumnTextSize(const std::string& table, const std::string& column, const std::string& size);
  // The table's statement with `column`'s definition replaced by `edit` of it, in place.
  void EditColumnDefinition(const std::string& table, const std::string& column,
                            const std::function<std::string(std::string_view)>& edit);
  // Consecutive DROP COLUMNs of one table in one text, made as one rebuild (column_drops.cpp).
  struct ColumnDrops {
    std::string table;
    std::vector<std::string> columns;
  };
  // The drops when `sql` is nothing but DROP COLUMNs of one table (at least `least`).
  static std::optional<ColumnDrops> ReadColumnDrops(std::string_view sql, std::size_t least = 2);
  // Drops sent one statement each wait while the next statements drop more columns of the same
  // table, and are made as one rebuild before anything else runs (see column_drops.cpp).
  bool DeferDrops(const ColumnDrops& drops);
  void FlushDeferredDrops();
  std::optional<ColumnDrops> deferredDrops_;
  bool flushing_ = false;  // the waiting drops are being made or checked: reads leave them waiting
  // False when the table is better left to SQLite's drops one by one (see the file).
  bool DropColumnsAtOnce(const ColumnDrops& drops);
  bool HasTable(const std::string& name);
  // Late binding of views (late_binding.cpp).
  struct DdlShape {
    enum Kind { None, DropColumn, Rename, DropObject, CreateView, Other } kind = None;
    std::string table;   // ALTER TABLE's table, CREATE VIEW's view
    std::string column;  // DROP COLUMN's column
  };
  static DdlShape ReadDdlShape(std::string_view text);
  // Runs one prepared definition statement with its views bound late, as one unit.
  std::int64_t RunDefinition(sqlite3_stmt* raw, std::string_view text, FailContext ctx);
  // Keeps and drops the views that read what `shape` drops (or no longer compile); with
  // `onlyView`, that view alone when it does not compile.
  void SetAsideViews(const DdlShape& shape, const std::string& onlyView = {});
  void RecreatePendingViews();
  bool ForgetPendingView(const std::string& name);
  bool HasPendingTable();
  std::optional<std::string> ViewCompileError(const std::string& view);
  // The compile error a view waiting to be made again last met; none when it does not wait.
  std::optional<std::string> PendingViewError(const std::string& name);

  OpenOptions options_;
  sqlite3* db_ = nullptr;
  bool pendingTableKnown_ = false;
  bool dropping_ = false;  // the statement being prepared or run drops an object
  std::unique_ptr<Presence> presence_;
  std::optional<com::ComError> functionError_;
  const std::vector<DataTypeEnum>* hints_ = nullptr;  // for the next Run's result: its columns' dialect types
  // Statements kept prepared, by their text, most recently used first: a statement run again
  // (a command's insert per row, a keyed read) skips the preparation.
  struct KeptStatement {
    std::string sql;
    Statement statement;
  };
  sqlite3_stmt* Kept(std::string_view sql);
  // A query of one row by its table's counter ("SELECT … FROM t WHERE t.id = 5"): the same text
  // with the key as a parameter, and the key; one prepared statement serves every key.
  struct KeyedRead {
    std::string text;
    std::int64_t key = 0;
  };
  std::optional<KeyedRead> ReadByCounter(std::string_view sql);
  void Keep(std::string_view sql, Statement statement);
  std::list<KeptStatement> kept_;
  std::unordered_map<std::string_view, std::list<KeptStatement>::iterator> keptIndex_;
  // The last INSERT, UPDATE or DELETE text and its translation, when the translation read no
  // declared type (so no change of the schema can make it stale): a command run again and
  // again with new values is translated once.
  std::string lastText_;
  std::unique_ptr<EngineText> lastTranslated_;
  std::uint64_t lastTextGeneration_ = 0;  // bumped when lastText_ changes
  bool inSchemaHook_ = false;
  std::vector<std::string> units_;  // the open units, innermost last
  bool unitsBegan_ = false;         // the outermost unit began the engine's transaction
};

// Whether `sql` is one plain SELECT, INSERT, UPDATE or DELETE: the statements the engines keep
// prepared for their next run.
bool IsPlainDml(std::string_view sql);
// Whether the first word of `sql` (after blanks, and opening brackets when `brackets`) is one of
// `words`, without regard to case.
bool FirstWordIs(std::string_view sql, std::initializer_list<std::string_view> words, bool brackets = true);

// Binds a Variant with the storage mapping.
void BindValue(sqlite3_stmt* stmt, int index, const com::Variant& v);
// The columns of a prepared statement, typed from their declarations.
std::vector<ColumnInfo> DescribeColumns(SqliteEngine& engine, sqlite3_stmt* stmt);
// Steps to the end, appending cells; types columns without declarations by `hints` (the
// dialect's typing per select-list item, see dialect.h) where it tells, else from their values.
void ReadRows(SqliteEngine& engine, sqlite3_stmt* stmt, ResultSet& out, FailContext ctx,
              const std::vector<DataTypeEnum>* hints = nullptr);
// Steps on, appending at most `max` rows to `out` (its columns already described); false once
// the statement has no rows left.
bool StepRows(SqliteEngine& engine, sqlite3_stmt* stmt, ResultSet& out, FailContext ctx, std::size_t max);
// Types the undeclared column `col` of `out` from its first non-Null value; false when it has none.
bool InferColumnType(ResultSet& out, std::size_t col);
// Types the undeclared columns of `cols` by `hints` where the hints tell (not for text, whose
// values say as much).
void ApplyTypeHints(std::vector<ColumnInfo>& cols, const std::vector<DataTypeEnum>& hints);
// The declared field type of a table's column, adEmpty when the table has no such column.
DataTypeEnum DeclaredColumnType(sqlite3* db, const std::string& table, const std::string& column);
// A value converted to the kind a column of `type` holds (Type mismatch, Overflow).
com::Variant CoerceToType(const com::Variant& v, DataTypeEnum type);
// A date written as text: the engine's own "yyyy-mm-dd hh:nn:ss" or a regional date.
bool TextToDate(const std::string& text, double& days);
// A database path as a caller wrote it ("..\Data\org.bds") in the form the file system takes.
std::string NormalisePath(std::string path);
// "[name]" with "]" doubled.
std::string QuoteIdentifier(std::string_view name);
// Registers the Jet function family and the case-blind NOCASE collation.
void RegisterJetFunctions(SqliteEngine& engine);
// The file header's user version from which NOCASE indexes are in com::CompareTextOrder's order
// (every letter without its case). A file of version 1 has them in com::CompareEarlierTextOrder's
// (a marked letter with its bare one, ToLower's letters alone without their case), one of
// version 0 in com::CompareNoCase's (case-blind, then by UTF-16 code unit).
constexpr int kTextOrderVersion = 2;
// NOCASE on the engine's connection: the order of a file of text-order `version`, kept until its
// indexes are rebuilt in the current one.
void UseTextOrder(SqliteEngine& engine, int version);
// The SQLite engine behind `engine`; raises "not supported by this provider" for another.
SqliteEngine& AsSqlite(Engine& engine);

// Ends the statement of a unique index that is a Jet table's primary key (the translator's
// sql::kPrimaryKeyIndexMark; this layer builds without the translator too).
inline constexpr std::string_view kPrimaryKeyIndexMark = "/* primary key */";

// The provider's error.
[[noreturn]] void RaiseProvider(com::HRESULT hr, std::string description);
// Dropping what the database does not have (a table, view, stored query, procedure, index or
// column, on either provider) fails with this one kind, DB_E_NOTABLE, so that a step tolerating
// a missing object tolerates exactly that. `source` is the provider's.
[[noreturn]] void RaiseNotFound(std::string_view name, const char* source = nullptr);
// Takes the identifier `s` starts with ("[a b]", "\"a\"", `a` or a bare word) off `s`.
std::string TakeName(std::string_view& s);
// Whether a statement text drops an object: DROP …, or ALTER TABLE … DROP ….
bool IsDropText(std::string_view text);

}  // namespace ado::detail
