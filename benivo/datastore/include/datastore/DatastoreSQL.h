// The data store of a SQL Server database: attaches to a database on a server, validates it,
// connects through its own ConnectionManagerSQL, runs queries (always with a client-side
// cursor) and statements on the document's connection, reads the few settings it needs itself,
// lists the server's databases, creates a database with its schema, and backs it up through
// the provider's dump. The login password is held in memory for connecting; read back, it
// comes only in its protected form.
#pragma once

#include <cstdint>
#include <string>

#include "ado/recordset.h"
#include "com/collection.h"
#include "com/dispatch.h"
#include "com/object.h"
#include "datastore/ConnectionManagerSQL.h"
#include "datastore/DataStoreBase.h"
#include "datastore/RecordLockSQL.h"

namespace xml { class Document; }

namespace benivo {

class DatastoreSQL : public DataStoreBase<DatastoreSQL, ConnectionManagerSQL, RecordLockSQL> {
 public:
  DatastoreSQL();

  // Every query runs client side, whatever location the caller asked for.
  static constexpr std::int32_t kCursorLocation = 3;
  static constexpr bool kClientCursorOnly = true;

  // `password` may be the protected form `password()` answers; it is unprotected first.
  void Attach(const std::string& host, const std::string& database, const std::string& username,
              const std::string& password);
  bool ValidateDatabase(std::string& message);
  // The exclusive flag counts only for a file; a server database is always shared.
  void Connect(bool exclusive = false);
  // Always with a client-side cursor, whatever `cursorLocation` says.
  com::ComPtr<ado::Recordset> Query(const std::string& sql, std::int32_t cursorType = -1, std::int32_t lockType = -1,
                                    std::int32_t cursorLocation = 3);
  std::string Host() const;
  std::string Username() const;
  // The login password protected for this user (never the clear text).
  std::string password() const;
  std::int32_t Size() const { return 0; }
  bool AdminMode() const { return adminMode_; }
  void SetAdminMode(bool value) { adminMode_ = value; }
  // The server's databases other than its own system ones, by name (`path` is not used).
  com::ComPtr<com::IDispatch> GetDatabaseList(const std::string& path, const std::string& host,
                                              const std::string& username, const std::string& password);
  // Shows "Not implemented" and answers 0: the server's sessions answer the lock questions.
  std::int16_t ConnectedUserCount();
  com::ComPtr<RecordLockSQL> GetNewRecordLock();

  // Creation and backup (DatastoreSQLCreate.cpp).
  // A new database `name` on the server `path` with the installed schema (and the sample data);
  // `dbUsername`/`dbPassword` both blank select Windows authentication.
  void CreateDatabase(const std::string& name, const std::string& path, const std::string& username,
                      const std::string& dbUsername, const std::string& dbPassword, bool includeSample,
                      bool makeCallback, const com::Variant& scriptReference);
  bool CreateSchema(const std::string& file, const std::string& currentVersion, const std::string& version,
                    const std::string& database, const std::string& server, const std::string& login,
                    const std::string& password, bool sample, bool progress, const com::Variant& progressObject);
  com::ComPtr<xml::Document> GetDom(const std::string& file);
  void UnpackSampleData();
  // Writes the database's dump to `destFile` (a file of this computer); false when the user
  // declines to overwrite it.
  bool Backup(const std::string& destFile);
  std::string FileStorageFolder(const std::string& guid) const;

  com::ComPtr<ConnectionManagerSQL> Manager() const { return manager_; }
  // A remembered password comes protected; a value that does not unprotect is used unchanged.
  static std::string Unprotected(const std::string& password);
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Benivo.DatastoreSQL"; }

 private:
  bool HasSettingsTable() const;

  std::string host_;
  std::string username_;
  std::string password_;
  bool adminMode_ = false;
};

}  // namespace benivo
