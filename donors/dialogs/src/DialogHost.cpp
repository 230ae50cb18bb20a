// The host calls of the donor dialogs, in one place.
#include "DialogHost.h"

#include "com/error.h"
#include "com/late.h"
#include "procedures/accessors.h"

namespace donors::dialoghost {

using com::Variant;

namespace {
constexpr std::int32_t kUiModule = 1;
}

// Nothing is cached: each helper below walks from the application object again at every call, so a
// changed shell, dialog or user is picked up at once.
Variant App() { return Variant(benivo::RequireApplication()); }
Variant Shell() { return com::Get(App(), "Shell"); }
Variant Dialog() { return com::Get(Shell(), "Dialog"); }
Variant Clipboard() { return com::Get(Dialog(), "ClipBoard"); }
Variant Actions() { return com::Get(com::Get(App(), "Modules"), "Actions"); }

bool IsAllowed(const std::string& operation) {
  return com::Call(com::Get(App(), "Security"), "IsAllowed", operation).ToBool();
}

Variant CurrentUserId() { return com::Get(com::Get(com::Get(App(), "Security"), "CurrentUser"), "Id"); }

void MsgBox(const std::string& text, const std::string& title) { com::Call(Shell(), "MsgBox", text, title); }

// Dereferenced so that the clipboard receives the value itself and not a reference to the caller's
// variable.
void Store(const std::string& name, const Variant& value) { com::Put(Clipboard(), "Value", name, value.Deref()); }

void StoreRef(const std::string& name, const Variant& value) {
  // Only an object can be put by reference, so everything else takes the plain put.
  if (value.IsObject()) com::PutRef(Clipboard(), "Value", name, value.Deref());
  else com::Put(Clipboard(), "Value", name, value.Deref());
}

Variant Read(const std::string& name) { return com::Get(Clipboard(), "Value", name); }
void ClearClipboard() { com::Call(Dialog(), "ClearClipboard"); }
// A property of the dialog, not a clipboard entry; the verbs read it after ClearClipboard.
Variant ReturnValue() { return com::Get(Dialog(), "ReturnValue"); }

void OpenPage(const std::string& page, const std::string& title, std::optional<std::pair<Variant, Variant>> size) {
  auto context = benivo::modQuorvane::GetModuleContext();
  // Checked first, as the call below needs the context.
  if (!context) com::Raise(91, "DonorsModule.Dialogs", "The donors module has no context yet.");
  if (size) com::Call(context, "LoadDialog", kUiModule, page, title, size->first, size->second);
  else com::Call(context, "LoadDialog", kUiModule, page, title);
}

bool AsBoolean(const Variant& value) {
  // Dereferenced before the tests, so an Empty or Null held in a caller's variable counts as False
  // too.
  const Variant& v = value.Deref();
  if (v.IsEmpty() || v.IsNull()) return false;
  return v.ToBool();
}

}  // namespace donors::dialoghost
