// Moving a database file to a server (see DatabaseUpsize.h). The file's tables, views and stored
// queries are read through the file's own store under an exclusive hold; the new server
// database is made by DatastoreSQL::CreateDatabase, given the server schema of every add-in
// whose tables the file holds (the add-in's own data-schema-sql.xml, the newest version the file
// has all the tables of), and a table no schema makes is made from the file's own columns. It
// is then filled on its connection inside one transaction: a table's rows from the creation are
// replaced by the file's, keys kept (SET IDENTITY_INSERT), in statements of many rows with every
// value a parameter; each table is counted afterwards.
#include "datastore/DatabaseUpsize.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "ado/catalog.h"
#include "ado/command.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/safearray.h"
#include "com/strings.h"
#include "datastore/ConnectionManagerSQL.h"
#include "datastore/DataStoreJet.h"
#include "datastore/DatastoreSQL.h"
#include "datastore/ServerRefusal.h"
#include "host_calls.h"
#include "procedures/accessors.h"
#include "procedures/common.h"
#include "schema/EventsSchema.h"
#include "trim.h"
#include "xml/document.h"
#include "xml/node.h"

namespace benivo {

using com::Variant;

namespace {

constexpr const char* kSource = "Benivo.DatabaseUpsize";
constexpr const char* kFileKept = "Your database file has not been changed.";
// At most this many values in one statement: a statement of many rows is one round trip, and
// the server takes up to 65,535 parameters.
constexpr std::size_t kValuesPerStatement = 2000;

[[noreturn]] void Refuse(const std::string& message) { com::Raise(1717, kSource, message); }

std::string Lower(const std::string& s) { return com::ToLower(s); }

// The file's own tables: the engine's and the host's bookkeeping tables stay behind.
bool IsCopied(const std::string& table) {
  const std::string t = Lower(table);
  return t.rfind("sqlite_", 0) != 0 && t.rfind("msys", 0) != 0 && t.rfind('_', 0) != 0 && t != "internal_locks";
}

// The settings that describe the new database itself, not its data: its identity, name, schema
// version, state and mends, and the file's own password marker, which a server has not got.
bool IsOwnSetting(const std::string& name) {
  static const std::set<std::string> kOwn = {"db_guid", "dbname", "db_schema", "db_new",
                                             "db_mended_donor_flags", "db_mended_user_names", "db_reserved"};
  return kOwn.count(Lower(datastore::Trim(name))) > 0;
}

std::string Bracketed(const std::string& name) { return "[" + name + "]"; }

struct FileTable {
  std::string name;
  std::vector<std::string> columns;
  std::vector<Variant> cells;  // row after row
  std::size_t Rows() const { return columns.empty() ? 0 : cells.size() / columns.size(); }
};

// The column of a table the move makes from the file's own definition.
struct FileColumn {
  std::string name;
  std::int32_t type = 0;
  std::int32_t size = 0;
};

// What the file holds: its copied tables with all their rows, its views, and its stored queries
// that are not views, each read once.
struct FileContents {
  std::vector<FileTable> tables;
  std::map<std::string, std::vector<FileColumn>> columns;  // by lower-case table name
  std::map<std::string, std::vector<std::string>> keys;    // a table's primary key columns
  std::vector<std::string> views, queries;
};

FileContents ReadFile(DataStoreJet& file) {
  FileContents out;
  auto catalog = com::MakeObject<ado::Catalog>();
  catalog->SetActiveConnection(Variant(file.Manager()->GetConnection()));
  std::vector<std::string> names;
  auto tables = catalog->Tables();
  for (std::int32_t i = 0; i < tables->Count(); ++i) {
    Variant table = tables->Item(Variant(i));
    if (com::ToLower(datastore::Trim(com::Get(table, "Type").ToDisplayString())) != "table") continue;
    std::string name = com::Get(table, "Name").ToDisplayString();
    if (!IsCopied(name)) continue;
    names.push_back(name);
    auto& columns = out.columns[Lower(name)];
    com::ForEach(com::Get(table, "Columns"), [&](const Variant& c) {
      columns.push_back({com::Get(c, "Name").ToDisplayString(), com::Get(c, "Type").ToInt32(),
                         com::Get(c, "DefinedSize").ToInt32()});
    });
    com::ForEach(com::Get(table, "Indexes"), [&](const Variant& index) {
      if (!com::Get(index, "PrimaryKey").ToBool()) return;
      auto& key = out.keys[Lower(name)];
      com::ForEach(com::Get(index, "Columns"), [&](const Variant& c) { key.push_back(com::Get(c, "Name").ToDisplayString()); });
    });
  }
  std::set<std::string> views;
  com::ForEach(Variant(catalog->Views()), [&](const Variant& v) {
    const std::string name = com::Get(v, "Name").ToDisplayString();
    if (views.insert(Lower(name)).second) out.views.push_back(name);
  });
  com::ForEach(Variant(catalog->Procedures()), [&](const Variant& q) {
    const std::string name = com::Get(q, "Name").ToDisplayString();
    if (!views.count(Lower(name))) out.queries.push_back(name);
  });
  for (const std::string& name : names) {
    FileTable t{name, {}, {}};
    auto rs = file.Query("SELECT * FROM " + Bracketed(name));
    auto fields = rs->GetFields();
    const std::int32_t n = fields->Count();
    for (std::int32_t c = 0; c < n; ++c) t.columns.push_back(fields->Item(Variant(c))->Name());
    for (; !rs->EOF_(); rs->MoveNext())
      for (std::int32_t c = 0; c < n; ++c) t.cells.push_back(rs->Value(static_cast<std::size_t>(c)));
    rs->Close();
    out.tables.push_back(std::move(t));
  }
  return out;
}

std::set<std::string> ServerObjects(DatastoreSQL& server, const char* xtype) {
  std::set<std::string> out;
  auto rs = server.Query(std::string("SELECT name FROM sysobjects WHERE xtype = '") + xtype + "'");
  for (; !rs->EOF_(); rs->MoveNext()) out.insert(Lower(rs->Value(0).ToDisplayString()));
  rs->Close();
  return out;
}

// The table a CREATE TABLE statement makes, lower case and without brackets.
std::string CreatedTable(const std::string& statement) {
  const std::string text = Lower(statement);
  std::size_t at = text.find("create table");
  if (at == std::string::npos) return {};
  at = text.find_first_not_of(" \t\r\n", at + 12);
  if (at == std::string::npos) return {};
  const std::size_t end = text.find_first_of(" \t\r\n(", at);
  std::string name = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
  std::erase(name, '[');
  std::erase(name, ']');
  if (auto dot = name.rfind('.'); dot != std::string::npos) name = name.substr(dot + 1);
  return name;
}

bool IsTrue(const std::optional<std::string>& text) {
  const std::string t = Lower(datastore::Trim(text.value_or("")));
  return t == "1" || t == "true" || t == "-1" || t == "yes";
}

// The install element of the newest version of an add-in's server schema whose tables the file
// holds every one of; none when the file holds no version whole (the add-in is not installed).
com::ComPtr<xml::Node> AddinInstall(const std::filesystem::path& schemaFile, const std::set<std::string>& fileTables) {
  auto document = com::MakeObject<xml::Document>();
  document->SetProperty("SelectionLanguage", Variant("XPath"));
  document->put_async(false);
  if (!document->Load(schemaFile.string()) || !document->documentElement()) {
    datastore::TraceStore("The add-in schema " + schemaFile.string() + " could not be read; the move goes on without it.");
    return nullptr;
  }
  com::ComPtr<xml::Node> best;
  std::int32_t bestVersion = -1;
  for (auto schema = document->documentElement()->firstChild(); schema; schema = schema->nextSibling()) {
    if (schema->nodeName() != "schema") continue;
    auto install = schema->SelectSingleNode("install");
    auto tables = install ? install->SelectSingleNode("tables") : nullptr;
    if (!tables) continue;
    bool whole = false;
    for (auto table = tables->firstChild(); table; table = table->nextSibling()) {
      const std::string name = CreatedTable(table->text());
      if (name.empty()) continue;
      whole = fileTables.count(name) > 0;
      if (!whole) break;
    }
    const std::int32_t version = Variant(schema->Attribute("version").value_or("0")).ToInt32();
    if (whole && version > bestVersion) {
      best = install;
      bestVersion = version;
    }
  }
  return best;
}

// Runs an add-in's install element on the new database: its tables, indexes and views (a
// `shared` view is the program's own text, as the add-in makes it); a view the server has
// already is left as it is. The element's scriptlets only give new tables their first rows,
// which the file's rows replace.
void InstallAddin(DatastoreSQL& server, const com::ComPtr<xml::Node>& install) {
  std::set<std::string> views = ServerObjects(server, "V");
  for (const char* list : {"tables", "indexes", "views"}) {
    auto node = install->SelectSingleNode(list);
    if (!node) continue;
    for (auto item = node->firstChild(); item; item = item->nextSibling()) {
      if (item->nodeType() != 1) continue;
      if (std::string(list) != "views") {
        if (!datastore::Trim(item->text()).empty()) server.Execute(item->text());
        continue;
      }
      const std::string name = item->Attribute("name").value_or("");
      if (views.count(Lower(name))) continue;
      std::string create = IsTrue(item->Attribute("shared")) ? schema::EventsViewStatement(name, true)
                                                            : "CREATE VIEW " + name + " AS \r\n" + item->text();
      if (create.empty()) Refuse("The program makes no view " + name + ".");
      server.Execute(create);
      views.insert(Lower(name));
    }
  }
}

// Every add-in found under `folder` whose tables the file holds gets its server schema.
void InstallAddins(DatastoreSQL& server, const std::string& folder, const FileContents& file) {
  std::set<std::string> fileTables;
  for (const FileTable& t : file.tables) fileTables.insert(Lower(t.name));
  std::error_code error;
  std::vector<std::filesystem::path> schemas;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const auto schemaFile = entry.path() / "data" / "data-schema-sql.xml";
    if (std::filesystem::is_regular_file(schemaFile, error)) schemas.push_back(schemaFile);
  }
  std::sort(schemas.begin(), schemas.end());
  for (const auto& schemaFile : schemas)
    if (auto install = AddinInstall(schemaFile, fileTables)) {
      datastore::TraceStore("The move installs the add-in schema " + schemaFile.string());
      InstallAddin(server, install);
    }
}

// A server column type for a file column (the ADO type the file's catalogue gives).
std::string ServerType(const FileColumn& c) {
  switch (c.type) {
    case 2: return "smallint";
    case 3: return "int";
    case 4: return "real";
    case 5: return "float";
    case 6: return "money";
    case 7: case 133: case 134: case 135: return "datetime";
    case 11: return "bit";
    case 14: case 131: return "decimal(28, 6)";
    case 16: case 17: return "tinyint";
    case 20: return "bigint";
    case 72: return "uniqueidentifier";
    case 128: case 204: case 205: return "varbinary(max)";
    case 129: case 130: case 200: case 202:
      return c.size > 0 && c.size <= 4000 ? "nvarchar(" + std::to_string(c.size) + ")" : "nvarchar(max)";
    default: return "nvarchar(max)";
  }
}

// Makes on the server each table of the file the server has not got, from the file's own
// columns and key; a counter of the file stays one.
void CreateMissingTables(DatastoreSQL& server, DataStoreJet& file, const FileContents& contents) {
  const std::set<std::string> present = ServerObjects(server, "U");
  for (const FileTable& t : contents.tables) {
    const std::string lower = Lower(t.name);
    if (present.count(lower)) continue;
    std::string declared;
    {
      auto rs = file.Query("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = " +
                           modCommon::ExactTextLiteral(t.name));
      if (!rs->EOF_()) declared = Lower(rs->Value(0).ToDisplayString());
      rs->Close();
    }
    const auto keyAt = contents.keys.find(lower);
    const std::vector<std::string> key = keyAt == contents.keys.end() ? std::vector<std::string>{} : keyAt->second;
    const bool counter = key.size() == 1 && declared.find("autoincrement") != std::string::npos;
    std::string sql = "CREATE TABLE " + Bracketed(t.name) + " (";
    bool first = true;
    for (const FileColumn& c : contents.columns.at(lower)) {
      const bool keyColumn = std::find_if(key.begin(), key.end(), [&](const std::string& k) {
                               return Lower(k) == Lower(c.name);
                             }) != key.end();
      sql += (first ? "" : ", ") + Bracketed(c.name) + " " + ServerType(c);
      if (counter && keyColumn) sql += " IDENTITY(1,1)";
      sql += keyColumn ? " NOT NULL" : " NULL";
      first = false;
    }
    if (!key.empty()) {
      sql += ", CONSTRAINT " + Bracketed("pk_" + t.name) + " PRIMARY KEY (";
      for (std::size_t i = 0; i < key.size(); ++i) sql += (i ? ", " : "") + Bracketed(key[i]);
      sql += ")";
    }
    server.Execute(sql + ")");
    datastore::TraceStore("The move made the table " + t.name + " from the file's columns.");
  }
}

// The file's views the server has no view of. The file's other stored queries (those with
// parameters or changing data) are the program's own, which the server's schema makes as
// procedures of the same names; the provider reads no catalogue of procedures to count them by.
std::vector<std::string> MissingViews(DatastoreSQL& server, const FileContents& file) {
  const std::set<std::string> views = ServerObjects(server, "V");
  std::vector<std::string> missing;
  for (const std::string& name : file.views)
    if (!views.count(Lower(name))) missing.push_back(name);
  return missing;
}

// The server's tables, each with its columns, by lower-case name.
std::map<std::string, std::set<std::string>> ServerTables(DatastoreSQL& server) {
  std::map<std::string, std::set<std::string>> out;
  std::vector<std::string> names;
  {
    auto rs = server.Query("SELECT name FROM sysobjects WHERE xtype = 'U'");
    for (; !rs->EOF_(); rs->MoveNext()) names.push_back(rs->Value(0).ToDisplayString());
    rs->Close();
  }
  for (const std::string& name : names) {
    auto rs = server.Query("SELECT * FROM " + Bracketed(name) + " WHERE 1 = 0");
    auto fields = rs->GetFields();
    auto& columns = out[Lower(name)];
    for (std::int32_t c = 0; c < fields->Count(); ++c) columns.insert(Lower(fields->Item(Variant(c))->Name()));
    rs->Close();
  }
  return out;
}

// "table" for a table with rows the server has no table for, "table.column" for a column
// holding a value that the server's table has no column for: what the move would lose.
std::vector<std::string> WouldBeLost(const std::vector<FileTable>& file,
                                     const std::map<std::string, std::set<std::string>>& server) {
  std::vector<std::string> lost;
  for (const FileTable& t : file) {
    auto at = server.find(Lower(t.name));
    if (at == server.end()) {
      if (t.Rows() > 0) lost.push_back(t.name);
      continue;
    }
    for (std::size_t c = 0; c < t.columns.size(); ++c) {
      if (at->second.count(Lower(t.columns[c]))) continue;
      for (std::size_t r = 0; r < t.Rows(); ++r) {
        const Variant& v = t.cells[r * t.columns.size() + c];
        if (!v.IsNull() && !v.IsEmpty()) {
          lost.push_back(t.name + "." + t.columns[c]);
          break;
        }
      }
    }
  }
  return lost;
}

std::int64_t Count(DatastoreSQL& server, const std::string& sql) {
  auto rs = server.Query(sql);
  const std::int64_t n = rs->EOF_() ? 0 : rs->Value(0).ToInt64();
  rs->Close();
  return n;
}

// Runs `sql` with `values` as its parameters on the server's connection.
void RunWith(const com::ComPtr<ado::Connection>& connection, const std::string& sql, std::vector<Variant> values) {
  auto command = com::MakeObject<ado::Command>();
  command->SetActiveConnection(Variant(connection));
  command->SetCommandText(sql);
  Variant affected;
  command->Execute(affected, Variant(com::SafeArray::FromVector(std::move(values))),
                   Variant(static_cast<std::int32_t>(ado::adExecuteNoRecords)));
}

// Copies the rows of `t` (those `keep` accepts) into the server's table of that name, replacing
// what the creation put there; answers the rows copied. The table's count is checked after.
std::int64_t CopyTable(DatastoreSQL& server, const FileTable& t, const std::set<std::string>& serverColumns) {
  const bool settings = Lower(t.name) == "internal_settings";
  std::vector<std::size_t> shared;
  for (std::size_t c = 0; c < t.columns.size(); ++c)
    if (serverColumns.count(Lower(t.columns[c]))) shared.push_back(c);
  std::size_t nameColumn = t.columns.size();
  for (std::size_t c = 0; c < t.columns.size(); ++c)
    if (Lower(t.columns[c]) == "settingname") nameColumn = c;
  auto accepted = [&](std::size_t row) {
    return !settings || nameColumn == t.columns.size() ||
           !IsOwnSetting(t.cells[row * t.columns.size() + nameColumn].ToDisplayString());
  };
  std::vector<std::size_t> rows;
  for (std::size_t r = 0; r < t.Rows(); ++r)
    if (accepted(r)) rows.push_back(r);

  auto connection = server.Manager()->GetConnection();
  const std::string table = Bracketed(t.name);
  if (settings) {
    // The file's settings replace the same settings of the new database; the database's own
    // rows and any the file has not got stay.
    for (std::size_t from = 0; from < rows.size(); from += kValuesPerStatement) {
      const std::size_t to = std::min(rows.size(), from + kValuesPerStatement);
      std::string marks;
      std::vector<Variant> names;
      for (std::size_t i = from; i < to; ++i) {
        marks += (marks.empty() ? "?" : ", ?");
        names.push_back(t.cells[rows[i] * t.columns.size() + nameColumn]);
      }
      RunWith(connection, "DELETE FROM " + table + " WHERE settingName IN (" + marks + ")", std::move(names));
    }
  } else {
    server.Execute("DELETE FROM " + table);
  }
  const std::int64_t before = Count(server, "SELECT COUNT(*) FROM " + table);
  if (!rows.empty() && !shared.empty()) {
    bool identity = false;
    {
      auto rs = server.Query("SELECT name FROM sys.identity_columns WHERE object_id = OBJECT_ID('" + t.name + "')");
      identity = !rs->EOF_();
      rs->Close();
    }
    if (identity) server.Execute("SET IDENTITY_INSERT " + table + " ON");
    std::string head = "INSERT INTO " + table + " (", row = "(";
    for (std::size_t i = 0; i < shared.size(); ++i) {
      head += (i ? ", " : "") + Bracketed(t.columns[shared[i]]);
      row += i ? ", ?" : "?";
    }
    head += ") VALUES ";
    row += ")";
    const std::size_t perStatement = std::max<std::size_t>(1, kValuesPerStatement / shared.size());
    for (std::size_t from = 0; from < rows.size(); from += perStatement) {
      const std::size_t to = std::min(rows.size(), from + perStatement);
      std::string sql = head;
      std::vector<Variant> values;
      values.reserve((to - from) * shared.size());
      for (std::size_t i = from; i < to; ++i) {
        sql += (i > from ? ", " : "") + row;
        for (std::size_t c : shared) values.push_back(t.cells[rows[i] * t.columns.size() + c]);
      }
      RunWith(connection, sql, std::move(values));
    }
    if (identity) server.Execute("SET IDENTITY_INSERT " + table + " OFF");
  }
  const std::int64_t after = Count(server, "SELECT COUNT(*) FROM " + table);
  const auto copied = static_cast<std::int64_t>(rows.size());
  if (after != before + copied)
    Refuse("The table " + t.name + " was not copied whole: the file holds " + std::to_string(copied) +
           " rows, the server took " + std::to_string(after - before) + ".");
  return copied;
}

void Progress(const Variant& progress, double percent) {
  if (progress.IsObject() && !progress.IsNothing()) com::Call(progress, "ChangeProgressBar", percent);
  datastore::DoEvents();
}

// Drops the half-made database; a failure here leaves it for the administrator, named in the
// trace, since the move's own failure is what the user is told.
void DropDatabase(const UpsizeTarget& target, const std::string& database) {
  try {
    auto master = com::MakeObject<ado::Connection>();
    master->Open(Variant(ConnectionManagerSQL::ConnectionString(ConnectionManagerSQL::ServerAddress(target.server),
                                                                "master", target.login, target.password)),
                 Variant(""), Variant(""), com::Missing());
    Variant affected;
    std::string quoted;
    for (char c : database) quoted += c == ']' ? std::string("]]") : std::string(1, c);
    master->Execute("DROP DATABASE [" + quoted + "]", affected, com::Missing());
    master->Close();
  } catch (const com::ComError& e) {
    datastore::TraceStore("The half-made server database " + database + " could not be dropped: " + e.description());
  }
}

}  // namespace

std::int64_t UpsizeResult::Rows() const {
  std::int64_t rows = 0;
  for (const UpsizeTable& t : tables) rows += t.rows;
  return rows;
}

std::string UpsizeResult::Summary() const {
  auto counted = [](std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  return "The database was moved to the server as \"" + database + "\": " +
         counted(tables.size(), "table", "tables") + " with " +
         counted(static_cast<std::size_t>(Rows()), "row", "rows") + ", " + counted(views.size(), "view", "views") +
         " and " + counted(queries.size(), "stored query", "stored queries") +
         ", each table counted equal to the file's. The file itself has not been changed.";
}

UpsizeResult UpsizeDatabase(DataStoreJet& file, const UpsizeTarget& targetIn, const Variant& progress) {
  UpsizeTarget target = targetIn;
  target.name = datastore::Trim(target.name);
  target.server = datastore::Trim(target.server);
  if (target.name.empty()) Refuse("Give the name the database is to have on the server.");
  if (target.server.empty()) Refuse("Give the name or address of the database server.");
  if (target.login.empty() && !target.password.empty()) Refuse("Give the server login the password belongs to.");
  if (ConnectionManagerSQL::GetFixedName(target.name).empty())
    Refuse("The name \"" + target.name + "\" has no letters or digits a server database can be named with.");
  const std::string server = ConnectionManagerSQL::ServerAddress(target.server);
  {
    std::string why;
    if (auto problem = AskServer(server, "master", target.login, target.password, why)) {
      std::string text = CreationRefusalText(*problem, target.server, target.login, why);
      Refuse(text.insert(text.find("\r\n\r\nThe server said: "), std::string("\r\n\r\n") + kFileKept));
    }
  }

  // The file to itself from here to the end: nobody changes it while it is copied.
  auto othersConnected = [] {
    Refuse(std::string("The database cannot be moved while other users have it open. Ask them to close Benivo, "
                       "then move it again.\r\n\r\n") + kFileKept);
  };
  if (file.ConnectedUserCount() > 0) othersConnected();
  file.Disconnect();
  try {
    file.Connect(true);
  } catch (const com::ComError&) {
    file.Connect(false);
    othersConnected();
  }
  struct Shared {
    DataStoreJet& file;
    ~Shared() {
      try {
        file.Disconnect();
        file.Connect(false);
      } catch (const com::ComError& e) {
        datastore::TraceStore("The database file could not be opened again after the move: " + e.description());
      }
    }
  } shared{file};

  const FileContents contents = ReadFile(file);
  const std::vector<FileTable>& tables = contents.tables;
  Progress(progress, 5);

  auto store = com::MakeObject<DatastoreSQL>();
  store->CreateDatabase(target.name, server, target.username, target.login, target.password, false, false,
                        com::Missing());
  UpsizeResult result;
  result.database = store->Path();
  Progress(progress, 15);
  try {
    InstallAddins(*store,
                  target.addinsFolder.empty() ? com::Get(RequireApplication(), "AppDir").ToString() + "/Modules"
                                              : target.addinsFolder,
                  contents);
    CreateMissingTables(*store, file, contents);
    if (auto missing = MissingViews(*store, contents); !missing.empty()) {
      std::string list;
      for (const std::string& item : missing) list += (list.empty() ? "" : ", ") + item;
      Refuse("The database cannot be moved: these views of the file cannot be made on the server: " +
             list + ".\r\n\r\n" + kFileKept);
    }
    result.views = contents.views;
    result.queries = contents.queries;
    Progress(progress, 20);
    const auto serverTables = ServerTables(*store);
    if (auto lost = WouldBeLost(tables, serverTables); !lost.empty()) {
      std::string list;
      for (const std::string& item : lost) list += (list.empty() ? "" : ", ") + item;
      Refuse("The database cannot be moved: the server's database has no place for these data of the file: " + list +
             ".\r\n\r\n" + kFileKept);
    }
    auto& manager = *store->Manager();
    const bool began = manager.BeginTrans() > 0;
    try {
      // The donors' giving figures wait while the rows arrive (the triggers that follow each
      // change would rewrite a donor's figures for every statement of its gifts, and the file's
      // stored figures count soft credits as a file does): they are made once, by the server's
      // own refresh, when every row is in, in the same transaction.
      store->Execute("SELECT set_config('bv.figures_deferred', 'on', true)");
      std::size_t done = 0;
      for (const FileTable& t : tables) {
        auto at = serverTables.find(Lower(t.name));
        if (at != serverTables.end()) result.tables.push_back({t.name, CopyTable(*store, t, at->second)});
        Progress(progress, 20 + 70.0 * static_cast<double>(++done) / static_cast<double>(tables.size()));
      }
      store->Execute("SELECT set_config('bv.figures_deferred', 'off', true)");
      store->Execute("exec sp_refresh_donor_aggregates");
      Progress(progress, 95);
      if (began) manager.CommitTrans();
    } catch (...) {
      if (began) try { manager.RollbackTrans(); } catch (const com::ComError&) {}
      throw;
    }
    store->Disconnect();
  } catch (const com::ComError& e) {
    try { store->Disconnect(); } catch (const com::ComError&) {}
    DropDatabase(target, result.database);
    if (e.number() == 1717 && e.source() == kSource) throw;
    Refuse("The database could not be moved to the server: " + e.description() + "\r\n\r\n" + kFileKept);
  }
  Progress(progress, 100);
  datastore::TraceStore("Moved the database file " + file.Path() + " to the database " + result.database +
                        " on the server " + server);
  return result;
}

}  // namespace benivo
