// The three kinds of export database and what differs between them: how a name is quoted,
// how a table is opened for its column descriptions, the delete word, the column types of
// the schema. Everything else the export writes is the same text on every target.
#pragma once

#include <string>
#include <string_view>

namespace tandrel::exportdb {

enum class Target {
  JetFile,    // a database file (the Jet provider over SQLite)
  SqlServer,  // the caller's connection to the SQL Server provider (PostgreSQL)
  MySql,      // the caller's connection through the MySQL ODBC driver
};

struct ExportDialect {
  Target target = Target::JetFile;
  // The caller's own connection ("ADOCON"), whatever its provider: its deletes read "DELETE FROM".
  bool callerConnection = false;

  // The dialect of a connection string: "MySQL ODBC" anywhere (without case) is MySQL; a
  // Jet provider is a file; anything else is the SQL Server provider.
  static ExportDialect ForConnectionString(std::string_view connectionString);

  bool IsMySql() const { return target == Target::MySql; }
  // A table or column name, quoted. Names come from element names and the program's own
  // table names; `RequireName` refuses anything but letters, digits and "_".
  std::string Quote(std::string_view name) const;
  // "SELECT TOP 1 * FROM [t]" or "SELECT * FROM `t` LIMIT 0,1": the columns without the rows.
  std::string OneRowQuery(std::string_view table) const;
  // "DELETE * FROM" on a database file, "DELETE FROM" on the caller's connection or a server.
  std::string DeleteFrom(std::string_view table) const;
  // A condition that a text column equals a lower-case parameter whatever the column's case
  // (the file engine's and MySQL's texts compare without case already).
  std::string EqualsLowered(std::string_view column) const;
  // The spelling of the check table in `history` and in statements: "[check]" or "`check`".
  std::string CheckTableName() const { return IsMySql() ? "`check`" : "[check]"; }

  // Column types of the schema.
  std::string TextType(int size, bool keyed = false) const;  // keyed: the column is indexed
  std::string MemoType() const;
  std::string DateType() const;
  std::string MoneyType() const;
  std::string NumberType() const;
  std::string IntegerType() const;
  std::string BooleanType() const;
};

// Raises 0x80040E14 when `name` is empty or holds anything but [A-Za-z0-9_].
void RequireName(std::string_view name);
bool IsPlainName(std::string_view name);

}  // namespace tandrel::exportdb
