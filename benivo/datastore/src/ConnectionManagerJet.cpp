// The Jet connection manager (see ConnectionManagerJet.h).
#include "datastore/ConnectionManagerJet.h"

#include <algorithm>
#include <cctype>

#include "ado/constants.h"
#include "ado/recordset.h"
#include "com/error.h"
#include "com/strings.h"
#include "datastore/JetPasswordStore.h"
#include "host_calls.h"
#include "store_shared.h"
#include "trim.h"
#include "procedures/common.h"
#include "procedures/win_functions.h"

namespace benivo {

using com::Variant;

using datastore::OleDbQuote;

// Builds the provider string for one attempt. An empty password still yields a quoted, empty
// password entry, which is how the first attempt on every file is made.
std::string ConnectionManagerJet::ConnectionString(const std::string& path, bool exclusive,
                                                   const std::string& password, bool readOnly) {
  // Both values are quoted because a path or password may itself hold a semicolon, which would
  // otherwise end the entry early.
  std::string s = "provider=microsoft.jet.oledb.4.0;data source=" + OleDbQuote(path) + ";" +
                  "Jet OLEDB:Database Password=" + OleDbQuote(password) + ";";
  // Exclusive wins when both flags are set; with neither, no Mode is written and the provider's
  // default applies.
  if (exclusive) s += "Mode=12;";
  else if (readOnly) s += "Mode=1;";
  return s;
}

// Opens a separate connection and leaves connection_ alone. A file takes at most three attempts:
// without a password, with the kept one, and with the kept one read afresh after the cache is
// cleared.
com::ComPtr<ado::Connection> ConnectionManagerJet::CreateOpenConnection(const std::string& dbPath, bool exclusive,
                                                                      const std::string& copyOf, bool readOnly) const {
  auto c = com::MakeObject<ado::Connection>();
  // A read-only probe (validation) waits a second for a busy file, not a statement's time:
  // its caller tries again for a while and then says the file is in use.
  if (readOnly) c->SetCommandTimeout(1);
  try {
    c->Open(Variant(ConnectionString(dbPath, exclusive, {}, readOnly)), Variant(""), Variant(""), com::Missing());
  } catch (const com::ComError& e) {
    // Only a refused password leads to the look-up; any other error goes to the caller unchanged.
    if (e.hr() != ado::DB_SEC_E_AUTH_FAILED) throw;
    // A protected file: its password is kept in the file itself (a copy keeps its original's).
    auto kept = [&] {
      std::string password = JetPasswordStore::DatabasePassword(dbPath);
      if (password.empty() && !copyOf.empty()) password = JetPasswordStore::DatabasePassword(copyOf);
      return password;
    };
    std::string password = kept();
    if (password.empty()) throw;
    // Captures password by reference, so the second call sends the value assigned after the fresh
    // read.
    auto open = [&] {
      c->Open(Variant(ConnectionString(dbPath, exclusive, password, readOnly)), Variant(""), Variant(""), com::Missing());
    };
    try {
      open();
    } catch (const com::ComError& again) {
      if (again.hr() != ado::DB_SEC_E_AUTH_FAILED) throw;
      // Read again: another installation may have changed the password since it was read.
      JetPasswordStore::ClearDatabasePasswordCache();
      const std::string fresh = kept();
      // The same password would only be refused again, so the caller gets an explanation instead
      // of a third attempt.
      if (fresh.empty() || fresh == password)
        throw com::ComError(ado::DB_SEC_E_AUTH_FAILED, "Benivo.DataStore",
                            "The database password kept in '" + dbPath +
                                "' is not the file's password: the file's password was changed without it, or the kept "
                                "value was replaced.");
      password = fresh;
      open();
    }
  }
  return c;
}

// A blank path is refused here because SwitchTo takes one as the order to close. exclusive_ is set
// first since Reopen reads it; if the trimmed path equals path_, only the database id is read
// again and the open connection keeps its mode.
void ConnectionManagerJet::OpenConnection(const std::string& path, bool exclusive) {
  if (datastore::Trim(path).empty()) {
    datastore::ErrorUnexpected("Database path cannot be blank", Variant(1717));
    return;
  }
  exclusive_ = exclusive;
  SwitchTarget(path);
}

void ConnectionManagerJet::CloseConnection() { SwitchTarget(""); }

// Nothing is left to store between the new path and the reopening, hence the empty first callback:
// exclusive_ is already set.
void ConnectionManagerJet::SwitchTarget(const std::string& path) {
  SwitchTo(path, [] {}, [this] { Reopen(); }, [this] { ReadDatabaseId(); });
}

void ConnectionManagerJet::Reopen() {
  if (!modWinFunctions::FileExists(path_)) {
    datastore::ErrorUser("The database you are trying to connect to does not exist.");
    return;
  }
  // The old connection goes first, as it could keep an exclusive open of the same file from
  // succeeding. This also zeroes transactionLevel_, which belonged to the old session.
  DropQuietly();
  connection_ = CreateOpenConnection(path_, exclusive_);
  ReadDatabaseId();
}

void ConnectionManagerJet::ReadDatabaseId() { databaseId_ = datastore::ReadOrCreateDatabaseId(Require(), ado::adUseServer); }

// Does nothing before a first connection exists; Require then raises for the caller's statement.
void ConnectionManagerJet::VerifyOpenConnection() {
  KeepReopening([this] { Reopen(); }, com::Missing(), com::Missing());
}

ado::Connection& ConnectionManagerJet::Require() {
  if (!connection_) com::Raise(3704, "Benivo.ConnectionManagerJet", "A database connection has not been initialized yet.");
  return *connection_;
}

// Transactions nest here: the level is the one ADO returns, so a second begin gives 2, and two
// commits bring it to 1 and then 0.
std::int32_t ConnectionManagerJet::BeginTrans() {
  VerifyOpenConnection();  // a transaction begins on a live connection, as any statement runs on one
  std::int32_t level = Require().BeginTrans();
  transactionLevel_ = level;
  return level;
}

void ConnectionManagerJet::CommitTrans() {
  Require().CommitTrans();
  // Reached only if the commit did not raise, so a failed one keeps its level. The test stops the
  // count falling below 0 after a reopening has zeroed it.
  if (transactionLevel_ > 0) --transactionLevel_;
}

void ConnectionManagerJet::RollbackTrans() {
  Require().RollbackTrans();
  if (transactionLevel_ > 0) --transactionLevel_;
}

namespace {

// An omitted, empty or null flag counts as false, without being converted.
bool FlagOf(const com::Variant& v) {
  const com::Variant& value = v.Deref();
  return !(value.IsMissing() || value.IsEmpty() || value.IsNull()) && value.ToBool();
}

}  // namespace

// A missing path becomes blank and is refused by OpenConnection; the third argument is accepted
// but ignored.
void ConnectionManagerJet::OpenConnectionByName(const com::Variant& path, const com::Variant& exclusive,
                                                const com::Variant&) {
  OpenConnection(path.IsMissing() ? std::string() : path.ToString(), FlagOf(exclusive));
}

com::ComPtr<ado::Connection> ConnectionManagerJet::CreateOpenConnectionByName(const std::string& dbPath,
                                                                              const com::Variant& exclusive,
                                                                              const com::Variant&) const {
  return CreateOpenConnection(dbPath, FlagOf(exclusive));
}

std::string ConnectionManagerJet::GetFixedName(std::string_view displayName) {
  return datastore::FixedName(displayName) + ".bds";
}

// Built once, on first use, and shared by all instances. The ByName forms stand in where arguments
// may be omitted; the transaction methods are not listed, so this table does not offer them by
// name.
const com::DispatchTable& ConnectionManagerJet::Table() const {
  static const auto table = com::DispatchTable::Build<ConnectionManagerJet>("ConnectionManagerJet")
                                .Method("GetConnection", &ConnectionManagerJet::GetConnection)
                                .Method("OpenConnection", &ConnectionManagerJet::OpenConnectionByName)
                                .Method("CloseConnection", &ConnectionManagerJet::CloseConnection)
                                .Method("IsConnected", &ConnectionManagerJet::IsConnected)
                                .Method("VerifyOpenConnection", &ConnectionManagerJet::VerifyOpenConnection)
                                .Method("GetDatabaseId", &ConnectionManagerJet::GetDatabaseId)
                                .Method("CreateOpenConnection", &ConnectionManagerJet::CreateOpenConnectionByName)
                                .Method("GetFixedName", &ConnectionManagerJet::FixedNameByName)
                                .Done();
  return table;
}

}  // namespace benivo
