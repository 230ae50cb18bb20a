// The SQL Server back end of the document: remembers the chosen server database (server, login
// and the protected password) in the identity's preferences, opens and closes its
// DatastoreSQL, and runs every data request, transaction and lock of the document on that
// store's own connection (the shared part is StoreBackEnd's). The Jet-only members answer
// "Not implemented".
#pragma once

#include "datastore/DatastoreSQL.h"
#include "datastore/StoreBackEnd.h"

namespace benivo {

class DocumentProviderSQL final : public StoreBackEnd<DatastoreSQL> {
 public:
  DocumentProviderSQL();

  std::string Host() override;
  std::string Username() override;
  std::string password() override;
  // Only with the server's login: the path is the database's name on the server.
  void Load(const std::string& path, const std::string& appUserName) override;
  void LoadServer(const std::string& path, const std::string& appUserName, const std::string& host,
                  const std::string& username, const std::string& password) override;
  void RenameTable(const std::string& oldName, const std::string& newName) override;

  // 0 with an open store: a server database has no file to measure.
  std::int32_t Size() override;
  // "Not implemented": there is no sample server database.
  void LoadSample(const std::string& path) override;
  // The database's dump into `destFile` (only that argument counts); false when the user keeps
  // an existing file.
  bool Backup(const std::string& destFile, bool force, com::Variant& tempBackupPath, bool leaveTempBackup) override;
  // The server compacts its own files: nothing to do, no answer.
  com::Variant Compact(bool createPermanentBackup, bool createTemporaryBackup, bool force, com::Variant& inSize,
                       com::Variant& outSize, com::Variant& errorDescription, bool alert) override;
  com::ComPtr<com::IDispatch> GetTablesWithNoPrimaryKeys() override;

  void Document_OpenDataStore() override;
  void Document_OpenDataStoreAsNew(const std::string& path, const std::string& appUserName) override;

 protected:
  // The server's record sets are client-side, whatever the caller asked for.
  std::int32_t DefaultCursorLocation() const override { return 3; }
};

}  // namespace benivo
