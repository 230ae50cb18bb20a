// The core's shell helpers and its application menus.
#include "core/modHelper.h"

#include "com/error.h"
#include "com/late.h"
#include "core/ProviderModule.h"
#include "host_access.h"
#include "procedures/accessors.h"
#include "win/menu.h"

namespace benivo {

// Builds the signed-in and signed-out menus, keeps the shell's menu and caption in step with the
// sign-in state, and opens the error, notification and theme pages through the module context. The
// shell, security object and context are fetched anew when needed, so no host object is held
// between calls. The name made here ties two steps together: RegisterCoreMenus files the menus
// under it and UpdateAppMenu hands it to the shell to find them again.
std::string CoreResourceModule() { return "module:" + std::to_string(kCoreResourceInstance); }

namespace {
constexpr win::UINT kRightJustify = 0x4000;  // the item stands at the bar's right end
}  // namespace

void RegisterCoreMenus() {
  using Item = win::MenuTemplateItem;
  const Item separator{"", 0, win::MF_SEPARATOR, {}};
  // Both states share the exit command 105 and differ in its caption; "Sign Out" (117) is there
  // only when signed in.
  auto file = [&](bool signedIn) {
    std::vector<Item> items = {Item{"&Print...", 121, win::MF_STRING, {}},
                               Item{"P&rint Preview...", 122, win::MF_STRING, {}}, separator};
    if (signedIn) items.push_back(Item{"&Sign Out", 117, win::MF_STRING, {}});
    items.push_back(Item{signedIn ? "Sign Out and E&xit" : "E&xit", 105, win::MF_STRING, {}});
    return Item{"&File", 0, win::MF_POPUP, std::move(items)};
  };
  const Item help{"&Help", 0, win::MF_POPUP,
                  {Item{"&Contents", 118, win::MF_STRING, {}}, Item{"Benivo &Manual", 115, win::MF_STRING, {}},
                   Item{"Online Customer &Support", 114, win::MF_STRING, {}}, separator,
                   Item{"Tessaly on the &Web", 119, win::MF_STRING, {}}, separator,
                   Item{"Manage Benivo A&ddins...", 116, win::MF_STRING, {}},
                   Item{"Choose a Visual Theme", 123, win::MF_STRING, {}},
                   Item{"&About Benivo...", 104, win::MF_STRING, {}}}};
  const Item contact{"Contact Us...", 112, win::MF_STRING | kRightJustify, {}};
  win::RegisterMenuResource(CoreResourceModule(), kMenuSignedOut, {file(false), help, contact});
  win::RegisterMenuResource(CoreResourceModule(), kMenuSignedIn, {file(true), help, contact});
}

}  // namespace benivo

namespace benivo::modHelper {

namespace {

constexpr std::int32_t kUiModule = 1;
constexpr std::int32_t kErrorTypeUser = 0;
constexpr std::int32_t kStyleSystemMenu = 0x80000;
// Two meanings share the number 1: the button set passed to MsgPrompt and the answer it returns
// for Ok.
constexpr std::int32_t kMsgOkCancel = 1, kRetOk = 1;

com::Variant Context() { return com::Variant(core::RequireModuleContext("modHelper")); }

bool SignedIn() { return com::Get(core::AppMember("Security"), "SignedIn").ToBool(); }

}  // namespace

void ShowPageError() {
  com::Variant shell = core::Shell();
  com::Call(shell, "MsgBeep");
  com::Variant error = com::Get(shell, "LastError");
  // This message text is a signal rather than something to show: it leads to a sign-out and no
  // error window.
  if (com::Get(error, "Message").ToDisplayString() == "FORCESIGNOUT") {
    com::Put(error, "Reported", true);
    com::Call(core::AppMember("Security"), "Signout");
    return;
  }
  const bool user = com::Get(error, "Type").ToInt32() == kErrorTypeUser;
  if (user)
    com::Call(Context(), "LoadErrorWindow", kUiModule, std::string("window-user-error.htm"), std::string("Benivo"),
              std::int32_t{400}, std::int32_t{200});
  else
    com::Call(Context(), "LoadErrorWindow", kUiModule, std::string("window-unexpected-error.htm"),
              std::string("Technical Error"), std::int32_t{500}, std::int32_t{330});
  // Reached only once the window call has returned; if that call raises, the error stays
  // unreported.
  com::Put(error, "Reported", true);
}

void ShowNotifications() {
  com::Variant query = com::Get(core::Shell(), "QueryString");
  com::Call(Context(), "LoadWindow", kUiModule, std::string("notifications.htm"), std::string("notify"), query,
            std::string("Notifications"), std::int32_t{450}, std::int32_t{350}, kStyleSystemMenu);
}

// The menus are registered before ShowMenu, which receives just an id and a module name and so
// depends on them being there.
void UpdateAppMenu() {
  try {
    RegisterCoreMenus();
    const std::int32_t menu = SignedIn() ? kMenuSignedIn : kMenuSignedOut;
    com::Call(com::Get(core::Shell(), "Appmenu"), "ShowMenu", menu, CoreResourceModule());
  } catch (const com::ComError&) {
    // The menu stays as it was: a menu that cannot be shown never stops a navigation.
  }
}

void RefreshAppMenu() { UpdateAppMenu(); }

// When signed in, the user must first confirm and the current page must agree to be left; a
// refusal at either point returns with the session intact and no dialog. When signed out, the
// dialog opens at once.
void ChooseTheme() {
  com::Variant shell = core::Shell();
  if (SignedIn()) {
    const std::int32_t answer =
        com::Call(shell, "MsgPrompt",
                  std::string("Benivo must sign out before your theme can be changed.\r\n\r\nClick Ok to proceed with "
                              "sign out."),
                  kMsgOkCancel, std::string("Confirm Signout"))
            .ToInt32();
    if (answer != kRetOk) return;
    // Asked before Signout, while a refusal can still keep the session.
    if (!com::Call(shell, "CanNavigateAway", std::string("quorvane://provider/signout")).ToBool()) return;
    com::Call(core::AppMember("Security"), "Signout");
  }
  com::Call(Context(), "LoadDialog", kUiModule, std::string("dialog-manage-theme.htm"), std::string("Choose a Theme"),
            std::int32_t{508}, std::int32_t{320});
}

// Database "Sales", user "Ann" and sample true give "Sales (Ann) - Benivo - THIS IS A SAMPLE
// DATABASE"; signed out, the other arguments are ignored.
std::string ShellCaption(bool signedIn, const std::string& database, const std::string& user, bool sample) {
  constexpr const char* kProgram = "Benivo";
  if (!signedIn) return kProgram;
  std::string caption = database + " (" + user + ") - " + kProgram;
  if (sample) caption += " - THIS IS A SAMPLE DATABASE";
  return caption;
}

void UpdateShellCaption() {
  com::Variant shell = core::Shell();
  // Returns before the document and current user are read, which are needed only for the signed-in
  // caption.
  if (!SignedIn()) {
    com::Put(shell, "Caption", ShellCaption(false, {}, {}, false));
    return;
  }
  com::Variant document = core::AppMember("Document");
  const std::string name = com::Get(document, "Name").ToDisplayString();
  const std::string user =
      com::Get(com::Get(core::AppMember("Security"), "CurrentUser"), "Name").ToDisplayString();
  // Only the exact text "1" marks a sample; an empty setting does not.
  const bool sample = com::Get(document, "Setting", std::string("sample_database")).ToDisplayString() == "1";
  com::Put(shell, "Caption", ShellCaption(true, name, user, sample));
}

}  // namespace benivo::modHelper
