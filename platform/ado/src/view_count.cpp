// A count of a view whose rows are its first table's, taken as a count of that table (see
// engine.h, CountedTable). SQLite drops an unused left join on a unique key only outside an
// aggregate, so it would read every row of every joined source to count a list view; a bare
// table it counts from its pages.
//
// A view counts as its first table when its query (sql/view_rows.h) has no LIMIT or function
// call in its select list, its first source is a table, and each LEFT JOIN gives each row at
// most one partner: it compares an earlier table's column with a column the joined source holds
// once per value. A joined table holds a column once per value when it is the table's integer
// key (the row id), or the one column of a unique index that is not partial, where the
// comparison means what the index means: the column's affinity is numeric (so SQLite converts
// none of its values to compare them) and the comparison's collation is BINARY or the index's.
// A joined view holds a column once per value when the column is a plain column of its own first
// table that does, and its joins give its rows at most one partner each (a WHERE or an aggregate
// only take rows away). A join may also compare a joined table's row id with an operand (a
// subquery, a call) that reads only the first table's row: one value per row, one row id at most.
//
// A view with a WHERE that reads only the first table's row is counted as that table's rows
// the WHERE keeps (each row gives one row of the joins, which the WHERE keeps or not by the
// first table's row alone). The operand and the WHERE read only that row when they compile over
// the first table alone under its alias: SQLite resolves each name in the innermost query that
// has it, and a name of the view's own level that a joined source also holds is ambiguous there
// (the view would not compile), so what compiles over the first table alone names no other
// source of the view; a name no longer found (a joined source's) fails to compile and the view
// is counted as written.
#include <sqlite3.h>

#include <algorithm>

#include "com/strings.h"
#include "engine.h"

#ifdef BV_ADO_HAVE_TRANSLATOR
#include "sql/view_rows.h"
#endif

namespace ado::detail {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void SkipSpace(std::string_view s, std::size_t& i) {
  while (i < s.size() && IsSpace(s[i])) ++i;
}

bool TakeWord(std::string_view s, std::size_t& i, std::string_view word) {
  if (s.size() - i < word.size() || !com::EqualsNoCase(s.substr(i, word.size()), word)) return false;
  const std::size_t end = i + word.size();
  if (end < s.size() && (std::isalnum(static_cast<unsigned char>(s[end])) || s[end] == '_')) return false;
  i = end;
  return true;
}

bool TakeChar(std::string_view s, std::size_t& i, char c) {
  SkipSpace(s, i);
  if (i >= s.size() || s[i] != c) return false;
  ++i;
  return true;
}

// A bare or quoted name at `i`: its text (quotes undone) and where it stands.
bool TakeIdentifier(std::string_view s, std::size_t& i, std::string& name) {
  SkipSpace(s, i);
  if (i >= s.size()) return false;
  const char open = s[i];
  if (open == '"' || open == '[' || open == '`') {
    const char close = open == '[' ? ']' : open;
    name.clear();
    for (std::size_t j = i + 1; j < s.size(); ++j) {
      if (s[j] != close) {
        name += s[j];
      } else if (close != ']' && j + 1 < s.size() && s[j + 1] == close) {
        name += close;
        ++j;
      } else {
        i = j + 1;
        return !name.empty();
      }
    }
    return false;
  }
  std::size_t j = i;
  while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_' || static_cast<unsigned char>(s[j]) >= 0x80))
    ++j;
  if (j == i || std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  name = std::string(s.substr(i, j - i));
  i = j;
  return true;
}

#ifdef BV_ADO_HAVE_TRANSLATOR

// SQLite's affinity of a declared type, by its rules in their order.
enum class Affinity { Integer, Text, Blob, Real, Numeric };

Affinity AffinityOf(std::string_view declared) {
  const std::string t = com::AsciiLower(declared);
  if (t.find("int") != std::string::npos) return Affinity::Integer;
  if (t.find("char") != std::string::npos || t.find("clob") != std::string::npos || t.find("text") != std::string::npos)
    return Affinity::Text;
  if (t.empty() || t.find("blob") != std::string::npos) return Affinity::Blob;
  if (t.find("real") != std::string::npos || t.find("floa") != std::string::npos || t.find("doub") != std::string::npos)
    return Affinity::Real;
  return Affinity::Numeric;
}

struct ColumnMeta {
  std::string type, collation;
  bool key = false;
};

std::optional<ColumnMeta> Meta(sqlite3* db, const std::string& table, const std::string& column) {
  const char* type = nullptr;
  const char* collation = nullptr;
  int notNull = 0, key = 0, autoIncrement = 0;
  if (sqlite3_table_column_metadata(db, "main", table.c_str(), column.c_str(), &type, &collation, &notNull, &key,
                                    &autoIncrement) != SQLITE_OK)
    return std::nullopt;
  return ColumnMeta{type ? type : "", collation ? collation : "BINARY", key != 0};
}

// The rows of a one-statement query with text arguments, each as its columns' texts.
std::vector<std::vector<std::string>> Rows(sqlite3* db, const char* sql, std::initializer_list<std::string> args) {
  std::vector<std::vector<std::string>> out;
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) return out;
  Statement st(raw);
  int n = 1;
  for (const std::string& a : args) sqlite3_bind_text(raw, n++, a.data(), static_cast<int>(a.size()), SQLITE_TRANSIENT);
  while (sqlite3_step(raw) == SQLITE_ROW) {
    std::vector<std::string> row;
    for (int c = 0; c < sqlite3_column_count(raw); ++c) {
      const unsigned char* v = sqlite3_column_text(raw, c);
      row.emplace_back(v ? reinterpret_cast<const char*>(v) : "");
    }
    out.push_back(std::move(row));
  }
  return out;
}

// "table" or "view" for an object of the main schema that no temporary one hides, else empty;
// with the view's statement.
std::string ObjectKind(sqlite3* db, const std::string& name, std::string* sql = nullptr) {
  if (!Rows(db, "SELECT 1 FROM temp.sqlite_master WHERE name = ?1 COLLATE NOCASE", {name}).empty()) return {};
  const auto found = Rows(db, "SELECT type, sql FROM main.sqlite_master WHERE name = ?1 COLLATE NOCASE AND type IN "
                              "('table', 'view')", {name});
  if (found.size() != 1) return {};
  if (sql) *sql = found[0][1];
  return found[0][0];
}

// Whether the column of `table` with `meta` is the table's row id: whole numbers only, each once,
// whatever the comparison.
bool IsRowId(sqlite3* db, const std::string& table, const ColumnMeta& meta) {
  if (!meta.key || !com::EqualsNoCase(meta.type, "INTEGER")) return false;
  const auto keys = Rows(db, "SELECT name FROM pragma_table_info(?1) WHERE pk > 0", {table});
  const bool withoutRowid =
      !Rows(db, "SELECT 1 FROM pragma_table_list WHERE name = ?1 COLLATE NOCASE AND schema = 'main' AND wr = 1", {table})
           .empty();
  return keys.size() == 1 && !withoutRowid;
}

// Whether `column` of `table` holds each value once, for a comparison of collation `compared`.
bool HoldsOnce(sqlite3* db, const std::string& table, const std::string& column, const ColumnMeta& meta,
               const std::string& compared) {
  if (IsRowId(db, table, meta)) return true;
  if (AffinityOf(meta.type) == Affinity::Text || AffinityOf(meta.type) == Affinity::Blob) return false;
  for (const auto& index : Rows(db, "SELECT name FROM pragma_index_list(?1) WHERE \"unique\" = 1 AND partial = 0", {table})) {
    const auto parts = Rows(db, "SELECT name, coll FROM pragma_index_xinfo(?1) WHERE key = 1", {index[0]});
    if (parts.size() != 1 || !com::EqualsNoCase(parts[0][0], column)) continue;
    if (com::EqualsNoCase(compared, "BINARY") || com::EqualsNoCase(compared, parts[0][1])) return true;
  }
  return false;
}

constexpr int kDeepest = 4;  // views over views followed at most this far

bool JoinsKeepRows(sqlite3* db, const sql::ViewRows& rows, int depth);

// Whether the view `name` holds `column` once per value (see the file's comment): its table and
// that table's column then.
std::optional<std::pair<std::string, std::string>> ViewKey(sqlite3* db, const std::string& createView,
                                                           const std::string& column, int depth) {
  if (depth > kDeepest) return std::nullopt;
  const std::optional<sql::ViewRows> rows = sql::ReadViewRows(createView);
  if (!rows || ObjectKind(db, rows->first.name) != "table" || !JoinsKeepRows(db, *rows, depth + 1)) return std::nullopt;
  for (const auto& [name, own] : rows->keys)
    if (com::EqualsNoCase(name, column)) return std::pair{rows->first.name, own};
  return std::nullopt;
}

// The first source of `rows` under its alias, as a FROM names it.
std::string FirstSource(const sql::ViewRows& rows) {
  return QuoteIdentifier(rows.first.name) + " AS " + QuoteIdentifier(rows.first.alias);
}

// Whether `statement` compiles (see the file's comment for what that proves).
bool Compiles(sqlite3* db, const std::string& statement) {
  sqlite3_stmt* raw = nullptr;
  const bool ok = sqlite3_prepare_v2(db, statement.c_str(), -1, &raw, nullptr) == SQLITE_OK;
  Statement st(raw);
  return ok && raw;
}

// Whether each join of `rows` gives each row at most one partner.
bool JoinsKeepRows(sqlite3* db, const sql::ViewRows& rows, int depth) {
  for (const sql::ViewRows::Join& join : rows.joins) {
    if (!join.expression.empty()) {
      // source.rowid = an operand of the first table's row (a new line closes any comment that ends it).
      std::optional<ColumnMeta> meta;
      if (ObjectKind(db, join.source.name) != "table" || !(meta = Meta(db, join.source.name, join.column)) ||
          !IsRowId(db, join.source.name, *meta) ||
          !Compiles(db, "SELECT (" + join.expression + "\n) FROM " + FirstSource(rows)))
        return false;
      continue;
    }
    // The earlier side: a table of the query.
    std::string other;
    if (com::EqualsNoCase(join.other, rows.first.alias)) other = rows.first.name;
    for (const auto& earlier : rows.joins)
      if (&earlier != &join && com::EqualsNoCase(join.other, earlier.source.alias)) other = earlier.source.name;
    if (other.empty() || ObjectKind(db, other) != "table") return false;
    const std::optional<ColumnMeta> otherMeta = Meta(db, other, join.otherColumn);
    if (!otherMeta) return false;
    // The joined side: a table's column, or a view's that stands for one.
    std::string sql;
    const std::string kind = ObjectKind(db, join.source.name, &sql);
    std::pair<std::string, std::string> held{join.source.name, join.column};
    if (kind == "view") {
      const auto key = ViewKey(db, sql, join.column, depth);
      if (!key) return false;
      held = *key;
    } else if (kind != "table") {
      return false;
    }
    const std::optional<ColumnMeta> meta = Meta(db, held.first, held.second);
    if (!meta) return false;
    // The comparison's collation is its left column's.
    if (!HoldsOnce(db, held.first, held.second, *meta, join.joinedFirst ? meta->collation : otherMeta->collation))
      return false;
  }
  return true;
}

#endif

}  // namespace

std::optional<std::string> SqliteEngine::CountedTable(const std::string& view) {
#ifdef BV_ADO_HAVE_TRANSLATOR
  std::string stamp;
  if (const auto version = SchemaVersion()) stamp = std::to_string(*version);
  const std::string key = com::AsciiLower(view);
  if (auto it = counted_.find(key); !stamp.empty() && it != counted_.end() && it->second.stamp == stamp)
    return it->second.table;
  std::optional<std::string> table;
  std::string sql;
  if (ObjectKind(db_, view, &sql) == "view") {
    const std::optional<sql::ViewRows> rows = sql::ReadViewRows(sql);
    if (rows && !rows->limited && !rows->calls && ObjectKind(db_, rows->first.name) == "table" &&
        JoinsKeepRows(db_, *rows, 1)) {
      if (rows->where.empty()) {
        table = QuoteIdentifier(rows->first.name);
      } else if (const std::string kept = FirstSource(*rows) + " WHERE (" + rows->where + "\n)";
                 Compiles(db_, "SELECT COUNT(*) FROM " + kept)) {
        table = kept;
      }
    }
  }
  counted_[key] = CountedView{stamp, table};
  return table;
#else
  (void)view;
  return std::nullopt;
#endif
}

std::optional<std::string> SqliteEngine::CountAsTable(std::string_view sql) {
  // SELECT COUNT(*) [[AS] name] FROM view [;]
  std::size_t i = 0;
  SkipSpace(sql, i);
  if (!TakeWord(sql, i, "SELECT")) return std::nullopt;
  SkipSpace(sql, i);
  if (!TakeWord(sql, i, "COUNT") || !TakeChar(sql, i, '(') || !TakeChar(sql, i, '*') || !TakeChar(sql, i, ')'))
    return std::nullopt;
  SkipSpace(sql, i);
  std::string name;
  if (TakeWord(sql, i, "AS")) {
    if (!TakeIdentifier(sql, i, name)) return std::nullopt;
    SkipSpace(sql, i);
  } else if (std::size_t j = i; !TakeWord(sql, j, "FROM")) {
    if (!TakeIdentifier(sql, i, name)) return std::nullopt;
    SkipSpace(sql, i);
  }
  if (!TakeWord(sql, i, "FROM")) return std::nullopt;
  SkipSpace(sql, i);
  const std::size_t at = i;
  if (!TakeIdentifier(sql, i, name)) return std::nullopt;
  const std::size_t end = i;
  SkipSpace(sql, i);
  if (i < sql.size() && sql[i] == ';') ++i;
  SkipSpace(sql, i);
  if (i != sql.size()) return std::nullopt;
  FlushDeferredDrops();
  const std::optional<std::string> table = CountedTable(name);
  if (!table) return std::nullopt;
  return std::string(sql.substr(0, at)) + *table + std::string(sql.substr(end));
}

}  // namespace ado::detail
