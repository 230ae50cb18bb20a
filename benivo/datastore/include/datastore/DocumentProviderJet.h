// The Jet back end of the document: remembers the chosen database file in the identity's
// preferences, opens and closes its DataStoreJet, and runs every data request, transaction and
// lock of the document on that store's own connection (the shared part is StoreBackEnd's).
#pragma once

#include "datastore/DataStoreJet.h"
#include "datastore/StoreBackEnd.h"

namespace benivo {

class DocumentProviderJet final : public StoreBackEnd<DataStoreJet> {
 public:
  DocumentProviderJet();

  void Load(const std::string& path, const std::string& appUserName) override;
  void RenameTable(const std::string& oldName, const std::string& newName) override;

  // DocumentProviderJetPassword.cpp: the file's database password, administrator only.
  // "********" while the file has one, "" when it has none: the password is never handed out.
  std::string ProtectedPassword() override;
  // 2 when `originalPw` is not the file's password; else as JetPasswordStore::SetDatabasePassword.
  com::Variant ClearPassword(const std::string& originalPw) override;
  // 5 for a blank `newPw` before anything else; with `changeExistingPw`, 2 when `originalPw` is
  // not the file's password; else as JetPasswordStore::SetDatabasePassword. `hint` is not used.
  com::Variant ChangePassword(const std::string& originalPw, const std::string& newPw, const std::string& confirmedPw,
                              const com::Variant& hint, bool changeExistingPw) override;

  // DocumentProviderJetMaintenance.cpp
  std::int32_t Size() override;
  void LoadSample(const std::string& path) override;
  bool Backup(const std::string& destFile, bool force, com::Variant& tempBackupPath, bool leaveTempBackup) override;
  com::Variant Compact(bool createPermanentBackup, bool createTemporaryBackup, bool force, com::Variant& inSize,
                       com::Variant& outSize, com::Variant& errorDescription, bool alert) override;
  com::ComPtr<com::IDispatch> GetTablesWithNoPrimaryKeys() override;
  std::string CheckIntegrity() override;
  double FreeSpace() override;
  std::int16_t OtherConnections() override;
  UpsizeResult UpsizeDatabase(const std::string& name, const std::string& server, const std::string& login,
                             const std::string& password, const std::string& username,
                             const com::Variant& progress) override;

  void Document_OpenDataStore() override;
  void Document_OpenDataStoreAsNew(const std::string& path, const std::string& appUserName) override;

 protected:
  std::int32_t DefaultCursorLocation() const override { return 2; }  // server side
  // Within a sign-in the closed store goes on to the sign-in's next opening (SigninChecks.h).
  void Closed(com::ComPtr<DataStoreJet> store) override;

 private:
  // Whether `password` is the file's database password ("" for a file without one).
  bool IsFilePassword(const std::string& password);
};

}  // namespace benivo
