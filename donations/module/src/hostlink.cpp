// The module entry's host access, over the module-wide references of the shared procedures.
#include "hostlink.h"

#include "com/error.h"
#include "procedures/accessors.h"

namespace donations::module::hostlink {

com::Variant App() { return com::Variant(host::App()); }

com::Variant Context() {
  auto context = benivo::modQuorvane::GetModuleContext();
  if (!context) com::Raise(91, "DonationsModule", "The donations module has no context yet.");
  return com::Variant(context);
}

com::Variant Shell() { return com::Get(App(), "Shell"); }
com::Variant Sdk() { return host::Module("Benivo"); }
com::Variant EventData() { return com::Get(com::Get(host::Module("Loader"), "CurrentEvent"), "Data"); }

std::string Text(const com::Variant& v) {
  const com::Variant& d = v.Deref();
  if (d.IsMissing() || d.IsEmpty() || d.IsNull()) return {};
  return d.ToDisplayString();
}

bool IsTrue(const com::Variant& v) {
  const com::Variant& d = v.Deref();
  if (d.IsMissing() || d.IsEmpty() || d.IsNull()) return false;
  try {
    return d.ToBool();
  } catch (const com::ComError&) {
    return false;  // a text that is no Boolean does not turn the choice on
  }
}

com::Variant HostedPage(const com::Variant& element) {
  if (com::HasMember(element, "contentWindow")) return com::Get(element, "contentWindow");
  return element;
}

}  // namespace donations::module::hostlink
