// The donors module's own host calls.
#include "host.h"

namespace donors::module::host {

// Binds modkit's host calls to this module's names and sends both kinds of error to the shell
// under one code.
com::Variant Context() { return modkit::Context("DonorsModule", "donors module"); }
com::Variant Services() { return com::Get(Modules(), "donor"); }

// Nothing is cached: the provider is asked again on each call.
bool IsSqlServer() { return com::Call(com::Get(App(), "Provider"), "GetDocumentType").ToInt32() == 1; }

void ErrorUnexpected(const std::string& message) {
  com::Call(Shell(), "ErrorUnexpected", message, kErrorCode);
}

void ErrorUser(const std::string& message) { com::Call(Shell(), "ErrorUser", message, kErrorCode, false); }

}  // namespace donors::module::host
