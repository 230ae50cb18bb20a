// The importer's small shared conversions: the map file's keyword values as numbers, the kinds
// of ADO data type, the SQL literal of a record value for the source's or destination's
// database, and the value conversions of handlers and table tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "com/convert.h"
#include "com/variant.h"

namespace tarvex {

// ADO data type numbers by name (SIGNLE is the single-precision name, EMPTY -1, unknown 0).
std::int16_t ParseTypeName(std::string_view text);
// ACCESS 1, MSSQL 2, EXCEL 3, OUTLOOK 4 (16-bit), else an empty value.
com::Variant ParseDatabaseType(std::string_view text);
// ADD 1, UPDATE 2, else 0.
std::int16_t ParseConditionAction(std::string_view text);
// PERSIST 1, OVERWRITE 2, UPDATE and anything else 0.
std::int16_t ParseFieldAction(std::string_view text);
// ADDRESS 1, FULLNAME 3; any other kind raises "Parser: <text> not implemented.".
std::int16_t ParseParserType(std::string_view text);

bool IsTextType(std::int16_t dataType);
bool IsDateType(std::int16_t dataType);
bool IsDecimalType(std::int16_t dataType);
bool IsIntegerType(std::int16_t dataType);

// The literal of `value` (a record value as text) for a column of `dataType` in a statement for
// database `dbType`: Jet form for 1 and 3, SQL Server form for 2, "" otherwise. Whatever the
// value holds, it stays one literal.
std::string FormatSqlValue(std::string_view value, std::int16_t dataType, std::int16_t dbType);
std::string FormatJetValue(std::string_view value, std::int16_t dataType);
std::string FormatSqlServerValue(std::string_view value, std::int16_t dataType);
std::string QuoteText(std::string_view value, std::string_view quote);

// A value as the text a literal is made from, the same under every regional setting: a date as
// the language writes it in the US form (m/d/yyyy, with h:nn:ss AM/PM when it has a time of day;
// what both dialects read), a number with a decimal point, Null and Empty as "", anything else as
// text.
std::string LiteralText(const com::Variant& value);

com::Variant NullToEmpty(const com::Variant& value);

// How a text reads as a number or a date. A source's text (a column, a contact's property, a
// handler's answer) reads as the user's regional settings write it. A text of the map file (a
// static value, a default, an inline function's conditions, operands and results) reads as the
// file is written, with a decimal point and the month first, the same on every machine: under
// a decimal comma the regional reading would take the map's "10.5" for 105.
enum class TextForm { regional, map };

// For its lifetime, texts on this thread read as numbers and dates in `form`.
class TextFormScope {
 public:
  explicit TextFormScope(TextForm form);

 private:
  std::optional<com::ScopedRegional> scope_;
};

// A field value converted to the ADO type `dataType`, its text read in `form`: empty text, Empty
// and Null give 0 for numbers, False for Boolean, Null for DATE (7) and "" for the rest. A text
// that is no number of a number type fails with Type mismatch, and so does one whose thousands
// marks stand elsewhere than between groups of three digits ("2,5": com::ThousandsMarksInPlace).
com::Variant ConvertValue(const com::Variant& value, std::int16_t dataType, TextForm form = TextForm::regional);
// A table test's side converted to its data type, its text read in `form` and refused as
// ConvertValue refuses it; an unset `value` becomes "" in place.
com::Variant ConvertTestValue(com::Variant& value, std::int16_t dataType, TextForm form = TextForm::regional);

}  // namespace tarvex
