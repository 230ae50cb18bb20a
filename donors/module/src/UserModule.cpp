// The donors module's entry: Load, Initialize with its toolbar buttons, Services, Navigate over
// the route table, the toolbar upkeep, and AddReport. Execute and the registrations it runs are
// in ModuleEvents.cpp.
#include "donorsmodule/Module.h"

#include "com/error.h"
#include "com/guarded.h"
#include "com/strings.h"
#include "donorsmodule/DonorRoutes.h"
#include "donorsmodule/DonorServices.h"
#include "donorsmodule/RouteRights.h"
#include "donorsmodule/SmartListView.h"
#include "donorsmodule/modCommon.h"
#include "host.h"
#include "net/url.h"
#include "procedures/accessors.h"
#include "procedures/module_pages.h"

namespace donors::module {

using namespace host;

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
  moduleName_ = "donor";
  hostname = moduleName_;
  return com::S_OK;
}

com::ComPtr<com::IDispatch> Module::NewButton(const std::string& title, const std::string& image,
                                              const std::string& action, std::int32_t order) {
  com::Variant toolbar = com::Get(Shell(), "Toolbar");
  com::Variant button = com::Call(toolbar, "NewButton", title);
  com::ComPtr<com::IDispatch> held(button.RawDispatch());
  LoadToolbarButtonImages(held, image);
  com::Put(button, "Action", action);
  com::Put(button, "Order", order);
  com::Call(com::Get(toolbar, "Buttons"), "Add", button);
  return held;
}

com::HRESULT Module::Initialize(com::IDispatch* application, com::IDispatch* context) {
  return com::Guarded([&] {
    benivo::modQuorvane::SetApplication(com::ComPtr<com::IDispatch>(application));
    benivo::modQuorvane::SetModuleContext(com::ComPtr<com::IDispatch>(context));
    application_ = com::ComPtr<com::IDispatch>(application);
    context_ = com::ComPtr<com::IDispatch>(context);
    com::Put(context, "UIKey", std::string());
    com::Put(context, "UIDebugMode", true);
    com::Put(context, "UIDebugFolder", std::string());
    const std::string base = "quorvane://" + moduleName_;
    donorsButton_ = NewButton("Donors", "donor", base + "/donor-overview", 100);
    const std::string flags = Text(com::Get(application, "Flags"));
    if (flags.find("|actions|") != std::string::npos)
      agendaButton_ = NewButton("Agenda", "actions", "quorvane://actions/overview", 300);
    mailingsButton_ = NewButton("Mailings", "mailing", base + "/mailing-center", 500);
    settingsButton_ = NewButton("Settings", "setup", base + "/manage-overview", 700);
  });
}

com::ComPtr<DonorServices> Module::GetServices() {
  if (!services_) services_ = com::MakeObject<DonorServices>();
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

namespace {

using benivo::modModule::LoadNavbar;
using benivo::modModule::LoadPanel;
using benivo::modModule::LoadTitlebar;

[[noreturn]] void RefusePath(const std::string& url) {
  com::Raise(5, "DonorsModule.Module", "\"" + url + "\" is not a page of the donors module.");
}

// Whether the signed-in user may open the route; tells the user when not.
bool RouteAllowed(const std::string& name) {
  const auto operations = RouteOperations(name);
  if (operations.empty()) return true;
  for (const auto& op : operations)
    if (IsAllowed(op)) return true;
  NotAuthorized("open this page");
  return false;
}

}  // namespace

bool Module::RunNavigate(const std::string& url) {
  bool saveTask = true;
  const DonorRoute* route = FindDonorRoute(url);
  const std::string name = url.empty() ? std::string() : url.substr(1);
  const bool pageName = !url.empty() && url[0] == '/' && IsModulePageName(name);
  if (!route && !pageName) RefusePath(url);
  if (!RouteAllowed(pageName ? name : std::string(route->path.substr(1)))) return false;
  const com::Variant context = Context();
  if (route) {
    const com::Variant loader = route->moduleWideContext ? com::Variant(benivo::modQuorvane::GetModuleContext()) : context;
    using K = DonorRoute::Kind;
    switch (route->kind) {
      case K::DonorView: {
        const com::Variant skip =
            com::Get(com::Get(App(), "Preferences"), "Value", moduleName_, std::string("skip-donor-overview-page"));
        const bool overview = !(skip.IsEmpty() || skip.IsNull() || !skip.ToBool());
        LoadTitlebar(loader, overview ? "titlebar-overview-donor.htm" : kTitleDonor, overview ? 61 : 30);
        LoadPanel(loader, kUiModule, "donor-view.htm", false);
        break;
      }
      case K::MailingEmail:
        LoadTitlebar(loader, route->titlebar, route->titlebarHeight);
        LoadPanel(loader, kUiUrl, Text(com::Get(App(), "Server")) + "/mailing/mailing-email.asp", false);
        LoadNavbar(loader, route->navbar);
        break;
      case K::DatabaseImport: {
        const std::string step = QueryValue(com::Get(Shell(), "QueryString"), "step");
        if (!step.empty() && !IsModulePageName(step)) RefusePath(url + "?step=" + step);
        LoadTitlebar(loader, route->titlebar, route->titlebarHeight);
        LoadPanel(loader, kUiModule,
                  step.empty() ? std::string("manage-database-import-source.htm") : "manage-database-import-" + step + ".htm",
                  false);
        LoadNavbar(loader, route->navbar);
        break;
      }
      case K::DoneNavbar:
        LoadTitlebar(loader, route->titlebar, route->titlebarHeight);
        LoadPanel(loader, kUiModule, route->Panel(), false);
        com::Call(loader, "LoadStdNavbar", std::int32_t{2});
        break;
      case K::Feedback: LoadPanel(loader, kUiModule, "feedback.htm", true); break;
      case K::Email: {
        const std::string to = QueryValue(com::Get(Shell(), "QueryString"), "to");
        if (!modCommon::IsValidEmailAddress(com::Variant(to), com::Variant(";"))) {
          ErrorUser("\"" + to + "\" is not a valid e-mail address.");
        } else {
          com::Call(Shell(), "Navigate", "mailto:" + net::PercentEncode(to));
        }
        break;
      }
      case K::Plain:
        if (!route->titlebar.empty()) LoadTitlebar(loader, route->titlebar, route->titlebarHeight);
        LoadPanel(loader, kUiModule, route->Panel(), false);
        if (!route->navbar.empty()) LoadNavbar(loader, route->navbar);
        break;
    }
    return route->saveTask;
  }
  if (url.compare(0, 14, "/mailing-email") == 0) {
    LoadTitlebar(context, kTitleDonor, 30);
    LoadPanel(context, kUiUrl, Text(com::Get(App(), "Server")) + "/mailing/" + net::PercentEncode(name) + ".asp", true);
    LoadNavbar(context, kNavbarNext);
    return true;
  }
  if (url.compare(0, 27, "/manage-emailservice-wizard") == 0) {
    LoadTitlebar(context, kTitleSetup, 30);
    LoadPanel(context, kUiModule, name + ".htm", true);
    LoadNavbar(context, kNavbarNext);
    return false;
  }
  LoadPanel(context, kUiModule, name + ".htm", true);
  LoadNavbar(context, "");
  return saveTask;
}

void Module::UpdateDonorToolbarButton() {
  const com::Variant skip =
      com::Get(com::Get(App(), "Preferences"), "Value", moduleName_, std::string("skip-donor-overview-page"));
  const bool view = !(skip.IsEmpty() || skip.IsNull()) && skip.ToBool();
  const std::string action = view ? "quorvane://donor/donor-view" : "quorvane://donor/donor-overview";
  if (donorsButton_) com::Put(donorsButton_.get(), "Action", action);
  com::Call(com::Get(Shell(), "Toolbar"), "Update");
}

void Module::LoadToolbarButtonImages(const com::ComPtr<com::IDispatch>& button, const std::string& imageName) {
  if (!button) return;
  const com::Variant context = Context();
  com::Put(button.get(), "ImageUp", com::Call(context, "GetUIFile", kUiTheme, imageName + "-normal.gif"));
  com::Put(button.get(), "ImageOver", com::Call(context, "GetUIFile", kUiTheme, imageName + "-over.gif"));
  com::Put(button.get(), "ImageDisabled", com::Call(context, "GetUIFile", kUiTheme, imageName + "-disable.gif"));
}

}  // namespace donors::module
