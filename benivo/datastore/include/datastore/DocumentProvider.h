// The document behind App.Document: keeps the document type and hands every call to the back
// end of that type, the Jet back end (type 0) or the SQL Server one (type 1).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ado/recordset.h"
#include "com/dispatch.h"
#include "com/object.h"
#include "datastore/DocumentBackEnd.h"

namespace benivo {

class DocumentProvider : public com::Object {
 public:
  // The first type set stays until a reset; 1 is SQL Server, anything else Jet (stored as 0).
  void SetDocumentType(std::int32_t documentType, bool reset = false);
  std::int32_t DocumentType() const { return documentType_; }

  // The host's document-provider contract.
  void Update() {}
  std::string GetName() { return BackEnd().Name(); }
  std::string GetPath() { return BackEnd().Path(); }

  // The document members, as App.Document forwards them by name. Omitted optional arguments
  // arrive as Missing; in/out arguments are written back.
  com::ComPtr<ado::Recordset> GetDataSet(const std::string& sql, com::Variant& cursorType, com::Variant& lockType,
                                         com::Variant& cursorLocation);
  com::ComPtr<ado::Recordset> GetDisconnectedDataSet(const std::string& sql, com::Variant& cursorType,
                                                     com::Variant& lockType, com::Variant& cursorLocation);
  std::string id() { return BackEnd().id(); }
  com::ComPtr<ado::Recordset> Execute(const std::string& sql) { return BackEnd().Execute(sql); }
  com::ComPtr<ado::Recordset> GetNewRecord(const std::string& table) { return BackEnd().GetNewRecord(table); }
  com::Variant Setting(const std::string& key) { return BackEnd().Setting(key); }
  void SetSetting(const std::string& key, const com::Variant& value) { BackEnd().SetSetting(key, value); }
  com::Variant BeginTrans() { return BackEnd().BeginTrans(); }
  void CommitTrans() { BackEnd().CommitTrans(); }
  void RollbackTrans() { BackEnd().RollbackTrans(); }
  void RemoveAllLocks() { BackEnd().RemoveAllLocks(); }
  bool Protected() { return BackEnd().Protected(); }
  std::string ProtectedPassword() { return BackEnd().ProtectedPassword(); }
  com::Variant ClearPassword(const std::string& originalPw) { return BackEnd().ClearPassword(originalPw); }
  com::Variant ChangePassword(const std::string& originalPw, const std::string& newPw, const std::string& confirmedPw,
                              const com::Variant& hint, bool changeExistingPw) {
    return BackEnd().ChangePassword(originalPw, newPw, confirmedPw, hint, changeExistingPw);
  }
  void RenameTable(const std::string& oldName, const std::string& newName) { BackEnd().RenameTable(oldName, newName); }
  void ChangeName(const std::string& newName) { BackEnd().ChangeName(newName); }
  com::Variant Preferences(const std::string& category, const std::string& name, const com::Variant& defaultValue) {
    return BackEnd().Preferences(category, name, defaultValue);
  }
  // As the host puts it: Preferences(category, name[, default]) = value.
  void SetPreferences(const std::string& category, const std::string& name, const com::Variant& defaultOrValue,
                      const com::Variant& value);
  // For the program's own code: several entries of one category, stored in one write.
  void SetPreferenceGroup(const std::string& category, const std::vector<std::pair<std::string, com::Variant>>& entries) {
    BackEnd().SetPreferenceGroup(category, entries);
  }
  void ResetPreferences(const com::Variant& reInitialize) {
    BackEnd().ResetPreferences(!reInitialize.IsMissing() && reInitialize.ToBool());
  }
  void LoadPreferences() { BackEnd().LoadPreferences(); }
  void PutBLOB(const com::Variant& rs, const std::string& fieldName, const std::string& fileName) {
    BackEnd().PutBLOB(rs, fieldName, fileName);
  }
  void GetBLOB(const com::Variant& rs, const std::string& fieldName, const std::string& fileName) {
    BackEnd().GetBLOB(rs, fieldName, fileName);
  }
  void ClearBLOB(const com::Variant& rs, const std::string& fieldName) { BackEnd().ClearBLOB(rs, fieldName); }
  com::Variant PreferencesBlob(const std::string& category, const std::string& name) {
    return BackEnd().PreferencesBlob(category, name);
  }
  void SetPreferencesBlob(const std::string& category, const std::string& name, const com::Variant& value) {
    BackEnd().SetPreferencesBlob(category, name, value);
  }
  com::Variant PreferencesBlobForUser(const std::string& category, const std::string& name, std::int32_t userId) {
    return BackEnd().PreferencesBlobForUser(category, name, userId);
  }
  com::ComPtr<com::IDispatch> GetLock(const std::string& lockKey, std::int32_t lockIndex, com::Variant& lockMessage,
                                      const com::Variant& showMessage);
  com::ComPtr<com::IDispatch> GetDatabaseLock(com::Variant& lockMessage, const com::Variant& showMessage);
  com::ComPtr<com::IDispatch> GetNewRecordLock() { return BackEnd().GetNewRecordLock(); }
  bool Locked() { return BackEnd().Locked(); }
  // The server, login and password count only for a SQL Server document.
  void Load(const std::string& path, const std::string& appUserName, const com::Variant& host = com::Missing(),
            const com::Variant& username = com::Missing(), const com::Variant& password = com::Missing());
  std::string Host() { return BackEnd().Host(); }
  std::string Username() { return BackEnd().Username(); }
  std::string password() { return BackEnd().password(); }
  std::int32_t Size() { return BackEnd().Size(); }
  // The SQL Server type answers "Not Implemented" titled "Sample" without calling its back end.
  void LoadSample(const com::Variant& path);
  bool Backup(const std::string& destFile, const com::Variant& force, com::Variant& tempBackupPath,
              const com::Variant& leaveTempBackup);
  // What the core's own classes ask of a database file besides, in C++ only: App.Document
  // answers none of them by name.
  // The open file moved to a new database on a server; its name there (DatabaseUpsize.h).
  std::string UpsizeDatabase(const std::string& name, const std::string& server, const com::Variant& login,
                             const com::Variant& password, const com::Variant& username, const com::Variant& progress);
  // What the last move carried, as the user is told it (empty before a move succeeds).
  std::string UpsizeSummary() const { return upsizeSummary_; }
  com::Variant Compact(const com::Variant& createPermanentBackup, const com::Variant& createTemporaryBackup,
                       const com::Variant& force, com::Variant& inSize, com::Variant& outSize,
                       com::Variant& errorDescription, const com::Variant& alert);
  com::ComPtr<com::IDispatch> GetTablesWithNoPrimaryKeys() { return BackEnd().GetTablesWithNoPrimaryKeys(); }
  // The check-up's readings (a database file only; a server checks its own databases), and the
  // connections to the file other than the document's own (C++ only, as above).
  std::string CheckIntegrity() { return BackEnd().CheckIntegrity(); }
  double FreeSpace() { return BackEnd().FreeSpace(); }
  std::int16_t OtherConnections() { return BackEnd().OtherConnections(); }
  void Reload() { BackEnd().Reload(); }
  void Connect() { BackEnd().Connect(); }
  void Disconnect() { BackEnd().Disconnect(); }
  void AssertPermissions() { BackEnd().AssertPermissions(); }

  // For the core's own classes (the security and application providers).
  com::ComPtr<com::IDispatch> DataStore() { return BackEnd().Document_DataStore(); }
  void OpenDataStore() { BackEnd().Document_OpenDataStore(); }
  void OpenDataStoreAsNew(const std::string& path, const std::string& appUserName) {
    BackEnd().Document_OpenDataStoreAsNew(path, appUserName);
  }
  void CloseDataStore() { BackEnd().Document_CloseDataStore(); }
  bool IsOpenedAsNew() { return BackEnd().Document_IsOpenedAsNew(); }

  // The back end of the current type; the platform's missing-object error (91) before any
  // type was set.
  DocumentBackEnd& BackEnd();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Benivo.DocumentProvider"; }

 private:
  // By name the reset may be left out, and then it is false.
  void SetDocumentTypeMember(std::int32_t documentType, std::optional<bool> reset) {
    SetDocumentType(documentType, reset.value_or(false));
  }

  std::unique_ptr<DocumentBackEnd> backEnd_;
  std::int32_t documentType_ = 0;
  std::string upsizeSummary_;
};

}  // namespace benivo
