// The T-SQL → PostgreSQL rewriters, shared between the expression, statement, definition and
// catalog files. Like the Jet ones they work on one level of the node tree at a time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "node.h"
#include "sql/translator.h"

namespace sql::detail {

// The whole pipeline: lex, hooks, rewrite, render, statement by statement.
std::vector<Step> TsqlToPostgres(std::string_view text);

// Names, literals, hints, + concatenation, ORDER BY Null placement, function calls and
// subqueries of one level and everything below it.
void RewriteTsqlExpressions(Nodes& nodes);

// Definition statements (CREATE TABLE/INDEX, ALTER TABLE, DROP INDEX); false when `statement`
// is none of them. Expressions are rewritten already.
bool RewriteTsqlDefinition(const Nodes& statement, std::vector<std::string>& out);

// A statement on the system catalog, an administrative statement or a call of a system
// procedure, as a provider hook; false for any other statement. Runs on the statement as lexed.
bool TsqlHook(const Nodes& statement, Step& out);

// exec[ute] procedure args: a call of the database's function of that name; false when
// `statement` is no exec. Expressions are rewritten already.
bool RewriteExec(const Nodes& statement, std::string& out);

// Result columns that SQL Server types as bit or tinyint and PostgreSQL as smallint (CAST(x AS
// bit), CONVERT(tinyint, x)), one per select-list item; empty when there is none.
std::vector<ColumnType> InferTsqlBitColumns(const Nodes& q);

// How a T-SQL type is stored, and what CONVERT/CAST to it calls.
enum class TypeFamily { Text, DateTime, Date, Integer, Float, Other };
struct MappedType {
  std::string postgres;  // the PostgreSQL type
  TypeFamily family = TypeFamily::Other;
  std::string length;    // a text type's length, empty for none or max
  bool identity = false; // IDENTITY used as a type
};
// The type named by `nodes` (a name with an optional (size) group); false when unknown.
bool MapTsqlType(const Nodes& nodes, MappedType& out);

// `text` in ASCII lower case, kept for the translation.
std::string_view Lower(std::string_view text);

}  // namespace sql::detail
