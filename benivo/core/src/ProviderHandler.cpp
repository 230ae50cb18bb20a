// The provider handler's document type, data stores, working folders, host-flag tests, rows per
// page and file-store folders. The rules themselves are in WorkingFolders.cpp.
#include "core/ProviderHandler.h"

#include <filesystem>

#include "com/error.h"
#include "core/WorkingFolders.h"
#include "datastore/DataStoreJet.h"
#include "datastore/DatastoreSQL.h"
#include "files/file_ops.h"
#include "host_access.h"
#include "utilities/modModule.h"

namespace benivo {

using com::Variant;
using core::AppText;

const com::DispatchTable& ProviderHandler::Table() const {
  static const auto table = com::DispatchTable::Build<ProviderHandler>("ProviderHandler")
      .Method("ForceSignout", &ProviderHandler::ForceSignout)
      .Method("IsRemoteInstallation", &ProviderHandler::IsRemoteInstallation)
      .Method("IsConsole", &ProviderHandler::IsConsole)
      .Method("SetDocumentType", &ProviderHandler::SetDocumentType)
      .Method("GetDocumentType", &ProviderHandler::GetDocumentType)
      .Method("LoadDataStore", &ProviderHandler::LoadDataStore)
      .Method("CalculateRowsPerPage", &ProviderHandler::CalculateRowsPerPage)
      .Method("CreateDataStore", &ProviderHandler::CreateDataStore)
      .Method("GetDatabaseList", &ProviderHandler::GetDatabaseList)
      .Method("CreateDataStoreJet", &ProviderHandler::CreateDataStoreJet)
      .Method("FixDataStoreName", &ProviderHandler::FixDataStoreName)
      .Method("GetSpecialFolderPath", &ProviderHandler::GetSpecialFolderPath)
      .Method("GetWorkingDirectory", &ProviderHandler::GetWorkingDirectory)
      .Method("FileStorageDeleteFile", &ProviderHandler::FileStorageDeleteFile)
      .Method("FileStorageGetStorageFolder", &ProviderHandler::FileStorageGetStorageFolder)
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
                                                             const std::string& username) {
  if (documentType_ == 1)
    com::Raise(1717, std::string(ErrorSource()), "Creating a server database from here is not available yet.");
  return CreateDataStoreJet(name, path, username);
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
    const std::string folder = core::ChooseWorkingDirectory(
        directoryType.ToInt32(), defaultFolder.ToDisplayString(), relativePath.ToDisplayString(),
        AppText("Flags"), [this](const std::string& token) { return ResolveToken(token); });
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(folder), ignored);
    if (!files::FolderExists(folder)) std::filesystem::create_directories(std::filesystem::path(folder));
    return Variant(folder);
  } catch (const std::exception& e) {
    const auto* com = dynamic_cast<const com::ComError*>(&e);
    core::ReportUnexpected(std::string("Error Source::GetWorkingDirectory::") +
                           (com ? com->description() : std::string(e.what())));
    return Variant();
  }
}

Variant ProviderHandler::CalculateRowsPerPage(const Variant& currentPreference) {
  // The core's default values come with the services facade; until then none are set.
  std::string defaultRows, maximumRows;
  try {
    Variant values = com::Call(com::Get(com::Get(core::AppMember("Modules"), "Provider"), "DefaultValues"),
                               "GetDefaultValues");
    auto read = [&](const char* key) {
      try {
        return com::Get(com::Call(values, "Item", std::int32_t{-2}, std::string(key)), "DefaultValue")
            .ToDisplayString();
      } catch (const com::ComError&) {
        return std::string();
      }
    };
    defaultRows = read("defaultrowsperpage");
    maximumRows = read("maximumrowsperpage");
  } catch (const com::ComError&) {
  }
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
  std::string root;
  if (documentType_ == 1) {
    root = com::Call(document, "Setting", std::string("file-storage-path")).ToDisplayString();
    if (!root.empty() && root.back() != '\\' && root.back() != '/') root += '/';
  } else {
    root = std::filesystem::path(com::Get(document, "Path").ToDisplayString()).parent_path().string() + "/";
  }
  root += "benivo-file-storage-" + storageGuid;
  if (id.empty()) return Variant(root);
  const std::string folder = core::FileStoreFolder(root, id);
  if (!files::FolderExists(folder)) std::filesystem::create_directories(std::filesystem::path(folder));
  return Variant(folder);
}

void ProviderHandler::FileStorageDeleteFile(const Variant& guid) {
  if (guid.IsMissing() || !core::IsFileStoreId(guid.ToDisplayString()))
    com::Raise(5, std::string(ErrorSource()), "A stored file's identifier must be 32 hexadecimal digits.");
  const std::string file = FileStorageGetStorageFolder(guid).ToDisplayString() + guid.ToDisplayString() + ".dat";
  if (files::FileExists(file)) files::DeleteFile(file);
}

void ProviderHandler::ForceSignout() { com::Call(core::Shell(), "Error", std::string("FORCESIGNOUT")); }

bool ProviderHandler::IsRemoteInstallation() { return AppText("Flags").find("|remote|") != std::string::npos; }

bool ProviderHandler::IsConsole() { return AppText("CommandLine").find("console") != std::string::npos; }

}  // namespace benivo
