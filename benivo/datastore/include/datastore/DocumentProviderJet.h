// The Jet back end of the document: remembers the chosen database file in the identity's
// preferences, opens and closes its DataStoreJet, and runs every data request, transaction and
// lock of the document on that store's own connection.
#pragma once

#include "datastore/DataStoreJet.h"
#include "datastore/DocumentBackEnd.h"
#include "datastore/UserPreferences.h"

namespace benivo {

class DocumentProviderJet final : public DocumentBackEnd {
 public:
  void AssertPermissions() override;
  void AssertOpen() override;
  void AssertClosed() override;

  std::string Name() override;
  std::string Path() override;
  void Load(const std::string& path, const std::string& appUserName) override;
  void Reload() override;
  void Connect() override;
  void Disconnect() override;

  com::ComPtr<ado::Recordset> GetDataSet(const std::string& sql, std::int32_t cursorType, std::int32_t lockType,
                                         com::Variant& cursorLocation) override;
  com::ComPtr<ado::Recordset> GetDisconnectedDataSet(const std::string& sql, std::int32_t cursorType,
                                                     std::int32_t lockType, std::int32_t cursorLocation) override;
  std::string id() override;
  com::ComPtr<ado::Recordset> Execute(const std::string& sql) override;
  com::ComPtr<ado::Recordset> GetNewRecord(const std::string& table) override;
  com::Variant Setting(const std::string& key) override;
  void SetSetting(const std::string& key, const com::Variant& value) override;
  com::Variant BeginTrans() override;
  void CommitTrans() override;
  void RollbackTrans() override;

  void RemoveAllLocks() override;
  bool Protected() override;
  void RenameTable(const std::string& oldName, const std::string& newName) override;
  void ChangeName(const std::string& newName) override;
  com::Variant Preferences(const std::string& category, const std::string& name,
                           const com::Variant& defaultValue) override;
  void SetPreferences(const std::string& category, const std::string& name, const com::Variant& value) override;
  void ResetPreferences(bool reInitialize) override;
  void LoadPreferences() override;
  void PutBLOB(const com::Variant& rs, const std::string& fieldName, const std::string& fileName) override;
  void GetBLOB(const com::Variant& rs, const std::string& fieldName, const std::string& fileName) override;
  void ClearBLOB(const com::Variant& rs, const std::string& fieldName) override;
  com::Variant PreferencesBlob(const std::string& category, const std::string& name) override;
  void SetPreferencesBlob(const std::string& category, const std::string& name, const com::Variant& value) override;
  com::Variant PreferencesBlobForUser(const std::string& category, const std::string& name,
                                      std::int32_t userId) override;
  com::ComPtr<com::IDispatch> GetLock(const std::string& lockKey, std::int32_t lockIndex, com::Variant& lockMessage,
                                      bool showMessage) override;
  com::ComPtr<com::IDispatch> GetDatabaseLock(com::Variant& lockMessage, bool showMessage) override;
  com::ComPtr<com::IDispatch> GetNewRecordLock() override;
  bool Locked() override;

  com::ComPtr<com::IDispatch> Document_DataStore() override { return store_; }
  void Document_OpenDataStore() override;
  void Document_OpenDataStoreAsNew(const std::string& path, const std::string& appUserName) override;
  void Document_CloseDataStore() override;
  bool Document_IsOpenedAsNew() override { return openedAsNew_; }

  // The open store, typed, for the core's own classes.
  com::ComPtr<DataStoreJet> Store() const { return store_; }

 private:
  void Guard();  // AssertPermissions, then AssertOpen
  ConnectionManagerJet& Manager();
  void ConnectOnFirstUse();

  com::ComPtr<DataStoreJet> store_;
  bool openedAsNew_ = false;
  UserPreferences preferences_;
};

}  // namespace benivo
