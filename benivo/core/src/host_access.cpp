// Shell calls shared by the core's classes.
#include "host_access.h"

#include "datastore/DocumentProvider.h"

#include "com/error.h"

namespace benivo::core {

void Trace(const std::string& filter, const std::string& message) {
  try {
    com::Call(Shell(), "Trace", filter, message);
  } catch (const com::ComError&) {
    // A trace line that cannot be written changes nothing the user sees.
  }
}

void ReportUnexpected(const std::string& message) {
  com::Call(Shell(), "ErrorUnexpected", message, std::int32_t{1717});
}

DocumentProvider& RequireDocumentProvider(const std::string& source) {
  auto* document = dynamic_cast<DocumentProvider*>(modProvider::GetDocumentProvider().get());
  if (!document) com::Raise(91, source, "Object variable or With block variable not set");
  return *document;
}

com::ComPtr<com::IDispatch> RequireModuleContext(const std::string& source) {
  auto context = modQuorvane::GetModuleContext();
  if (!context) com::Raise(91, source, "The core module has no context yet.");
  return context;
}

}  // namespace benivo::core
