// What the Jet and the SQL Server branches of the store do alike, kept once: preference-blob
// keys, the settings only an administrator may write, the lock messages, transactions around a
// store's own work, and the settings row read and written through a back end's data set.
// Templates take either store (DataStoreJet, DatastoreSQL) or either manager, which answer to
// the same member names.
#pragma once

#include <chrono>

#include <cstdint>
#include <string>
#include <string_view>

#include "ado/constants.h"
#include "ado/recordset.h"
#include "com/error.h"
#include "com/variant.h"
#include "datastore/RecordLock.h"
#include "host_calls.h"
#include "procedures/common.h"

namespace benivo::datastore {

// "pblob-" + category + "-" + name, lower-cased.
std::string BlobKey(const std::string& category, const std::string& name);
// Settings that only the core itself changes: the security model, the password mark and the
// schema version.
bool IsGuardedSetting(const std::string& key);
// "Access denied" (1717) unless the current user is an administrator.
void RequireAdministrator();
// "Access denied" (1717) unless the current user has the right to manage the database's data
// ("settings/database": renaming, backing up, compacting).
void RequireDatabaseRight();

// The record-lock message when `lock` did not get its lock: the built-in text naming the
// holder, or the caller's with its placeholders filled; shown (code 1000, stop) when asked.
void ReportRecordLock(const RecordLock& lock, std::string* lockMessage, bool showMessage);
// The same for the database lock; the caller's text may list the connected computers
// ("<<LOCKDBUSERS>>"); shown with code 1717 without ending the call.
void ReportDatabaseLock(const RecordLock& lock, std::string* lockMessage, bool showMessage);

// A file's bytes into a field of the caller's record set and back, whole, through a binary
// stream; the caller updates the record set (BlobFiles.cpp).
void PutBlobFile(const com::Variant& rs, const std::string& fieldName, const std::string& fileName);
void GetBlobFile(const com::Variant& rs, const std::string& fieldName, const std::string& fileName);
void ClearBlobField(const com::Variant& rs, const std::string& fieldName);

// A connection-string value as OLE DB reads it back unchanged: in double quotes, inner ones
// doubled.
std::string OleDbQuote(std::string_view value);
// The file-storage folder of the document at `documentPath`: "benivo-file-storage-" + guid in
// the document's parent folder, joined as the file layer joins paths (either store).
std::string FileStorageFolderBeside(std::string_view documentPath, const std::string& guid);
// A display name made a file or database name: the characters "|><:\"?*;/\\" and those the ANSI
// code page lacks dropped, spaces as "-", lower case.
std::string FixedName(std::string_view displayName);
// The database's identity (db_guid), created when the row is missing or empty, read on
// `connection` with a record set at `cursorLocation`.
std::string ReadOrCreateDatabaseId(ado::Connection& connection, std::int32_t cursorLocation);

// Ends a store's validation: closes the probe connection and traces the outcome for `where`;
// true when `message` is empty.
bool EndValidation(const com::ComPtr<ado::Connection>& probe, const std::string& message, const std::string& where);

// What reading the core's settings table on a probe connection found.
enum class SettingsTable {
  kSound,    // read whole (and, on a file, its rows and index consistent)
  kMissing,  // no such table, or a file whose pages are damaged: "appears to be corrupt"
  kFailed,   // another failure (a file that stayed busy, a lost server): its description
};
// Reads the settings table on `probe` and closes it; `checkFile` also has the engine check
// every page of the file and the table's index. The whole-file check is left out for `file`
// when this run found it sound and it has not changed since (checked_files.h). A busy or locked file
// is read again for a while (see RetryWhileBusy); `error` receives the description of a
// failure that is no damage.
SettingsTable ReadSettingsTableOn(ado::Connection& probe, bool checkFile, std::string& error,
                                  const std::string& file = {});

// Whether `e` is a file busy or locked by another program (or a journal another program left
// that is not rolled back yet): something that passes, not a fault of the file.
bool IsBusyFile(const com::ComError& e);
bool IsBusyText(const std::string& description);

void PauseForBusyFile();
// Runs `attempt` again while it fails with a busy file, for up to about five seconds, as other
// programs end their writes or roll back what a program that stopped left; then the failure
// goes to the caller.
template <class F>
decltype(auto) RetryWhileBusy(F&& attempt) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    try {
      return attempt();
    } catch (const com::ComError& e) {
      if (!IsBusyFile(e) || std::chrono::steady_clock::now() >= until) throw;
    }
    PauseForBusyFile();
  }
}

// The first column of the first row as a whole number (0 for none or Null); closes `rs`.
std::int32_t FirstInt(ado::Recordset& rs);

// Runs `work` inside a transaction of the document's connection; any failure rolls it back and
// is reported as unexpected, then ends the call. Inside a caller's transaction on SQL Server
// nothing is begun here, and the caller's transaction is the one that ends.
template <class Manager, class F>
void InTransaction(Manager& manager, F&& work) {
  const bool began = manager.BeginTrans() > 0;
  try {
    work();
    if (began) manager.CommitTrans();
  } catch (const com::ComError& e) {
    if (began) try { manager.RollbackTrans(); } catch (const com::ComError&) {}
    ErrorUnexpected(e.description());
    throw;
  } catch (...) {
    // the caller's own way out of the work: rolled back, reported by the caller
    try { manager.RollbackTrans(); } catch (const com::ComError&) {}
    throw;
  }
}

// A lock through a back end: the caller's message in and the final text back out, also when
// the report ends the call.
template <class Take>
com::ComPtr<com::IDispatch> LockWithMessage(com::Variant& lockMessage, Take&& take) {
  std::string message = lockMessage.IsMissing() ? std::string() : lockMessage.ToDisplayString();
  try {
    auto lock = take(&message);
    if (!lock->Locked()) lockMessage = com::Variant(message);
    return lock;
  } catch (...) {
    lockMessage = com::Variant(message);
    throw;
  }
}

// The settings row `key` read through `dataSet(sql, cursorType, lockType)` of a back end.
template <class DataSet>
com::Variant ReadSetting(const std::string& key, DataSet&& dataSet) {
  auto rs = dataSet("SELECT settingValue FROM INTERNAL_settings WHERE settingName=" +
                        modCommon::VToSQL(com::Variant(key), icSTRING),
                    ado::adOpenUnspecified, ado::adLockUnspecified);
  com::Variant value;
  if (!rs->EOF_()) value = rs->Value(0);
  rs->Close();
  return value;
}

// Inserts or updates the settings row; never deletes it.
template <class DataSet>
void WriteSetting(const std::string& key, const com::Variant& value, DataSet&& dataSet) {
  if (IsGuardedSetting(key)) RequireAdministrator();
  auto rs = dataSet("SELECT * FROM INTERNAL_settings WHERE settingName=" + modCommon::VToSQL(com::Variant(key), icSTRING),
                    ado::adOpenKeyset, ado::adLockOptimistic);
  if (rs->EOF_()) rs->AddNew(com::Missing(), com::Missing());
  rs->SetValue(*rs->FieldIndex("settingName"), com::Variant(key));
  rs->SetValue(*rs->FieldIndex("settingValue"), value);
  rs->Update(com::Missing(), com::Missing());
  rs->Close();
}

// The connection the next statement of a store runs on. One the server or the network lost is
// reopened first (VerifyOpenConnection: a bounded number of attempts, each reported, then the
// offer to sign out); when none is held at all the call fails, reported as unexpected, with the
// error source `source`.
template <class Manager>
com::ComPtr<ado::Connection> StatementConnection(Manager& manager, std::string_view source) {
  manager.VerifyOpenConnection();
  auto c = manager.GetConnection();
  if (!c) {
    constexpr const char* kNone = "A database connection has not been initialized yet.";
    ErrorUnexpected(kNone);
    com::Raise(3704, std::string(source).c_str(), kNone);
  }
  return c;
}

// A statement's record set on `manager`'s connection, after waiting window messages ran. A
// failure is tried once more only when the connection was lost and no transaction is open:
// closing a live connection would end an open transaction, and a statement that failed on its
// own would only fail again. The second failure (or the only one) is reported, then raised.
template <class Manager>
com::ComPtr<ado::Recordset> RunQuery(Manager& manager, const std::string& sql, std::int32_t cursorType,
                                     std::int32_t lockType, std::int32_t cursorLocation) {
  DoEvents();
  auto rs = com::MakeObject<ado::Recordset>();
  for (int attempt = 0;; ++attempt) {
    auto c = StatementConnection(manager, "Benivo.DataStore");
    rs->SetCursorLocation(cursorLocation);
    try {
      rs->Open(com::Variant(sql), com::Variant(c), cursorType, lockType, ado::adCmdUnknown);
      return rs;
    } catch (const com::ComError& e) {
      // A session the server dropped leaves its connection closed.
      bool lost = c->State() != ado::adStateOpen;
      if (attempt > 0 || !lost || manager.TransactionLevel() > 0) {
        ErrorUnexpected("Database connection error: " + e.description());
        throw;
      }
      // The next StatementConnection opens it again.
    }
  }
}

// Reports `message` as unexpected and fails the call with it (code 1717).
[[noreturn]] void FailStore(const std::string& message);

// The settings a store reads itself: the display name (dbname), the sample mark, the new mark.
template <class Store>
std::string ReadStoreName(Store& store) {
  auto rs = store.Query("SELECT * FROM INTERNAL_settings WHERE settingName='dbname'");
  if (rs->EOF_()) {
    rs->Close();
    FailStore("The name of the database could not be retrieved, you may have selected an invalid database.");
  }
  std::string name = rs->Value(*rs->FieldIndex("settingValue")).ToDisplayString();
  rs->Close();
  return name;
}

// The name row is updated, never inserted.
template <class Store>
void WriteStoreName(Store& store, const std::string& value) {
  auto rs = store.Query("SELECT * FROM INTERNAL_settings WHERE settingName='dbname'", ado::adOpenKeyset,
                        ado::adLockOptimistic);
  if (rs->EOF_()) {
    rs->Close();
    FailStore("The database name could not be set. No records were found.");
  }
  rs->SetValue(*rs->FieldIndex("settingValue"), com::Variant(value));
  rs->Update(com::Missing(), com::Missing());
  rs->Close();
}

template <class Store>
bool ReadIsSample(Store& store) {
  auto rs = store.Query("SELECT * FROM INTERNAL_settings WHERE settingName = 'sample_database'");
  bool sample = !rs->EOF_() && rs->Value(*rs->FieldIndex("settingValue")).ToDisplayString() == "1";
  rs->Close();
  return sample;
}

template <class Store>
bool ReadIsNew(Store& store) {
  auto rs = store.Query("SELECT * FROM INTERNAL_Settings WHERE settingName='db_new'", ado::adOpenKeyset,
                        ado::adLockOptimistic);
  bool isNew = !rs->EOF_();
  rs->Close();
  return isNew;
}

// Whether another user holds the database lock or has the database open. A database lock left
// by a user who is gone is cleared by asking, when nobody else is connected.
template <class Store>
bool ReadLocked(Store& store) {
  auto rs = store.Query("SELECT TOP 1 * FROM INTERNAL_locks WHERE [key]='database'");
  bool locked = false;
  if (!rs->EOF_()) {
    auto lock = store.GetNewRecordLock();
    lock->GetDBLock();
    locked = !lock->Locked();
  }
  rs->Close();
  return locked;
}

}  // namespace benivo::datastore
