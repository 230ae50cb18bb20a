// The SQL Server connection manager (see ConnectionManagerSQL.h).
#include "datastore/ConnectionManagerSQL.h"

#include "ado/constants.h"
#include "com/error.h"
#include "datastore/RecordLock.h"
#include "host_calls.h"
#include "store_shared.h"
#include "trim.h"

namespace benivo {

using com::Variant;
using datastore::OleDbQuote;
using datastore::Trim;

namespace {

constexpr const char* kUnavailable = "<b>Database connection is unavailable</b><br><br>";
constexpr const char* kTransactionLost =
    "The connection to the database was lost during a transaction: the transaction was rolled back.";

}  // namespace

std::string ConnectionManagerSQL::ServerAddress(const std::string& host) {
  // "server:port", as addresses are often written, is "server,port" to the provider; an address
  // with more than one colon (IPv6) is taken as it is.
  const auto colon = host.find(':');
  if (colon == std::string::npos || host.find(':', colon + 1) != std::string::npos ||
      host.find(',') != std::string::npos)
    return host;
  const std::string port = host.substr(colon + 1);
  if (port.empty() || port.find_first_not_of("0123456789") != std::string::npos) return host;
  return host.substr(0, colon) + "," + port;
}

std::string ConnectionManagerSQL::ConnectionString(const std::string& host, const std::string& path,
                                                   const std::string& username, const std::string& password) {
  std::string s = "Provider=sqloledb;Data Source=" + OleDbQuote(ServerAddress(host)) + ";Initial Catalog=" + OleDbQuote(path) +
                  ";Language=us_english;";
  if (!Trim(username).empty() || !Trim(password).empty())
    s += "User Id=" + OleDbQuote(username) + ";Password=" + OleDbQuote(password) + ";";
  else
    s += "Integrated Security=SSPI;";
  // The server lists its sessions by host and program; the record locks find who is still
  // connected by both.
  return s + "Workstation ID=" + OleDbQuote(RecordLock::OwnComputerName()) + ";Application Name=benivo;";
}

com::ComPtr<ado::Connection> ConnectionManagerSQL::CreateOpenConnection(const std::string& host,
                                                                        const std::string& path,
                                                                        const std::string& username,
                                                                        const std::string& password) const {
  auto c = com::MakeObject<ado::Connection>();
  try {
    c->Open(Variant(ConnectionString(host, path, username, password)), Variant(""), Variant(""), com::Missing());
  } catch (const com::ComError& e) {
    std::string reason = e.hr() == com::E_FAIL ? "The Sql Server does not exist or access is denied." : e.description();
    datastore::ErrorUser(kUnavailable + reason, Variant(1000), Variant(true));
  }
  c->SetCommandTimeout(0);
  return c;
}

void ConnectionManagerSQL::OpenConnection(const std::string& host, const std::string& path,
                                          const std::string& username, const std::string& password) {
  if (Trim(host).empty() || Trim(path).empty()) {
    datastore::ErrorUnexpected("Database information cannot be blank", Variant(1717));
    return;
  }
  SwitchTarget(host, path, username, password);
}

void ConnectionManagerSQL::CloseConnection() { SwitchTarget("", "", "", ""); }

void ConnectionManagerSQL::SwitchTarget(const std::string& host, const std::string& path,
                                        const std::string& username, const std::string& password) {
  // A changed server or login alone does not reopen: the database names the target.
  SwitchTo(
      path,
      [&] {
        host_ = Trim(host);
        username_ = Trim(username);
        password_ = Trim(password);
      },
      [this] { Reopen(); },
      [this] {
        if (!adminMode_) ReadDatabaseId();
      });
}

void ConnectionManagerSQL::Reopen() {
  DropQuietly();
  connection_ = CreateOpenConnection(host_, path_, username_, password_);
  if (!adminMode_) ReadDatabaseId();
}

void ConnectionManagerSQL::ReadDatabaseId() {
  databaseId_ = datastore::ReadOrCreateDatabaseId(Require(), ado::adUseClient);
}

void ConnectionManagerSQL::ConnectToAdminDatabase(const std::string& host, const std::string& path,
                                                  const std::string& username, const std::string& password) {
  DropQuietly();
  host_ = Trim(host);
  path_ = Trim(path);
  username_ = Trim(username);
  password_ = Trim(password);
  connection_ = CreateOpenConnection(host_, path_, username_, password_);
}

bool ConnectionManagerSQL::TransactionLost() const {
  return transactionLevel_ > 0 && connection_ && connection_->State() != ado::adStateOpen;
}

void ConnectionManagerSQL::VerifyOpenConnection() {
  // A new session would run the rest of the caller's transaction outside it, a statement at a
  // time: until the caller has closed its levels, every statement fails instead.
  if (TransactionLost()) datastore::FailStore(kTransactionLost);
  KeepReopening([this] { Reopen(); }, Variant(1000), Variant(true));
}

ado::Connection& ConnectionManagerSQL::Require() {
  if (!connection_ || connection_->State() != ado::adStateOpen)
    com::Raise(3704, "Benivo.ConnectionManagerSQL", "A database connection has not been initialized yet.");
  return *connection_;
}

std::int32_t ConnectionManagerSQL::BeginTrans() {
  // A transaction already active: the statements of this caller join it (0, "not begun").
  if (transactionLevel_ > 0) {
    if (TransactionLost()) datastore::FailStore(kTransactionLost);
    return 0;
  }
  // A transaction begins on a live session, as any statement runs on one.
  VerifyOpenConnection();
  try {
    transactionLevel_ = Require().BeginTrans();
  } catch (const com::ComError&) {
    // Any other refusal is tried once more; a second one reaches the caller.
    transactionLevel_ = Require().BeginTrans();
  }
  return transactionLevel_;
}

// One commit or rollback ends the one transaction, also when it raises (one doomed, or
// aborted by the server); a session lost meanwhile has rolled it back already.
void ConnectionManagerSQL::CommitTrans() {
  const bool lost = TransactionLost();
  transactionLevel_ = 0;
  if (lost) datastore::FailStore(kTransactionLost);
  Require().CommitTrans();
}

void ConnectionManagerSQL::RollbackTrans() {
  const bool lost = TransactionLost();
  transactionLevel_ = 0;
  if (lost) return;
  Require().RollbackTrans();
}

std::string ConnectionManagerSQL::GetFixedName(std::string_view displayName) { return datastore::FixedName(displayName); }

namespace {

std::string TextOf(const com::Variant& v) {
  const com::Variant& value = v.Deref();
  return value.IsMissing() || value.IsEmpty() || value.IsNull() ? std::string() : value.ToString();
}

}  // namespace

void ConnectionManagerSQL::OpenConnectionByName(const com::Variant& host, const com::Variant& path,
                                                const com::Variant& username, const com::Variant& password) {
  OpenConnection(TextOf(host), TextOf(path), TextOf(username), TextOf(password));
}

com::ComPtr<ado::Connection> ConnectionManagerSQL::CreateOpenConnectionByName(const com::Variant& host,
                                                                              const com::Variant& path,
                                                                              const com::Variant& username,
                                                                              const com::Variant& password) const {
  return CreateOpenConnection(TextOf(host), TextOf(path), TextOf(username), TextOf(password));
}

const com::DispatchTable& ConnectionManagerSQL::Table() const {
  using M = ConnectionManagerSQL;
  static const auto table = com::DispatchTable::Build<M>("ConnectionManagerSQL")
                                .Property("IsAdminMode", &M::IsAdminMode, &M::SetIsAdminMode)
                                .Method("GetConnection", &M::GetConnection)
                                .Method("OpenConnection", &M::OpenConnectionByName)
                                .Method("CloseConnection", &M::CloseConnection)
                                .Method("IsConnected", &M::IsConnected)
                                .Method("VerifyOpenConnection", &M::VerifyOpenConnection)
                                .Method("GetDatabaseId", &M::GetDatabaseId)
                                .Method("ConnectToAdminDatabase", &M::ConnectToAdminDatabase)
                                .Method("CreateOpenConnection", &M::CreateOpenConnectionByName)
                                .Method("GetFixedName", &M::FixedNameByName)
                                .Done();
  return table;
}

}  // namespace benivo
