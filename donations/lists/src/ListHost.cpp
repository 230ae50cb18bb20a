// The donation lists' host access.
#include "ListHost.h"

#include "com/late.h"

namespace donations::listhost {

com::Variant Shell() { return com::Get(host::App(), "Shell"); }
com::Variant Services() { return host::Module("Donation"); }
com::Variant Donations() { return com::Get(Services(), "Donations"); }

// Reads the loader's current event anew on each call; nothing is kept here between events.
com::Variant EventData() {
  return com::Get(com::Get(host::Module("Loader"), "CurrentEvent"), "Data");
}

void Navigate(const std::string& url, const com::Variant& ignoreEvent) {
  // When ignoreEvent is left out, the shell's Navigate gets the address alone, not a Missing
  // second argument.
  if (ignoreEvent.IsMissing()) com::Call(Shell(), "Navigate", url);
  else com::Call(Shell(), "Navigate", url, ignoreEvent);
}

std::string Text(const com::Variant& v) {
  // The reference is resolved first, so one that leads to Null also gives an empty text.
  const com::Variant& d = v.Deref();
  if (d.IsMissing() || d.IsEmpty() || d.IsNull()) return {};
  return d.ToDisplayString();
}

bool HoldsObject(const com::Variant& v) { return v.Deref().IsObject() && !v.Deref().IsNothing(); }

}  // namespace donations::listhost
