// The donations module's entry: Load, Initialize with the Donations button, Services, Navigate
// over the route table with the rights its pages need, and the toolbar upkeep. Execute and the
// registrations it runs are in ModuleEvents.cpp, the security zones in SecurityZones.cpp.
#include "donationsmodule/Module.h"

#include "com/error.h"
#include "com/guarded.h"
#include "donationsmodule/DonationRoutes.h"
#include "donationsmodule/DonationServices.h"
#include "hostlink.h"
#include "procedures/accessors.h"
#include "procedures/module_pages.h"

namespace donations::module {

using namespace hostlink;

namespace {

constexpr const char* kSkipOverview = "skip-donation-overview-page";

using benivo::modModule::LoadNavbar;
using benivo::modModule::LoadPanel;
using benivo::modModule::LoadTitlebar;

[[noreturn]] void RefusePath(const std::string& url) {
  com::Raise(5, "DonationsModule.Module", "\"" + url + "\" is not a page of the donations module.");
}

// Whether the signed-in user may open the page; tells the user when not.
bool RouteAllowed(const std::string& name) {
  for (const auto& op : RouteOperations(name))
    if (host::IsAllowed(op)) return true;
  host::MsgBox(
      "Based on your current security settings, you are not authorized to open this page.  Contact your database "
      "administrator",
      "Not Authorized To open this page");
  return false;
}

bool SkipOverview(const std::string& moduleName) {
  return IsTrue(com::Get(com::Get(App(), "Preferences"), "Value", moduleName, std::string(kSkipOverview)));
}

}  // namespace

Module::Module() = default;
Module::~Module() = default;

const com::DispatchTable& Module::Table() const {
  static const auto table =
      com::DispatchTable::Build<Module>("_Module").Method("AddReport", &Module::AddReport).Done();
  return table;
}

com::HRESULT Module::QueryExtra(const com::IID& iid, void** out) {
  QUORVANE_ANSWER_INTERFACE(quorvane::IQuorvaneUserModule, iid, out)
  return com::E_NOINTERFACE;
}

com::HRESULT Module::Load(std::string& hostname) {
  moduleName_ = "donation";
  hostname = moduleName_;
  return com::S_OK;
}

com::HRESULT Module::Initialize(com::IDispatch* application, com::IDispatch* context) {
  return com::Guarded([&] {
    benivo::modQuorvane::SetApplication(com::ComPtr<com::IDispatch>(application));
    benivo::modQuorvane::SetModuleContext(com::ComPtr<com::IDispatch>(context));
    application_ = com::ComPtr<com::IDispatch>(application);
    context_ = com::ComPtr<com::IDispatch>(context);
    // The module's pages are served as files from the host's folder for the module name.
    com::Put(context, "UIKey", std::string());
    com::Put(context, "UIDebugMode", true);
    com::Put(context, "UIDebugFolder", std::string());
    const com::Variant toolbar = com::Get(Shell(), "Toolbar");
    const com::Variant button = com::Call(toolbar, "NewButton", std::string("Donations"));
    button_ = com::ComPtr<com::IDispatch>(button.RawDispatch());
    SetToolbarImages(button_, "donation");
    com::Put(button, "Action", "quorvane://" + moduleName_ + "/donation-overview");
    com::Put(button, "Order", std::int32_t{200});
    com::Call(com::Get(toolbar, "Buttons"), "Add", button);
  });
}

com::ComPtr<DonationServices> Module::GetServices() {
  if (!services_) services_ = com::MakeObject<DonationServices>();
  return services_;
}

com::HRESULT Module::Services(com::ComPtr<com::IDispatch>& services) {
  services = com::ComPtr<com::IDispatch>(GetServices().get());
  return com::S_OK;
}

com::HRESULT Module::Navigate(const std::string& url, bool& saveTask) {
  saveTask = true;
  return com::Guarded([&] { saveTask = RunNavigate(url); });
}

bool Module::RunNavigate(const std::string& url) {
  const DonationRoute* route = FindDonationRoute(url);
  const std::string name = url.empty() || url[0] != '/' ? std::string() : url.substr(1);
  // Only the table's pages and pages of the module's own name form: no path reaches a file
  // outside the module's folder or slips into the mailing server's address.
  if (!route && !IsModulePageName(name)) RefusePath(url);
  const bool mailing = !route && url.compare(0, 14, "/mailing-email") == 0;
  if (!RouteAllowed(route ? std::string(route->path.substr(1)) : name)) return false;
  const com::Variant context = Context();
  if (route) {
    std::string_view title = route->titlebar;
    std::int32_t height = route->titlebarHeight;
    if (route->path == "/donation-view" && SkipOverview(moduleName_)) title = kTitleOverview, height = 61;
    LoadTitlebar(context, title, height);
    LoadPanel(context, kUiModule, std::string(route->panel), false);
    if (!route->navbar.empty()) LoadNavbar(context, route->navbar);
    return route->saveTask;
  }
  if (mailing) {
    LoadTitlebar(context, kTitleDonor, 30);
    LoadPanel(context, kUiUrl, Text(com::Get(App(), "Server")) + "/mailing" + url + ".asp", true);
    LoadNavbar(context, kNavbarNext);
    return true;
  }
  LoadPanel(context, kUiModule, name + ".htm", true);
  LoadNavbar(context, "");
  return true;
}

void Module::UpdateToolbarAction() {
  // The same per-user preference the donation view reads for its title bar.
  const std::string action = SkipOverview(moduleName_) ? "quorvane://donation/donation-view"
                                                       : "quorvane://donation/donation-overview";
  if (button_) com::Put(button_.get(), "Action", action);
  com::Call(com::Get(Shell(), "Toolbar"), "Update");
}

void Module::SetToolbarImages(const com::ComPtr<com::IDispatch>& button, const std::string& baseName) {
  if (!button) return;
  const com::Variant context = Context();
  com::Put(button.get(), "ImageUp", com::Call(context, "GetUIFile", kUiTheme, baseName + "-normal.gif"));
  com::Put(button.get(), "ImageOver", com::Call(context, "GetUIFile", kUiTheme, baseName + "-over.gif"));
  com::Put(button.get(), "ImageDisabled", com::Call(context, "GetUIFile", kUiTheme, baseName + "-disable.gif"));
}

}  // namespace donations::module
