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

  // DocumentProviderJetMaintenance.cpp
  std::int32_t Size() override;
  void LoadSample(const std::string& path) override;
  bool Backup(const std::string& destFile, bool force, com::Variant& tempBackupPath, bool leaveTempBackup) override;
  com::Variant Compact(bool createPermanentBackup, bool createTemporaryBackup, bool force, com::Variant& inSize,
                       com::Variant& outSize, com::Variant& errorDescription, bool alert) override;
  com::ComPtr<com::IDispatch> GetTablesWithNoPrimaryKeys() override;

  void Document_OpenDataStore() override;
  void Document_OpenDataStoreAsNew(const std::string& path, const std::string& appUserName) override;

 protected:
  std::int32_t DefaultCursorLocation() const override { return 2; }  // server side
  bool CursorLocationFixed() const override { return false; }
};

}  // namespace benivo
