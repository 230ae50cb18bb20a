// The records layer's calls into the host (see Host.h).
#include "Host.h"

#include "com/late.h"
#include "procedures/accessors.h"
#include "procedures/clock.h"

namespace donations::host {

com::ComPtr<com::IDispatch> App() { return benivo::RequireApplication(); }
com::Variant Document() { return com::Get(App(), "Document"); }
com::Variant Modules() { return com::Get(App(), "Modules"); }
com::Variant Module(std::string_view name) { return com::Get(Modules(), name); }

void ErrorUnexpected(const std::string& message, const com::Variant& code) {
  com::Call(com::Get(App(), "Shell"), "ErrorUnexpected", message, code);
}

void MsgBox(const std::string& message, const std::string& title) {
  com::Call(com::Get(App(), "Shell"), "MsgBox", message, title);
}

void ReportManageError(std::string_view member, const com::ComError& error) {
  ErrorUnexpected("DonationManage:" + std::string(member) + ":" + error.description());
}

bool IsSqlServer() { return com::Call(com::Get(App(), "Provider"), "GetDocumentType").ToInt32() == 1; }

bool IsAllowed(std::string_view key) {
  return com::Call(com::Get(App(), "Security"), "IsAllowed", std::string(key)).ToBool();
}

std::int32_t CurrentUserId() {
  return com::Get(com::Get(com::Get(App(), "Security"), "CurrentUser"), "id").ToInt32();
}

com::Variant Accounting() { return com::Get(Module("Donation"), "Accounting"); }
com::Variant DonorManage() { return com::Get(Module("Donor"), "DonorManage"); }
com::Variant MailingManage() { return com::Get(Module("Donor"), "MailingManage"); }
com::Variant History() { return com::Get(Module("Provider"), "History"); }
com::Date Now() { return com::Date{benivo::clock::Now()}; }

}  // namespace donations::host
