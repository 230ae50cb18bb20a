// The pass over a database source (a table or query of a Jet or SQL Server database, or a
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

}  // namespace tarvex
