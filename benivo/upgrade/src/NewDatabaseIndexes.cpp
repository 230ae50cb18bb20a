// The indexes of a new database given to one that lacks them. What the database holds is one
// read of its engine's catalogue (every table with its indexes, on a file with their columns),
// so that a database that lacks nothing costs that read and no statement more.
#include "upgrade/NewDatabaseIndexes.h"

#include <algorithm>
#include <map>
#include <set>

#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "datastore/JetTemplate.h"
#include "procedures/accessors.h"
#include "procedures/common.h"
#include "procedures/text.h"
#include "sql/translator.h"
#include "upgrade/IndexHelpers.h"
#include "upgrade/SchemaChanges.h"
#include "upgrade/UpgradeSql.h"

namespace benivo::modUpgrade {

using com::Variant;

namespace {

void Trace(const std::string& text) {
  com::Call(com::Get(modQuorvane::GetApplication(), "Shell"), "Trace", std::string("UPGRADER"), text);
}

// An index as the catalogue shows it: its name without the table the engine puts in front, and
// on a file its columns (lower case) and whether it is unique or the table's key.
struct HeldIndex {
  std::string name;
  bool unique = false;
  std::vector<std::string> columns;
};

// Every table of the database (lower case) with the indexes it holds.
using HeldTables = std::map<std::string, std::vector<HeldIndex>>;

std::string WithoutTable(const std::string& table, const std::string& index) {
  return index.starts_with(table + ".") ? index.substr(table.size() + 1) : index;
}

std::string Column(const Variant& rs, const char* name) {
  const Variant value = com::Get(com::Call(rs, "Fields", std::string(name)), "Value");
  return value.IsNull() || value.IsEmpty() ? std::string() : ValueText(value);
}

// One read: the tables with their indexes' names (a server), or with their indexes' columns in
// order (a file, whose key beside a counter is a unique index marked as the key).
HeldTables ReadHeldIndexes(bool server) {
  const std::string sql =
      server ? "SELECT t.tablename AS tableName, i.indexname AS indexName FROM pg_tables AS t LEFT JOIN pg_indexes AS i "
               "ON i.schemaname = t.schemaname AND i.tablename = t.tablename WHERE t.schemaname = 'dbo'"
             : "SELECT t.name AS tableName, il.name AS indexName, il.[unique] AS isUnique, il.origin AS origin, "
               "ii.name AS columnName FROM sqlite_master AS t LEFT JOIN pragma_index_list(t.name) AS il LEFT JOIN "
               "pragma_index_info(il.name) AS ii WHERE t.type = 'table' ORDER BY t.name, il.name, ii.seqno";
  HeldTables held;
  Variant rs = GetDataSet(sql);
  std::string lastIndex;
  for (; !com::Get(rs, "EOF").ToBool(); com::Call(rs, "MoveNext")) {
    const std::string table = com::AsciiLower(Column(rs, "tableName"));
    if (table.starts_with("sqlite_")) continue;  // the engine's own
    auto& indexes = held[table];
    const std::string index = com::AsciiLower(Column(rs, "indexName"));
    if (index.empty()) continue;  // a table without indexes
    if (server || indexes.empty() || table + "." + index != lastIndex) {
      // A table's key made with it is shown under the name the catalogue gives every key.
      const bool key = !server && Column(rs, "origin") == "pk";
      indexes.push_back({key ? std::string("primarykey") : WithoutTable(table, index), !server && Column(rs, "isUnique") == "1", {}});
      lastIndex = table + "." + index;
    }
    if (!server) indexes.back().columns.push_back(com::AsciiLower(Column(rs, "columnName")));
  }
  com::Call(rs, "Close");
  return held;
}

// The index statements of the Jet template's description, in its order (read once: they are
// compiled in).
const std::vector<SchemaFileIndex>& JetTemplateIndexes() {
  static const std::vector<SchemaFileIndex> indexes = [] {
    std::vector<SchemaFileIndex> out;
    for (std::string statement : JetTemplate::Statements()) {
      statement = TrimBlanks(statement);
      if (!statement.empty() && statement.back() == ';') statement.pop_back();
      if (auto index = ParseSchemaFileIndex(statement)) out.push_back(std::move(*index));
    }
    return out;
  }();
  return indexes;
}

// The name the server reads the index of a description's statement back by (lower case, without
// its table): the one the statement's translation gives it, which folds a bracketed name's case
// and cuts a name longer than PostgreSQL's 63 bytes, ending it with a hash of the whole.
std::string ServerIndexReadName(const SchemaFileIndex& index) {
  const std::string made = sql::Translate(index.statement, sql::Dialect::TSql, sql::Target::PostgreSQL);
  const std::size_t open = made.find('"'), close = made.find('"', open + 1);
  if (open == std::string::npos || close == std::string::npos) return com::AsciiLower(index.name);
  const std::string stored = com::AsciiLower(made.substr(open + 1, close - open - 1));
  const std::string prefix = com::AsciiLower(index.table) + ".";
  return stored.starts_with(prefix) ? stored.substr(prefix.size()) : stored;
}

// Whether the table holds the described index: by its name (or, on a server, the name the
// server stores it under); on a file also by its columns in order and uniqueness under any
// name, but for one of some rows only, which serves only under its own.
bool Holds(const std::vector<HeldIndex>& indexes, const SchemaFileIndex& index, bool server) {
  const std::string name = com::AsciiLower(index.name);
  const auto named = [&](const std::string& n) {
    return std::any_of(indexes.begin(), indexes.end(), [&](const HeldIndex& held) { return held.name == n; });
  };
  if (named(name)) return true;
  if (server) return named(ServerIndexReadName(index));
  if (!index.condition.empty()) return false;
  std::vector<std::string> columns;
  for (const auto& c : index.columns) columns.push_back(com::AsciiLower(c));
  return std::any_of(indexes.begin(), indexes.end(),
                     [&](const HeldIndex& held) { return held.columns == columns && held.unique == index.unique; });
}

// The columns of a table (lower case), from a read that gives no rows.
std::set<std::string> ColumnsOf(const std::string& table) {
  std::set<std::string> columns;
  Variant rs = GetDataSet("SELECT * FROM " + Bracket(table) + " WHERE 1 = 0");
  const Variant fields = com::Get(rs, "Fields");
  for (std::int32_t i = 0, n = com::Get(fields, "Count").ToInt32(); i < n; ++i)
    columns.insert(com::AsciiLower(ValueText(com::Get(com::Call(fields, "Item", i), "Name"))));
  com::Call(rs, "Close");
  return columns;
}

// The described indexes the database lacks and can take: their table is there with every column
// they hold (the columns read only for a table that lacks one). Those over a missing column are
// traced when `trace` is set.
std::vector<SchemaFileIndex> LackingIndexes(bool server, bool trace) {
  const HeldTables held = ReadHeldIndexes(server);
  std::vector<SchemaFileIndex> lacking;
  std::map<std::string, std::set<std::string>> columnsOf;
  for (const auto& index : server ? SchemaFileIndexes() : JetTemplateIndexes()) {
    const auto table = held.find(com::AsciiLower(index.table));
    if (table == held.end()) continue;  // a table of a new database no step makes
    if (Holds(table->second, index, server)) continue;
    auto columns = columnsOf.find(table->first);
    if (columns == columnsOf.end()) columns = columnsOf.emplace(table->first, ColumnsOf(index.table)).first;
    if (!std::all_of(index.columns.begin(), index.columns.end(),
                     [&](const std::string& c) { return columns->second.count(com::AsciiLower(c)) > 0; })) {
      if (trace) Trace("Index " + index.name + " on " + index.table + " passed over: a column is missing");
      continue;
    }
    lacking.push_back(index);
  }
  return lacking;
}

// The tables of the indexes made ("table.index"), each once, in their order.
std::vector<std::string> TablesOf(const std::vector<std::string>& made) {
  std::vector<std::string> tables;
  for (const auto& index : made) {
    const std::string table = index.substr(0, index.find('.'));
    if (std::find(tables.begin(), tables.end(), table) == tables.end()) tables.push_back(table);
  }
  return tables;
}

// The engine's statistics of `tables` brought up to date on the document's own connection, so
// that its next plans weigh the indexes just made: a new index has none, a dropped one took its
// rows with it, and a file's connection plans by the statistics it loaded until it reads them
// again, which ANALYZE does. Without them a file reads the donor list through the index of the
// deleted flag and sorts every donor (the flag's index taken for a selective one). A server
// samples each table itself.
void RefreshIndexStatistics(const std::vector<std::string>& tables) {
  if (tables.empty()) return;
  // Every row of each index is read: a sample (PRAGMA analysis_limit) counts the rows of a flag
  // that every donor shares as a thousand, and the donor list is read through it again.
  const bool server = modCommon::IsSqlServerDocument();
  for (const auto& table : tables) Execute((server ? "UPDATE STATISTICS " : "ANALYZE ") + Bracket(table));
}

}  // namespace

bool NewDatabaseIndexesLacking() { return !LackingIndexes(modCommon::IsSqlServerDocument(), false).empty(); }

std::vector<std::string> AddNewDatabaseIndexes() {
  std::vector<std::string> added;
  for (const auto& index : LackingIndexes(modCommon::IsSqlServerDocument(), true)) {
    // A name the server keeps in another form (its table written otherwise) may still be there.
    Trace("Adding index " + index.name + " on " + index.table);
    DropIndex(index.name, index.table);
    if (index.unique) {
      // Rows an older database let through twice keep a unique index away; they stay as they are.
      try {
        Execute(index.statement);
      } catch (const com::ComError& e) {
        Trace("Index " + index.name + " on " + index.table + " not made: " + e.description());
        continue;
      }
    } else {
      Execute(index.statement);
    }
    added.push_back(index.table + "." + index.name);
  }
  RefreshIndexStatistics(TablesOf(added));
  return added;
}

bool MendNewDatabaseIndexes() { return !AddNewDatabaseIndexes().empty(); }

}  // namespace benivo::modUpgrade
