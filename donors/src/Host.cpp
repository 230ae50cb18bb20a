// The donor classes' calls into the host (see Host.h).
#include "Host.h"

#include "com/late.h"
#include "com/registry.h"
#include "procedures/accessors.h"
#include "win/private_files.h"

namespace donors::host {

com::ComPtr<com::IDispatch> App() { return benivo::RequireApplication(); }

com::Variant Document() { return com::Get(App(), "Document"); }

void ErrorUnexpected(const std::string& message, const com::Variant& code) {
  com::Call(com::Get(App(), "Shell"), "ErrorUnexpected", message, code);
}

void ReportManageError(std::string_view member, const com::ComError& error) {
  ErrorUnexpected("DonorManage:" + std::string(member) + ":" + error.description());
}

std::int32_t DocumentType() { return com::Call(com::Get(App(), "Provider"), "GetDocumentType").ToInt32(); }

com::ComPtr<com::IDispatch> CreateManager(std::string_view progId) { return com::CreateObject(progId); }

// The folder and its files are the platform's (shared with the other modules' private copies);
// their failures keep the donor classes' error.
std::string PrivateTempFolder() {
  try {
    return win::PrivateTempFolder();
  } catch (const com::ComError& e) {
    com::Raise(1717, "Donor", e.description());
  }
}

std::string NewPrivateTempFile(const std::string& seed, const std::string& extension) {
  const std::string folder = PrivateTempFolder();
  try {
    return win::NewPrivateFile(folder, seed, extension.empty() ? std::string() : "." + extension);
  } catch (const com::ComError&) {
    com::Raise(1717, "Donor", "Could not get temporary file name.");
  }
}

}  // namespace donors::host
