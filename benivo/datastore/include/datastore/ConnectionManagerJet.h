// The connection manager of a Jet database file: owns the document's one ADO connection,
// builds its connection string, reopens it when it was lost, reads or creates the database's
// identity (the db_guid setting) and counts the transaction levels open on it. A file with a
// database password opens at the second attempt, with the password the file keeps. One manager
// belongs to one data store (DataStoreJet); the record locks and the transactions of that
// document run on this manager's connection and no other.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ado/connection.h"
#include "datastore/ConnectionHolder.h"
#include "com/dispatch.h"
#include "com/object.h"

namespace benivo {

class ConnectionManagerJet : public com::Object, public ConnectionHolder {
 public:
  // Targets the file at `path` and opens it (again only when the path changed).
  void OpenConnection(const std::string& path, bool exclusive = false);
  // Closes and forgets the connection; a connection that is already closed raises.
  void CloseConnection();
  // Reopens a held connection whose state is no longer open.
  void VerifyOpenConnection();
  // A new open connection to `dbPath`, not stored. The first attempt goes without a password;
  // when the file refuses it for its password (0x80040E4D), the second gives the password
  // kept in the file (JetPasswordStore) or, for a copy, in `copyOf`; a file that keeps none
  // stays refused, and the failure reaches the caller. `readOnly` opens it for reading only: nothing is written to the file.
  com::ComPtr<ado::Connection> CreateOpenConnection(const std::string& dbPath, bool exclusive,
                                                    const std::string& copyOf = {}, bool readOnly = false) const;
  // The file name a display name gives: forbidden characters dropped, spaces as "-".
  static std::string GetFixedName(std::string_view displayName);
  // The connection string for `path` (and the database password, when there is one): values
  // quoted by the OLE DB rules, never spliced raw.
  static std::string ConnectionString(const std::string& path, bool exclusive, const std::string& password = {},
                                      bool readOnly = false);

  // The members callers reach by name, with the argument forms every caller of either manager
  // passes: `Exclusive` optional, the Jet `password` accepted and not used (the file's own
  // password is found as CreateOpenConnection says).
  void OpenConnectionByName(const com::Variant& path, const com::Variant& exclusive,
                            const com::Variant& password);
  com::ComPtr<ado::Connection> CreateOpenConnectionByName(const std::string& dbPath, const com::Variant& exclusive,
                                                          const com::Variant& password) const;
  std::string FixedNameByName(const std::string& displayName) const { return GetFixedName(displayName); }

  // Transactions of the document, counted so that a statement knows it runs inside one.
  std::int32_t BeginTrans();
  void CommitTrans();
  void RollbackTrans();

  std::string Path() const { return path_; }
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Benivo.ConnectionManagerJet"; }

 private:
  void SwitchTarget(const std::string& path);
  void Reopen();
  void ReadDatabaseId();
  ado::Connection& Require();

  bool exclusive_ = false;
};

}  // namespace benivo
