// The SQL dialect translator: statements written in the Jet or T-SQL dialect, rewritten for the
// engine underneath (SQLite or PostgreSQL). Function names are left alone: the providers register
// the dialect's functions (IIf, Nz, DateValue, …) as user functions of the engine.
//
// What a provider needs to know about Jet → SQLite output:
// - The result may be a batch of several statements separated by "; " (ALTER TABLE with several
//   columns becomes one ALTER per column), or empty when the statement has no effect on SQLite
//   (ALTER COLUMN to another type: SQLite does not enforce declared types or lengths).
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

// One statement of a translated batch: text for the engine, or a call of a provider hook.
struct Step {
  std::string sql;                     // the statement, when hook is empty
  std::string hook;                    // the hook that answers the statement (one of HookNames)
  std::vector<std::string> arguments;  // the hook's arguments: literal values, in order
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

// The name an index of `table` is stored under, and back: the name the statement gave it
// ("idx_id" for "donor_gifts.idx_id"), or the stored name unchanged when it holds no table.
std::string IndexStorageName(std::string_view table, std::string_view index);
std::string_view IndexNameFromStorage(std::string_view stored);

// Jet's date literal text (between the # marks: "1/5/2024 9:7:3", "2024-01-05", "10:30 PM")
// as an OLE day number. Month/day/year order whatever the regional settings, two-digit years
// up to 29 in 20xx. Throws com::ComError (DB_E_ERRORSINCOMMAND) for text that is not a date.
double JetDateLiteral(std::string_view text);

// The translation cache: entries held now, and emptying it (tests).
std::size_t CachedTranslations();
void ClearTranslationCache();

}  // namespace sql
