// The application provider and the document provider's contract face.
#include "core/Provider.h"

#include "com/error.h"
#include "com/late.h"
#include "core/ProviderHandler.h"
#include "core/SecurityProvider.h"
#include "core/WizardTaskmenu.h"
#include "security/NavigationGuard.h"
#include "core/modHelper.h"
#include "core/CoreParts.h"
#include "host_access.h"
#include "procedures/accessors.h"

namespace benivo {

namespace {

Provider* g_provider = nullptr;

constexpr const char* kProviderModuleProgId = "Benivo.ProviderModule";
constexpr const char* kStartPage = "quorvane://provider/startpage";


}  // namespace

Provider* CurrentProvider() { return g_provider; }

com::HRESULT CoreDocumentProvider::GetName(std::string& name) {
  return core::Guarded([&] { name = DocumentProvider::GetName(); });
}
com::HRESULT CoreDocumentProvider::GetPath(std::string& path) {
  return core::Guarded([&] { path = DocumentProvider::GetPath(); });
}
com::HRESULT CoreDocumentProvider::QueryExtra(const com::IID& iid, void** out) {
  QUORVANE_ANSWER_INTERFACE(quorvane::IQuorvaneDocumentProvider, iid, out)
  return com::E_NOINTERFACE;
}

const std::vector<std::string>& UserModuleProgIds() {
  static const std::vector<std::string> ids = {
      "QVHELP_1_12.HelpModuleStub", "QVBASE_1_12.UpdateModule", "QVBASE_1_12.StartPageModule",
      "QVBASE_1_12.UsageModule",    "QVBASE_1_12.NotifyModule", "QVML_1_12.Loader",
      "BenivoReports.Module",       "DonorsModule.Module",      "DonationsModule.Module",
      "GrantsModule.Module",        "MshipsModule.Module",      "Sievra.Module",
      "Actions.Module",             "bvsdk.Module"};
  return ids;
}

Provider::Provider() { g_provider = this; }
Provider::~Provider() {
  if (g_provider == this) g_provider = nullptr;
}

const com::DispatchTable& Provider::Table() const {
  static const auto table = com::DispatchTable::Build<Provider>("Provider").Done();
  return table;
}

com::HRESULT Provider::QueryExtra(const com::IID& iid, void** out) {
  QUORVANE_ANSWER_INTERFACE(quorvane::IQuorvaneProvider, iid, out)
  return com::E_NOINTERFACE;
}

com::ComPtr<CoreDocumentProvider> Provider::Document() {
  if (!document_) document_ = com::MakeObject<CoreDocumentProvider>();
  return document_;
}
com::ComPtr<SecurityProvider> Provider::Security() {
  if (!security_) security_ = com::MakeObject<SecurityProvider>(Document().get());
  return security_;
}
com::ComPtr<ProviderHandler> Provider::Handler() {
  if (!handler_) {
    handler_ = com::MakeObject<ProviderHandler>();
    InstallCoreParts();  // the services, the security dialogs and the utilities' makers
  }
  return handler_;
}

com::HRESULT Provider::Init(const std::string&) { return com::S_OK; }

com::HRESULT Provider::GetApplicationInfo(std::int32_t infoType, com::Variant& value) {
  value.Clear();
  switch (infoType) {
    case quorvane::appName: value = com::Variant("Benivo"); break;
    case quorvane::appDirectory: value = com::Variant(".."); break;
    case quorvane::appDebugDirectory: value = com::Variant("../Cache/1033"); break;
    case quorvane::appResourceInstance: value = com::Variant(kCoreResourceInstance); break;
    case quorvane::appIcon: value = com::Variant(std::int16_t{204}); break;
    case quorvane::appIconWindow: value = com::Variant(std::int16_t{205}); break;
    case quorvane::appIconNotify1: value = com::Variant(std::int16_t{206}); break;
    case quorvane::appIconNotify2: value = com::Variant(std::int16_t{207}); break;
    case quorvane::appSecurityProvider: {
      auto security = Security();
      modProvider::SetSecurityProvider(com::ComPtr<com::IDispatch>(security));
      value = com::Variant(com::ComPtr<com::IDispatch>(security));
      break;
    }
    case quorvane::appDocumentProvider: {
      auto document = Document();
      modProvider::SetDocumentProvider(com::ComPtr<com::IDispatch>(document));
      value = com::Variant(com::ComPtr<com::IDispatch>(document));
      break;
    }
    case quorvane::appProviderHandler: value = com::Variant(com::ComPtr<com::IDispatch>(Handler())); break;
    case quorvane::appProviderModule: value = com::Variant(kProviderModuleProgId); break;
    case quorvane::appDelayWindowDisplay: value = com::Variant(true); break;
    case quorvane::appDefaultStartPage: value = com::Variant(kStartPage); break;
    // The install tree keeps the program at its top, beside Cache (not in a folder below it),
    // so the themes are found from the program's own folder.
    case quorvane::appThemeDirectory: value = com::Variant("./Cache/UI/Themes"); break;
    default: break;  // the host's own default
  }
  return com::S_OK;
}

com::HRESULT Provider::StartApplication(com::IDispatch* application) {
  return core::Guarded([&] {
    modQuorvane::SetApplication(com::ComPtr<com::IDispatch>(application));
    com::Variant modules = com::Get(application, "Modules");
    // Every user module, in its order; one the host cannot load ends the start-up.
    for (const auto& progId : UserModuleProgIds()) com::Call(modules, "Load", progId);
    Handler()->SetDocumentType(com::Variant(std::int32_t{1}));
    const std::string theme =
        com::Get(com::Get(application, "Preferences"), "Value", std::string("theme"), std::string("theme"))
            .ToDisplayString();
    if (!theme.empty()) com::Put(com::Get(application, "Shell"), "Theme", theme);
  });
}

com::HRESULT Provider::StopApplication() { return com::S_OK; }

com::HRESULT Provider::NotifyShellStart(std::int32_t) {
  return core::Guarded([&] {
    auto handler = Handler();
    if (handler->IsRemoteInstallation() && !handler->IsConsole())
      com::Put(com::Get(core::AppMember("Modules"), "Updates"), "EnableUI", false);
    com::Call(core::Shell(), "Navigate", std::string("quorvane://provider/signin"));
  });
}

com::HRESULT Provider::NotifyShellStop(bool, bool& continueShutdown) {
  continueShutdown = true;
  return core::Guarded([&] {
    auto security = Security();
    if (security->GetSignedIn() && !Document()->IsOpenedAsNew()) security->SignOut();
  });
}

com::HRESULT Provider::NotifyNavigate(const std::string& url, bool& continueNavigation) {
  continueNavigation = true;
  return core::Guarded([&] {
    // Nobody signed in: every page may be opened; only the menu follows.
    if (com::Get(core::AppMember("Security"), "SignedIn").ToBool()) {
      continueNavigation = IsNavigationAllowed(*Security(), url);
      if (!continueNavigation) return;
    }
    modHelper::UpdateAppMenu();
    LeaveWizardTaskmenu(url);
  });
}

com::HRESULT Provider::NotifyMenuCommand(std::intptr_t message, bool& handled) {
  handled = false;
  const auto* record = reinterpret_cast<const std::int32_t*>(message);
  const std::int32_t command = record ? (record[2] & 0xFF) : 0;
  return core::Guarded([&] {
    core::Trace("APPMENU", "Menu Item Selected = " + std::to_string(command));
    com::Variant shell = core::Shell();
    auto app = RequireApplication();
    switch (command) {
      case 104:
        com::Call(core::RequireModuleContext("Benivo.Provider"), "LoadDialog", std::int32_t{1}, std::string("about-benivo.htm"),
                  std::string("About Benivo"), std::int32_t{508}, std::int32_t{420});
        break;
      case 105: com::Call(shell, "Close", true); break;
      case 112: com::Call(com::Get(com::Get(com::Get(app, "Modules"), "Donor"), "Dialogs"), "SubmitIssue"); break;
      case 114: com::Call(app, "Execute", std::string("quorvane://provider/window/server/support?title=Support")); break;
      case 115:
        com::Call(app, "Execute", std::string("quorvane://provider/guide?key=benivo-manual-2015.pdf&title=Benivo Manual"));
        break;
      case 117:
        if (com::Call(shell, "CanNavigateAway", std::string("quorvane://provider/signout")).ToBool())
          com::Call(com::Get(app, "Security"), "Signout");
        break;
      case 118: {
        com::Variant help = com::Get(shell, "Help");
        com::Call(help, "GoContents");
        com::Put(help, "Visible", true);
        break;
      }
      case 119: com::Call(app, "Execute", std::string("quorvane://provider/window/server/home?title=Tessaly")); break;
      case 116: {
        auto handler = Handler();
        if (handler->IsRemoteInstallation() && !handler->IsConsole())
          com::Call(shell, "MsgBox", std::string("This feature is not available with this version of Benivo."));
        else
          com::Call(com::Get(com::Get(app, "Modules"), "Loader"), "ManageModules");
        break;
      }
      case 121: com::Call(shell, "Print"); break;
      case 122: com::Call(shell, "PrintPreview"); break;
      case 123: modHelper::ChooseTheme(); break;
      default: break;
    }
  });
}

com::HRESULT Provider::NotifyEvent(std::int32_t providerEvent) {
  return core::Guarded([&] {
    switch (providerEvent) {
      case 3: modHelper::RefreshAppMenu(); break;     // the theme changed
      case 4: modHelper::ShowPageError(); break;      // a page reported an error
      case 7: modHelper::ShowNotifications(); break;  // the user asked for the notifications
      default: break;
    }
  });
}

}  // namespace benivo
