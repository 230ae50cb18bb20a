// The provider handler's document type, data stores, working folders, host-flag tests, rows per
// page and file-store folders. The rules themselves are in WorkingFolders.cpp.
#include "core/ProviderHandler.h"

#include "com/error.h"
#include "com/late.h"
#include "core/Settings.h"
#include "crypto/secret_protector.h"
#include "procedures/accessors.h"
#include "procedures/common.h"
#include "procedures/international.h"
#include "procedures/win_functions.h"
#include "utilities/Utils.h"
#include "core/WorkingFolders.h"
#include "datastore/DataStoreJet.h"
#include "datastore/DocumentProvider.h"
#include "datastore/DatastoreSQL.h"
#include "host_access.h"
#include "utilities/modModule.h"

namespace benivo {

using com::Variant;
using core::AppText;

const com::DispatchTable& ProviderHandler::Table() const {
  static const auto table = com::DispatchTable::Build<ProviderHandler>("ProviderHandler")
      .Get("Utils", &ProviderHandler::GetUtils)
      .Method("ForceSignout", &ProviderHandler::ForceSignout)
      .Method("IsRemoteInstallation", &ProviderHandler::IsRemoteInstallation)
      .Method("IsConsole", &ProviderHandler::IsConsole)
      .Method("SetDocumentType", &ProviderHandler::SetDocumentType)
      .Method("GetDocumentType", &ProviderHandler::GetDocumentType)
      .Method("LoadDataStore", &ProviderHandler::LoadDataStore)
      .Method("CalculateRowsPerPage", &ProviderHandler::CalculateRowsPerPage)
      .Method("CreateDataStore", &ProviderHandler::CreateDataStore)
      .Method("GetDatabaseList", &ProviderHandler::GetDatabaseList)
      .Method("GetDatabaseListSQL", &ProviderHandler::GetDatabaseListSQL)
      .Method("CreateDataStoreJet", &ProviderHandler::CreateDataStoreJet)
      .Method("CreateDataStoreSQL", &ProviderHandler::CreateDataStoreSQL)
      .Method("FixDataStoreName", &ProviderHandler::FixDataStoreName)
      .Method("ValidateDate", &ProviderHandler::ValidateDate)
      .Method("VToSQL", &ProviderHandler::VToSQL)
      .Method("DuplicateErrorOnInsert", &ProviderHandler::DuplicateErrorOnInsert)
      .Method("GetXMLInValue", &ProviderHandler::GetXMLInValue)
      .Method("GetXMLOutValue", &ProviderHandler::GetXMLOutValue)
      .Method("IsUSLocale", &ProviderHandler::IsUSLocale)
      .Method("GetSpecialFolderPath", &ProviderHandler::GetSpecialFolderPath)
      .Method("GetComputerName", &ProviderHandler::GetComputerName)
      .Method("FindDatabasePath", &ProviderHandler::FindDatabasePath)
      .Method("FindBackupPath", &ProviderHandler::FindBackupPath)
      .Method("FindRestorePath", &ProviderHandler::FindRestorePath)
      .Method("ProtectedInputWindow", &ProviderHandler::ProtectedInputWindow)
      .Method("ProtectedPhoneSettingsWindow", &ProviderHandler::ProtectedPhoneSettingsWindow)
      .Method("CallByNameGet", &ProviderHandler::CallByNameGet)
      .Method("CallByNameLet", &ProviderHandler::CallByNameLet)
      .Method("CallByNameSet", &ProviderHandler::CallByNameSet)
      .Method("GetSettings", &ProviderHandler::GetSettings)
      .Method("GetWorkingDirectory", &ProviderHandler::GetWorkingDirectory)
      .Method("GetEmailServiceAuthentication", &ProviderHandler::GetEmailServiceAuthentication)
      .Method("SetEmailServiceAuthentication", &ProviderHandler::SetEmailServiceAuthentication)
      .Method("FileStorageDeleteFile", &ProviderHandler::FileStorageDeleteFile)
      .Method("FileStorageGetStorageFolder", &ProviderHandler::FileStorageGetStorageFolder)
      .Method("ReplaceFiscalYearMacros", &ProviderHandler::ReplaceFiscalYearMacros)
      .Method("DateFromUSStr", &ProviderHandler::DateFromUSStr)
      .Done();
  return table;
}

void ProviderHandler::SetDocumentType(const Variant& documentType) {
  const std::int32_t type = documentType.ToInt32();  // a conversion failure changes nothing
  documentType_ = type;
  com::Call(core::AppMember("Document"), "SetDocumentType", type, true);
}

com::ComPtr<com::IDispatch> ProviderHandler::LoadDataStore(const std::string& path, const std::string& host,
                                                           const std::string& username, const std::string& password) {
  if (documentType_ == 1) {
    auto store = com::MakeObject<DatastoreSQL>();
    store->Attach(host, path, username, password);
    return com::ComPtr<com::IDispatch>(store);
  }
  auto store = com::MakeObject<DataStoreJet>();
  store->Attach(path);
  return com::ComPtr<com::IDispatch>(store);
}

com::ComPtr<com::IDispatch> ProviderHandler::CreateDataStore(const std::string& name, const std::string& path,
                                                             const std::string& username, Variant& dbUsername,
                                                             Variant& dbPassword, Variant& includeSample,
                                                             Variant& makeCallback, Variant& scriptReference) {
  if (documentType_ == 1)
    return CreateDataStoreSQL(name, path, username, dbUsername, dbPassword, includeSample, makeCallback,
                              scriptReference);
  return CreateDataStoreJet(name, path, username);
}

com::ComPtr<com::IDispatch> ProviderHandler::CreateDataStoreSQL(const std::string& name, const std::string& path,
                                                                const std::string& username, Variant& dbUsername,
                                                                Variant& dbPassword, Variant& includeSample,
                                                                Variant& makeCallback, Variant& scriptReference) {
  auto text = [](const Variant& v) { return v.IsMissing() || v.IsEmpty() ? std::string() : v.ToDisplayString(); };
  auto flag = [](const Variant& v) { return !v.IsMissing() && !v.IsEmpty() && v.ToBool(); };
  auto store = com::MakeObject<DatastoreSQL>();
  store->CreateDatabase(name, path, username, text(dbUsername), text(dbPassword), flag(includeSample),
                        flag(makeCallback), scriptReference.IsMissing() ? Variant() : scriptReference.Deref());
  return com::ComPtr<com::IDispatch>(store);
}

com::ComPtr<com::IDispatch> ProviderHandler::CreateDataStoreJet(const std::string& name, const std::string& path,
                                                                const std::string& username) {
  auto store = com::MakeObject<DataStoreJet>();
  store->CreateDatabase(name, path, username);
  return com::ComPtr<com::IDispatch>(store);
}

Variant ProviderHandler::GetDatabaseList(const std::string& path, const Variant& host, const Variant& username,
                                         const Variant& password) {
  if (documentType_ != 1) return Variant(com::ComPtr<com::IDispatch>());
  return GetDatabaseListSQL(path, host, username, password);
}

Variant ProviderHandler::GetDatabaseListSQL(const std::string& path, const Variant& host, const Variant& username,
                                            const Variant& password) {
  auto store = com::MakeObject<DatastoreSQL>();
  auto text = [](const Variant& v) { return v.IsMissing() ? std::string() : v.ToDisplayString(); };
  return Variant(store->GetDatabaseList(path, text(host), text(username), text(password)));
}

std::string ProviderHandler::FixDataStoreName(const std::string& name) const {
  return core::FixDataStoreName(name, documentType_);
}

std::string ProviderHandler::ResolveToken(const std::string& token) {
  if (token == "{programdata}") return AppText("ClassDir");
  if (token == "{usersettings}") return AppText("ClassUserDir");
  return modModule::GetSpecialFolderPath(Variant(token).ToInt32());
}

std::string ProviderHandler::GetSpecialFolderPath(const Variant& specialFolder) {
  return modModule::GetSpecialFolderPath(specialFolder.ToInt32());
}

Variant ProviderHandler::GetWorkingDirectory(const Variant& directoryType, const Variant& defaultFolder,
                                             const Variant& relativePath) {
  try {
    auto choose = [&](const std::string& flags) {
      return core::ChooseWorkingDirectory(directoryType.ToInt32(), defaultFolder.ToDisplayString(),
                                          relativePath.ToDisplayString(), flags,
                                          [this](const std::string& token) { return ResolveToken(token); });
    };
    std::string folder = choose(AppText("Flags"));
    const Variant fileSystem = core::FileSystem();
    auto make = [&](const std::string& path) { com::Call(com::Call(fileSystem, "GetFolderItem", path), "CreateFolder"); };
    // The first attempt may fail harmlessly (the folder is there already); what it says only
    // decides the fallback.
    std::uint32_t code = 0;
    try {
      make(folder);
    } catch (const com::ComError& e) {
      code = static_cast<std::uint32_t>(e.hr());
    }
    // A remote installation started on the console may name a folder whose path cannot be
    // reached from there ("path not found"): it works in the default folder instead.
    if (code == 0x80070003u && IsConsole() && IsRemoteInstallation())
      folder = choose(std::string());
    if (!com::Call(fileSystem, "FolderExists", folder).ToBool()) make(folder);
    return Variant(folder);
  } catch (const std::exception& e) {
    const auto* com = dynamic_cast<const com::ComError*>(&e);
    core::ReportUnexpected(std::string("Error Source::GetWorkingDirectory::") +
                           (com ? com->description() : std::string(e.what())));
    return Variant();
  }
}

Variant ProviderHandler::CalculateRowsPerPage(const Variant& currentPreference) {
  // A value missing from the core's default values reads as empty; failing to get them at all
  // fails the call.
  Variant values =
      com::Call(com::Get(com::Get(core::AppMember("Modules"), "Provider"), "DefaultValues"), "GetDefaultValues");
  auto read = [&](const char* key) {
    try {
      return com::Get(com::Call(values, "Item", std::int32_t{-2}, std::string(key)), "DefaultValue").ToDisplayString();
    } catch (const com::ComError&) {
      return std::string();
    }
  };
  const std::string maximumRows = read("maximumrowsperpage"), defaultRows = read("defaultrowsperpage");
  const std::string preference = currentPreference.IsMissing() || currentPreference.IsEmpty() || currentPreference.IsNull()
                                     ? std::string()
                                     : currentPreference.ToDisplayString();
  return Variant(core::CalculateRowsPerPage(preference, defaultRows, maximumRows));
}

Variant ProviderHandler::FileStorageGetStorageFolder(const Variant& guid) {
  const std::string id = guid.IsMissing() ? std::string() : guid.ToDisplayString();
  if (!id.empty() && !core::IsFileStoreId(id))
    com::Raise(5, std::string(ErrorSource()), "A stored file's identifier must be 32 hexadecimal digits.");
  Variant document = core::AppMember("Document");
  const std::string storageGuid = com::Call(document, "Setting", std::string("file-storage-guid")).ToDisplayString();
  if (!core::IsFileStoreId(storageGuid) &&
      !(storageGuid.size() == 38 && storageGuid.front() == '{' && storageGuid.back() == '}'))
    com::Raise(5, std::string(ErrorSource()), "The database has no valid file-storage identifier.");
  const Variant fileSystem = core::FileSystem();
  std::string root;
  if (documentType_ == 1) {
    root = com::Call(document, "Setting", std::string("file-storage-path")).ToDisplayString();
    if (root.empty() || (root.back() != '\\' && root.back() != '/')) root += '/';
  } else {
    root = com::Call(fileSystem, "ParentFromPath", com::Get(document, "Path").ToDisplayString()).ToDisplayString() + "/";
  }
  root += "benivo-file-storage-" + storageGuid;
  if (id.empty()) return Variant(root);
  const std::string folder = core::FileStoreFolder(root, id);
  if (!com::Call(fileSystem, "FolderExists", folder).ToBool())
    com::Call(com::Call(fileSystem, "GetFolderItem", folder), "CreateFolder");
  return Variant(folder);
}

void ProviderHandler::FileStorageDeleteFile(const Variant& guid) {
  if (guid.IsMissing() || !core::IsFileStoreId(guid.ToDisplayString()))
    com::Raise(5, std::string(ErrorSource()), "A stored file's identifier must be 32 hexadecimal digits.");
  const std::string file = FileStorageGetStorageFolder(guid).ToDisplayString() + guid.ToDisplayString() + ".dat";
  const Variant fileSystem = core::FileSystem();
  if (com::Call(fileSystem, "FileExists", file).ToBool()) com::Call(fileSystem, "DeleteFolderItem", file);
}

void ProviderHandler::ForceSignout() { com::Call(core::Shell(), "Error", std::string("FORCESIGNOUT")); }

bool ProviderHandler::IsRemoteInstallation() { return AppText("Flags").find("|remote|") != std::string::npos; }

bool ProviderHandler::IsConsole() { return AppText("CommandLine").find("console") != std::string::npos; }

// ---- file choosers ----

Variant ProviderHandler::FindDatabasePath() {
  return Variant(modFileBrowser::ShowOpenFileDialog("Benivo Database Files (*.bds)|*.bds|All Files (*.*)|*.*",
                                                    Variant("bds"), Variant(""), Variant(std::int32_t{0x1404}),
                                                    Variant("Choose Database File")));
}

Variant ProviderHandler::FindBackupPath(const Variant& mustExist, Variant& currentPath) {
  std::string folder = currentPath.IsMissing() || currentPath.IsEmpty() ? std::string() : currentPath.ToDisplayString();
  if (folder.empty()) {
    folder = com::Get(core::AppMember("Document"), "Path").ToDisplayString();
    for (std::size_t at; (at = folder.find(".tds")) != std::string::npos;) folder.replace(at, 4, ".tbf");
  }
  // MustExist = True as scripts compare it: a -1 of any number type counts, 1 does not.
  const bool exists = com::IsAutomationTrue(mustExist);
  return Variant(modFileBrowser::ShowOpenFileDialog("Benivo Backup Files (*.bbf)|*.bbf", Variant("bbf"), Variant(folder),
                                                    Variant(std::int32_t{exists ? 0x1406 : 0x406}),
                                                    Variant("Choose Backup File")));
}

Variant ProviderHandler::FindRestorePath(Variant& backupFile) {
  std::string folder = backupFile.IsMissing() || backupFile.IsEmpty() ? std::string() : backupFile.ToDisplayString();
  if (folder.empty()) folder = com::Get(core::AppMember("Document"), "Path").ToDisplayString();
  return Variant(modFileBrowser::ShowOpenFileDialog("Benivo Database Files (*.bds)|*.bds", Variant("bds"),
                                                    Variant(folder), Variant(std::int32_t{0x404}),
                                                    Variant("Choose Restore File")));
}

// ---- forwarders ----

Variant ProviderHandler::GetUtils() {
  if (!utils_) utils_ = com::ComPtr<com::IDispatch>(com::MakeObject<Utils>());
  return Variant(utils_);
}
Variant ProviderHandler::ValidateDate(const Variant& value) { return modCommon::SqlSafeDate(value.Deref()); }
std::string ProviderHandler::VToSQL(const Variant& value, Variant& type) {
  return modCommon::VToSQL(value.Deref(), type.ToInt32());
}
Variant ProviderHandler::DuplicateErrorOnInsert(const Variant& errorNumber, const Variant& fromRecordSetUpdate) {
  return Variant(modCommon::IsDuplicateKeyError(errorNumber.ToInt32(),
                                                fromRecordSetUpdate.IsMissing() ? Variant(false) : fromRecordSetUpdate));
}
Variant ProviderHandler::GetXMLInValue(const Variant& value, Variant& defaultValue, Variant& dataType) {
  return modInternational::GetXMLInValue(value.Deref(), defaultValue.Deref(), dataType.Deref());
}
Variant ProviderHandler::GetXMLOutValue(const Variant& value, Variant& dataType) {
  return modInternational::GetXMLOutValue(value.Deref(), dataType.Deref());
}
Variant ProviderHandler::DateFromUSStr(const Variant& value) {
  return Variant(modInternational::USStringToDate(value.ToDisplayString()));
}
bool ProviderHandler::IsUSLocale() { return modInternational::IsUSLocale(); }
Variant ProviderHandler::GetComputerName() { return Variant(modWinFunctions::GetComputerName()); }
Variant ProviderHandler::ReplaceFiscalYearMacros(const Variant& text, const Variant& fiscalMonth,
                                                 const Variant& fiscalDay) {
  return Variant(modCommon::ReplaceFiscalYearMacros(text.ToDisplayString(), fiscalMonth.Deref(), fiscalDay.Deref()));
}
com::ComPtr<com::IDispatch> ProviderHandler::GetSettings() {
  return com::ComPtr<com::IDispatch>(com::MakeObject<Settings>());
}

// ---- calls by member name ----

namespace {
com::IDispatch* RequireObject(const Variant& object) {
  com::IDispatch* target = com::DispatchOf(object);
  if (!target) com::Raise(424, "Benivo.ProviderHandler", "Object required");
  return target;
}
}  // namespace

Variant ProviderHandler::CallByNameGet(Variant& object, const Variant& property) {
  return com::Get(RequireObject(object), property.ToDisplayString());
}
void ProviderHandler::CallByNameLet(Variant& object, const Variant& property, const Variant& value) {
  com::Put(RequireObject(object), property.ToDisplayString(), value.Deref());
}
void ProviderHandler::CallByNameSet(Variant& object, const Variant& property, const Variant& value) {
  com::PutRef(RequireObject(object), property.ToDisplayString(), value.Deref());
}

// ---- protected windows ----

namespace {
constexpr std::int32_t kProtectedWindowStyle = 0x80044;  // modal, no icon, system menu
Variant Session() { return core::AppMember("Session"); }
void SessionPut(const char* key, const Variant& value) { com::Put(Session(), "Value", std::string(key), value); }
Variant SessionGet(const char* key) { return com::Get(Session(), "Value", std::string(key)); }
void OpenProtectedWindow(const char* page, const std::string& title, std::int32_t width, std::int32_t height) {
  auto context = core::RequireModuleContext("Benivo.ProviderHandler");
  com::Call(context, "LoadWindow", std::int32_t{1}, std::string(page), std::string("inputwindow"),
            com::ComPtr<com::IDispatch>(), title, width, height, kProtectedWindowStyle);
}
}  // namespace

Variant ProviderHandler::ProtectedInputWindow(const Variant& message, const Variant& title, Variant& value,
                                              const Variant& maxCharacters) {
  SessionPut("ProtectedInputWindow-Message", message.Deref());
  SessionPut("ProtectedInputWindow-ReturnString", value.Deref());
  SessionPut("ProtectedInputWindow-MaxCharacters", maxCharacters.IsMissing() ? Variant(std::int32_t{50}) : maxCharacters.Deref());
  SessionPut("ProtectedInputWindow-GetInputValue", Variant(true));
  SessionPut("ProtectedInputWindow-ReturnValue", Variant(false));
  OpenProtectedWindow("window-protected-input.htm", title.IsMissing() ? std::string() : title.ToDisplayString(), 400,
                      200);
  Variant result = SessionGet("ProtectedInputWindow-ReturnValue");
  value = SessionGet("ProtectedInputWindow-ReturnString");
  return result;
}

Variant ProviderHandler::ProtectedPhoneSettingsWindow(const Variant& toFromDatabase, Variant& countryCode,
                                                      Variant& areaCode, Variant& usMask) {
  if (!com::Call(core::AppMember("Security"), "IsAllowed", std::string("settings/setup")).ToBool()) {
    com::Call(core::Shell(), "MsgBox",
              std::string("Based on your current security settings, you are not authorized to change the phone "
                          "settings.  Contact your database administrator"),
              std::string("Not Authorized To Change Phone Settings"));
    return Variant(false);
  }
  const bool viaDatabase = toFromDatabase.IsMissing() || toFromDatabase.ToBool();
  SessionPut("ProtectedPhoneSettingsWindow-ToFromDatabase", Variant(viaDatabase));
  if (!viaDatabase) {
    SessionPut("ProtectedPhoneSettingsWindow-CountryCode", countryCode.Deref());
    SessionPut("ProtectedPhoneSettingsWindow-AreaCode", areaCode.Deref());
    SessionPut("ProtectedPhoneSettingsWindow-USMask", usMask.Deref());
  }
  OpenProtectedWindow("window-protected-phonesettings.htm", std::string(), 500, 500);
  if (!viaDatabase) {
    countryCode = SessionGet("ProtectedPhoneSettingsWindow-CountryCode");
    areaCode = SessionGet("ProtectedPhoneSettingsWindow-AreaCode");
    usMask = SessionGet("ProtectedPhoneSettingsWindow-USMask");
  }
  return SessionGet("ProtectedPhoneSettingsWindow-ReturnValue");
}

// ---- e-mail service credentials ----

namespace {
std::function<std::string(const std::string&)>& LegacyReader() {
  static std::function<std::string(const std::string&)> read;
  return read;
}
constexpr std::int32_t kRoleAdministrator = 4;
void RequireAdministrator() {
  Variant security = core::AppMember("Security");
  bool administrator = false;
  if (com::Get(security, "SignedIn").ToBool()) {
    try {
      administrator = com::Get(com::Get(security, "CurrentUser"), "Role").ToInt32() == kRoleAdministrator;
    } catch (const com::ComError&) {
    }
  }
  if (!administrator) com::Raise(1717, "Benivo.ProviderHandler", "Access denied");
}
crypto::SecretProtector Protector() { return crypto::SecretProtector(crypto::SecretProtector::DefaultKeyFile()); }
}  // namespace

void ProviderHandler::SetLegacySecretReader(std::function<std::string(const std::string&)> read) {
  LegacyReader() = std::move(read);
}

Variant ProviderHandler::GetEmailServiceAuthentication(Variant& username, Variant& password) {
  RequireAdministrator();
  Variant document = core::AppMember("Document");
  username = Variant(com::Get(document, "Setting", std::string("emailservice-username")).ToDisplayString());
  const std::string stored = com::Get(document, "Setting", std::string("emailservice-password")).ToDisplayString();
  password = Variant(std::string());
  if (stored.empty()) return Variant();
  if (crypto::SecretProtector::IsProtected(stored)) {
    auto clear = Protector().Unprotect(stored);
    if (!clear)
      com::Raise(1717, std::string(ErrorSource()),
                 "The stored e-mail service password cannot be read on this computer; enter it again.");
    password = Variant(*clear);
  } else {
    if (!LegacyReader())
      com::Raise(1717, std::string(ErrorSource()), "The stored e-mail service password is in an older form; enter it again.");
    password = Variant(LegacyReader()(stored));
  }
  return Variant();
}

Variant ProviderHandler::SetEmailServiceAuthentication(const Variant& username, const Variant& password) {
  RequireAdministrator();
  Variant document = core::AppMember("Document");
  com::Put(document, "Setting", std::string("emailservice-username"), username.ToDisplayString());
  const std::string clear = password.IsMissing() || password.IsEmpty() ? std::string() : password.ToDisplayString();
  com::Put(document, "Setting", std::string("emailservice-password"),
           clear.empty() ? std::string() : Protector().Protect(clear));
  return Variant();
}

}  // namespace benivo
