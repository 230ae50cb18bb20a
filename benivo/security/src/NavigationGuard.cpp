// The navigation guard (see NavigationGuard.h). The area password is always checked here, by
// the core, against the stored password: what a page or window hands back is only the typed
// text, never a verdict.
#include "security/NavigationGuard.h"

#include <optional>

#include "com/late.h"
#include "host.h"
#include "procedures/accessors.h"
#include "security/Protection.h"
#include "security/SecurityProvider.h"

namespace benivo {

using namespace security;

namespace {

constexpr const char* kNotAuthorized =
    "Based on your current security settings, you are not authorized to this operation.  Contact your database "
    "administrator.";
constexpr const char* kTitle = "Enter Password";
constexpr std::int32_t kUiModule = 1;
// styleSystemMenu | styleModal | styleNoIcon
constexpr std::int32_t kInputWindowFlags = 0x1 | 0x4 | 0x40;

bool Verify(Protection& protection, const com::Variant& typed) {
  com::Variant text = typed.IsEmpty() || typed.IsNull() ? com::Variant(std::string()) : typed;
  return protection.VerifyPassword(text);
}

// One showing of the prompt: nullopt when the user cancelled, else what was typed.
std::optional<com::Variant> AskOnce(const com::ComPtr<com::IDispatch>& app, const com::Variant& dialog) {
  auto context = modQuorvane::GetModuleContext();
  if (com::Get(dialog, "IsOpen").ToBool()) {
    // A dialog is open: the prompt is a modal window, which leaves the typed text in the session.
    com::Variant session = com::Get(app, "Session");
    com::Put(session, "Value", std::string("ProtectedInputWindow-GetInputValue"), false);
    com::Put(session, "Value", std::string("ProtectedInputWindow-ReturnValue"), false);
    com::Put(session, "Value", std::string("ProtectedInputWindow-Password"), std::string());
    com::Call(context, "LoadWindow", kUiModule, std::string("window-protected-input.htm"), std::string("inputwindow"),
              com::ComPtr<com::IDispatch>(), std::string(kTitle), std::int32_t{400}, std::int32_t{200},
              kInputWindowFlags);
    const com::Variant returned = com::Get(session, "Value", std::string("ProtectedInputWindow-ReturnValue"));
    const com::Variant typed = com::Get(session, "Value", std::string("ProtectedInputWindow-Password"));
    com::Put(session, "Value", std::string("ProtectedInputWindow-Password"), std::string());
    if (returned.IsEmpty() || returned.IsNull() || !returned.ToBool()) return std::nullopt;
    return typed;
  }
  com::Call(context, "LoadDialog", kUiModule, std::string("dialog-password.htm"), std::string(kTitle),
            std::int32_t{400}, std::int32_t{225});
  std::optional<com::Variant> typed;
  try {
    const com::Variant returned = com::Get(dialog, "ReturnValue");
    if (!returned.IsEmpty() && !returned.IsNull() && returned.ToBool())
      typed = com::Get(com::Get(dialog, "ClipBoard"), "Value", std::string("pwd"));
  } catch (...) {
    com::Call(dialog, "ClearClipboard");
    throw;
  }
  com::Call(dialog, "ClearClipboard");
  return typed;
}

// Asks once: a wrong password or Cancel refuses the navigation.
bool PromptForAreaPassword(Protection& protection) {
  if (protection.InProtectedArea()) return true;
  auto app = RequireApplication();
  if (!modQuorvane::GetModuleContext()) return false;
  const com::Variant dialog = com::Get(Shell(), "Dialog");
  const auto typed = AskOnce(app, dialog);
  return typed && Verify(protection, *typed);
}

}  // namespace

bool IsNavigationAllowed(SecurityProvider& security, const std::string& url) {
  if (!security.GetSignedIn()) return true;
  const std::int32_t model = security.GetSecurityModel();
  const bool allowed = security.GetIsAllowed(url);
  if (model == securityUsers || model == securityUsersAndRoles) {
    if (!allowed) com::Call(Shell(), "MsgBox", std::string(kNotAuthorized));
    return allowed;
  }
  // Without security nothing is guarded on the way to a page.
  if (model != securityProtection) return true;
  auto protection = security.SessionProtection();
  if (!protection) return allowed;
  if (allowed) {
    // Leaving the protected area for anything but the overview ends the stay inside it.
    protection->SetInProtectedArea(
        com::Variant(protection->InProtectedArea() && url == "quorvane://donor/manage-overview"));
    return true;
  }
  if (!PromptForAreaPassword(*protection)) return false;
  protection->SetInProtectedArea(com::Variant(true));
  return true;
}

}  // namespace benivo
