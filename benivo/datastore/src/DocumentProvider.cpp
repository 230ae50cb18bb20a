// The document provider (see DocumentProvider.h).
#include "datastore/DocumentProvider.h"

#include "ado/constants.h"
#include "com/error.h"
#include "datastore/DocumentProviderJet.h"
#include "datastore/DocumentProviderSQL.h"
#include "host_calls.h"

namespace benivo {

using com::Variant;

namespace {

std::int32_t OrDefault(const Variant& v, std::int32_t fallback) {
  return v.IsMissing() || v.IsEmpty() ? fallback : v.ToInt32();
}

}  // namespace

void DocumentProvider::SetDocumentType(std::int32_t documentType, bool reset) {
  if (backEnd_ && !reset) return;
  if (documentType == 1) {
    backEnd_ = std::make_unique<DocumentProviderSQL>();
    documentType_ = 1;
  } else {
    backEnd_ = std::make_unique<DocumentProviderJet>();
    documentType_ = 0;
  }
}

DocumentBackEnd& DocumentProvider::BackEnd() {
  if (!backEnd_) com::Raise(91, "Benivo.DocumentProvider", "Object variable or With block variable not set");
  return *backEnd_;
}

com::ComPtr<ado::Recordset> DocumentProvider::GetDataSet(const std::string& sql, Variant& cursorType, Variant& lockType,
                                                         Variant& cursorLocation) {
  if (cursorLocation.IsMissing()) cursorLocation = Variant();
  return BackEnd().GetDataSet(sql, OrDefault(cursorType, ado::adOpenUnspecified), OrDefault(lockType, ado::adLockUnspecified),
                              cursorLocation);
}

com::ComPtr<ado::Recordset> DocumentProvider::GetDisconnectedDataSet(const std::string& sql, Variant& cursorType,
                                                                     Variant& lockType, Variant& cursorLocation) {
  return BackEnd().GetDisconnectedDataSet(sql, OrDefault(cursorType, ado::adOpenUnspecified),
                                          OrDefault(lockType, ado::adLockUnspecified),
                                          OrDefault(cursorLocation, ado::adUseClient));
}

com::ComPtr<com::IDispatch> DocumentProvider::GetLock(const std::string& lockKey, std::int32_t lockIndex,
                                                      Variant& lockMessage, const Variant& showMessage) {
  return BackEnd().GetLock(lockKey, lockIndex, lockMessage, showMessage.IsMissing() || showMessage.ToBool());
}

com::ComPtr<com::IDispatch> DocumentProvider::GetDatabaseLock(Variant& lockMessage, const Variant& showMessage) {
  return BackEnd().GetDatabaseLock(lockMessage, showMessage.IsMissing() || showMessage.ToBool());
}

void DocumentProvider::Load(const std::string& path, const std::string& appUserName, const Variant& host,
                            const Variant& username, const Variant& password) {
  auto text = [](const Variant& v) { return v.IsMissing() ? std::string() : v.ToDisplayString(); };
  if (documentType_ == 1) BackEnd().LoadServer(path, appUserName, text(host), text(username), text(password));
  else BackEnd().Load(path, appUserName);
}

namespace {
bool Flag(const Variant& v, bool fallback) { return v.IsMissing() ? fallback : v.ToBool(); }
}  // namespace

void DocumentProvider::LoadSample(const Variant& path) {
  if (documentType_ == 1) {
    datastore::MsgBox("Not Implemented", Variant("Sample"));
    return;
  }
  BackEnd().LoadSample(path.IsMissing() ? std::string() : path.ToDisplayString());
}

bool DocumentProvider::Backup(const std::string& destFile, const Variant& force, Variant& tempBackupPath,
                              const Variant& leaveTempBackup) {
  return BackEnd().Backup(destFile, Flag(force, true), tempBackupPath, Flag(leaveTempBackup, false));
}

std::string DocumentProvider::UpsizeDatabase(const std::string& name, const std::string& server, const Variant& login,
                                             const Variant& password, const Variant& username, const Variant& progress) {
  auto text = [](const Variant& v) { return v.IsMissing() || v.IsNull() ? std::string() : v.ToDisplayString(); };
  upsizeSummary_.clear();
  const UpsizeResult moved = BackEnd().UpsizeDatabase(name, server, text(login), text(password), text(username), progress);
  upsizeSummary_ = moved.Summary();
  return moved.database;
}

Variant DocumentProvider::Compact(const Variant& createPermanentBackup, const Variant& createTemporaryBackup,
                                  const Variant& force, Variant& inSize, Variant& outSize, Variant& errorDescription,
                                  const Variant& alert) {
  return BackEnd().Compact(Flag(createPermanentBackup, true), Flag(createTemporaryBackup, false), Flag(force, true),
                           inSize, outSize, errorDescription, Flag(alert, false));
}

void DocumentProvider::SetPreferences(const std::string& category, const std::string& name,
                                      const Variant& defaultOrValue, const Variant& value) {
  // Without the optional default the value arrives in its place.
  BackEnd().SetPreferences(category, name, value.IsMissing() ? defaultOrValue : value);
}

const com::DispatchTable& DocumentProvider::Table() const {
  using D = DocumentProvider;
  static const auto table = com::DispatchTable::Build<D>("DocumentProvider")
                                .Method("Update", &D::Update)
                                .Method("GetName", &D::GetName)
                                .Method("GetPath", &D::GetPath)
                                .Method("SetDocumentType", &D::SetDocumentTypeMember)
                                .Get("Host", &D::Host)
                                .Get("Username", &D::Username)
                                .Get("password", &D::password)
                                .Get("Size", &D::Size)
                                .Method("Load", &D::Load)
                                .Method("LoadSample", &D::LoadSample)
                                .Method("AssertPermissions", &D::AssertPermissions)
                                .Method("GetDataSet", &D::GetDataSet)
                                .Method("GetDisconnectedDataSet", &D::GetDisconnectedDataSet)
                                .Get("id", &D::id)
                                .Method("Execute", &D::Execute)
                                .Method("GetNewRecord", &D::GetNewRecord)
                                .Property("Setting", &D::Setting, &D::SetSetting)
                                .Method("Compact", &D::Compact)
                                .Property("Preferences", &D::Preferences, &D::SetPreferences)
                                .Get("PreferencesBlobForUser", &D::PreferencesBlobForUser)
                                .Property("PreferencesBlob", &D::PreferencesBlob, &D::SetPreferencesBlob)
                                .Method("ResetPreferences", &D::ResetPreferences)
                                .Method("LoadPreferences", &D::LoadPreferences)
                                .Method("PutBLOB", &D::PutBLOB)
                                .Method("GetBLOB", &D::GetBLOB)
                                .Method("ClearBLOB", &D::ClearBLOB)
                                .Method("BeginTrans", &D::BeginTrans)
                                .Method("CommitTrans", &D::CommitTrans)
                                .Method("RollbackTrans", &D::RollbackTrans)
                                .Method("Backup", &D::Backup)
                                .Method("RemoveAllLocks", &D::RemoveAllLocks)
                                .Method("GetLock", &D::GetLock)
                                .Method("GetDatabaseLock", &D::GetDatabaseLock)
                                .Method("GetNewRecordLock", &D::GetNewRecordLock)
                                .Get("Locked", &D::Locked)
                                .Method("RenameTable", &D::RenameTable)
                                .Get("Protected", &D::Protected)
                                .Get("ProtectedPassword", &D::ProtectedPassword)
                                .Method("ClearPassword", &D::ClearPassword)
                                .Method("ChangePassword", &D::ChangePassword)
                                .Method("ChangeName", &D::ChangeName)
                                .Method("Reload", &D::Reload)
                                .Method("Connect", &D::Connect)
                                .Method("Disconnect", &D::Disconnect)
                                .Method("GetTablesWithNoPrimaryKeys", &D::GetTablesWithNoPrimaryKeys)
                                .Method("DataStore", &D::DataStore)
                                .Method("OpenDataStore", &D::OpenDataStore)
                                .Method("CloseDataStore", &D::CloseDataStore)
                                .Method("IsOpenedAsNew", &D::IsOpenedAsNew)
                                .Method("OpenDataStoreAsNew", &D::OpenDataStoreAsNew)
                                .Done();
  return table;
}

}  // namespace benivo
