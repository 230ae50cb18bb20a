// What the two back ends of the document do alike, written once over their store type
// (DataStoreJet or DatastoreSQL, which answer to the same member names): the guards, the
// open store and its preference document, data sets, statements, settings, transactions,
// preferences and blobs, locks, and closing. DocumentProviderJet and DocumentProviderSQL add
// what differs: how a database is chosen and opened, the cursor rule, and the members only one
// engine has.
#pragma once

#include <cstdint>
#include <string>

#include "datastore/DocumentBackEnd.h"
#include "datastore/UserPreferences.h"

namespace benivo {

template <class StoreT>
class StoreBackEnd : public DocumentBackEnd {
 public:
  void AssertPermissions() override;
  void AssertOpen() override;
  void AssertClosed() override;

  std::string Name() override;
  std::string Path() override;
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
  // Levels are counted on both engines: the answer is the new level (1 outermost).
  com::Variant BeginTrans() override;
  void CommitTrans() override;
  void RollbackTrans() override;

  void RemoveAllLocks() override;
  bool Protected() override;
  void ChangeName(const std::string& newName) override;
  com::Variant Preferences(const std::string& category, const std::string& name,
                           const com::Variant& defaultValue) override;
  void SetPreferences(const std::string& category, const std::string& name, const com::Variant& value) override;
  void SetPreferenceGroup(const std::string& category,
                          const std::vector<std::pair<std::string, com::Variant>>& entries) override;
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
  void Document_CloseDataStore() override;
  bool Document_IsOpenedAsNew() override { return openedAsNew_; }

  // The open store, typed, for the core's own classes.
  com::ComPtr<StoreT> Store() const { return store_; }

 protected:
  // `keyColumn`: how the preference conversion names the key column in its row list.
  explicit StoreBackEnd(std::string keyColumn);

  // The cursor location of a data set whose caller named none.
  virtual std::int32_t DefaultCursorLocation() const = 0;

  void Guard();  // AssertPermissions, then AssertOpen
  // The store connects on first use; a transaction or a new record may be that first use.
  void ConnectOnFirstUse();
  auto& Manager() { return *store_->Manager(); }
  // A store closed without a failure, its preferences written: the back end may hand it on.
  virtual void Closed(com::ComPtr<StoreT> /*store*/) {}

  com::ComPtr<StoreT> store_;
  bool openedAsNew_ = false;
  UserPreferences preferences_;
};

class DataStoreJet;
class DatastoreSQL;
extern template class StoreBackEnd<DataStoreJet>;
extern template class StoreBackEnd<DatastoreSQL>;

}  // namespace benivo
