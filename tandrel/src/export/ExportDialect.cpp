/*
 * Builds the SQL text that differs between MySQL, Jet and SQL Server exports: quoted names,
 * queries, deletes and column types. `ForConnectionString` picks the target, and the other methods
 * branch on it. Names pass through `Quote`, which raises for characters other than ASCII letters,
 * digits and underscores, so no escaping is needed; compared values stay out of the text as `?`
 * parameters.
 */
#include "tandrel/export/ExportDialect.h"

#include "com/error.h"
#include "com/strings.h"

namespace tandrel::exportdb {

ExportDialect ExportDialect::ForConnectionString(std::string_view cs) {
  std::string lower = com::AsciiLower(cs);
  if (lower.find("mysql odbc") != std::string::npos) return {Target::MySql};
  if (lower.find("microsoft.jet.oledb") != std::string::npos || lower.find("microsoft.ace.oledb") != std::string::npos)
    return {Target::JetFile};
  // An unrecognised or empty connection string counts as SQL Server.
  return {Target::SqlServer};
}

// Spelled-out ranges keep the result independent of the locale. A leading digit is allowed, as the
// name ends up quoted.
bool IsPlainName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

void RequireName(std::string_view name) {
  if (!IsPlainName(name))
    com::Raise(static_cast<std::int32_t>(0x80040E14u), "ModAccess",
               "The name \"" + std::string(name) + "\" is not a table or column name of the export.");
}

std::string ExportDialect::Quote(std::string_view name) const {
  RequireName(name);
  return IsMySql() ? "`" + std::string(name) + "`" : "[" + std::string(name) + "]";
}

std::string ExportDialect::OneRowQuery(std::string_view table) const {
  if (IsMySql()) return "SELECT * FROM " + Quote(table) + " LIMIT 0,1";
  return "SELECT TOP 1 * FROM " + Quote(table);
}

std::string ExportDialect::EqualsLowered(std::string_view column) const {
  // Only the column is lowered, so for SQL Server the caller must bind a value already in lower
  // case.
  return target == Target::SqlServer ? "LOWER(" + Quote(column) + ") = ?" : Quote(column) + " = ?";
}

std::string ExportDialect::DeleteFrom(std::string_view table) const {
  return (target == Target::JetFile && !callerConnection ? "DELETE * FROM " : "DELETE FROM ") + Quote(table);
}

std::string ExportDialect::TextType(int size, bool keyed) const {
  switch (target) {
    case Target::JetFile: return "TEXT(" + std::to_string(size) + ")";
    case Target::SqlServer: return "NVARCHAR(" + std::to_string(size) + ")";
    // MySQL keeps a row's short texts in the row (8,126 bytes at most): only the indexed keys
    // and the shortest texts are VARCHAR, the others TEXT.
    case Target::MySql:
      // Unkeyed, size 10 gives VARCHAR(10) and size 11 gives TEXT; a key of size 50 stays
      // VARCHAR(50), since MySQL cannot index TEXT without a prefix length.
      return keyed || size <= 10 ? "VARCHAR(" + std::to_string(size) + ") CHARACTER SET utf8mb4"
                                 : "TEXT CHARACTER SET utf8mb4";
  }
  return {};
}
std::string ExportDialect::MemoType() const {
  switch (target) {
    case Target::JetFile: return "MEMO";
    case Target::SqlServer: return "NVARCHAR(MAX)";
    case Target::MySql: return "LONGTEXT CHARACTER SET utf8mb4";
  }
  return {};
}
std::string ExportDialect::DateType() const { return "DATETIME"; }
std::string ExportDialect::MoneyType() const {
  // DECIMAL(19,4) keeps the four decimal places that CURRENCY and MONEY have.
  return target == Target::JetFile ? "CURRENCY" : target == Target::SqlServer ? "MONEY" : "DECIMAL(19,4)";
}
std::string ExportDialect::NumberType() const { return target == Target::SqlServer ? "FLOAT" : "DOUBLE"; }
std::string ExportDialect::IntegerType() const { return target == Target::JetFile ? "LONG" : "INT"; }
std::string ExportDialect::BooleanType() const {
  return target == Target::JetFile ? "YESNO" : target == Target::SqlServer ? "BIT" : "TINYINT(1)";
}

}  // namespace tandrel::exportdb
