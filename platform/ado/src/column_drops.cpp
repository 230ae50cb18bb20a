// Several columns of one table dropped by one text ("ALTER TABLE t DROP COLUMN a, b, …", which
// the translator gives as one DROP COLUMN statement per column): SQLite rewrites the whole table
// for each, so the drops are made as one rebuild instead — the table made again without the
// columns, its rows copied once, its indexes and its counter's next value kept, the views over it
// set aside and made again (late binding). Where a rebuild could lose something SQLite's own
// DROP COLUMN keeps (other tables' foreign keys to it, triggers of its own other than the money
// rounding, a constraint or index naming a dropped column, a table without row ids) the drops
// run one by one as written.
//
// The upgrade sends such drops one statement each, so a DROP COLUMN whose column is sure to drop
// (the table has it, no index holds it, the table can be rebuilt) waits: the next statements that
// drop columns of the same table join it, and the first other statement, transaction call or
// catalog read makes them all first (a rollback forgets them with the rest of its work).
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

std::optional<SqliteEngine::ColumnDrops> SqliteEngine::ReadColumnDrops(std::string_view sql, std::size_t least) {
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
  if (drops.columns.size() < least) return std::nullopt;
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

  BeginSavepoint("bv_drops");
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
    EndSavepoint("bv_drops", true);
  } catch (...) {
    EndSavepoint("bv_drops", false);
    pendingTableKnown_ = false;
    throw;
  }
  keptIndex_.clear();
  kept_.clear();
  return true;
}

bool SqliteEngine::DeferDrops(const ColumnDrops& drops) {
  if (deferredDrops_ && !com::EqualsNoCase(deferredDrops_->table, drops.table)) FlushDeferredDrops();
  // The checks' own reads must not make the waiting drops.
  flushing_ = true;
  struct Reset { bool& f; ~Reset() { f = false; } } reset{flushing_};
  // Only what is sure to drop waits: a column the table has, that no index holds, of a table
  // the rebuild takes (else the statement runs now and fails or succeeds as SQLite's own).
  ResultSet info;
  Variant args[] = {Variant(drops.table)};
  Run("SELECT c.name FROM pragma_table_info(?) c", args, &info);
  for (const std::string& column : drops.columns) {
    bool found = false;
    for (std::size_t r = 0; r < info.rows; ++r) found = found || com::EqualsNoCase(info.cells[r].ToString(), column);
    if (deferredDrops_)
      for (const std::string& waiting : deferredDrops_->columns) found = found && !com::EqualsNoCase(waiting, column);
    if (!found) return false;
  }
  // SQLite keeps a table's last column.
  if ((deferredDrops_ ? deferredDrops_->columns.size() : 0) + drops.columns.size() >= info.rows) return false;
  ResultSet blockers;
  Variant twice[] = {Variant(drops.table), Variant(drops.table), Variant(drops.table)};
  Run("SELECT 1 FROM sqlite_master m, pragma_foreign_key_list(m.name) f WHERE m.type = 'table' AND f.\"table\" = ? "
      "COLLATE NOCASE UNION ALL SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ? COLLATE NOCASE "
      "AND name NOT LIKE '%.money!_insert' ESCAPE '!' AND name NOT LIKE '%.money!_update' ESCAPE '!' "
      "UNION ALL SELECT 1 FROM sqlite_master m, pragma_index_info(m.name) i WHERE m.type = 'index' "
      "AND m.tbl_name = ? COLLATE NOCASE AND i.name IN (" + [&] {
        std::string marks;
        for (std::size_t k = 0; k < drops.columns.size(); ++k) marks += k ? ", ?" : "?";
        return marks;
      }() + ") LIMIT 1",
      [&] {
        std::vector<Variant> v(std::begin(twice), std::end(twice));
        for (const std::string& c : drops.columns) v.emplace_back(c);
        return v;
      }(), &blockers);
  if (blockers.rows > 0) return false;
  if (!deferredDrops_) deferredDrops_ = ColumnDrops{drops.table, {}};
  for (const std::string& c : drops.columns) deferredDrops_->columns.push_back(c);
  return true;
}

void SqliteEngine::FlushDeferredDrops() {
  if (!deferredDrops_ || flushing_) return;
  flushing_ = true;
  struct Reset { bool& f; ~Reset() { f = false; } } reset{flushing_};
  ColumnDrops drops = std::move(*deferredDrops_);
  deferredDrops_.reset();
  if (drops.columns.size() > 1 && DropColumnsAtOnce(drops)) return;
  for (const std::string& column : drops.columns)
    Run("ALTER TABLE " + QuoteIdentifier(drops.table) + " DROP COLUMN " + QuoteIdentifier(column), {}, nullptr);
}

bool SqliteEngine::HasTable(const std::string& name) {
  ResultSet found;
  Variant args[] = {Variant(name)};
  Run("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", args, &found);
  return found.rows > 0;
}

}  // namespace ado::detail
