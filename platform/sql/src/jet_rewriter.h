// The Jet → SQLite rewriters, shared between the expression, statement and definition files;
// the query rewrite (TOP, INTO) and the FROM-list reading serve the T-SQL rewriters too. Each
// works on one level of the node tree; groups below have been rewritten already.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "node.h"
#include "sql/translator.h"

namespace sql::detail {

// Literals, names, operators and subqueries of one level and everything below it.
void RewriteExpressions(Nodes& nodes);

// A SELECT (or a union of SELECTs) whose expressions are rewritten: TOP, INTO, DISTINCTROW.
// PostgreSQL wants a name on every derived table the rewrite adds.
Nodes RewriteQuery(Nodes query, Target target = Target::SQLite);

// CREATE PROCEDURE name AS <query> and DROP PROCEDURE name as the view they stand for.
void ProcedureAsView(Nodes& statement);

// One whole statement, expressions rewritten; the result is zero or more SQLite statements.
std::vector<std::string> RewriteStatement(Nodes statement);

// Definition statements (CREATE TABLE/INDEX, ALTER TABLE, DROP INDEX); false when `statement`
// is none of them.
bool RewriteDefinition(const Nodes& statement, std::vector<std::string>& out);

// References to aliases of the same select list replaced by the aliased expressions, in every
// query of `nodes` (Jet resolves them; SQLite does not). Runs on the source statement.
void SubstituteSelectAliases(Nodes& nodes);

// The Jet typing of the result columns of the query `q` (source form), one per select-list item.
std::vector<ColumnType> InferColumns(Nodes& q);

// Each IsDate(x) of every query in `q` (source form) given what the typing knows of x's type:
// IsDate(x, 1) for a date, IsDate(x, 0) for anything else, IsDate(x, 'column', 'table', …) when
// the column's declaration decides (the tables in the order they are searched).
void MarkDateTests(Nodes& q);

// What the rewrite of the current statement found out beside its text: the typing of its
// result columns and, for SELECT … INTO, the target and the query. Emptied per statement.
struct StatementInfo {
  // + and - through the engine's exact arithmetic: not in table and index definitions, whose
  // defaults ("DEFAULT -1") are no expressions of the engine's.
  bool exactArithmetic = true;
  std::vector<ColumnType> columns;
  std::string into;
  std::string query;
  std::string plain;  // Step::plain
};
StatementInfo& CurrentStatement();

// `?` placeholders of `nodes` numbered ?1, ?2, … in the order written, so that a rewrite that
// repeats or moves an operand keeps each bound to its own value; false when there are none.
bool NumberPlaceholders(Nodes& nodes);

// One table of a FROM clause or a join.
struct TableRef {
  std::string name;        // empty for a derived table
  std::string alias;       // empty when none
  Node* derived = nullptr;  // the subquery group
  const std::string& Handle() const { return alias.empty() ? name : alias; }
};

// The tables of `nodes` (a FROM list or a join, parentheses included), in order.
void CollectTables(std::span<Node> nodes, std::vector<TableRef>& out);
// A join or a list of several tables.
bool HasJoin(const Nodes& nodes);
// The table named or aliased `handle`, or null.
TableRef* FindTable(std::vector<TableRef>& refs, std::string_view handle);

// Stored queries with parameters (jet_procedures.cpp).
struct DeclaredParameter {
  std::string name;
  ValueType type = ValueType::Unknown;
};
// The declarations of a "PARAMETERS a type, b type" statement (`text` for messages).
std::vector<DeclaredParameter> ReadParametersClause(const Nodes& statement, std::string_view text);
// Uses of the declared names in `statement` become ?1, ?2, … by their place in the declaration;
// `?` marks written in it take the places after them. False when nothing was numbered.
bool BindParameters(Nodes& statement, const std::vector<DeclaredParameter>& declared);
// CREATE PROCEDURE with parameters or an action query, DROP PROCEDURE/VIEW and EXECUTE as the
// provider's hooks create_procedure (name, the query as PARAMETERS text), drop_procedure (name;
// `sql` the view's DROP) and execute_procedure (name; `sql` selects the argument values, empty
// without arguments). `text` is the statement's own text. False for other statements.
bool JetProcedureStep(const Nodes& statement, std::string_view text, Step& out);
// ALTER TABLE t ALTER [COLUMN] c SET DEFAULT v | DROP DEFAULT as the provider's hook set_default
// (table, column, the default in SQLite's form or empty to drop it): SQLite changes no column in
// place; ALTER TABLE t ALTER [COLUMN] c TEXT(n) … as the hook set_text_size (table, column, n;
// 255 without a length). False for other statements.
bool JetDefaultStep(const Nodes& statement, Step& out);

// Index of the first depth-0 word `word` at or after `from`, or nodes.size().
std::size_t FindWord(const Nodes& nodes, std::string_view word, std::size_t from = 0);
Nodes Slice(const Nodes& nodes, std::size_t from, std::size_t to);
// The bare text of a table or column name node (Word or Name).
bool IsNameNode(const Node& n);

}  // namespace sql::detail
