// The donation lists' host access.
#include "ListHost.h"

#include "com/late.h"

namespace donations::listhost {

com::Variant Shell() { return com::Get(host::App(), "Shell"); }
com::Variant Services() { return host::Module("Donation"); }
com::Variant Donations() { return com::Get(Services(), "Donations"); }

com::Variant EventData() {
  return com::Get(com::Get(host::Module("Loader"), "CurrentEvent"), "Data");
}

com::Variant SessionValue(const char* key) { return com::Get(com::Get(host::App(), "Session"), "Value", std::string(key)); }

void SetSessionValue(const char* key, const com::Variant& value) {
  const com::Variant session = com::Get(host::App(), "Session");
  if (value.IsObject()) com::PutRef(session, "Value", std::string(key), value);
  else com::Put(session, "Value", std::string(key), value);
}

void Navigate(const std::string& url, const com::Variant& ignoreEvent) {
  if (ignoreEvent.IsMissing()) com::Call(Shell(), "Navigate", url);
  else com::Call(Shell(), "Navigate", url, ignoreEvent);
}

std::string Text(const com::Variant& v) {
  const com::Variant& d = v.Deref();
  if (d.IsMissing() || d.IsEmpty() || d.IsNull()) return {};
  return d.ToDisplayString();
}

bool HoldsObject(const com::Variant& v) { return v.Deref().IsObject() && !v.Deref().IsNothing(); }

}  // namespace donations::listhost
