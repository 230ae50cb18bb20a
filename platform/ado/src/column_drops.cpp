// Several columns of one table dropped by one text ("ALTER TABLE t DROP COLUMN a, b, …", which
// the translator gives as one DROP COLUMN statement per column): SQLite rewrites the whole table
// for each, so the drops are made as one rebuild instead — the table made again without the
// columns, its rows copied once, its indexes and its counter's next value kept, the views over it
// set aside and made again (late binding). Where a rebuild could lose something SQLite's own
// DROP COLUMN keeps (other tables' foreign keys to it, triggers of its own other than the money
// rounding, a constraint or index naming a dropped column, a table without row ids) the drops
// run one by one as written.
#include <sqlite3.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "com/strings.h"
#include "engine.h"
#include "table_statement.h"

namespace ado::detail {

using com::Variant;

namespace {

// Whether the text `item` mentions `name` as a word (quoted or bare).
bool Mentions(std::string_view item, const std::string& name) {
  for (std::size_t i = 0; i < item.size();) {
    if (IsBlank(item[i])) { ++i; continue; }
    const std::size_t end = TokenEnd(item, i);
    std::string_view token = item.substr(i, end - i);
    if (token.size() > 1 && token.front() == '(') {
      if (Mentions(token.substr(1, token.size() - 2), name)) return true;
    } else {
      std::string_view rest = token;
      if (com::EqualsNoCase(TakeName(rest), name)) return true;
    }
    i = end;
  }
  return false;
}

bool IsConstraintItem(std::string_view item) {
  std::string_view rest = item;
  const std::string first = com::AsciiLower(TakeName(rest));
  return first == "constraint" || first == "primary" || first == "unique" || first == "check" || first == "foreign";
}

}  // namespace

std::optional<SqliteEngine::ColumnDrops> SqliteEngine::ReadColumnDrops(std::string_view sql) {
  ColumnDrops drops;
  std::size_t begin = 0;
  for (std::size_t i = 0; i <= sql.size();) {
    if (i < sql.size() && sql[i] != ';') {
      i = IsBlank(sql[i]) ? i + 1 : TokenEnd(sql, i);
      continue;
    }
    std::string_view statement = sql.substr(begin, i - begin);
    begin = ++i;
    if (statement.find_first_not_of(" \t\r\n") == std::string_view::npos) continue;
    const DdlShape shape = ReadDdlShape(statement);
    if (shape.kind != DdlShape::DropColumn || shape.column.empty()) return std::nullopt;
    if (!drops.table.empty() && !com::EqualsNoCase(drops.table, shape.table)) return std::nullopt;
    drops.table = shape.table;
    drops.columns.push_back(shape.column);
  }
  if (drops.columns.size() < 2) return std::nullopt;
  return drops;
}

bool SqliteEngine::DropColumnsAtOnce(const ColumnDrops& drops) {
  ResultSet found;
  Variant args[] = {Variant(drops.table)};
  Run("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE", args, &found);
  if (found.rows == 0) return false;  // the statements name the missing table
  const std::string table = found.cells[0].ToString();
  const std::string sql = found.cells[1].ToString();
  // Where the rebuild could lose what SQLite's own drops keep, or should fail as they fail.
  ResultSet blockers;
  Variant name[] = {Variant(table), Variant(table)};
  Run("SELECT 1 FROM sqlite_master m, pragma_foreign_key_list(m.name) f WHERE m.type = 'table' AND f.\"table\" = ? "
      "COLLATE NOCASE UNION ALL SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ? COLLATE NOCASE "
      "AND name NOT LIKE '%.money!_insert' ESCAPE '!' AND name NOT LIKE '%.money!_update' ESCAPE '!' LIMIT 1",
      name, &blockers);
  if (blockers.rows > 0) return false;
  const auto items = Items(sql);
  if (items.empty()) return false;
  const std::string_view options = std::string_view(sql).substr(items.back().second + 1);
  if (Mentions(options, "WITHOUT")) return false;
  std::string kept, keptColumns;
  std::vector<bool> seen(drops.columns.size(), false);
  for (auto [b, e] : items) {
    std::string_view item = std::string_view(sql).substr(b, e - b);
    bool dropped = false;
    if (IsConstraintItem(item)) {
      for (const std::string& c : drops.columns)
        if (Mentions(item, c)) return false;
    } else {
      std::string_view rest = item;
      const std::string column = TakeName(rest);
      for (std::size_t k = 0; k < drops.columns.size(); ++k)
        if (com::EqualsNoCase(column, drops.columns[k])) dropped = seen[k] = true;
      if (!dropped) keptColumns += (keptColumns.empty() ? "" : ", ") + QuoteIdentifier(column);
    }
    if (!dropped) kept += (kept.empty() ? "" : ",") + std::string(item);
  }
  for (std::size_t k = 0; k < seen.size(); ++k)
    if (!seen[k]) RaiseNotFound(drops.columns[k]);
  if (keptColumns.empty()) return false;  // SQLite refuses to drop a table's last column
  ResultSet indexes;
  Run("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? COLLATE NOCASE AND sql IS NOT NULL",
      args, &indexes);
  for (std::size_t r = 0; r < indexes.rows; ++r) {
    ResultSet columns;
    Variant index[] = {indexes.cells[r * 2]};
    Run("SELECT name FROM pragma_index_info(?)", index, &columns);
    for (std::size_t c = 0; c < columns.rows; ++c)
      for (const std::string& d : drops.columns)
        if (com::EqualsNoCase(columns.cells[c].ToString(), d)) return false;  // SQLite's own error
  }

  Exec("SAVEPOINT bv_drops");
  try {
    DdlShape readers{DdlShape::Rename, table, {}};
    SetAsideViews(readers);  // the rename below refuses while a view reads the old table
    DropMoneyRounding(table);
    ResultSet sequence;
    if (HasTable("sqlite_sequence")) Run("SELECT seq FROM sqlite_sequence WHERE name = ?", args, &sequence);
    const std::string building = table + ".rebuild";
    Exec(("CREATE TABLE " + QuoteIdentifier(building) + " (" + kept + ")" + std::string(options)).c_str());
    Exec(("INSERT INTO " + QuoteIdentifier(building) + " (rowid, " + keptColumns + ") SELECT rowid, " + keptColumns +
          " FROM " + QuoteIdentifier(table))
             .c_str());
    Exec(("DROP TABLE " + QuoteIdentifier(table)).c_str());
    Exec(("ALTER TABLE " + QuoteIdentifier(building) + " RENAME TO " + QuoteIdentifier(table)).c_str());
    for (std::size_t r = 0; r < indexes.rows; ++r) Exec(indexes.cells[r * 2 + 1].ToString().c_str());
    if (sequence.rows > 0) {
      Variant next[] = {sequence.cells[0], Variant(table)};
      Run("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?", next, nullptr);
    }
    EnsureMoneyRounding();
    RecreatePendingViews();
    Exec("RELEASE bv_drops");
  } catch (...) {
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK TO bv_drops; RELEASE bv_drops", nullptr, nullptr, nullptr);
    pendingTableKnown_ = false;
    throw;
  }
  keptIndex_.clear();
  kept_.clear();
  return true;
}

bool SqliteEngine::HasTable(const std::string& name) {
  ResultSet found;
  Variant args[] = {Variant(name)};
  Run("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", args, &found);
  return found.rows > 0;
}

}  // namespace ado::detail
