// Jet data definition on SQLite: column types mapped to declared types SQLite gives the right
// affinity (and that still tell the provider the Jet type), text compared without regard to
// case, counters as rowid aliases, index names qualified by table, and the ALTER TABLE forms
// SQLite takes one column at a time.
#include <algorithm>
#include <array>
#include <optional>

#include "jet_rewriter.h"
#include "lexer.h"
#include "sql/translator.h"

namespace sql::detail {

namespace {

enum class Family { Counter, Text, Memo, Boolean, Other };

struct TypeMap {
  std::array<const char*, 6> jet;
  const char* sqlite;
  Family family;
};

// Jet type names (and the synonyms its DDL accepts) → the declared type on SQLite.
constexpr TypeMap kTypes[] = {
    {{"COUNTER", "AUTOINCREMENT", "IDENTITY"}, "INTEGER", Family::Counter},
    {{"TEXT", "VARCHAR", "CHAR", "CHARACTER", "NVARCHAR", "ALPHANUMERIC"}, "TEXT", Family::Text},
    {{"NCHAR", "STRING"}, "TEXT", Family::Text},
    {{"MEMO", "LONGTEXT", "LONGCHAR", "NOTE", "NTEXT"}, "LONGTEXT", Family::Memo},
    {{"YESNO", "BIT", "LOGICAL", "LOGICAL1", "BOOLEAN"}, "BOOLEAN", Family::Boolean},
    {{"BYTE", "INTEGER1", "TINYINT"}, "TINYINT", Family::Other},
    {{"SHORT", "SMALLINT", "INTEGER2"}, "SMALLINT", Family::Other},
    {{"LONG", "INT", "INTEGER", "INTEGER4"}, "INTEGER", Family::Other},
    {{"SINGLE", "REAL", "FLOAT4", "IEEESINGLE"}, "REAL", Family::Other},
    {{"DOUBLE", "FLOAT", "FLOAT8", "IEEEDOUBLE", "NUMBER"}, "DOUBLE", Family::Other},
    {{"CURRENCY", "MONEY"}, "CURRENCY", Family::Other},
    {{"DATETIME", "DATE", "TIME", "TIMESTAMP"}, "DATETIME", Family::Other},
    {{"DECIMAL", "NUMERIC", "DEC"}, "DECIMAL", Family::Other},
    {{"OLEOBJECT", "LONGBINARY", "GENERAL", "IMAGE", "BINARY", "VARBINARY"}, "BLOB", Family::Other},
    {{"GUID", "UNIQUEIDENTIFIER"}, "GUID", Family::Other},
};

const TypeMap* FindType(const Node& n) {
  if (!n.Is(Kind::Word) && !n.Is(Kind::Name)) return nullptr;
  for (const TypeMap& t : kTypes) {
    for (const char* name : t.jet) {
      if (name && TextIs(n, name)) return &t;
    }
  }
  return nullptr;
}

[[noreturn]] void FieldError(const Nodes& def) {
  ThrowSyntax("Syntax error in field definition '" + Render(def) + "'.");
}

struct Column {
  Nodes nodes;           // the column definition in SQLite's form, without a counter's key
  std::string name;
  bool counter = false;
  bool key = false;      // declared PRIMARY KEY on the column
};

// name type[(size)] [modifiers] → SQLite's form.
Column MapColumn(const Nodes& def) {
  if (def.size() < 2 || !IsNameNode(def[0])) FieldError(def);
  const TypeMap* type = FindType(def[1]);
  if (!type) FieldError(def);
  Column col;
  col.name = def[0].text;
  col.counter = type->family == Family::Counter;
  col.nodes.push_back(Node{Kind::Name, def[0].text, {}, 0});
  std::size_t i = 2;
  Nodes size;
  if (i < def.size() && def[i].Is(Kind::Group)) size = def[i++].kids;
  std::string declared = type->sqlite;
  if (type->family == Family::Text) {
    declared += "(" + (size.empty() ? std::string("255") : Render(size)) + ")";
  } else if (declared == "DECIMAL" && !size.empty()) {
    declared += "(" + Render(size) + ")";
  }
  col.nodes.push_back(MakeRaw(declared));
  if (type->family == Family::Text || type->family == Family::Memo) col.nodes.push_back(MakeRaw("COLLATE NOCASE"));
  bool hasDefault = false;
  for (; i < def.size(); ++i) {
    if (def[i].IsWord("WITH") && i + 1 < def.size() &&
        (TextIs(def[i + 1], "COMPRESSION") || TextIs(def[i + 1], "COMP"))) {
      ++i;  // SQLite keeps text as it is
      continue;
    }
    if (def[i].IsWord("PRIMARY") && i + 1 < def.size() && def[i + 1].IsWord("KEY")) {
      col.key = true;
      ++i;
      continue;
    }
    if (def[i].IsWord("CONSTRAINT") && i + 3 < def.size() && def[i + 2].IsWord("PRIMARY")) {
      col.key = true;
      i += 3;
      continue;
    }
    if (def[i].IsWord("DEFAULT")) hasDefault = true;
    col.nodes.push_back(def[i]);
  }
  // A Yes/No field is never Null in Jet: new rows read False.
  if (type->family == Family::Boolean && !hasDefault) col.nodes.push_back(MakeRaw("DEFAULT 0"));
  if (col.key && !col.counter) col.nodes.push_back(MakeRaw("PRIMARY KEY"));
  return col;
}

// The column names of a key's group, bare.
std::vector<std::string> KeyColumns(const Node& group) {
  std::vector<std::string> out;
  for (const Nodes& part : Split(group.kids, Kind::Comma)) {
    if (!part.empty() && IsNameNode(part[0])) out.emplace_back(part[0].text);
  }
  return out;
}

// A key that is not the counter: a unique index named as the key, which DROP INDEX drops (SQLite
// drops no table constraint), marked for the catalog and the record sets as the primary key.
std::string KeyIndex(const Node& table, std::string_view name, const Node& columns) {
  return "CREATE UNIQUE INDEX " + QuoteName(IndexStorageName(table.text, name)) + " ON " + Render(table) + " " +
         Render(columns) + " " + std::string(kPrimaryKeyIndexMark);
}

std::vector<std::string> CreateTable(const Nodes& s) {
  // CREATE TABLE name (items)
  if (s.size() < 4 || !IsNameNode(s[2]) || !s[3].Is(Kind::Group)) {
    ThrowSyntax("Syntax error in CREATE TABLE statement '" + Render(s) + "'.");
  }
  std::vector<Column> columns;
  std::vector<Nodes> constraints;
  std::vector<std::string> primary;
  std::string keyName = "PrimaryKey";
  std::optional<Node> keyColumns;  // the key's column group, when the table declares one
  for (const Nodes& item : Split(s[3].kids, Kind::Comma)) {
    if (item.empty()) ThrowSyntax("Syntax error in CREATE TABLE statement '" + Render(s) + "'.");
    std::size_t k = item[0].IsWord("CONSTRAINT") ? 2 : 0;
    if (k < item.size() && (item[k].IsWord("PRIMARY") || item[k].IsWord("UNIQUE") || item[k].IsWord("FOREIGN"))) {
      if (item[k].IsWord("PRIMARY") && k + 2 < item.size() && item[k + 2].Is(Kind::Group)) {
        primary = KeyColumns(item[k + 2]);
        if (k == 2 && IsNameNode(item[1])) keyName = item[1].text;
        keyColumns = item[k + 2];
        continue;  // the key is made below
      }
      constraints.push_back(item);
    } else {
      columns.push_back(MapColumn(item));
    }
  }
  // A counter becomes the rowid alias, growing without reuse like Jet's, whether or not it is
  // the key: beside another key it still numbers the rows (and answers @@IDENTITY).
  bool keyIsCounter = false;
  for (Column& c : columns) {
    if (!c.counter) continue;
    c.nodes.insert(c.nodes.begin() + 2, MakeRaw("PRIMARY KEY AUTOINCREMENT"));
    keyIsCounter = primary.empty() || (primary.size() == 1 && SameName(primary[0], c.name));
    break;
  }
  // The key's columns are required, as Jet's are.
  if (!keyIsCounter) {
    for (Column& c : columns) {
      bool inKey = std::any_of(primary.begin(), primary.end(), [&](const std::string& p) { return SameName(p, c.name); });
      if (inKey && FindWord(c.nodes, "NOT") == c.nodes.size()) c.nodes.push_back(MakeRaw("NOT NULL"));
    }
  }
  std::vector<Nodes> items;
  for (Column& c : columns) items.push_back(std::move(c.nodes));
  for (Nodes& c : constraints) items.push_back(std::move(c));
  std::vector<std::string> out{"CREATE TABLE " + Render(s[2]) + " (" + Render(Join(items, Kind::Comma)) + ")"};
  if (keyColumns && !keyIsCounter) out.push_back(KeyIndex(s[2], keyName, *keyColumns));
  return out;
}

// CREATE [UNIQUE] INDEX name ON table (columns) [WHERE condition] [WITH PRIMARY | DISALLOW NULL |
// IGNORE NULL]; the condition (the engine's own addition) makes a partial index of the rows it holds.
std::string CreateIndex(const Nodes& s) {
  std::size_t i = 1;
  bool unique = s[i].IsWord("UNIQUE");
  if (unique) ++i;
  ++i;  // INDEX
  if (i + 3 >= s.size() || !IsNameNode(s[i]) || !s[i + 1].IsWord("ON") || !IsNameNode(s[i + 2]) ||
      !s[i + 3].Is(Kind::Group)) {
    ThrowSyntax("Syntax error in CREATE INDEX statement '" + Render(s) + "'.");
  }
  const Node& name = s[i];
  const Node& table = s[i + 2];
  std::size_t with = i + 4;
  std::string filter;
  if (with < s.size() && s[with].IsWord("WHERE")) {
    const std::size_t end = FindWord(s, "WITH", with + 1);
    if (end == with + 1) ThrowSyntax("Syntax error in CREATE INDEX statement '" + Render(s) + "'.");
    filter = " " + Render(Slice(s, with, end));
    with = end;
  }
  if (with < s.size() && (!s[with].IsWord("WITH") || with + 1 == s.size())) {
    ThrowSyntax("Syntax error in CREATE INDEX statement '" + Render(s) + "'.");
  }
  if (with + 1 < s.size() && s[with + 1].IsWord("PRIMARY")) unique = true;
  return std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " +
         QuoteName(IndexStorageName(table.text, name.text)) + " ON " + Render(table) + " " + Render(s[i + 3]) + filter;
}

void AlterTable(const Nodes& s, std::vector<std::string>& out) {
  if (s.size() < 4 || !IsNameNode(s[2])) ThrowSyntax("Syntax error in ALTER TABLE statement '" + Render(s) + "'.");
  const Node& table = s[2];
  const std::string head = "ALTER TABLE " + Render(table) + " ";
  std::size_t i = 3;
  if (s[i].IsWord("ADD")) {
    ++i;
    if (i < s.size() && s[i].IsWord("CONSTRAINT")) {
      // SQLite adds no keys to a table: a unique index does the key's checking.
      if (i + 3 >= s.size() || !IsNameNode(s[i + 1])) ThrowSyntax("Syntax error in CONSTRAINT clause '" + Render(s) + "'.");
      std::size_t group = i + 2;
      while (group < s.size() && !s[group].Is(Kind::Group)) ++group;
      if (group == s.size()) ThrowSyntax("Syntax error in CONSTRAINT clause '" + Render(s) + "'.");
      if (s[i + 2].IsWord("PRIMARY")) out.push_back(KeyIndex(table, s[i + 1].text, s[group]));
      if (s[i + 2].IsWord("UNIQUE")) {
        out.push_back("CREATE UNIQUE INDEX " + QuoteName(IndexStorageName(table.text, s[i + 1].text)) + " ON " +
                      Render(table) + " " + Render(s[group]));
      }
      return;  // a foreign key cannot be added to an SQLite table
    }
    if (i < s.size() && s[i].IsWord("COLUMN")) ++i;
    for (const Nodes& def : Split(Slice(s, i, s.size()), Kind::Comma)) {
      Column c = MapColumn(def);
      if (c.counter || c.key) ThrowSyntax("Cannot add a key or counter column to an existing table: '" + Render(def) + "'.");
      out.push_back(head + "ADD COLUMN " + Render(c.nodes));
    }
    return;
  }
  if (s[i].IsWord("DROP")) {
    ++i;
    if (i < s.size() && s[i].IsWord("CONSTRAINT")) {
      if (i + 1 >= s.size()) ThrowSyntax("Syntax error in ALTER TABLE statement '" + Render(s) + "'.");
      out.push_back("DROP INDEX IF EXISTS " + QuoteName(IndexStorageName(table.text, s[i + 1].text)));
      return;
    }
    if (i < s.size() && s[i].IsWord("COLUMN")) ++i;
    for (const Nodes& col : Split(Slice(s, i, s.size()), Kind::Comma)) {
      if (col.size() != 1 || !IsNameNode(col[0])) ThrowSyntax("Syntax error in ALTER TABLE statement '" + Render(s) + "'.");
      out.push_back(head + "DROP COLUMN " + Render(col));
    }
    return;
  }
  if (s[i].IsWord("ALTER")) {
    ++i;
    if (i < s.size() && s[i].IsWord("COLUMN")) ++i;
    if (FindWord(s, "SET", i) < s.size() || FindWord(s, "DROP", i) < s.size()) {
      ThrowSyntax("Changing a column's default is not supported on this database: '" + Render(s) + "'.");
    }
    // A new type or length: SQLite keeps any value in any column, so nothing is to be done.
    MapColumn(Slice(s, i, s.size()));
    return;
  }
  ThrowSyntax("Syntax error in ALTER TABLE statement '" + Render(s) + "'.");
}

}  // namespace

bool JetDefaultStep(const Nodes& s, Step& out) {
  if (s.size() < 6 || !s[0].IsWord("ALTER") || !s[1].IsWord("TABLE") || !IsNameNode(s[2]) || !s[3].IsWord("ALTER"))
    return false;
  std::size_t i = 4;
  if (s[i].IsWord("COLUMN")) ++i;
  if (i + 1 >= s.size() || !IsNameNode(s[i])) return false;
  const Node& column = s[i];
  // A text column given a new length: the length is the table's definition's, which the record
  // sets' fields follow.
  if (const TypeMap* type = FindType(s[i + 1]); type && type->family == Family::Text) {
    const bool sized = i + 2 < s.size() && s[i + 2].Is(Kind::Group);
    out.hook = "set_text_size";
    out.arguments = {std::string(s[2].text), std::string(column.text), sized ? Render(s[i + 2].kids) : "255"};
    return true;
  }
  if (i + 2 >= s.size()) return false;
  if (s[i + 1].IsWord("SET") && s[i + 2].IsWord("DEFAULT") && i + 3 < s.size()) {
    out.hook = "set_default";
    out.arguments = {std::string(s[2].text), std::string(column.text), Render(Slice(s, i + 3, s.size()))};
    return true;
  }
  if (s[i + 1].IsWord("DROP") && s[i + 2].IsWord("DEFAULT") && i + 3 == s.size()) {
    out.hook = "set_default";
    out.arguments = {std::string(s[2].text), std::string(column.text), std::string()};
    return true;
  }
  return false;
}

bool RewriteDefinition(const Nodes& s, std::vector<std::string>& out) {
  if (s.size() < 2) return false;
  if (s[0].IsWord("CREATE") && s[1].IsWord("TABLE")) {
    if (FindWord(s, "SELECT") < s.size()) return false;
    for (std::string& statement : CreateTable(s)) out.push_back(std::move(statement));
    return true;
  }
  // ANSI-92 Jet's CREATE TEMPORARY TABLE: a table private to the connection, gone when it closes.
  if (s[0].IsWord("CREATE") && s[1].IsWord("TEMPORARY") && s.size() > 2 && s[2].IsWord("TABLE")) {
    if (FindWord(s, "SELECT") < s.size()) return false;
    Nodes plain(s.begin(), s.end());
    plain.erase(plain.begin() + 1);
    std::vector<std::string> made = CreateTable(plain);
    made[0] = "CREATE TEMP TABLE " + made[0].substr(std::string_view("CREATE TABLE ").size());
    for (std::string& statement : made) out.push_back(std::move(statement));
    return true;
  }
  if (s[0].IsWord("CREATE") && (s[1].IsWord("INDEX") || (s[1].IsWord("UNIQUE") && s.size() > 2 && s[2].IsWord("INDEX")))) {
    out.push_back(CreateIndex(s));
    return true;
  }
  if (s[0].IsWord("DROP") && s[1].IsWord("INDEX")) {
    // DROP INDEX name ON table
    if (s.size() != 5 || !IsNameNode(s[2]) || !s[3].IsWord("ON") || !IsNameNode(s[4])) {
      ThrowSyntax("Syntax error in DROP INDEX statement '" + Render(s) + "'.");
    }
    out.push_back("DROP INDEX " + QuoteName(IndexStorageName(s[4].text, s[2].text)));
    return true;
  }
  if (s[0].IsWord("ALTER") && s[1].IsWord("TABLE")) {
    AlterTable(s, out);
    return true;
  }
  return false;
}

}  // namespace sql::detail
