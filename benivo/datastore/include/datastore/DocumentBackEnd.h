// What the document provider asks of a back end: one implementation per document type
// (DocumentProviderJet for a Jet file, DocumentProviderSQL for a SQL Server database). A back
// end keeps the open data store and runs the guards before any work on it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ado/recordset.h"
#include "com/object.h"
#include "com/variant.h"
#include "datastore/DatabaseUpsize.h"

namespace benivo {

// Told by ChangeName after the database's new name is stored and before it is remembered, so
// that the main window's caption, which names the database, shows it; the provider module, which
// composes the caption, listens. One listener, replaced by the next; none at first.
void SetDatabaseRenamedListener(std::function<void()> listener);

class DocumentBackEnd {
 public:
  virtual ~DocumentBackEnd() = default;

  // Guards: each reports through Shell.ErrorUnexpected (code 1717) and fails the call.
  virtual void AssertPermissions() = 0;
  virtual void AssertOpen() = 0;
  virtual void AssertClosed() = 0;

  virtual std::string Name() = 0;
  virtual std::string Path() = 0;
  virtual void Load(const std::string& path, const std::string& appUserName) = 0;
  // The SQL Server back end's members: the server, its login and the login password (only in
  // its protected form), and Load with them. Other back ends lack them (error 438).
  virtual std::string Host();
  virtual std::string Username();
  virtual std::string password();
  virtual void LoadServer(const std::string& path, const std::string& appUserName, const std::string& host,
                          const std::string& username, const std::string& password);
  virtual void Reload() = 0;
  virtual void Connect() = 0;
  virtual void Disconnect() = 0;

  // `cursorLocation` missing takes the back end's default, written back to the caller.
  virtual com::ComPtr<ado::Recordset> GetDataSet(const std::string& sql, std::int32_t cursorType,
                                                 std::int32_t lockType, com::Variant& cursorLocation) = 0;
  virtual com::ComPtr<ado::Recordset> GetDisconnectedDataSet(const std::string& sql, std::int32_t cursorType,
                                                             std::int32_t lockType, std::int32_t cursorLocation) = 0;
  virtual std::string id() = 0;
  virtual com::ComPtr<ado::Recordset> Execute(const std::string& sql) = 0;
  virtual com::ComPtr<ado::Recordset> GetNewRecord(const std::string& table) = 0;
  virtual com::Variant Setting(const std::string& key) = 0;
  virtual void SetSetting(const std::string& key, const com::Variant& value) = 0;
  virtual com::Variant BeginTrans() = 0;
  virtual void CommitTrans() = 0;
  virtual void RollbackTrans() = 0;

  virtual com::Variant PreferencesBlob(const std::string& category, const std::string& name) = 0;
  virtual void SetPreferencesBlob(const std::string& category, const std::string& name, const com::Variant& value) = 0;
  virtual com::Variant PreferencesBlobForUser(const std::string& category, const std::string& name,
                                              std::int32_t userId) = 0;

  // A file's bytes into a field of the caller's record set and back; the caller updates it.
  virtual void PutBLOB(const com::Variant& rs, const std::string& fieldName, const std::string& fileName) = 0;
  virtual void GetBLOB(const com::Variant& rs, const std::string& fieldName, const std::string& fileName) = 0;
  virtual void ClearBLOB(const com::Variant& rs, const std::string& fieldName) = 0;

  virtual com::Variant Preferences(const std::string& category, const std::string& name,
                                   const com::Variant& defaultValue) = 0;
  virtual void SetPreferences(const std::string& category, const std::string& name, const com::Variant& value) = 0;
  // Several entries of one category changed, then the document stored once.
  virtual void SetPreferenceGroup(const std::string& category,
                                  const std::vector<std::pair<std::string, com::Variant>>& entries) = 0;
  virtual void ResetPreferences(bool reInitialize) = 0;
  virtual void LoadPreferences() = 0;

  // Whether the database has a database password (administrator only).
  virtual bool Protected() = 0;
  // The database password (never in clear: a mask while there is one), and clearing or
  // changing it with a result code 0-6. A back end without one shows "Not implemented" and
  // answers "" or no value (DocumentBackEndPassword.cpp).
  virtual std::string ProtectedPassword();
  virtual com::Variant ClearPassword(const std::string& originalPw);
  virtual com::Variant ChangePassword(const std::string& originalPw, const std::string& newPw,
                                      const std::string& confirmedPw, const com::Variant& hint, bool changeExistingPw);
  virtual void RenameTable(const std::string& oldName, const std::string& newName) = 0;
  virtual void ChangeName(const std::string& newName) = 0;

  // Maintenance of the whole database (administrator only where it changes or lists it): the
  // file's size in megabytes, the sample database, backup, compaction and the tables without a
  // primary key (a ListItems list). In/out arguments left out arrive as Missing. A back end
  // that has not got one answers error 438 (DocumentBackEndMaintenance.cpp).
  virtual std::int32_t Size();
  virtual void LoadSample(const std::string& path);
  virtual bool Backup(const std::string& destFile, bool force, com::Variant& tempBackupPath, bool leaveTempBackup);
  virtual com::Variant Compact(bool createPermanentBackup, bool createTemporaryBackup, bool force, com::Variant& inSize,
                               com::Variant& outSize, com::Variant& errorDescription, bool alert);
  virtual com::ComPtr<com::IDispatch> GetTablesWithNoPrimaryKeys();
  // The database check-up's readings of a file: the integrity check's findings (one a line,
  // the empty text for a sound file) and the megabytes compacting would give back.
  virtual std::string CheckIntegrity();
  virtual double FreeSpace();
  // The connections to the file other than this document's (another computer, another program
  // or user of this one); 0 for a database on a server, which many share by design.
  virtual std::int16_t OtherConnections() { return 0; }
  // Moves the open file to a new database on a server (DatabaseUpsize.h); answers that
  // database's name there and what was carried. The file stays as it was.
  virtual UpsizeResult UpsizeDatabase(const std::string& name, const std::string& server, const std::string& login,
                                     const std::string& password, const std::string& username,
                                     const com::Variant& progress);

  virtual void RemoveAllLocks() = 0;
  virtual com::ComPtr<com::IDispatch> GetLock(const std::string& lockKey, std::int32_t lockIndex,
                                              com::Variant& lockMessage, bool showMessage) = 0;
  virtual com::ComPtr<com::IDispatch> GetDatabaseLock(com::Variant& lockMessage, bool showMessage) = 0;
  virtual com::ComPtr<com::IDispatch> GetNewRecordLock() = 0;
  virtual bool Locked() = 0;

  virtual com::ComPtr<com::IDispatch> Document_DataStore() = 0;
  virtual void Document_OpenDataStore() = 0;
  virtual void Document_OpenDataStoreAsNew(const std::string& path, const std::string& appUserName) = 0;
  virtual void Document_CloseDataStore() = 0;
  virtual bool Document_IsOpenedAsNew() = 0;
};

}  // namespace benivo
