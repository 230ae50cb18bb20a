// The SQL literal helper and its neighbours (modCommon). Every value that a user or a record
// supplies enters an SQL statement through VToSQL with the code of its kind, in the dialect of
// the open document (Jet for a document type other than 1, SQL Server for 1), which these
// procedures ask the provider handler (App.Provider.GetDocumentType) on each call.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "com/variant.h"

namespace benivo {

// The kinds of value VToSQL turns into literals.
enum SqlLiteralType : std::int32_t {
  icDATE = 1,
  icFOREIGN_KEY = 2,
  icNUMBER = 3,
  icOTHER = 4,
  icSTRING = 5,
  icNON_EMPTY_STRING = 6,
  icBOOLEAN = 7,
  icNULLABLE_DATE = 8,
};

namespace modCommon {

// The literal for `value` of kind `type`: "NULL", a number, '…' with quotes doubled, a date
// as #m/d/yyyy h:n:s# (Jet) or 'm/d/yyyy h:n:s' (SQL Server), a Boolean as -1/0 (Jet) or 1/0.
// Raises Type mismatch (13), Overflow (6) or Invalid use of Null (94) for a value its kind
// cannot take; an unknown kind gives the empty text.
std::string VToSQL(const com::Variant& value, std::int32_t type);
// `text` with every single quote doubled, nothing else changed (for text inside quotes a
// statement writes itself).
std::string DoubledQuotes(std::string_view text);
// Every single quote doubled, then leading and trailing blanks trimmed.
std::string QuoteSQLText(std::string_view text);
// `text` exactly as given as a quoted SQL text literal, the same in both dialects: single quotes
// doubled, nothing trimmed, NUL characters kept (the data layer refuses a statement holding one).
// For stored texts that must come back as they were written (documents, entered data, names
// taken as typed), where VToSQL's text kinds trim.
std::string ExactTextLiteral(std::string_view text);
// On a SQL Server document a date before the limit (today minus 250 years) becomes the limit
// date with the value's time of day; anything else comes back unchanged.
com::Variant SqlSafeDate(const com::Variant& value);
// The oldest date a SQL Server document takes: today at midnight minus 250 calendar years.
com::Date SqlServerDateLimit();

// How the fiscal-year procedures read their input. The core takes no 29 February start and
// matches the macros as written; the add-ins take 29 February in a leap year (the year before
// then starts on 28 February) and match the macros in any letter case.
struct FiscalYearRules {
  bool leapDayStart = false;
  bool macrosAnyCase = false;
};
// The four fiscal-year macros ("{CURRENTFISCALYEARSTART}" …) replaced by date literals;
// nothing else in the text changes.
std::string ReplaceFiscalYearMacros(std::string_view text, com::Variant fiscalMonth, com::Variant fiscalDay,
                                    FiscalYearRules rules = {});
// The start of the current fiscal year (no time of day); trims the caller's month and day in
// place and sets both to 1 when they do not name a valid start.
com::Date GetCurrentFiscalYearStart(com::Variant& fiscalMonth, com::Variant& fiscalDay, FiscalYearRules rules = {});

// Whether a failed insert means the row's key already exists.
bool IsDuplicateKeyError(std::int32_t errorNumber, const com::Variant& fromRecordSetUpdate = com::Variant(false));
// "Add"/"Added" … "Run"/"Ran" for the history action codes 1 to 6; "" for any other code.
std::string GetHistoryActionPastTense(const com::Variant& action, const com::Variant& pastTense = com::Missing());
// The trimmed text of `object(key)` (a record set's field, say), or "" on any failure.
std::string GetItemText(const com::Variant& object, std::string_view key);

// The document type of the open document (App.Provider.GetDocumentType): true for SQL Server.
bool IsSqlServerDocument();

}  // namespace modCommon
}  // namespace benivo
