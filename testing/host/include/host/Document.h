// Placeholders of the host double for the objects the core provides itself: the host's
// document object (path and name of the open document, refresh requests) and the provider
// handler that dialect-dependent procedures ask for the document type.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"

namespace hostdouble {

class Document : public com::Object {
 public:
  std::string path;
  std::string name;
  int forceUpdates = 0;

  std::string Path() const { return path; }
  std::string Name() const { return name; }
  void ForceUpdate() { ++forceUpdates; }
  const com::DispatchTable& Table() const override;
};

// Stands in for the core's provider handler: 0 a Jet file, 1 a SQL Server database.
class ProviderHandler : public com::Object {
 public:
  std::int32_t documentType = 0;
  int documentTypeReads = 0;
  std::string workingDirectory;  // empty: the default the caller passes
  bool remoteInstallation = false;
  com::ComPtr<com::IDispatch> utils;  // App.Provider.Utils, when a test gives one
  std::string emailServiceUser, emailServicePassword;  // the e-mail service's stored account

  std::int32_t GetDocumentType() { ++documentTypeReads; return documentType; }
  void SetDocumentType(std::int32_t type) { documentType = type; }
  std::string GetWorkingDirectory(std::int32_t, const std::string& defaultFolder, const com::Variant&) const {
    return workingDirectory.empty() ? defaultFolder : workingDirectory;
  }
  bool IsRemoteInstallation() const { return remoteInstallation; }
  com::ComPtr<com::IDispatch> Utils() const { return utils; }
  // The core's rule: a stored preference of rows, else 100.
  std::int32_t CalculateRowsPerPage(const com::Variant& preference) const {
    const com::Variant& p = preference.Deref();
    const std::int32_t n = p.IsEmpty() || p.IsNull() || p.IsMissing() || p.ToString().empty() ? 100 : p.ToInt32();
    return n < 1 ? 1 : n;
  }
  void GetEmailServiceAuthentication(com::Variant& username, com::Variant& password) const {
    username = com::Variant(emailServiceUser);
    password = com::Variant(emailServicePassword);
  }
  const com::DispatchTable& Table() const override;
};

}  // namespace hostdouble
