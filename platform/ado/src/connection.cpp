// ADODB.Connection over the Jet provider's engine: opening by connection string, statements,
// nested transactions, the Errors collection, and a server session that was dropped counting as
// closed.
#include "ado/connection.h"

#include <algorithm>

#include "ado/connection_values.h"
#include "ado/constants.h"
#include "ado/recordset.h"
#include "com/strings.h"
#include "connection_string.h"
#include "dialect.h"
#include "engine.h"
#ifdef BV_ADO_HAVE_TRANSLATOR
#include "pg_connect.h"
#include "pg_engine.h"
#endif
#include "mysql_connect.h"
#include "mysql_engine.h"
#include "presence.h"
#include "object_errors.h"

namespace ado {

using com::Variant;

namespace {

// "ALTER DATABASE PASSWORD new old": each password NULL, [bracketed], `quoted` or a bare word.
bool ParsePasswordChange(std::string_view sql, std::string& newPw, std::string& oldPw) {
  // One read position shared by the helpers below: each skips blanks and then moves it past what
  // it took, so the order of the calls is the grammar.
  std::size_t i = 0;
  auto skip = [&] { while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i; };
  auto word = [&](std::string_view w) {
    skip();
    if (!com::EqualsNoCase(sql.substr(i, w.size()), w)) return false;
    i += w.size();
    return true;
  };
  if (!word("ALTER") || !word("DATABASE") || !word("PASSWORD")) return false;
  // Reads one password into out. It fails only at the end of the text or when a quote is not
  // closed.
  auto token = [&](std::string& out) {
    skip();
    out.clear();
    if (i >= sql.size()) return false;
    char open = sql[i];
    if (open == '[' || open == '`' || open == '"' || open == '\'') {
      // Brackets close with their counterpart, the other quotes with themselves. Blanks inside are
      // kept, so [a b] gives "a b"; a doubled closing quote is not treated as an escape.
      char close = open == '[' ? ']' : open;
      std::size_t end = sql.find(close, i + 1);
      if (end == std::string_view::npos) return false;
      out = std::string(sql.substr(i + 1, end - i - 1));
      i = end + 1;
      return true;
    }
    std::size_t b = i;
    while (i < sql.size() && !std::isspace(static_cast<unsigned char>(sql[i])) && sql[i] != ';') ++i;
    out = std::string(sql.substr(b, i - b));
    // Only a bare NULL means no password. A quoted one has already returned above and stays the
    // four-letter word.
    if (com::EqualsNoCase(out, "NULL")) out.clear();
    return true;
  };
  // The new password is required, the old one optional: "ALTER DATABASE PASSWORD [x] NULL" gives
  // "x" and an empty old password, and so does leaving the last word out. When this returns false,
  // Execute runs the text as an ordinary statement.
  if (!token(newPw)) return false;
  if (!token(oldPw)) oldPw.clear();
  return true;
}

}  // namespace

// ---- Error ----

Error::Error(com::HRESULT number, std::string source, std::string description)
    : number_(number), source_(std::move(source)), description_(std::move(description)) {}

const com::DispatchTable& Error::Table() const {
  static const auto table = com::DispatchTable::Build<Error>("Error")
                                .Get("Description", &Error::Description, com::DISPID_VALUE)
                                .Get("Number", &Error::Number)
                                .Get("Source", &Error::Source)
                                .Get("NativeError", &Error::NativeError)
                                .Get("SQLState", &Error::SQLState)
                                .Done();
  return table;
}

// ---- Connection ----

Connection::Connection() : errors_(com::MakeObject<com::Collection>()) {}
Connection::~Connection() = default;

// Clears first, so the Errors collection holds just the latest failure and never a history of
// them.
void Connection::RecordError(const com::ComError& e) {
  errors_->Clear();
  errors_->Add(Variant(com::MakeObject<Error>(e.hr(), e.source(), e.description())));
}

// Tests only that an engine exists, not that its session is alive; a lost session still gets
// through here, while IsOpen reports it as closed.
detail::Engine& Connection::engine() {
  if (!engine_) detail::RaiseObjectError(adErrObjectClosed, "ADODB.Connection");
  return *engine_;
}

// Refused while an engine is held. Resetting opened_ makes the property read back exactly as set
// until the next Open.
void Connection::SetConnectionString(const std::string& text) {
  if (engine_) detail::RaiseObjectError(adErrObjectOpen, "ADODB.Connection");
  connectionString_ = text;
  opened_ = false;
}

// Once Open has been tried, reading the property leaves the secrets out, and Close does not undo
// that. The member keeps the full text, so a later Open without arguments can still use it.
std::string Connection::ConnectionString() const {
  return opened_ ? detail::WithoutSecrets(connectionString_) : connectionString_;
}

void Connection::SetMode(std::int32_t mode) {
  if (engine_) detail::RaiseObjectError(adErrObjectOpen, "ADODB.Connection");
  mode_ = mode;
}

// Takes effect at once on an open engine; on a closed connection the value is kept and passed
// along by the next Open.
void Connection::SetCommandTimeout(std::int32_t seconds) {
  if (seconds < 0) detail::RaiseObjectError(adErrInvalidArgument, "ADODB.Connection");
  commandTimeout_ = seconds;
  if (engine_) engine_->SetBusyTimeout(seconds * 1000);
}

namespace {

// What opening a connection hands a provider, and what the provider answers.
struct OpenRequest {
  // A reference, so the parsed string must outlive the request; in Open both are locals of the
  // same call.
  const detail::ConnectionString& cs;
  std::string user, password;  // given to Open; empty when not
  std::int32_t connectionTimeout, commandTimeout, mode;
};
struct Opened {
  std::unique_ptr<detail::Engine> engine;
  std::string provider;  // as Connection.Provider reports it
  std::int32_t mode;
};

// Builds the options for a database file. The password comes from the connection string alone; the
// user and password given to Open are not used here.
Opened OpenJet(const OpenRequest& r) {
  detail::OpenOptions o;
  o.path = detail::NormalisePath(r.cs.GetOr("Data Source"));
  if (o.path.empty()) detail::RaiseProvider(com::E_FAIL, "Could not find file ''.");
  o.password = r.cs.GetOr("Jet OLEDB:Database Password");
  // A Mode in the connection string wins over the Mode property, which counts only when the string
  // has none.
  int mode = r.cs.Get("Mode") ? detail::ParseMode(*r.cs.Get("Mode")) : r.mode;
  // Exclusive needs both deny bits: adModeShareExclusive is 12, so deny-write alone (8) gives 8
  // and not 12, and the file stays shared.
  o.exclusive = (mode & adModeShareExclusive) == adModeShareExclusive;
  // Masking with adModeReadWrite (3) leaves the access bits: read alone (1) opens read-only, while
  // 3 or an unset mode (0) does not.
  o.readOnly = (mode & adModeReadWrite) == adModeRead;
  o.computerName = detail::LocalComputerName();
  o.busyTimeoutMs = r.commandTimeout * 1000;
  if (const auto size = r.cs.Get(detail::kMaxBufferSize)) o.cacheKb = detail::ParseMaxBufferSize(*size, o.cacheKb);
  // An unset mode (0) is reported back as adModeShareDenyNone, so Connection.Mode shows a definite
  // value after opening.
  return {std::make_unique<detail::SqliteEngine>(o), r.cs.GetOr("Provider"), mode ? mode : adModeShareDenyNone};
}

#ifdef BV_ADO_HAVE_TRANSLATOR
// The Mode property does not reach the engine here; it is only reported back, with 0 turned into
// adModeShareDenyNone. The command time-out is set once the engine exists.
Opened OpenSqlServer(const OpenRequest& r) {
  auto o = detail::PgConnectFrom(r.cs, r.user, r.password, r.connectionTimeout, detail::LocalComputerName());
  auto e = std::make_unique<detail::PgEngine>(std::move(o));
  e->SetBusyTimeout(r.commandTimeout * 1000);
  return {std::move(e), r.cs.GetOr("Provider"), r.mode ? r.mode : adModeShareDenyNone};
}
#endif

// The provider is reported as a fixed name, whatever the connection string says.
Opened OpenMySqlOdbc(const OpenRequest& r) {
  auto e = std::make_unique<detail::MySqlEngine>(
      detail::MySqlConnectFrom(r.cs, r.user, r.password, r.connectionTimeout));
  e->SetBusyTimeout(r.commandTimeout * 1000);
  return {std::move(e), "MSDASQL.1", r.mode ? r.mode : adModeShareDenyNone};
}

// The providers, each a row: which connection strings it takes, and how it opens them.
struct ProviderRow {
  bool (*takes)(const detail::ConnectionString&);
  Opened (*open)(const OpenRequest&);
};
// Open takes the first row that accepts the string, so a new row's place matters if its test
// overlaps another's. Built without the translator, the SQL Server row is absent and such a string
// goes on to the remaining test.
constexpr ProviderRow kProviders[] = {
    {[](const detail::ConnectionString& cs) { return detail::IsJetProvider(cs.GetOr("Provider")); }, OpenJet},
#ifdef BV_ADO_HAVE_TRANSLATOR
    {[](const detail::ConnectionString& cs) { return detail::IsSqlServerProvider(cs.GetOr("Provider")); },
     OpenSqlServer},
#endif
    {detail::IsMySqlOdbc, OpenMySqlOdbc},
};

}  // namespace

// Parses the string, picks a provider row and takes over the engine it returns. It works inside
// Recording, as the other calls that reach the engine mostly do.
void Connection::Open(const Variant& connectionString, const Variant& userId, const Variant& password,
                      const Variant& options) {
  Recording([&] {
    if (engine_ && engine_->Lost()) engine_.reset();  // a session the server dropped opens again
    if (engine_) detail::RaiseObjectError(adErrObjectOpen, "ADODB.Connection");
    // An omitted or Empty argument leaves the ConnectionString set earlier in use; a given one
    // replaces it.
    if (!connectionString.IsMissing() && !connectionString.IsEmpty())
      connectionString_ = connectionString.ToString();
    auto cs = detail::ConnectionString::Parse(connectionString_);
    // Set before a provider is tried, so the ConnectionString property hides its secrets even when
    // the open then fails.
    opened_ = true;
    auto given = [](const Variant& v) { return v.IsMissing() || v.IsNull() ? std::string() : v.ToString(); };
    const OpenRequest request{cs, given(userId), given(password), connectionTimeout_, commandTimeout_, mode_};
    for (const ProviderRow& row : kProviders) {
      if (!row.takes(cs)) continue;
      // If the provider throws, nothing below has run: the connection stays closed and keeps its
      // former provider and mode.
      Opened o = row.open(request);
      engine_ = std::move(o.engine);
      provider_ = std::move(o.provider);
      // The mode actually used replaces the property and therefore also serves as the default for
      // the next Open.
      mode_ = o.mode;
      return;
    }
    // Reached only when no row took the string; a row that took it and failed has already thrown
    // its own error.
    throw com::ComError(adErrProviderNotFound, "ADODB.Connection",
                        "Provider cannot be found. It may not be properly installed.");
  });
}

void Connection::Close() {
  // A lost session closes quietly: its owner had it open.
  if (!engine_) detail::RaiseObjectError(adErrObjectClosed, "ADODB.Connection");
  engine_.reset();  // an open transaction is rolled back by the engine
}

std::int32_t Connection::State() const { return IsOpen() ? adStateOpen : adStateClosed; }

// A session the server dropped counts as closed although its engine is still held, until Close or
// the next Open releases it.
bool Connection::IsOpen() const { return engine_ && !engine_->Lost(); }

// Runs a password change, a table, a stored procedure or plain text, as the text and the options
// decide, and returns null only when adExecuteNoRecords is set.
com::ComPtr<Recordset> Connection::Execute(const std::string& commandText, Variant& recordsAffected,
                                           const Variant& options) {
  return Recording([&]() -> com::ComPtr<Recordset> {
    detail::Engine& e = engine();
    std::int32_t opts = options.IsMissing() || options.IsEmpty() ? adCmdUnspecified : options.ToInt32();
    std::string newPw, oldPw;
    // Tried before the options are looked at, so a password change is recognised whatever command
    // type was passed, and its text never reaches RunText.
    if (ParsePasswordChange(commandText, newPw, oldPw)) {
      e.ChangePassword(newPw, oldPw);
      recordsAffected = Variant(std::int32_t{0});
      return opts != adCmdUnspecified && (opts & adExecuteNoRecords) ? nullptr : com::MakeObject<Recordset>();
    }
    detail::ResultSet rows;
    // A stored query or procedure named alone (adCmdStoredProc) is called as "exec [name]".
    const bool procedure = opts != adCmdUnspecified && (opts & 0x0F) == adCmdStoredProc;
    // The -1 of adCmdUnspecified would match any bit test and is excluded first. The tests ignore
    // the execute flags: adCmdStoredProc with adExecuteNoRecords is 4 + 128 = 132, and 132 & 15 is
    // 4, a procedure; adCmdTable with it is 130, which still has the table bit 2.
    std::int64_t n = opts != adCmdUnspecified && (opts & (adCmdTable | adCmdTableDirect))
                         ? e.Run(e.TableQuery(commandText), {}, &rows)
                         : e.RunText(procedure ? "exec " + detail::QuoteIdentifier(commandText) : commandText, {}, &rows);
    recordsAffected = Variant(static_cast<std::int32_t>(n));
    if (opts != adCmdUnspecified && (opts & adExecuteNoRecords)) return nullptr;
    auto rs = com::MakeObject<Recordset>();
    // A statement without columns returns an unattached record set, so callers get an object
    // rather than null.
    if (!rows.columns.empty()) rs->Attach(this, std::move(rows), commandText, adOpenForwardOnly, adLockReadOnly);
    return rs;
  });
}

// Like the commit and rollback below, it asks engine() inside the recorded call, so using a closed
// connection raises adErrObjectClosed there.
std::int32_t Connection::BeginTrans() {
  return Recording([&] { return engine().Begin(); });
}
void Connection::CommitTrans() {
  Recording([&] { engine().Commit(); });
}
void Connection::RollbackTrans() {
  Recording([&] { engine().Rollback(); });
}
// Goes straight to the engine without Recording; on a closed connection engine() raises.
void Connection::MarkTransactionDoomed(const std::string& reason) { engine().Doom(reason); }

// Unlike Execute, it looks for no password change and returns neither rows nor a count.
void Connection::ExecuteUntranslated(const std::string& text) {
  Recording([&] { engine().RunUntranslated(text); });
}

std::vector<std::string> Connection::PendingViews() {
  return Recording([&] { return engine().PendingViews(); });
}

// Only the members listed here can be reached by name through the dispatch table;
// MarkTransactionDoomed, ExecuteUntranslated and PendingViews are left to C++ callers.
const com::DispatchTable& Connection::Table() const {
  static const auto table =
      com::DispatchTable::Build<Connection>("Connection")
          .Property("ConnectionString", &Connection::ConnectionString, &Connection::SetConnectionString, com::DISPID_VALUE)
          .Method("Open", &Connection::Open)
          .Method("Close", &Connection::Close)
          .Get("State", &Connection::State)
          .Method("Execute", &Connection::Execute)
          .Method("BeginTrans", &Connection::BeginTrans)
          .Method("CommitTrans", &Connection::CommitTrans)
          .Method("RollbackTrans", &Connection::RollbackTrans)
          .Property("CommandTimeout", &Connection::CommandTimeout, &Connection::SetCommandTimeout)
          .Property("ConnectionTimeout", &Connection::ConnectionTimeout, &Connection::SetConnectionTimeout)
          .Property("Mode", &Connection::Mode, &Connection::SetMode)
          .Property("CursorLocation", &Connection::CursorLocation, &Connection::SetCursorLocation)
          .Get("Provider", &Connection::Provider)
          .Get("Version", &Connection::Version)
          .Get("Errors", &Connection::Errors)
          .Get("Properties", &Connection::Properties)
          .Done();
  return table;
}

// Makes a new collection on each call, so changes a caller makes to it are not kept. The value is
// read from the stored string and is there on a closed connection too, empty when the string has
// no Data Source.
com::ComPtr<com::Collection> Connection::Properties() const {
  auto properties = com::MakeObject<com::Collection>();
  const std::string source = ConnectionStringValue(connectionString_, "Data Source").value_or("");
  properties->Add(com::Variant(com::MakeObject<Property>("Data Source Name", com::Variant(source))), "Data Source Name");
  return properties;
}

const com::DispatchTable& Property::Table() const {
  static const auto table = com::DispatchTable::Build<Property>("Property")
                                .Get("Value", &Property::Value, com::DISPID_VALUE)
                                .Get("Name", &Property::Name)
                                .Done();
  return table;
}

// Gives null for a null pointer or an object of another class; Command.SetActiveConnection relies
// on that to raise its own error.
Connection* AsConnection(com::IDispatch* object) { return dynamic_cast<Connection*>(object); }

}  // namespace ado
