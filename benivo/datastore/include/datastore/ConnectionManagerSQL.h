// The connection manager of a SQL Server database: owns the document's one ADO connection on
// the server, builds its connection string (every value quoted by the OLE DB rules, the
// program named so that the server's session list shows who is connected), reopens it when it
// was lost, reads or creates the database's identity (the db_guid setting), connects to the
// server's administrative database for listing and creating databases, and counts the
// transaction levels of the document. One manager belongs to one DatastoreSQL.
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

class ConnectionManagerSQL : public com::Object, public ConnectionHolder {
 public:
  // While set, a reopen does not read the database id (the target may be "master").
  bool IsAdminMode() const { return adminMode_; }
  void SetIsAdminMode(bool value) { adminMode_ = value; }

  // Targets the database `path` on `host` and opens it (again only when the database changed).
  void OpenConnection(const std::string& host, const std::string& path, const std::string& username,
                      const std::string& password);
  // Closes and forgets the connection; a connection that is already closed raises.
  void CloseConnection();
  // Reopens a held connection whose state is no longer open; reports each failed attempt. A
  // session lost inside a transaction is not replaced until the caller has ended every level:
  // till then this fails (1717), each commit fails and each rollback succeeds.
  void VerifyOpenConnection();
  // Replaces the connection by one to `path` (the administrative "master", or a database being
  // installed) without reading or emptying the database id.
  void ConnectToAdminDatabase(const std::string& host, const std::string& path, const std::string& username,
                              const std::string& password);
  // A new connection, not stored; when the server refuses it the shell reports why (code 1000,
  // stop) and, should the page handle that, the connection comes back unopened.
  com::ComPtr<ado::Connection> CreateOpenConnection(const std::string& host, const std::string& path,
                                                    const std::string& username, const std::string& password) const;
  // The database name a display name gives: forbidden characters dropped, spaces as "-".
  static std::string GetFixedName(std::string_view displayName);
  // The members callers reach by name (user name and password optional, all as Variants).
  void OpenConnectionByName(const com::Variant& host, const com::Variant& path, const com::Variant& username,
                            const com::Variant& password);
  com::ComPtr<ado::Connection> CreateOpenConnectionByName(const com::Variant& host, const com::Variant& path,
                                                          const com::Variant& username,
                                                          const com::Variant& password) const;
  std::string FixedNameByName(const std::string& displayName) const { return GetFixedName(displayName); }
  // The server as the provider takes it: "server:port" becomes "server,port".
  static std::string ServerAddress(const std::string& host);
  // Windows authentication when both user name and password are blank.
  static std::string ConnectionString(const std::string& host, const std::string& path, const std::string& username,
                                      const std::string& password);

  // The document's one transaction: the server does not nest, so BeginTrans inside an open
  // transaction answers 0 (false) and leaves it open, and one CommitTrans or RollbackTrans ends
  // all of it. A caller that got 0 began nothing and must leave the ending to whoever began it.
  std::int32_t BeginTrans();
  void CommitTrans();
  void RollbackTrans();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Benivo.ConnectionManagerSQL"; }

 private:
  void SwitchTarget(const std::string& host, const std::string& path, const std::string& username,
                    const std::string& password);
  void Reopen();
  bool TransactionLost() const;
  void ReadDatabaseId();
  ado::Connection& Require();

  bool adminMode_ = false;
  std::string host_, username_, password_;
};

}  // namespace benivo
