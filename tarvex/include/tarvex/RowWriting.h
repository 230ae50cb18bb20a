// Opening record sets and writing destination rows: a source's record set for its statement,
// a destination table's row (found by its key, or added), and a field's write into that row.
#pragma once

#include <cstdint>
#include <string>

namespace ado {
class Connection;
}

namespace tarvex {

class xField;
class xQuery;
class xSource;
class xTable;
class TraceLog;

// Opens `source` on `cn` for the current record of `oSource`. False when a required condition
// value is missing; the source then presents no row (its handlers give their defaults) rather
// than the rows of an earlier record. Failures raise behind "OpenRS".
// `walk`: the rows are walked once, forward (a pass's main source), so they are read from the
// engine a block at a time rather than whole.
bool OpenSource(xSource& source, ado::Connection& cn, xSource& oSource, std::int16_t dbType, TraceLog& trace,
                bool walk = false);

// Runs the named query for the current record of `oSource` on `cn` (the input for a SOURCE
// query, else the output) and keeps its first row's columns in its fields, or their defaults
// when there is no row, or when the statement cannot be built for this record (a required
// condition value missing: false), so no field keeps an earlier record's value. Failures raise
// behind "Execute".
bool ExecuteQuery(xQuery& query, ado::Connection* cn, xSource& oSource, std::int16_t dbType, TraceLog& trace);

// Opens the table's row for the current record: the matching row, or a new one (added in
// transfer mode). A failure is a warning and false.
bool OpenTable(xTable& table, ado::Connection& cn, xSource& oSource, std::int16_t dbType, std::int32_t mode,
               TraceLog& trace);

// Writes the field into the table's current row (persistOnly: reads a PERSIST field back after
// the save). False stops the table's fields.
bool UpdateField(xField& field, xTable& table, bool persistOnly, std::int32_t mode, TraceLog& trace);

// Closes and releases the record sets of the source, its sub-sources, named queries and tables (the end of
// a pass, before the connections close).
void CloseRecordSets(xSource& source);

// Closes and releases the table's record set, so that its next open reads the output again.
void CloseTable(xTable& table);

// Sets the source's BeginRecord and EndRecord from a range text such as "10-20", "10", "-20".
void SetRange(xSource& source, const std::string& range);

}  // namespace tarvex
