// The provider handler: the core's service object behind App.Provider. It keeps the document
// type (0 Jet file, 1 SQL Server), makes and lists data stores of that type, turns display
// names into file names, chooses and creates working folders, and answers the host-flag tests
// (remote installation, console start) and the rows-per-page rule.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"

namespace benivo {

class ProviderHandler : public com::Object {
 public:
  void SetDocumentType(const com::Variant& documentType);
  com::Variant GetDocumentType() const { return com::Variant(documentType_); }
  std::int32_t DocumentType() const { return documentType_; }

  com::ComPtr<com::IDispatch> LoadDataStore(const std::string& path, const std::string& host,
                                            const std::string& username, const std::string& password);
  com::ComPtr<com::IDispatch> CreateDataStore(const std::string& name, const std::string& path,
                                              const std::string& username);
  com::ComPtr<com::IDispatch> CreateDataStoreJet(const std::string& name, const std::string& path,
                                                 const std::string& username);
  // Nothing for a Jet document; the server's databases are listed by the SQL Server store.
  com::Variant GetDatabaseList(const std::string& path, const com::Variant& host, const com::Variant& username,
                               const com::Variant& password);
  std::string FixDataStoreName(const std::string& name) const;

  com::Variant GetWorkingDirectory(const com::Variant& directoryType, const com::Variant& defaultFolder,
                                   const com::Variant& relativePath);
  com::Variant CalculateRowsPerPage(const com::Variant& currentPreference);
  std::string GetSpecialFolderPath(const com::Variant& specialFolder);
  // The folder of a stored file (or the store's root for an empty identifier), created when
  // missing; identifiers other than 32 hexadecimal digits are refused.
  com::Variant FileStorageGetStorageFolder(const com::Variant& guid);
  void FileStorageDeleteFile(const com::Variant& guid);

  void ForceSignout();
  bool IsRemoteInstallation();
  bool IsConsole();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Benivo.ProviderHandler"; }

 private:
  std::string ResolveToken(const std::string& token);
  std::int32_t documentType_ = 0;
};

}  // namespace benivo
