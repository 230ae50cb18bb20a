// The passes over a source. The pass over a database source (a table or query of a Jet or SQL Server database, or a
// worksheet): for each record, its sub-sources and parsers, then each destination table —
// check, find or add the row, compute and write the fields, save or cancel — and the record's
// trace handed to the caller's event handler.
#pragma once

#include <cstdint>

namespace tarvex {

class ImportContext;
class xSource;

// The pass's result: 0, or 2 when the event handler stopped it. Failures raise behind
// "Importing from database source".
std::int32_t RunDatabasePass(ImportContext& context, xSource& source);

// The pass over a contact folder source: each contact of its item sets (private ones skipped
// with a warning) through the named queries, parsers and tables as a record is, its trace
// handed to the event handler likewise. Never raises: a failure is its code, with its entry in
// the error log.
std::int32_t RunContactPass(ImportContext& context, xSource& source);

}  // namespace tarvex
