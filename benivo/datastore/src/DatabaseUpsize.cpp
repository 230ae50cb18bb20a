// Moving a database file to a server (see DatabaseUpsize.h). The file's tables are read through
// the file's own store under an exclusive hold; the new server database is made by
// DatastoreSQL::CreateDatabase and filled on its connection inside one transaction: a table's
// rows from the creation are replaced by the file's, keys kept (SET IDENTITY_INSERT), in
// statements of many rows with every value a parameter; each table is counted afterwards.
#include "datastore/DatabaseUpsize.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "ado/catalog.h"
#include "ado/command.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "com/error.h"
#include "com/late.h"
#include "com/safearray.h"
#include "com/strings.h"
#include "datastore/ConnectionManagerSQL.h"
#include "datastore/DataStoreJet.h"
#include "datastore/DatastoreSQL.h"
#include "datastore/ServerRefusal.h"
#include "host_calls.h"
#include "trim.h"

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

std::string RefusalText(ServerProblem problem, const UpsizeTarget& target, const std::string& why) {
  const std::string who = target.login.empty() ? "this computer's account" : "the login \"" + target.login + "\"";
  std::string text;
  switch (problem) {
    case ServerProblem::Unreachable:
      text = "The database server \"" + target.server +
             "\" could not be reached. Check the server's name and port, that the server is running and that this "
             "computer can reach it.";
      break;
    case ServerProblem::LoginRefused:
    case ServerProblem::NoDatabase:
      text = "The database server \"" + target.server + "\" refused " + who +
             ". Give a server login that may create databases, and its password.";
      break;
  }
  return text + "\r\n\r\n" + kFileKept + "\r\n\r\nThe server said: " + why;
}

struct FileTable {
  std::string name;
  std::vector<std::string> columns;
  std::vector<Variant> cells;  // row after row
  std::size_t Rows() const { return columns.empty() ? 0 : cells.size() / columns.size(); }
};

// Every copied table of the file with all its rows, read once.
std::vector<FileTable> ReadFile(DataStoreJet& file) {
  auto catalog = com::MakeObject<ado::Catalog>();
  catalog->SetActiveConnection(Variant(file.Manager()->GetConnection()));
  std::vector<std::string> names;
  auto tables = catalog->Tables();
  for (std::int32_t i = 0; i < tables->Count(); ++i) {
    Variant table = tables->Item(Variant(i));
    if (com::ToLower(datastore::Trim(com::Get(table, "Type").ToDisplayString())) != "table") continue;
    std::string name = com::Get(table, "Name").ToDisplayString();
    if (IsCopied(name)) names.push_back(name);
  }
  std::vector<FileTable> out;
  for (const std::string& name : names) {
    FileTable t{name, {}, {}};
    auto rs = file.Query("SELECT * FROM " + Bracketed(name));
    auto fields = rs->GetFields();
    const std::int32_t n = fields->Count();
    for (std::int32_t c = 0; c < n; ++c) t.columns.push_back(fields->Item(Variant(c))->Name());
    for (; !rs->EOF_(); rs->MoveNext())
      for (std::int32_t c = 0; c < n; ++c) t.cells.push_back(rs->Value(static_cast<std::size_t>(c)));
    rs->Close();
    out.push_back(std::move(t));
  }
  return out;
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
    if (auto problem = AskServer(server, "master", target.login, target.password, why))
      Refuse(RefusalText(*problem, target, why));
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

  std::vector<FileTable> tables = ReadFile(file);
  Progress(progress, 5);

  auto store = com::MakeObject<DatastoreSQL>();
  store->CreateDatabase(target.name, server, target.username, target.login, target.password, false, false,
                        com::Missing());
  UpsizeResult result;
  result.database = store->Path();
  Progress(progress, 20);
  try {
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
      std::size_t done = 0;
      for (const FileTable& t : tables) {
        auto at = serverTables.find(Lower(t.name));
        if (at != serverTables.end()) result.tables.push_back({t.name, CopyTable(*store, t, at->second)});
        Progress(progress, 20 + 75.0 * static_cast<double>(++done) / static_cast<double>(tables.size()));
      }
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
