// The provider handler: the core's service object behind App.Provider. It keeps the document
// type (0 Jet file, 1 SQL Server), makes and lists data stores of that type, turns display
// names into file names, chooses and creates working folders, and answers the host-flag tests
// (remote installation, console start) and the rows-per-page rule.
#pragma once

#include <cstdint>
#include <functional>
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
                                              const std::string& username, com::Variant& dbUsername,
                                              com::Variant& dbPassword, com::Variant& includeSample,
                                              com::Variant& makeCallback, com::Variant& scriptReference);
  com::ComPtr<com::IDispatch> CreateDataStoreJet(const std::string& name, const std::string& path,
                                                 const std::string& username);
  com::ComPtr<com::IDispatch> CreateDataStoreSQL(const std::string& name, const std::string& path,
                                                 const std::string& username, com::Variant& dbUsername,
                                                 com::Variant& dbPassword, com::Variant& includeSample,
                                                 com::Variant& makeCallback, com::Variant& scriptReference);
  // Nothing for a Jet document; the server's databases are listed by the SQL Server store.
  com::Variant GetDatabaseList(const std::string& path, const com::Variant& host, const com::Variant& username,
                               const com::Variant& password);
  com::Variant GetDatabaseListSQL(const std::string& path, const com::Variant& host, const com::Variant& username,
                                  const com::Variant& password);
  std::string FixDataStoreName(const std::string& name) const;
  // The three file choosers; the chosen path, or "" when the user cancels.
  com::Variant FindDatabasePath();
  com::Variant FindBackupPath(const com::Variant& mustExist, com::Variant& currentPath);
  com::Variant FindRestorePath(com::Variant& backupFile);

  // Forwarders to the shared procedures.
  com::Variant GetUtils();
  com::Variant ValidateDate(const com::Variant& value);
  std::string VToSQL(const com::Variant& value, com::Variant& type);
  com::Variant DuplicateErrorOnInsert(const com::Variant& errorNumber, const com::Variant& fromRecordSetUpdate);
  com::Variant GetXMLInValue(const com::Variant& value, com::Variant& defaultValue, com::Variant& dataType);
  com::Variant GetXMLOutValue(const com::Variant& value, com::Variant& dataType);
  com::Variant DateFromUSStr(const com::Variant& value);
  bool IsUSLocale();
  com::Variant GetComputerName();
  com::Variant ReplaceFiscalYearMacros(const com::Variant& text, const com::Variant& fiscalMonth,
                                       const com::Variant& fiscalDay);
  com::ComPtr<com::IDispatch> GetSettings();
  com::Variant CallByNameGet(com::Variant& object, const com::Variant& property);
  void CallByNameLet(com::Variant& object, const com::Variant& property, const com::Variant& value);
  void CallByNameSet(com::Variant& object, const com::Variant& property, const com::Variant& value);
  com::Variant ProtectedInputWindow(const com::Variant& message, const com::Variant& title, com::Variant& value,
                                    const com::Variant& maxCharacters);
  com::Variant ProtectedPhoneSettingsWindow(const com::Variant& toFromDatabase, com::Variant& countryCode,
                                            com::Variant& areaCode, com::Variant& usMask);
  // The e-mail service's credentials: only for a signed-in administrator; the password is kept
  // with the program's secret protection (an older stored form is still read).
  com::Variant GetEmailServiceAuthentication(com::Variant& username, com::Variant& password);
  com::Variant SetEmailServiceAuthentication(const com::Variant& username, const com::Variant& password);
  // The reader of secrets stored in the older form (set by the security module).
  static void SetLegacySecretReader(std::function<std::string(const std::string&)> read);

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
  com::ComPtr<com::IDispatch> utils_;
};

}  // namespace benivo
