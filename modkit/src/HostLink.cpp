// The module's host access, over the module-wide references of the shared procedures.
#include "modkit/HostLink.h"

#include "com/error.h"
#include "com/strings.h"
#include "procedures/accessors.h"
#include "procedures/text.h"

namespace modkit {

// Late-bound access to the host: from the application and module context that the shared
// procedures keep module-wide, the accessors walk by member name to the shell, the modules and the
// current event. Nothing is cached here, so each call fetches its object afresh. The remaining
// functions ask the host about rights or turn its loosely typed answers into text, flags, page
// objects and markup.
com::Variant App() { return com::Variant(benivo::RequireApplication()); }

com::Variant Context(std::string_view source, std::string_view caption) {
  auto context = benivo::modQuorvane::GetModuleContext();
  if (!context) com::Raise(91, std::string(source), "The " + std::string(caption) + " has no context yet.");
  return com::Variant(context);
}

com::Variant Shell() { return com::Get(App(), "Shell"); }
com::Variant Modules() { return com::Get(App(), "Modules"); }
com::Variant Sdk() { return com::Get(Modules(), "Benivo"); }
com::Variant EventData() { return com::Get(com::Get(com::Get(Modules(), "Loader"), "CurrentEvent"), "Data"); }
// Lower-cased because the event branches compare it with lower-case literals.
std::string EventKey() { return com::ToLower(Text(com::Get(com::Get(com::Get(Modules(), "Loader"), "CurrentEvent"), "Key"))); }

bool IsAllowed(const std::string& operation) {
  return com::Call(com::Get(App(), "Security"), "IsAllowed", operation).ToBool();
}

void NotAuthorized(const std::string& action) {
  com::Call(Shell(), "MsgBox",
            "Based on your current security settings, you are not authorized to " + action +
                ".  Contact your database administrator",
            "Not Authorized To " + action);
}

// An absent query string, a name the host rejects and an empty value all give empty text, so
// callers cannot tell them apart.
std::string QueryValue(const com::Variant& queryString, const std::string& name) {
  if (!queryString.IsObject() || queryString.IsNothing()) return {};
  try {
    com::Variant item = com::Get(queryString, "Item", name);
    // The host may answer with an item object instead of plain text; its own Item member then
    // holds the value.
    if (item.IsObject()) {
      if (item.IsNothing()) return {};
      return Text(com::Get(item, "Item"));
    }
    return Text(item);
  } catch (const com::ComError&) {
    return {};
  }
}

std::string Text(const com::Variant& v) { return benivo::ValueText(v); }

bool IsTrue(const com::Variant& v) {
  const com::Variant& d = v.Deref();
  // Unset values are sorted out before the conversion, so they count as false without relying on
  // ToBool.
  if (d.IsMissing() || d.IsEmpty() || d.IsNull()) return false;
  try {
    return d.ToBool();
  } catch (const com::ComError&) {
    return false;  // a text that is no Boolean does not turn the choice on
  }
}

// An element with a contentWindow hands back that window; any other element is itself the target
// for script calls.
com::Variant HostedPage(const com::Variant& element) {
  if (com::HasMember(element, "contentWindow")) return com::Get(element, "contentWindow");
  return element;
}

std::string WidgetObject(const std::string& id, const std::string& page) {
  return "<object id='" + com::EscapeMarkup(id) + "' style='width: 100%; height: 100%;' type='text/x-scriptlet' data='" +
         com::EscapeMarkup(page) + "' tabindex=-1></object>";
}

}  // namespace modkit
