// The one place where statement text in the Jet dialect becomes the engine's: the SQL layer's
// translator when it is built, otherwise the text as it is (with @@IDENTITY answered from the
// connection's last insert), so statements already written for the engine still run. With the
// translator comes the Jet typing of a query's result columns, which SQLite's storage classes
// cannot give (dates, money and Booleans are numbers there).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ado/constants.h"

namespace ado::detail {

std::string ToEngineSql(std::string_view jetSql);
// A text value bound to a statement, whole or not at all: one holding a NUL character (which
// would cut it) or bytes that are no UTF-8 (which match nothing stored) raises
// DB_E_CANTCONVERTVALUE with a clear message, on both engines.
void RequireStorableText(std::string_view text, const char* source);

// A Jet statement in the engine's text, with what the dialect says of its last query's columns.
struct EngineText {
  std::string sql;
  // Per select-list item: the field type the Jet dialect gives it, adEmpty where the statement
  // does not tell (a bare column is typed by its declaration), adVariant for `*` or `t.*`.
  std::vector<DataTypeEnum> columns;
  // SELECT … INTO: the new table (as the engine's text names it) and the query that fills it.
  std::string into;
  std::string query;
  // A statement the provider answers itself (a kept query's creation, drop or run): the hook's
  // name and arguments; `sql` is its text for the engine, if any (see sql/translator.h).
  std::string hook;
  std::vector<std::string> arguments;
  // The declared types of the statement's parameters (a PARAMETERS declaration), in order;
  // adEmpty where nothing is declared.
  std::vector<DataTypeEnum> parameters;
};

// The declared field type of `column` in `table`, adEmpty when there is none.
using ColumnTypeLookup = DataTypeEnum (*)(void* context, const std::string& table, const std::string& column);
EngineText ToEngineText(std::string_view jetSql, ColumnTypeLookup lookup, void* context);

// Whether a value of the translator's encoded typing (IsDate's argument over columns) is a date
// once the columns' declarations are known: 1 a date, 0 not, -1 when they do not tell.
int DatedByEncodedType(std::string_view encoded, ColumnTypeLookup lookup, void* context);
// The name IsDate's encoded argument follows; empty without the translator.
std::string_view EncodedTypeMarker();

}  // namespace ado::detail
