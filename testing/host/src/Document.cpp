// The document and provider-handler placeholders of the host double.
#include "host/Document.h"

namespace hostdouble {

// Publishes the document and the provider handler to callers that look members up by name, each
// entry leading to a member function declared in the header. The tables add no behaviour of their
// own.
const com::DispatchTable& Document::Table() const {
  static const auto table = com::DispatchTable::Build<Document>("QuorvaneDocument")
                                .Get("Path", &Document::Path)
                                .Get("Name", &Document::Name)
                                .Method("ForceUpdate", &Document::ForceUpdate)
                                .Done();
  return table;
}

const com::DispatchTable& ProviderHandler::Table() const {
  // IsRemoteInstallation and Utils are read as properties, while the others are called as methods.
  // The quoted names are what late-bound callers use: changing one still compiles, and shows up
  // only when a caller asks for the old name.
  static const auto table = com::DispatchTable::Build<ProviderHandler>("ProviderHandler")
                                .Method("GetDocumentType", &ProviderHandler::GetDocumentType)
                                .Method("CalculateRowsPerPage", &ProviderHandler::CalculateRowsPerPage)
                                .Method("SetDocumentType", &ProviderHandler::SetDocumentType)
                                .Method("GetWorkingDirectory", &ProviderHandler::GetWorkingDirectory)
                                .Get("IsRemoteInstallation", &ProviderHandler::IsRemoteInstallation)
                                .Get("Utils", &ProviderHandler::Utils)
                                .Method("GetEmailServiceAuthentication", &ProviderHandler::GetEmailServiceAuthentication)
                                .Done();
  return table;
}

}  // namespace hostdouble
