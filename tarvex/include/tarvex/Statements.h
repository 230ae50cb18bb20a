// The statements the importer builds for the current record: a source's or named query's
// SELECT with its condition as WHERE clause, a destination table's SELECT that finds the row
// matching its key condition, and the evaluation of a table's test. Record values enter only
// as literals of FormatSqlValue; names and operators come from the map file.
#pragma once

#include <cstdint>
#include <string>

namespace tarvex {

class xCondition;
class xQuery;
class xSource;
class xTable;
class TraceLog;

enum class WhereForm {
  source,  // " WHERE  Logic Name op literal", every term with its logic word, names bare
  query,   // the same with names in brackets
  table,   // " WHERE [Name] op literal", the first term without its logic word
};

// Appends the condition's terms for the current record of `oSource` to `clause`. False when a
// required field has no value (the statement cannot be built); `terms` counts the terms added.
bool BuildWhere(xCondition& condition, xSource& oSource, std::int16_t dbType, WhereForm form, TraceLog& trace,
                std::string& clause, int& terms);

// The source's statement for the current record of `oSource` (itself, or a sub-source's
// parent) into `source.Query`; false (Query unchanged) when a required condition value is missing.
bool MakeSourceQuery(xSource& source, xSource& oSource, std::int16_t dbType, TraceLog& trace);

// A named query's statement: its fixed text when it has no condition, else built from its
// table, fields and condition; false (Query unchanged) when a required condition value is missing.
bool MakeNamedQuery(xQuery& query, xSource& oSource, std::int16_t dbType, TraceLog& trace);

// The destination table's statement. A table without a key condition, or whose condition gave
// no term, matches no row: every record adds one (it never updates the table's first row or
// the row an earlier record wrote).
bool MakeTableQuery(xTable& table, xSource& oSource, std::int16_t dbType, TraceLog& trace);

// Whether the table's test lets it take part in the record.
bool EvaluateTableTest(xSource& oSource, xTable& table, TraceLog& trace);

}  // namespace tarvex
