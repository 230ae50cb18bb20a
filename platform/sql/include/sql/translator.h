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
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "com/hresult.h"

namespace sql {

enum class Dialect { Jet, TSql };
enum class Target { SQLite, PostgreSQL };

// What the providers report for a statement they cannot run.
constexpr com::HRESULT DB_E_ERRORSINCOMMAND = com::MakeHResult(0x80040E14);

// Rewrites one statement (or a batch separated by ";"). Throws com::ComError with a syntax
// error description when the text cannot be tokenized (an unterminated literal, say).
// Thread-safe; translations are cached by statement text.
std::string Translate(std::string_view statement, Dialect from, Target to);

// The same rewrite without the cache (for measuring and for one-off statements).
std::string TranslateUncached(std::string_view statement, Dialect from, Target to);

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
