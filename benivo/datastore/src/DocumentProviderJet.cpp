// The Jet back end of the document (see DocumentProviderJet.h).
#include "datastore/DocumentProviderJet.h"

#include "ado/access_database.h"
#include "ado/constants.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "host_calls.h"
#include "procedures/accessors.h"
#include "procedures/common.h"

namespace benivo {

using com::Variant;

namespace {

// Settings that only the core itself changes: the security model, the password mark and the
// schema version.
bool IsGuardedSetting(const std::string& key) {
  std::string k = com::ToLower(key);
  return k == "security" || k == "db_reserved" || k == "db_schema";
}

void RequireAdministrator() {
  if (!datastore::IsAdministrator()) datastore::Fail("Access denied");
}

}  // namespace

void DocumentProviderJet::AssertPermissions() {
  if (!openedAsNew_ && !datastore::HasSession()) datastore::Fail("Access denied. Make sure you are signed in.");
}

void DocumentProviderJet::AssertOpen() {
  if (!store_) datastore::Fail("Operation failed. A datastore is not open.");
}

void DocumentProviderJet::AssertClosed() {
  if (store_) datastore::Fail("Operation failed. A datastore is already loaded and in use.");
}

void DocumentProviderJet::Guard() {
  AssertPermissions();
  AssertOpen();
}

ConnectionManagerJet& DocumentProviderJet::Manager() { return *store_->Manager(); }

// The store connects on first use; a transaction or a new record may be that first use.
void DocumentProviderJet::ConnectOnFirstUse() {
  if (!store_->IsConnected()) store_->Connect(false);
}

std::string DocumentProviderJet::Name() {
  return store_ ? store_->Name() : datastore::ProviderPreference("last-database-name");
}

std::string DocumentProviderJet::Path() {
  return store_ ? store_->Path() : datastore::ProviderPreference("last-database-path");
}

void DocumentProviderJet::Load(const std::string& path, const std::string& appUserName) {
  AssertClosed();
  auto store = com::MakeObject<DataStoreJet>();
  store->Attach(path);
  store->Validate();
  // The host lets the report return when the page handles the stop; nothing is remembered then.
  if (std::string message; !store->IsValid(&message)) com::Raise(1717, "Benivo.DocumentProvider", message);
  auto identity = com::Get(com::Get(com::Get(RequireApplication(), "Preferences"), "Identities"), "Current");
  com::Put(identity, "Name", appUserName);
  datastore::SetProviderPreference("last-database-name", store->Name());
  datastore::SetProviderPreference("last-database-path", store->Path());
  datastore::SetProviderPreference(store->Path(), com::Get(identity, "Name").ToDisplayString());
}

void DocumentProviderJet::Document_OpenDataStore() {
  store_ = com::MakeObject<DataStoreJet>();
  store_->Attach(datastore::ProviderPreference("last-database-path"));
  store_->Validate();
}

void DocumentProviderJet::Document_OpenDataStoreAsNew(const std::string& path, const std::string& appUserName) {
  AssertClosed();
  {
    auto probe = com::MakeObject<DataStoreJet>();
    probe->Attach(path);
    probe->Validate();
    if (!probe->IsNew()) datastore::Fail("This database is not new.");
    probe->Disconnect();
  }
  openedAsNew_ = true;
  Load(path, appUserName);
  Document_OpenDataStore();
}

void DocumentProviderJet::Document_CloseDataStore() {
  if (!store_) return;
  if (store_->IsConnected()) {
    if (store_->IsNew()) store_->MarkAsNotNew();
    preferences_.Write(*store_, true);
  }
  preferences_.Drop();
  openedAsNew_ = false;
  store_ = nullptr;
}

void DocumentProviderJet::Reload() {
  Guard();
  store_->Disconnect();
  store_->Connect(false);
}

void DocumentProviderJet::Connect() {
  Guard();
  store_->Connect(false);
}

void DocumentProviderJet::Disconnect() {
  Guard();
  store_->Disconnect();
}

com::ComPtr<ado::Recordset> DocumentProviderJet::GetDataSet(const std::string& sql, std::int32_t cursorType,
                                                            std::int32_t lockType, Variant& cursorLocation) {
  Guard();
  if (cursorLocation.IsMissing() || cursorLocation.IsEmpty()) cursorLocation = Variant(std::int32_t{ado::adUseServer});
  return store_->Query(sql, cursorType, lockType, cursorLocation.ToInt32());
}

com::ComPtr<ado::Recordset> DocumentProviderJet::GetDisconnectedDataSet(const std::string& sql, std::int32_t cursorType,
                                                                        std::int32_t lockType, std::int32_t cursorLocation) {
  Guard();
  return store_->QueryDisconnected(sql, cursorType, lockType, cursorLocation);
}

std::string DocumentProviderJet::id() {
  Guard();
  return store_->id();
}

com::ComPtr<ado::Recordset> DocumentProviderJet::Execute(const std::string& sql) {
  Guard();
  return store_->Execute(sql);
}

com::ComPtr<ado::Recordset> DocumentProviderJet::GetNewRecord(const std::string& table) {
  Guard();
  ConnectOnFirstUse();
  datastore::DoEvents();
  if (!Manager().IsConnected()) {
    datastore::ErrorUnexpected("A database connection has not been initialized yet.");
    com::Raise(3704, "Benivo.DocumentProvider", "A database connection has not been initialized yet.");
  }
  std::string source = com::ToLower(table).find("select ") != std::string::npos ? "(" + table + ") T1 " : table;
  auto rs = com::MakeObject<ado::Recordset>();
  rs->Open(Variant("SELECT * FROM " + source + " WHERE 0=1"), Variant(Manager().GetConnection()), ado::adOpenDynamic,
           ado::adLockOptimistic, ado::adCmdUnspecified);
  rs->AddNew(com::Missing(), com::Missing());
  return rs;
}

Variant DocumentProviderJet::Setting(const std::string& key) {
  Guard();
  Variant location;
  auto rs = GetDataSet("SELECT settingValue FROM INTERNAL_settings WHERE settingName=" +
                           modCommon::VToSQL(Variant(key), icSTRING),
                       ado::adOpenUnspecified, ado::adLockUnspecified, location);
  Variant value;
  if (!rs->EOF_()) value = rs->Value(0);
  rs->Close();
  return value;
}

void DocumentProviderJet::SetSetting(const std::string& key, const Variant& value) {
  Guard();
  if (IsGuardedSetting(key)) RequireAdministrator();
  Variant location;
  auto rs = GetDataSet("SELECT * FROM INTERNAL_settings WHERE settingName=" + modCommon::VToSQL(Variant(key), icSTRING),
                       ado::adOpenKeyset, ado::adLockOptimistic, location);
  if (rs->EOF_()) rs->AddNew(com::Missing(), com::Missing());
  rs->SetValue(*rs->FieldIndex("settingName"), Variant(key));
  rs->SetValue(*rs->FieldIndex("settingValue"), value);
  rs->Update(com::Missing(), com::Missing());
  rs->Close();
}

Variant DocumentProviderJet::BeginTrans() {
  Guard();
  ConnectOnFirstUse();
  return Variant(Manager().BeginTrans());
}

void DocumentProviderJet::CommitTrans() {
  Guard();
  Manager().CommitTrans();
}

void DocumentProviderJet::RollbackTrans() {
  Guard();
  Manager().RollbackTrans();
}

namespace {
std::string BlobKey(const std::string& category, const std::string& name) {
  return "pblob-" + com::ToLower(category) + "-" + com::ToLower(name);
}
}  // namespace

Variant DocumentProviderJet::PreferencesBlob(const std::string& category, const std::string& name) {
  Guard();
  return store_->GetUserData(datastore::CurrentUserId(), BlobKey(category, name));
}

void DocumentProviderJet::SetPreferencesBlob(const std::string& category, const std::string& name, const Variant& value) {
  Guard();
  store_->PutUserData(datastore::CurrentUserId(), BlobKey(category, name), value);
}

Variant DocumentProviderJet::PreferencesBlobForUser(const std::string& category, const std::string& name,
                                                    std::int32_t userId) {
  Guard();
  return store_->GetUserData(userId, BlobKey(category, name));
}

Variant DocumentProviderJet::Preferences(const std::string& category, const std::string& name,
                                         const Variant& defaultValue) {
  Guard();
  return preferences_.Get(*store_, category, name, defaultValue);
}

void DocumentProviderJet::SetPreferences(const std::string& category, const std::string& name, const Variant& value) {
  Guard();
  preferences_.Put(*store_, category, name, value);
}

void DocumentProviderJet::ResetPreferences(bool reInitialize) {
  AssertOpen();
  preferences_.Reset(*store_, reInitialize);
}

void DocumentProviderJet::LoadPreferences() {
  AssertOpen();
  preferences_.Load(*store_);
}

bool DocumentProviderJet::Protected() {
  Guard();
  RequireAdministrator();
  auto rs = store_->Query("SELECT * FROM INTERNAL_settings WHERE settingName='db_reserved'", ado::adOpenKeyset,
                          ado::adLockOptimistic);
  bool reserved = !rs->EOF_();
  rs->Close();
  return reserved;
}

void DocumentProviderJet::RenameTable(const std::string& oldName, const std::string& newName) {
  Guard();
  ConnectOnFirstUse();
  com::MakeObject<ado::AccessDatabase>()->RenameTable(Variant(Manager().GetConnection()), oldName, newName);
}

void DocumentProviderJet::ChangeName(const std::string& newName) {
  Guard();
  if (!com::Call(com::Get(RequireApplication(), "Security"), "IsAllowed", "settings/database").ToBool())
    datastore::Fail("Access denied");
  store_->SetName(newName);
  datastore::SetProviderPreference("last-database-name", newName);
}

void DocumentProviderJet::RemoveAllLocks() {
  Guard();
  RequireAdministrator();
  store_->RemoveAllLocks();
}

com::ComPtr<com::IDispatch> DocumentProviderJet::GetLock(const std::string& lockKey, std::int32_t lockIndex,
                                                         Variant& lockMessage, bool showMessage) {
  AssertOpen();
  AssertPermissions();
  std::string message = lockMessage.IsMissing() ? std::string() : lockMessage.ToDisplayString();
  try {
    auto lock = store_->GetLock(lockKey, lockIndex, &message, showMessage);
    if (!lock->Locked()) lockMessage = Variant(message);
    return lock;
  } catch (...) {
    lockMessage = Variant(message);
    throw;
  }
}

com::ComPtr<com::IDispatch> DocumentProviderJet::GetDatabaseLock(Variant& lockMessage, bool showMessage) {
  Guard();
  std::string message = lockMessage.IsMissing() ? std::string() : lockMessage.ToDisplayString();
  auto lock = store_->GetDatabaseLock(&message, showMessage);
  if (!lock->Locked()) lockMessage = Variant(message);
  return lock;
}

com::ComPtr<com::IDispatch> DocumentProviderJet::GetNewRecordLock() {
  Guard();
  return store_->GetNewRecordLock();
}

bool DocumentProviderJet::Locked() {
  Guard();
  return store_->Locked();
}

}  // namespace benivo
