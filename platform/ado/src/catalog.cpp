// ADOX catalog over sqlite_master, PRAGMA table_info and PRAGMA index_list/index_info.
#include "ado/catalog.h"

#include <sqlite3.h>

#include <filesystem>

#include "ado/command.h"
#include "ado/connection.h"
#include "com/enum.h"
#include "com/strings.h"
#include "connection_string.h"
#include "engine.h"
#include "object_errors.h"

namespace ado {

using com::Variant;

namespace {

// Serves a database's schema as ADOX-style collections, read from the SQLite file behind one ADO
// connection. A Catalog is given a connection, or makes one with a new file in Create, and its
// listing methods raise adErrInvalidConnection until it has one. Each listing queries the schema
// afresh and fills a new CatalogCollection, so a collection a caller already holds doesn't follow
// later schema changes. Tables go one level deeper: a CatalogTable keeps the connection and its
// own name and queries columns and indexes when asked. Scripts reach all of this through the
// dispatch tables each class builds.
constexpr const char* kSource = "ADOX.Catalog";

[[noreturn]] void Fail(com::HRESULT hr, const std::string& text) { throw com::ComError(hr, kSource, text); }

// Takes no parameters, so callers splice names into the SQL themselves, quoted with
// QuoteIdentifier where the name comes from the schema. The whole result is read before returning,
// which lets a caller run further queries while looping over it.
detail::ResultSet Query(Connection& c, const std::string& sql) {
  detail::ResultSet rs;
  c.Recording([&] { c.engine().Run(sql, {}, &rs); });
  return rs;
}

// Cells lie row after row in one sequence: in a five-column index_list result, row 2, column 1 is
// cell 2 * 5 + 1 = 11. There is no range check, so callers keep `row` below rs.rows.
Variant At(const detail::ResultSet& rs, std::size_t row, std::size_t col) {
  return rs.cells[row * rs.columns.size() + col];
}

// Index names are global to the engine, so the translator stores them qualified by their
// table ("donors.idx_id"); the catalog shows the name the schema gave.
std::string ShownIndexName(const std::string& table, const std::string& name) {
  std::string prefix = table + ".";
  // The name must be longer than the prefix, so one that is just "donors." stays whole instead of
  // becoming empty. For table "donors", "Donors.idx_id" loses its first 7 characters and shows as
  // "idx_id".
  if (name.size() > prefix.size() && com::EqualsNoCase(std::string_view(name).substr(0, prefix.size()), prefix))
    return name.substr(prefix.size());
  return name;
}

}  // namespace

// Names aren't checked for duplicates; with two equal names, Item finds the one added first, and
// the other is reached by position.
void CatalogCollection::Add(std::string name, com::ComPtr<com::IDispatch> item) {
  items_.emplace_back(std::move(name), std::move(item));
}

// A string is looked up as a name, ignoring case, and a string of digits is no exception: "0"
// doesn't mean the first item. Other values are taken as a position counted from 0. A missing
// index, an unknown name and a position out of range all end in adErrItemNotFound.
Variant CatalogCollection::Item(const Variant& index) const {
  const Variant& v = index.Deref();
  if (v.IsString()) {
    for (const auto& [name, item] : items_)
      if (com::EqualsNoCase(name, v.RawString())) return Variant(item.get());
  } else if (!v.IsMissing()) {
    std::int64_t i = v.ToInt64();
    // The check for a negative comes before the cast to an unsigned size, where -1 would turn into
    // a huge position.
    if (i >= 0 && i < static_cast<std::int64_t>(items_.size())) return Variant(items_[static_cast<std::size_t>(i)].second.get());
  }
  detail::RaiseObjectError(adErrItemNotFound, kSource);
}

// The enumerator works on its own list, so items added during a loop don't appear in it.
com::ComPtr<com::IEnumVARIANT> CatalogCollection::NewEnum() const {
  std::vector<Variant> v;
  for (const auto& [name, item] : items_) v.emplace_back(item.get());
  return com::MakeSnapshotEnum(std::move(v));
}

// The table is built on the first call and shared by all instances of the class. Item has
// DISPID_VALUE, which makes it the default member, so a script can write the index straight after
// the collection.
const com::DispatchTable& CatalogCollection::Table() const {
  static const auto table = com::DispatchTable::Build<CatalogCollection>("Collection")
                                .Get("Item", &CatalogCollection::Item, com::DISPID_VALUE)
                                .Get("Count", &CatalogCollection::Count)
                                .Method("Refresh", &CatalogCollection::Refresh)
                                .NewEnum(&CatalogCollection::NewEnum)
                                .Done();
  return table;
}

const com::DispatchTable& CatalogColumn::Table() const {
  static const auto table = com::DispatchTable::Build<CatalogColumn>("Column")
                                .Get("Name", &CatalogColumn::Name, com::DISPID_VALUE)
                                .Get("Type", &CatalogColumn::Type)
                                .Get("DefinedSize", &CatalogColumn::DefinedSize)
                                .Done();
  return table;
}

const com::DispatchTable& CatalogIndex::Table() const {
  static const auto table = com::DispatchTable::Build<CatalogIndex>("Index")
                                .Get("Name", &CatalogIndex::Name, com::DISPID_VALUE)
                                .Get("PrimaryKey", &CatalogIndex::PrimaryKey)
                                .Get("Unique", &CatalogIndex::Unique)
                                .Get("Columns", &CatalogIndex::Columns)
                                .Done();
  return table;
}

// Works for views as well as tables, since both can be selected from. The statement is prepared
// and described but never stepped.
com::ComPtr<CatalogCollection> CatalogTable::Columns() const {
  auto out = com::MakeObject<CatalogCollection>();
  // Types as a record set reports them: read from a statement that returns no rows.
  detail::SqliteEngine& e = detail::AsSqlite(connection_->engine());
  detail::Statement st = e.Prepare("SELECT * FROM " + detail::QuoteIdentifier(name_) + " WHERE 0");
  for (const auto& c : detail::DescribeColumns(e, st.get()))
    out->Add(c.name, com::MakeObject<CatalogColumn>(c.name, c.type, c.definedSize));
  return out;
}

// Keys reach the result in three ways: an index SQLite made for a PRIMARY KEY constraint, a unique
// index carrying the key mark, and a row id key that has no index. The first and last are shown as
// "PrimaryKey"; a marked index keeps its own name and just has its key flag set.
com::ComPtr<CatalogCollection> CatalogTable::Indexes() const {
  auto out = com::MakeObject<CatalogCollection>();
  std::string q = detail::QuoteIdentifier(name_);
  auto list = Query(*connection_, "PRAGMA index_list(" + q + ")");  // seq, name, unique, origin, partial
  // A key beside the counter, or of several columns, is a unique index marked as the key.
  detail::ResultSet marked;
  // Here the name is a value compared with tbl_name, not an identifier, so it is bound unquoted.
  Variant table[] = {Variant(name_)};
  connection_->Recording([&] {
    connection_->engine().Run("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? COLLATE NOCASE "
                              "AND sql LIKE '%" + std::string(detail::kPrimaryKeyIndexMark) + "'",
                              table, &marked);
  });
  // An exact comparison is enough, because index_list and sqlite_master both report the name as
  // the schema stores it.
  auto isMarked = [&](const std::string& index) {
    for (std::size_t r = 0; r < marked.rows; ++r)
      if (At(marked, r, 0).ToString() == index) return true;
    return false;
  };
  bool pkSeen = false;
  for (std::size_t r = 0; r < list.rows; ++r) {
    std::string name = At(list, r, 1).ToString();
    bool unique = At(list, r, 2).ToInt32() != 0;
    // SQLite gives origin "pk" to the index behind a PRIMARY KEY constraint, "u" to one behind
    // UNIQUE and "c" to one from CREATE INDEX. A marked index therefore isn't recognised here and
    // needs isMarked.
    bool constraintKey = At(list, r, 3).ToString() == "pk";
    bool pk = constraintKey || isMarked(name);
    // One key of either sort is enough to skip the table_info step below, so a table with a
    // counter and a marked key reports the marked one as its key.
    pkSeen = pkSeen || pk;
    auto cols = com::MakeObject<CatalogCollection>();
    auto info = Query(*connection_, "PRAGMA index_info(" + detail::QuoteIdentifier(name) + ")");  // seqno, cid, name
    for (std::size_t i = 0; i < info.rows; ++i) {
      std::string col = At(info, i, 2).ToString();
      // index_info gives neither type nor size, so both are 0 here; CatalogTable::Columns has the
      // real ones.
      cols->Add(col, com::MakeObject<CatalogColumn>(col, 0, 0));
    }
    // The constraint's index has a name SQLite generated, so a fixed one is shown in its place.
    std::string shown = constraintKey ? "PrimaryKey" : ShownIndexName(name_, name);
    out->Add(shown, com::MakeObject<CatalogIndex>(shown, pk, unique, cols));
  }
  if (!pkSeen) {  // an INTEGER PRIMARY KEY is the row id itself and has no index of its own
    auto info = Query(*connection_, "PRAGMA table_info(" + q + ")");  // cid, name, type, notnull, dflt, pk
    auto cols = com::MakeObject<CatalogCollection>();
    for (std::size_t r = 0; r < info.rows; ++r) {
      // The pk column is 0 for a column outside the key and otherwise its place in the key,
      // counted from 1.
      if (At(info, r, 5).ToInt32() <= 0) continue;
      std::string col = At(info, r, 1).ToString();
      cols->Add(col, com::MakeObject<CatalogColumn>(col, 0, 0));
    }
    // A table without any key, or a view, leaves `cols` empty and gets no "PrimaryKey" entry.
    if (cols->Count() > 0) out->Add("PrimaryKey", com::MakeObject<CatalogIndex>("PrimaryKey", true, true, cols));
  }
  return out;
}

const com::DispatchTable& CatalogTable::Table() const {
  static const auto table = com::DispatchTable::Build<CatalogTable>("Table")
                                .Get("Name", &CatalogTable::Name, com::DISPID_VALUE)
                                .Get("Type", &CatalogTable::Type)
                                .Get("Columns", &CatalogTable::Columns)
                                .Get("Indexes", &CatalogTable::Indexes)
                                .Done();
  return table;
}

Variant Catalog::ActiveConnection() const { return connection_ ? Variant(connection_) : Variant::Nothing(); }

// Accepts Nothing or Empty to let the connection go, a Connection object to share, or another
// value, such as a connection string, to open a connection of the catalog's own.
void Catalog::SetActiveConnection(const Variant& connection) {
  const Variant& v = connection.Deref();
  // Tested before IsObject, so that Nothing detaches the catalog and doesn't reach AsConnection.
  if (v.IsNothing() || v.IsEmpty()) { connection_.reset(); return; }
  if (v.IsObject()) {
    Connection* c = AsConnection(v.RawDispatch());
    if (!c) detail::RaiseObjectError(adErrInvalidConnection, kSource);
    connection_ = c;
    return;
  }
  auto c = com::MakeObject<Connection>();
  c->Open(v, com::Missing(), com::Missing(), com::Missing());
  // Stored after Open has returned: if Open throws, the catalog keeps the connection it had.
  connection_ = c;
}

// Makes the file with a plain SQLite handle first, then opens it again as an ADO connection, which
// becomes the active one. An existing file is refused, never overwritten. connection_ is set last,
// so a failure on the way leaves the earlier connection in place.
com::ComPtr<Connection> Catalog::Create(const std::string& connectionString) {
  auto cs = detail::ConnectionString::Parse(connectionString);
  std::string path = detail::NormalisePath(cs.GetOr("Data Source"));
  std::error_code ec;
  if (path.empty()) Fail(adErrInvalidArgument, "The connection string names no database file.");
  // The overload with `ec` doesn't throw. If the path can't be examined it returns false, and the
  // open below reports the trouble.
  if (std::filesystem::exists(path, ec)) Fail(com::E_FAIL, "Database already exists.");
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // An empty file is not yet a database to the engine's probe: give it a schema page.
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA user_version=0; VACUUM", nullptr, nullptr, nullptr);
  std::string text = db ? sqlite3_errmsg(db) : "out of memory";
  // The message is copied before this, since it belongs to the handle. SQLite usually hands back a
  // handle even when opening fails, so it is closed on both paths; closing null does nothing.
  sqlite3_close(db);
  if (rc != SQLITE_OK) Fail(com::E_FAIL, "Could not create '" + path + "': " + text);
  auto c = com::MakeObject<Connection>();
  c->Open(Variant(connectionString), com::Missing(), com::Missing(), com::Missing());
  // Needs the engine of an open connection, so it follows Open. A password that is absent or empty
  // skips the step.
  if (auto pw = cs.Get("Jet OLEDB:Database Password"); pw && !pw->empty()) detail::AsSqlite(c->engine()).InitialisePassword(*pw);
  connection_ = c;
  return c;
}

com::ComPtr<CatalogCollection> Catalog::Tables() const {
  if (!connection_) detail::RaiseObjectError(adErrInvalidConnection, kSource);
  auto out = com::MakeObject<CatalogCollection>();
  auto rows = Query(*connection_, "SELECT name, type FROM sqlite_master WHERE type IN ('table','view') ORDER BY name");
  for (std::size_t r = 0; r < rows.rows; ++r) {
    std::string name = At(rows, r, 0).ToString();
    // Leaves out SQLite's own tables, such as sqlite_sequence. substr stops at the end of a name
    // shorter than 7 characters, so short names need no check.
    if (com::EqualsNoCase(name.substr(0, 7), "sqlite_")) continue;
    // Internal tables are still listed, under a type of their own, so a caller that wants just
    // user tables has to filter by Type.
    std::string type = At(rows, r, 1).ToString() == "view" ? "VIEW" : detail::SqliteEngine::IsInternalTable(name) ? "SYSTEM TABLE" : "TABLE";
    out->Add(name, com::MakeObject<CatalogTable>(connection_, name, type));
  }
  return out;
}

// Each call makes a new Command, so what a caller changes on one doesn't show in the next.
com::ComPtr<Command> CatalogQuery::GetCommand() const {
  auto c = com::MakeObject<Command>();
  c->SetActiveConnection(Variant(connection_));
  c->SetCommandText(text_);
  return c;
}

const com::DispatchTable& CatalogQuery::Table() const {
  static const auto table = com::DispatchTable::Build<CatalogQuery>("Procedure")
                                .Get("Name", &CatalogQuery::Name, com::DISPID_VALUE)
                                .Get("Command", &CatalogQuery::GetCommand)
                                .Done();
  return table;
}

namespace {

// Whether the file has the provider's table `name` (made with the first query it keeps).
bool HasTable(Connection& c, const std::string& name) {
  // `name` goes into the literal as it is; both callers pass a fixed name without quotes.
  return Query(c, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = '" + name + "'").rows > 0;
}

// The query of a view's statement ("CREATE VIEW name AS <query>").
std::string QueryOfView(const std::string& statement) {
  std::string lower = com::AsciiLower(statement);
  std::size_t as = lower.find(" as ");
  // Lowering ASCII letters changes no lengths, so a position in the copy holds in the original. In
  // "CREATE VIEW v AS SELECT 1" the match is at 13, and the query starts at 13 + 4 = 17.
  return as == std::string::npos ? statement : statement.substr(as + 4);
}

}  // namespace

com::ComPtr<CatalogCollection> Catalog::Views() const {
  if (!connection_) detail::RaiseObjectError(adErrInvalidConnection, kSource);
  std::string sql = "SELECT name, sql FROM sqlite_master WHERE type = 'view'";
  // Added when the table exists, because naming an absent table would make the whole statement
  // fail.
  if (HasTable(*connection_, "_engine_pending_views")) sql += " UNION ALL SELECT name, definition FROM _engine_pending_views";
  // The two selects form one compound statement, so the order is given by column number.
  auto rows = Query(*connection_, sql + " ORDER BY 1 COLLATE NOCASE");
  auto out = com::MakeObject<CatalogCollection>();
  for (std::size_t r = 0; r < rows.rows; ++r) {
    std::string name = At(rows, r, 0).ToString();
    out->Add(name, com::MakeObject<CatalogQuery>(connection_, name, QueryOfView(At(rows, r, 1).ToString())));
  }
  return out;
}

com::ComPtr<CatalogCollection> Catalog::Procedures() const {
  if (!connection_) detail::RaiseObjectError(adErrInvalidConnection, kSource);
  auto out = com::MakeObject<CatalogCollection>();
  // With no such table there are no stored queries, and the caller gets an empty collection, not
  // an error.
  if (!HasTable(*connection_, "_engine_queries")) return out;
  auto rows = Query(*connection_, "SELECT name, definition FROM _engine_queries ORDER BY name COLLATE NOCASE");
  for (std::size_t r = 0; r < rows.rows; ++r) {
    std::string name = At(rows, r, 0).ToString();
    out->Add(name, com::MakeObject<CatalogQuery>(connection_, name, At(rows, r, 1).ToString()));
  }
  return out;
}

// ActiveConnection is registered for both plain and reference assignment with the same setter, so
// a script can assign a connection string or Set a Connection object. Tables is the default
// member.
const com::DispatchTable& Catalog::Table() const {
  static const auto table = com::DispatchTable::Build<Catalog>("Catalog")
                                .Get("Tables", &Catalog::Tables, com::DISPID_VALUE)
                                .Get("Views", &Catalog::Views)
                                .Get("Procedures", &Catalog::Procedures)
                                .Property("ActiveConnection", &Catalog::ActiveConnection, &Catalog::SetActiveConnection)
                                .PutRef("ActiveConnection", &Catalog::SetActiveConnection)
                                .Method("Create", &Catalog::Create)
                                .Done();
  return table;
}

}  // namespace ado
