// Views bound late on SQLite, as Jet binds them: a view may lose the table, view or column it
// reads. SQLite lets a table or view go from under a view but then refuses every later DROP or
// RENAME COLUMN of any table while such a view exists, and refuses outright to drop a column a
// view names. So before such a statement the views that read the column (or no longer compile)
// are set aside: their definitions kept in the file's table `_engine_pending_views` in the
// order they were made, the views dropped. After every definition statement the kept views
// that compile again are made again, so a dropped view or column that comes back brings its
// readers with it; `PendingViews` lists what waits.
#include <sqlite3.h>

#include <string>
#include <string_view>
#include <vector>

#include "com/strings.h"
#include "engine.h"

namespace ado::detail {

using com::Variant;

namespace {

constexpr const char* kPendingTable = "_engine_pending_views";

bool StartsWithWord(std::string_view s, std::string_view word) {
  return s.size() >= word.size() && com::EqualsNoCase(s.substr(0, word.size()), word) &&
         (s.size() == word.size() || !(std::isalnum(static_cast<unsigned char>(s[word.size()])) || s[word.size()] == '_'));
}

void SkipBlanks(std::string_view& s) { s.remove_prefix(std::min(s.find_first_not_of(" \t\r\n"), s.size())); }

// Takes the leading word from `s` when it is `word`.
bool TakeWord(std::string_view& s, std::string_view word) {
  SkipBlanks(s);
  if (!StartsWithWord(s, word)) return false;
  s.remove_prefix(word.size());
  return true;
}

// The reads a view's query makes, as SQLite's authorizer reports them (a view over views is
// reported through to its tables' columns).
struct ReadWatch {
  std::string table, column;  // column empty: any of the table's
  bool hit = false;
};

int WatchReads(void* data, int code, const char* a, const char* b, const char*, const char*) {
  auto* watch = static_cast<ReadWatch*>(data);
  if (code == SQLITE_READ && a && com::EqualsNoCase(a, watch->table) &&
      (watch->column.empty() || (b && com::EqualsNoCase(b, watch->column))))
    watch->hit = true;
  return SQLITE_OK;
}

}  // namespace

// Doubled closing quotes stand for one inside the name.
std::string TakeName(std::string_view& s) {
  SkipBlanks(s);
  if (s.empty()) return {};
  std::string out;
  const char open = s[0];
  if (open == '[' || open == '"' || open == '`') {
    const char close = open == '[' ? ']' : open;
    std::size_t i = 1;
    for (; i < s.size(); ++i) {
      if (s[i] != close) { out += s[i]; continue; }
      if (i + 1 < s.size() && s[i + 1] == close) { out += close; ++i; continue; }
      break;
    }
    s.remove_prefix(std::min(i + 1, s.size()));
    return out;
  }
  std::size_t end = s.find_first_of(" \t\r\n(;,.");
  out = std::string(s.substr(0, end));
  s.remove_prefix(std::min(end, s.size()));
  return out;
}

SqliteEngine::DdlShape SqliteEngine::ReadDdlShape(std::string_view text) {
  DdlShape shape;
  std::string_view s = text;
  if (TakeWord(s, "ALTER")) {
    if (!TakeWord(s, "TABLE")) return shape;
    shape.table = TakeName(s);
    if (TakeWord(s, "DROP")) {
      if (TakeWord(s, "CONSTRAINT")) {
        shape.kind = DdlShape::Other;
        return shape;
      }
      TakeWord(s, "COLUMN");
      shape.kind = DdlShape::DropColumn;
      shape.column = TakeName(s);
    } else {
      shape.kind = TakeWord(s, "RENAME") ? DdlShape::Rename : DdlShape::Other;
    }
    return shape;
  }
  if (TakeWord(s, "DROP")) {
    shape.kind = TakeWord(s, "VIEW") || TakeWord(s, "TABLE") ? DdlShape::DropObject : DdlShape::Other;
    return shape;
  }
  if (TakeWord(s, "CREATE")) {
    TakeWord(s, "TEMP") || TakeWord(s, "TEMPORARY");
    if (TakeWord(s, "VIEW")) {
      if (TakeWord(s, "IF")) { TakeWord(s, "NOT"); TakeWord(s, "EXISTS"); }
      shape.kind = DdlShape::CreateView;
      shape.table = TakeName(s);
    } else {
      shape.kind = DdlShape::Other;
    }
  }
  return shape;
}

bool SqliteEngine::HasPendingTable() {
  if (pendingTableKnown_) return true;
  ResultSet found;
  Run(std::string("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = '") + kPendingTable + "'", {}, &found);
  pendingTableKnown_ = found.rows > 0;
  return pendingTableKnown_;
}

std::optional<std::string> SqliteEngine::ViewCompileError(const std::string& view) {
  sqlite3_stmt* raw = nullptr;
  const std::string q = "SELECT * FROM " + QuoteIdentifier(view);
  const int rc = sqlite3_prepare_v2(db_, q.c_str(), -1, &raw, nullptr);
  Statement st(raw);
  if (rc == SQLITE_OK) return std::nullopt;
  return std::string(sqlite3_errmsg(db_));
}

void SqliteEngine::SetAsideViews(const DdlShape& shape, const std::string& onlyView) {
  ResultSet views;
  Run("SELECT name, sql FROM sqlite_master WHERE type = 'view' ORDER BY rowid", {}, &views);
  struct Kept { std::string name, definition, error; };
  std::vector<Kept> aside;
  for (std::size_t r = 0; r < views.rows; ++r) {
    const std::string name = views.cells[r * 2].ToString();
    if (!onlyView.empty() && !com::EqualsNoCase(name, onlyView)) continue;
    ReadWatch watch{shape.table, shape.column};
    const bool watching = shape.kind == DdlShape::DropColumn || shape.kind == DdlShape::Rename;
    if (watching) sqlite3_set_authorizer(db_, WatchReads, &watch);
    std::optional<std::string> error = ViewCompileError(name);
    if (watching) sqlite3_set_authorizer(db_, nullptr, nullptr);
    if (error || watch.hit)
      aside.push_back(Kept{name, views.cells[r * 2 + 1].ToString(), error.value_or(std::string())});
  }
  if (aside.empty()) return;
  Exec((std::string("CREATE TABLE IF NOT EXISTS ") + kPendingTable +
        " (seq INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE COLLATE NOCASE, definition TEXT NOT NULL, "
        "error TEXT)").c_str());
  pendingTableKnown_ = true;
  for (const Kept& k : aside) {
    Variant row[] = {Variant(k.name), Variant(k.definition), Variant(k.error)};
    Run(std::string("INSERT OR REPLACE INTO ") + kPendingTable + " (name, definition, error) VALUES (?, ?, ?)", row,
        nullptr);
  }
  for (auto it = aside.rbegin(); it != aside.rend(); ++it) Exec(("DROP VIEW " + QuoteIdentifier(it->name)).c_str());
}

bool SqliteEngine::ForgetPendingView(const std::string& name) {
  if (!HasPendingTable()) return false;
  Variant args[] = {Variant(name)};
  return Run(std::string("DELETE FROM ") + kPendingTable + " WHERE name = ?", args, nullptr) > 0;
}

void SqliteEngine::RecreatePendingViews() {
  if (!HasPendingTable()) return;
  ResultSet pending;
  Run(std::string("SELECT seq, name, definition FROM ") + kPendingTable + " ORDER BY seq", {}, &pending);
  std::vector<bool> made(pending.rows, false);
  // A view may read one kept after it (made again in another order): passes until one makes none.
  for (bool progress = true; progress;) {
    progress = false;
    for (std::size_t r = 0; r < pending.rows; ++r) {
      if (made[r]) continue;
      const std::string name = pending.cells[r * 3 + 1].ToString();
      BeginSavepoint("bv_view");
      std::optional<std::string> error;
      if (sqlite3_exec(db_, pending.cells[r * 3 + 2].ToString().c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        error = sqlite3_errmsg(db_);
      else
        error = ViewCompileError(name);
      if (error) {
        EndSavepoint("bv_view", false);
        Variant args[] = {Variant(*error), pending.cells[r * 3]};
        Run(std::string("UPDATE ") + kPendingTable + " SET error = ? WHERE seq = ?", args, nullptr);
        continue;
      }
      Variant args[] = {pending.cells[r * 3]};
      Run(std::string("DELETE FROM ") + kPendingTable + " WHERE seq = ?", args, nullptr);
      EndSavepoint("bv_view", true);
      made[r] = true;
      progress = true;
    }
  }
}

std::optional<std::string> SqliteEngine::PendingViewError(const std::string& name) {
  if (!pendingTableKnown_) return std::nullopt;
  sqlite3_stmt* raw = nullptr;
  const std::string q = std::string("SELECT error FROM ") + kPendingTable + " WHERE name = ?";
  if (sqlite3_prepare_v2(db_, q.c_str(), -1, &raw, nullptr) != SQLITE_OK) return std::nullopt;
  Statement st(raw);
  sqlite3_bind_text(raw, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(raw) != SQLITE_ROW) return std::nullopt;
  const unsigned char* text = sqlite3_column_text(raw, 0);
  return std::string(text ? reinterpret_cast<const char*>(text) : "");
}

std::vector<std::string> SqliteEngine::PendingViews() {
  std::vector<std::string> out;
  if (!HasPendingTable()) return out;
  ResultSet pending;
  Run(std::string("SELECT name FROM ") + kPendingTable + " ORDER BY seq", {}, &pending);
  for (std::size_t r = 0; r < pending.rows; ++r) out.push_back(pending.cells[r].ToString());
  return out;
}

std::int64_t SqliteEngine::RunDefinition(sqlite3_stmt* raw, std::string_view text, FailContext ctx) {
  const DdlShape shape = ReadDdlShape(text);
  if (shape.kind == DdlShape::None || inSchemaHook_) return RunPrepared(raw, ctx);
  BeginSavepoint("bv_late");
  try {
    if (shape.kind == DdlShape::DropColumn || shape.kind == DdlShape::Rename) SetAsideViews(shape);
    if (shape.kind == DdlShape::CreateView) ForgetPendingView(shape.table);
    const std::int64_t changed = RunPrepared(raw, ctx);
    // What a dropped table or view leaves behind no longer compiles; a new view may not yet.
    if (shape.kind == DdlShape::DropObject) SetAsideViews(shape);
    if (shape.kind == DdlShape::CreateView) SetAsideViews(shape, shape.table);
    RecreatePendingViews();
    EndSavepoint("bv_late", true);
    // A kept statement describes its columns as prepared: SQLite prepares it again only when it
    // next steps, after its result was described, so a view made again would read as it was.
    keptIndex_.clear();
    kept_.clear();
    return changed;
  } catch (...) {
    EndSavepoint("bv_late", false);
    pendingTableKnown_ = false;  // the savepoint may have taken the table with it
    throw;
  }
}

}  // namespace ado::detail
