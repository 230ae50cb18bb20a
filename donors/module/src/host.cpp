// The module's host access, over the module-wide references of the shared procedures.
#include "host.h"

#include "com/error.h"
#include "procedures/accessors.h"

namespace donors::module::host {

com::Variant App() { return com::Variant(benivo::RequireApplication()); }

com::Variant Context() {
  auto context = benivo::modQuorvane::GetModuleContext();
  if (!context) com::Raise(91, "DonorsModule", "The donors module has no context yet.");
  return com::Variant(context);
}

com::Variant Shell() { return com::Get(App(), "Shell"); }
com::Variant Modules() { return com::Get(App(), "Modules"); }
com::Variant Sdk() { return com::Get(Modules(), "Benivo"); }
com::Variant Services() { return com::Get(Modules(), "donor"); }
com::Variant EventData() { return com::Get(com::Get(com::Get(Modules(), "Loader"), "CurrentEvent"), "Data"); }

bool IsAllowed(const std::string& operation) {
  return com::Call(com::Get(App(), "Security"), "IsAllowed", operation).ToBool();
}

bool IsSqlServer() { return com::Call(com::Get(App(), "Provider"), "GetDocumentType").ToInt32() == 1; }

void ErrorUnexpected(const std::string& message) {
  com::Call(Shell(), "ErrorUnexpected", message, kErrorCode);
}

void ErrorUser(const std::string& message) { com::Call(Shell(), "ErrorUser", message, kErrorCode, false); }

void NotAuthorized(const std::string& action) {
  com::Call(Shell(), "MsgBox",
            "Based on your current security settings, you are not authorized to " + action +
                ".  Contact your database administrator",
            "Not Authorized To " + action);
}

std::string Text(const com::Variant& v) {
  const com::Variant& d = v.Deref();
  if (d.IsMissing() || d.IsEmpty() || d.IsNull()) return {};
  return d.ToDisplayString();
}

com::Variant HostedPage(const com::Variant& element) {
  if (com::HasMember(element, "contentWindow")) return com::Get(element, "contentWindow");
  return element;
}

std::string QueryValue(const com::Variant& queryString, const std::string& name) {
  if (!queryString.IsObject() || queryString.IsNothing()) return {};
  try {
    com::Variant item = com::Get(queryString, "Item", name);
    if (item.IsObject()) {
      if (item.IsNothing()) return {};
      return Text(com::Get(item, "Item"));
    }
    return Text(item);
  } catch (const com::ComError&) {
    return {};
  }
}

}  // namespace donors::module::host
