// ALTER TABLE … ALTER COLUMN c SET DEFAULT v, and a text column's new length, on SQLite, which
// changes no column in place: a default and a length are part of the table's statement only (no
// stored row holds them; the length is what a record set's field allows), so the statement is
// edited where SQLite keeps it, as SQLite's documentation allows for changes that leave the
// stored content as it is, and the schema's version moved on so that every connection reads it
// again. Inside one savepoint; a statement that no longer reads back fails the change.
#include <sqlite3.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "com/strings.h"
#include "engine.h"
#include "table_statement.h"

namespace ado::detail {

using com::Variant;

namespace {

// `item` (one column's definition) without its DEFAULT clause.
std::string WithoutDefault(std::string_view item) {
  for (std::size_t i = 0; i < item.size();) {
    if (IsBlank(item[i])) { ++i; continue; }
    const std::size_t end = TokenEnd(item, i);
    if (com::EqualsNoCase(item.substr(i, end - i), "DEFAULT")) {
      std::size_t value = end;
      while (value < item.size() && IsBlank(item[value])) ++value;
      if (value < item.size() && (item[value] == '-' || item[value] == '+')) {  // a signed number, "- 1.5" too
        ++value;
        while (value < item.size() && IsBlank(item[value])) ++value;
      }
      const std::size_t after = value < item.size() ? TokenEnd(item, value) : value;
      std::string out(item.substr(0, i));
      while (!out.empty() && IsBlank(out.back())) out.pop_back();
      return out + std::string(item.substr(after));
    }
    i = end;
  }
  return std::string(item);
}

// `item` (one column's definition) with the length of its text type set to `size`; the item as
// it is when its type is no sized text (a memo, a number).
std::string WithTextSize(std::string_view item, const std::string& size) {
  std::string_view rest = item;
  TakeName(rest);
  std::size_t type = item.size() - rest.size();
  while (type < item.size() && IsBlank(item[type])) ++type;
  if (type == item.size()) return std::string(item);
  const std::size_t typeEnd = TokenEnd(item, type);
  const std::string_view name = item.substr(type, typeEnd - type);
  bool text = false;
  for (const char* t : {"TEXT", "VARCHAR", "CHAR", "CHARACTER", "NVARCHAR", "NCHAR", "ALPHANUMERIC", "STRING"})
    text = text || com::EqualsNoCase(name, t);
  if (!text) return std::string(item);
  std::size_t group = typeEnd;
  while (group < item.size() && IsBlank(item[group])) ++group;
  const std::size_t after = group < item.size() && item[group] == '(' ? TokenEnd(item, group) : typeEnd;
  return std::string(item.substr(0, typeEnd)) + "(" + size + ")" + std::string(item.substr(after));
}

}  // namespace

void SqliteEngine::EditColumnDefinition(const std::string& table, const std::string& column,
                                        const std::function<std::string(std::string_view)>& edit) {
  ResultSet found;
  Variant args[] = {Variant(table)};
  Run("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE", args, &found);
  if (found.rows == 0) RaiseNotFound(table);
  const std::string name = found.cells[0].ToString();
  const std::string sql = found.cells[1].ToString();
  std::string edited;
  bool seen = false;
  std::size_t copied = 0;
  for (auto [begin, end] : Items(sql)) {
    std::string_view item = std::string_view(sql).substr(begin, end - begin);
    std::string_view rest = item;
    if (!com::EqualsNoCase(TakeName(rest), column)) continue;
    edited += sql.substr(copied, begin - copied) + edit(item);
    copied = end;
    seen = true;
  }
  if (!seen) RaiseNotFound(column);
  edited += sql.substr(copied);
  if (edited == sql) return;
  BeginSavepoint("bv_default");
  try {
    ResultSet version;
    Run("PRAGMA schema_version", {}, &version);
    const long long next = version.cells[0].ToInt64() + 1;
    Exec("PRAGMA writable_schema = ON");
    Variant row[] = {Variant(edited), Variant(name)};
    Run("UPDATE sqlite_master SET sql = ? WHERE type = 'table' AND name = ?", row, nullptr);
    Exec(("PRAGMA schema_version = " + std::to_string(next)).c_str());
    Exec("PRAGMA writable_schema = OFF");
    ResultSet check;
    Run("PRAGMA table_info(" + QuoteIdentifier(name) + ")", {}, &check);  // the edited statement reads back
    EndSavepoint("bv_default", true);
  } catch (...) {
    sqlite3_exec(db_, "PRAGMA writable_schema = OFF", nullptr, nullptr, nullptr);
    EndSavepoint("bv_default", false);
    throw;
  }
  keptIndex_.clear();  // statements prepared before read the old schema until they step
  kept_.clear();
}

void SqliteEngine::SetColumnDefault(const std::string& table, const std::string& column, const std::string& value) {
  EditColumnDefinition(table, column, [&](std::string_view item) {
    std::string replaced = WithoutDefault(item);
    std::size_t trail = replaced.size();
    while (trail > 0 && IsBlank(replaced[trail - 1])) --trail;
    return replaced.substr(0, trail) + (value.empty() ? "" : " DEFAULT " + value) + replaced.substr(trail);
  });
}

void SqliteEngine::SetColumnTextSize(const std::string& table, const std::string& column, const std::string& size) {
  EditColumnDefinition(table, column, [&](std::string_view item) { return WithTextSize(item, size); });
}

}  // namespace ado::detail
