// The back ends' shared members (see StoreBackEnd.h), instantiated for both stores.
#include "datastore/StoreBackEnd.h"

#include <exception>

#include "PreferenceConversion.h"
#include "ado/constants.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "datastore/DataStoreJet.h"
#include "datastore/DatastoreSQL.h"
#include "host_calls.h"
#include "procedures/accessors.h"
#include "store_shared.h"

namespace benivo {

using com::Variant;
using datastore::BlobKey;

namespace {
// Carries out the page-facing operations on one open store, for either store type. An operation
// first checks, mostly through Guard, that a session and a store are there, then passes the work
// to store_, to the connection manager or to preferences_. Preference changes gather in a document
// in memory and reach the store when a group is set or the document is closed. Closing also lets
// the store go, after which most calls fail until another is opened. The listener for renames is
// shared by both store types.
std::function<void()>& RenamedListener() {
  static std::function<void()> listener;
  return listener;
}
}  // namespace

// A later call replaces the earlier listener, and an empty function switches the notice off, as
// ChangeName tests it before calling.
void SetDatabaseRenamedListener(std::function<void()> listener) { RenamedListener() = std::move(listener); }

template <class StoreT>
StoreBackEnd<StoreT>::StoreBackEnd(std::string keyColumn) {
  // The first load of a user's document converts the older preference storage.
  preferences_.SetAfterFirstLoad([this, keyColumn](bool hadDocument) {
    // store_ is read when the callback runs, not when it is set, so the constructor needs no open
    // store. The callback holds this, so the object must stay at its address.
    PreferenceConversion::Run({*store_, preferences_,
                               [this](const std::string& sql) {
                                 return store_->Query(sql, ado::adOpenKeyset, ado::adLockOptimistic);
                               },
                               [this](const std::string& sql) { store_->Execute(sql); }, keyColumn, store_->id()},
                              hadDocument);
  });
}

template <class StoreT>
void StoreBackEnd<StoreT>::AssertPermissions() {
  // While openedAsNew_ is set no session is needed. Document_CloseDataStore clears it, so the
  // exemption does not carry over to the next store.
  if (!openedAsNew_ && !datastore::HasSession()) datastore::Fail("Access denied. Make sure you are signed in.");
}

template <class StoreT>
void StoreBackEnd<StoreT>::AssertOpen() {
  if (!store_) datastore::Fail("Operation failed. A datastore is not open.");
}

template <class StoreT>
void StoreBackEnd<StoreT>::AssertClosed() {
  if (store_) datastore::Fail("Operation failed. A datastore is already loaded and in use.");
}

template <class StoreT>
void StoreBackEnd<StoreT>::Guard() {
  // The session is checked first: a caller without one is told that access is denied, whether or
  // not a store is open.
  AssertPermissions();
  AssertOpen();
}

template <class StoreT>
void StoreBackEnd<StoreT>::ConnectOnFirstUse() {
  // Uses store_ unchecked, so callers run Guard before it.
  if (!store_->IsConnected()) store_->Connect(false);
}

template <class StoreT>
std::string StoreBackEnd<StoreT>::Name() {
  // Answers without a session or an open store, then with the name last remembered in the provider
  // preferences; Path works the same way.
  return store_ ? store_->Name() : datastore::ProviderPreference("last-database-name");
}

template <class StoreT>
std::string StoreBackEnd<StoreT>::Path() {
  return store_ ? store_->Path() : datastore::ProviderPreference("last-database-path");
}

template <class StoreT>
void StoreBackEnd<StoreT>::Document_CloseDataStore() {
  if (!store_) return;
  // The store is let go of whatever happens: a file that cannot be written (read-only, a full
  // disk) must not stay open behind a close that failed, or nothing could open a store again.
  // The failure still reaches the caller.
  std::exception_ptr failure;
  // A store that is not connected skips the write, and Drop below then discards the changes still
  // held in the document.
  if (store_->IsConnected()) {
    try {
      if (store_->IsNew()) store_->MarkAsNotNew();
      preferences_.Write(*store_, true);
    } catch (...) {
      failure = std::current_exception();
    }
  }
  // Needed after a failed or skipped write too, since Write releases the document only once it has
  // been stored. A document left here would answer for the next store opened.
  preferences_.Drop();
  openedAsNew_ = false;
  // The reference moves to a local: on the rethrow below unwinding releases it and Closed is not
  // called. On success Closed gets the store when store_ is already null.
  com::ComPtr<StoreT> closed = std::move(store_);
  store_ = nullptr;
  if (failure) std::rethrow_exception(failure);
  Closed(std::move(closed));
}

template <class StoreT>
void StoreBackEnd<StoreT>::Reload() {
  Guard();
  // Only the connection is renewed. The loaded preference document stays, with any changes not yet
  // written.
  store_->Disconnect();
  store_->Connect(false);
}

template <class StoreT>
void StoreBackEnd<StoreT>::Connect() {
  Guard();
  store_->Connect(false);
}

template <class StoreT>
void StoreBackEnd<StoreT>::Disconnect() {
  Guard();
  store_->Disconnect();
}

template <class StoreT>
com::ComPtr<ado::Recordset> StoreBackEnd<StoreT>::GetDataSet(const std::string& sql, std::int32_t cursorType,
                                                             std::int32_t lockType, Variant& cursorLocation) {
  Guard();
  // Only a location the caller left out is filled in; one it named stays in its variable (the
  // server's store opens client-side record sets whatever it is given).
  if (cursorLocation.IsMissing() || cursorLocation.IsEmpty()) cursorLocation = Variant(DefaultCursorLocation());
  return store_->Query(sql, cursorType, lockType, cursorLocation.ToInt32());
}

template <class StoreT>
com::ComPtr<ado::Recordset> StoreBackEnd<StoreT>::GetDisconnectedDataSet(const std::string& sql,
                                                                         std::int32_t cursorType, std::int32_t lockType,
                                                                         std::int32_t cursorLocation) {
  Guard();
  return store_->QueryDisconnected(sql, cursorType, lockType, cursorLocation);
}

template <class StoreT>
std::string StoreBackEnd<StoreT>::id() {
  Guard();
  return store_->id();
}

template <class StoreT>
com::ComPtr<ado::Recordset> StoreBackEnd<StoreT>::Execute(const std::string& sql) {
  Guard();
  return store_->Execute(sql);
}

template <class StoreT>
com::ComPtr<ado::Recordset> StoreBackEnd<StoreT>::GetNewRecord(const std::string& table) {
  Guard();
  datastore::DoEvents();
  ConnectOnFirstUse();
  // Asked for only after ConnectOnFirstUse, so that a store not used before has its connection by
  // now.
  auto c = datastore::StatementConnection(Manager(), "Benivo.DocumentProvider");
  // The argument may be a query: "Select a FROM t" becomes "(Select a FROM t) T1 ", while "docs"
  // stays as it is. The blank in the search text keeps a table named "selection" from being taken
  // for a query.
  std::string source = com::ToLower(table).find("select ") != std::string::npos ? "(" + table + ") T1 " : table;
  auto rs = com::MakeObject<ado::Recordset>();
  rs->SetCursorLocation(DefaultCursorLocation());
  // The condition is false for every row, so the record set brings the columns and no data.
  rs->Open(Variant("SELECT * FROM " + source + " WHERE 0=1"), Variant(c), ado::adOpenDynamic,
           ado::adLockOptimistic, ado::adCmdUnspecified);
  // The caller gets the record set standing on a new row, which is not stored until the caller
  // updates it.
  rs->AddNew(com::Missing(), com::Missing());
  return rs;
}

template <class StoreT>
Variant StoreBackEnd<StoreT>::Setting(const std::string& key) {
  Guard();
  return datastore::ReadSetting(key, [&](const std::string& sql, std::int32_t cursorType, std::int32_t lockType) {
    // A fresh Variant counts as a location left out, so GetDataSet fills in the default one.
    Variant location;
    return GetDataSet(sql, cursorType, lockType, location);
  });
}

template <class StoreT>
void StoreBackEnd<StoreT>::SetSetting(const std::string& key, const Variant& value) {
  Guard();
  datastore::WriteSetting(key, value, [&](const std::string& sql, std::int32_t cursorType, std::int32_t lockType) {
    Variant location;
    return GetDataSet(sql, cursorType, lockType, location);
  });
}

template <class StoreT>
Variant StoreBackEnd<StoreT>::BeginTrans() {
  Guard();
  ConnectOnFirstUse();
  // The level; 0 (SQL Server inside an open transaction: nothing begun) answers false.
  const std::int32_t level = Manager().BeginTrans();
  return level > 0 ? Variant(level) : Variant(false);
}

template <class StoreT>
void StoreBackEnd<StoreT>::CommitTrans() {
  Guard();
  // Does not connect first, unlike BeginTrans: a connection made just now would have no
  // transaction to commit.
  Manager().CommitTrans();
}

template <class StoreT>
void StoreBackEnd<StoreT>::RollbackTrans() {
  Guard();
  Manager().RollbackTrans();
}

template <class StoreT>
Variant StoreBackEnd<StoreT>::PreferencesBlob(const std::string& category, const std::string& name) {
  Guard();
  // Blobs bypass the preference document: they are read from and put into the user's rows at once,
  // with no write at closing. Category "View" and name "Main" give the key "pblob-view-main", so
  // case makes no difference.
  return store_->GetUserData(datastore::CurrentUserId(), BlobKey(category, name));
}

template <class StoreT>
void StoreBackEnd<StoreT>::SetPreferencesBlob(const std::string& category, const std::string& name,
                                              const Variant& value) {
  Guard();
  store_->PutUserData(datastore::CurrentUserId(), BlobKey(category, name), value);
}

template <class StoreT>
Variant StoreBackEnd<StoreT>::PreferencesBlobForUser(const std::string& category, const std::string& name,
                                                     std::int32_t userId) {
  Guard();
  return store_->GetUserData(userId, BlobKey(category, name));
}

template <class StoreT>
Variant StoreBackEnd<StoreT>::Preferences(const std::string& category, const std::string& name,
                                          const Variant& defaultValue) {
  Guard();
  return preferences_.Get(*store_, category, name, defaultValue);
}

template <class StoreT>
void StoreBackEnd<StoreT>::SetPreferences(const std::string& category, const std::string& name, const Variant& value) {
  Guard();
  // The change stays in the loaded document; closing the document writes it.
  preferences_.Put(*store_, category, name, value, false);
}

template <class StoreT>
void StoreBackEnd<StoreT>::SetPreferenceGroup(const std::string& category,
                                              const std::vector<std::pair<std::string, Variant>>& entries) {
  Guard();
  // Each entry changes only the document, and the one write after the loop stores them together,
  // along with changes SetPreferences left waiting. An empty list with no document loaded writes
  // nothing.
  for (const auto& [name, value] : entries) preferences_.Put(*store_, category, name, value, false);
  preferences_.Write(*store_, false);
}

template <class StoreT>
void StoreBackEnd<StoreT>::ResetPreferences(bool reInitialize) {
  // Asks for an open store but not for a session; reading the current user's id inside Reset still
  // raises when there is no user.
  AssertOpen();
  preferences_.Reset(*store_, reInitialize);
}

template <class StoreT>
void StoreBackEnd<StoreT>::LoadPreferences() {
  AssertOpen();
  // Load, unlike the loading on first use, always reads the stored text again. It replaces the
  // document along with unwritten changes, and does not run the callback set in the constructor.
  preferences_.Load(*store_);
}

template <class StoreT>
void StoreBackEnd<StoreT>::PutBLOB(const Variant& rs, const std::string& fieldName, const std::string& fileName) {
  // Works on the caller's record set and a file, not on store_, so no store or session is checked;
  // the same holds for GetBLOB and ClearBLOB.
  datastore::PutBlobFile(rs, fieldName, fileName);
}

template <class StoreT>
void StoreBackEnd<StoreT>::GetBLOB(const Variant& rs, const std::string& fieldName, const std::string& fileName) {
  datastore::GetBlobFile(rs, fieldName, fileName);
}

template <class StoreT>
void StoreBackEnd<StoreT>::ClearBLOB(const Variant& rs, const std::string& fieldName) {
  datastore::ClearBlobField(rs, fieldName);
}

template <class StoreT>
bool StoreBackEnd<StoreT>::Protected() {
  Guard();
  datastore::RequireAdministrator();
  auto rs = store_->Query("SELECT * FROM INTERNAL_settings WHERE settingName='db_reserved'", ado::adOpenKeyset,
                          ado::adLockOptimistic);
  // The row's presence decides; its value is not read.
  bool reserved = !rs->EOF_();
  rs->Close();
  return reserved;
}

template <class StoreT>
void StoreBackEnd<StoreT>::ChangeName(const std::string& newName) {
  Guard();
  datastore::RequireDatabaseRight();
  // Comes first, so that a failure leaves the listener uncalled and the remembered name unchanged.
  // The listener runs before the preference is set and would still read the old name there.
  store_->SetName(newName);
  if (RenamedListener()) RenamedListener()();
  datastore::SetProviderPreference("last-database-name", newName);
}

template <class StoreT>
void StoreBackEnd<StoreT>::RemoveAllLocks() {
  Guard();
  store_->RemoveAllLocks();
}

template <class StoreT>
com::ComPtr<com::IDispatch> StoreBackEnd<StoreT>::GetLock(const std::string& lockKey, std::int32_t lockIndex,
                                                          Variant& lockMessage, bool showMessage) {
  // The reverse of Guard's order: with neither a store nor a session, the caller hears that no
  // datastore is open.
  AssertOpen();
  AssertPermissions();
  return datastore::LockWithMessage(lockMessage, [&](std::string* message) {
    return store_->GetLock(lockKey, lockIndex, message, showMessage);
  });
}

template <class StoreT>
com::ComPtr<com::IDispatch> StoreBackEnd<StoreT>::GetDatabaseLock(Variant& lockMessage, bool showMessage) {
  Guard();
  return datastore::LockWithMessage(lockMessage,
                                    [&](std::string* message) { return store_->GetDatabaseLock(message, showMessage); });
}

template <class StoreT>
com::ComPtr<com::IDispatch> StoreBackEnd<StoreT>::GetNewRecordLock() {
  Guard();
  return store_->GetNewRecordLock();
}

template <class StoreT>
bool StoreBackEnd<StoreT>::Locked() {
  Guard();
  return store_->Locked();
}

// The member bodies are in this source file, so a further store type needs its own line here or
// its members will not link.
template class StoreBackEnd<DataStoreJet>;
template class StoreBackEnd<DatastoreSQL>;

}  // namespace benivo
