// Keyed tables and the one rule for running an installer's statements.
#include "schema/KeyedTable.h"

namespace benivo::schema {

// Writes the statements for tables with a counter key and their indexes in either dialect, and
// runs statement lists. KeyedTableStatements puts a DROP first, and RunStatements recognises it by
// its opening word and uses TryExecute, so the two depend on that exact spelling.
std::string ColumnIndexStatement(const Target& target, const std::string& table, const std::string& column) {
  return target.server ? "CREATE NONCLUSTERED INDEX [idx_" + column + "] ON [dbo].[" + table + "] ([" + column + "] ASC)"
                       : "CREATE INDEX idx_" + column + " ON " + table + " ([" + column + "])";
}

std::vector<std::string> KeyedTableStatements(const Target& target, const std::string& table,
                                              const std::vector<KeyedColumn>& columns,
                                              const std::vector<const char*>& indexes, const char* jetKey) {
  std::vector<std::string> out = {"DROP TABLE " + table};
  std::string list;
  // Each piece starts with a comma because the key column is written before the list.
  for (const auto& c : columns) list += std::string(", [") + c.name + "] " + (target.server ? c.server : c.jet);
  if (target.server) {
    out.push_back("CREATE TABLE [dbo].[" + table + "]([id] [int] IDENTITY(1,1) NOT NULL" + list + ", CONSTRAINT [aaaaa" +
                  table + "_PK] PRIMARY KEY CLUSTERED ([id] Asc))");
    // An empty default string means the column gets no default.
    for (const auto& c : columns)
      if (*c.serverDefault)
        out.push_back("ALTER TABLE [dbo].[" + table + "] ADD  DEFAULT " + c.serverDefault + " FOR [" + c.name + "]");
  } else {
    out.push_back("CREATE TABLE " + table + " (" + jetKey + " IDENTITY(1,1)" + list + ", CONSTRAINT MultiConstraint PRIMARY KEY(Id))");
  }
  for (const char* column : indexes) out.push_back(ColumnIndexStatement(target, table, column));
  return out;
}

std::vector<std::string> KeyedInsertStatements(const Target& target, const std::string& table,
                                               std::vector<std::string> inserts) {
  if (!target.server) return inserts;
  // SQL Server allows IDENTITY_INSERT for one table at a time in a session, so it is switched off
  // again after the inserts. File inserts pass through unchanged.
  inserts.insert(inserts.begin(), "SET IDENTITY_INSERT " + table + " ON");
  inserts.push_back("SET IDENTITY_INSERT " + table + " OFF");
  return inserts;
}

void RunStatements(const Target& target, const std::vector<std::string>& statements) {
  for (const auto& statement : statements) {
    // Matches at position 0 only; "DROP " elsewhere in a statement does not count.
    if (statement.rfind("DROP ", 0) == 0)
      target.TryExecute(statement);
    else
      target.Execute(statement);
  }
}

}  // namespace benivo::schema
