// The SQL dialect translator: statements written in the Jet or T-SQL dialect, rewritten for the
// engine underneath (SQLite or PostgreSQL). Function names are left alone: the providers register
// the dialect's functions (IIf, Nz, DateValue, …) as user functions of the engine.
//
// What a provider needs to know about Jet → SQLite output:
// - The result may be a batch of several statements separated by "; " (ALTER TABLE with several
//   columns becomes one ALTER per column), or empty when the statement has no effect on SQLite
//   (ALTER COLUMN to another type that is no text: SQLite does not enforce declared types). A
//   text column's new length is the provider's hook set_text_size (the record sets' fields take
//   their sizes from the declaration).
// - Dates are OLE day numbers; #date# literals become such numbers.
// - Index names are stored qualified by their table (IndexStorageName), since SQLite scopes
//   index names per database; a primary key added by ALTER TABLE … ADD CONSTRAINT becomes a
//   unique index under the constraint's qualified name.
// - @@IDENTITY becomes last_insert_rowid().
// - Statements on the system catalog (MSysObjects, …) are not rewritten beyond the lexical
//   level: a provider answers them through its own hooks.
//
// What a provider needs to know about T-SQL → PostgreSQL output:
// - Functions of the T-SQL family are called in the support schema `tsql` (PostgresSupportSchema(),
//   which the provider installs with the citext extension): tsql.getdate(), tsql.dateadd('d', …),
//   tsql.to_datetime(x[, style]), tsql.to_text(x, style, length), tsql.len(…), tsql."left"(…), ….
//   Texts joined with + become ||; a + whose operands' types are unknown stays, and the schema's
//   + operator for text answers it, so the provider puts tsql on the search_path after the data
//   schemas ("dbo, public, tsql").
// - [names] and "names" are lower-cased, as PostgreSQL folds unquoted names; #temp tables become
//   temporary tables named "#temp".
// - @@IDENTITY becomes tsql.identity() (lastval(), or Null before any insert of the session);
//   @@SPID becomes pg_backend_pid().
// - ORDER BY puts Nulls first ascending and last descending, as SQL Server sorts.
// - System-catalog and administrative statements, and the system procedures, are not text:
//   TranslateSteps gives them as hook calls (HookNames lists them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "com/hresult.h"

namespace sql {

enum class Dialect { Jet, TSql };
enum class Target { SQLite, PostgreSQL };

// What the providers report for a statement they cannot run.
constexpr com::HRESULT DB_E_ERRORSINCOMMAND = com::MakeHResult(0x80040E14);

// The type a value has in the source dialect, as far as a statement shows it.
enum class ValueType : std::uint8_t {
  Unknown, Null, Boolean, Byte, Integer, Long, Currency, Single, Double, Date, Text, Binary,
};

// How the type of a result column follows from its expression: fixed by a literal, a function
// or an operator; the declared type of a column (known to the provider only); or an operator's
// rule over its operands' types. A select-list item that is a bare column, or `*`, is left to
// the engine's own column declarations.
struct ColumnType {
  enum class Rule : std::uint8_t {
    Fixed,     // `type`
    Column,    // the declared type of `column` in the first of `tables` that has it
    Add,       // a + b: dates move by days, money stays money
    Subtract,  // a - b: date - date is a number of days
    Multiply,  // a * b: money times a number stays money
    Same,      // the operands' common type (IIf's branches, Nz, Sum, Min, …); Null takes the other's
    Average,   // Avg: money stays money, anything else is a Double
    Star,      // `*` or `t.*`: any number of columns, typed by the engine
  };
  Rule rule = Rule::Fixed;
  ValueType type = ValueType::Unknown;
  std::vector<std::string> tables;  // Column: the table the qualifier names, or every table of the FROM list
  std::string column;
  std::vector<ColumnType> operands;
  bool operator==(const ColumnType&) const = default;
};

// The type `rule` gives, with `declared(table, column)` answering a column's declared type
// (Unknown when the table has no such column).
using DeclaredTypeLookup = ValueType (*)(void* context, const std::string& table, const std::string& column);
ValueType ResolveType(const ColumnType& rule, DeclaredTypeLookup declared, void* context);
// `rule` as text, for a provider to resolve when the statement runs, and back (a text that is no
// encoding answers Unknown).
std::string EncodeColumnType(const ColumnType& rule);
ColumnType DecodeColumnType(std::string_view text);
// The column name IsDate's encoded argument follows (`IsDate(x, '[type]', '<encoding>')`): no Jet
// name holds brackets.
inline constexpr std::string_view kEncodedTypeMarker = "[type]";

// One statement of a translated batch: text for the engine, or a call of a provider hook.
struct Step {
  std::string sql;                     // the statement, when hook is empty
  std::string hook;                    // the hook that answers the statement (one of HookNames)
  std::vector<std::string> arguments;  // the hook's arguments: literal values, in order
  // A query's result columns in the source dialect's typing, one per select-list item of its
  // first arm; empty for other statements.
  std::vector<ColumnType> columns;
  // SELECT … INTO: the new table as the target names it (quoted) and the query that fills it,
  // so a provider can create the table with the source columns' types before filling it.
  std::string into;
  std::string query;
  // IF [NOT] EXISTS (…) statement: a query in the target's dialect; the step runs only when it
  // gives a row. Empty for a step that always runs.
  std::string condition;
  // A Jet statement under a PARAMETERS declaration: the declared type of each numbered
  // placeholder ?1, ?2, … (Unknown for a `?` written in the text), for the provider to convert
  // the bound values to, as Jet does.
  std::vector<ValueType> parameters;
  // A drop bound late (`sql` the support schema's call that sets the dropped object's readers
  // aside): the statement as the server takes it while nothing reads what it drops, for the
  // provider to try first; `sql` runs when the server refuses it for its dependents.
  std::string plain;
  bool IsHook() const { return !hook.empty(); }
  bool operator==(const Step&) const = default;
};

// Rewrites one statement (or a batch separated by ";") into the steps the provider runs in order.
// Throws com::ComError (DB_E_ERRORSINCOMMAND) with a syntax error description when the text
// cannot be taken (an unterminated literal, say). Thread-safe; cached by statement text.
std::vector<Step> TranslateSteps(std::string_view statement, Dialect from, Target to);

// The steps' text joined by "; ". A statement that needs a provider hook raises
// DB_E_ERRORSINCOMMAND here: callers that run such statements use TranslateSteps.
std::string Translate(std::string_view statement, Dialect from, Target to);

// The same rewrites without the cache (for measuring and for one-off statements).
std::vector<Step> TranslateStepsUncached(std::string_view statement, Dialect from, Target to);
std::string TranslateUncached(std::string_view statement, Dialect from, Target to);

// The script that creates (or brings up to date) the support schema `tsql` and the citext
// extension: run it on every PostgreSQL database before its first translated statement.
std::string_view PostgresSupportSchema();

// The hooks a T-SQL statement may be given to. A catalog hook's arguments are the statement's
// non-empty text literals in order:
//   databases (the names the statement excludes), database_exists (name), tables (type, …),
//   tables_without_primary_key (), connected_sessions (database, host, program),
//   connected_host_count (database, program), connected_hosts (database, own host, program),
//   other_sessions (database, program) and other_session_hosts (database, program): the
//   sessions other than the reader's own (a statement comparing spid with @@SPID), counted or
//   their distinct hosts,
//   catalog (the statement as written: any other read of the system catalog).
// Administrative statements: create_database, drop_database, use_database (name). And one hook
// per system procedure, named as the procedure in lower case ("sp_rename", "sp_bv_backup", …),
// with its arguments' values.
std::span<const std::string_view> HookNames();
// The hooks of a Jet statement, for stored queries that take parameters or change data (SQLite
// has no such object): create_procedure (name, the query's Jet text, led by its PARAMETERS
// declaration when it has parameters), drop_procedure (name; Step::sql drops the view of that
// name when no such query is kept) and execute_procedure (name; Step::sql selects the values of
// the arguments as one row, empty when there are none).

// The name an index of `table` is stored under, and back: the name the statement gave it
// ("idx_id" for "donor_gifts.idx_id"), or the stored name unchanged when it holds no table.
std::string IndexStorageName(std::string_view table, std::string_view index);
// Ends the SQLite statement of a unique index that stands for a Jet table's primary key (SQLite
// keeps the statement's text, comment included): the catalog shows it as the key, record sets
// write back by it, and DROP INDEX drops it as Jet drops a key.
inline constexpr std::string_view kPrimaryKeyIndexMark = "/* primary key */";
std::string_view IndexNameFromStorage(std::string_view stored);

// Jet's date literal text (between the # marks: "1/5/2024 9:7:3", "2024-01-05", "10:30 PM")
// as an OLE day number. Month/day/year order whatever the regional settings, two-digit years
// up to 29 in 20xx. Throws com::ComError (DB_E_ERRORSINCOMMAND) for text that is not a date.
double JetDateLiteral(std::string_view text);

// The translation cache: entries held now, the bytes they hold (bounded too; statements longer
// than 16 KiB are not kept), and emptying it (tests). Beside it, statement shapes: a plain
// SELECT, INSERT, UPDATE or DELETE met again with other values is translated from its shape's
// translation with its own literals put back (CachedShapes counts the shapes that serve), where
// the translator passes those literals through unread.
std::size_t CachedTranslations();
std::size_t CachedTranslationBytes();
std::size_t CachedShapes();
void ClearTranslationCache();

}  // namespace sql
