// The export database's tables: one per object kind, the general tables `items`, `terms` and
// `entity`, the detail tables keyed by `IDKey`, and `history`. The export creates no table;
// `ExportSchemaStatements` gives the statements that make them on a target, and
// `CreateExportSchema` runs them on an open connection.
#pragma once

#include <string>
#include <vector>

#include "tandrel/export/ExportDialect.h"

namespace ado {
class Connection;
}

namespace tandrel::exportdb {

struct SchemaColumn {
  std::string name;
  char kind = 't';  // t text, m long text, d date, $ money, q number, i integer, b Boolean
  int size = 255;   // text only
};

struct SchemaTable {
  std::string name;  // lower case
  std::vector<SchemaColumn> columns;
  std::vector<std::string> indexed;  // IDKey, ListID, TxnID as the table has them
};

// Every table of the export database.
const std::vector<SchemaTable>& ExportTables();
const SchemaTable* FindExportTable(const std::string& lowerName);

// CREATE TABLE and CREATE INDEX statements of every table, in the target's dialect.
std::vector<std::string> ExportSchemaStatements(const ExportDialect& dialect);
void CreateExportSchema(ado::Connection& connection, const ExportDialect& dialect);

}  // namespace tandrel::exportdb
