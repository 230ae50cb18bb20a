// The donors module's entry: its toolbar buttons, Services, the route table's pages and the
// toolbar upkeep; the skeleton is modkit's UserModule. The commands and host events are in
// ModuleEvents.cpp.
#include "donorsmodule/Module.h"

#include "com/error.h"
#include "com/strings.h"
#include "donorsmodule/DonorRoutes.h"
#include "donorsmodule/DonorServices.h"
#include "donorsmodule/RouteRights.h"
#include "donorsmodule/SmartListView.h"
#include "donorsmodule/StartedMailing.h"
#include "donorsmodule/modCommon.h"
#include "host.h"
#include "net/url.h"
#include "procedures/accessors.h"
#include "procedures/module_pages.h"

namespace donors::module {

using namespace host;

Module::Module() : modkit::UserModuleWith<DonorServices>("donor", "DonorsModule.Module", "donors module") {
  SetReportsFile("donor-reports.xml");
}
Module::~Module() = default;

void Module::OnInitialize() {
  const std::string base = "quorvane://" + ModuleName();
  donorsButton_ = AddToolbarButton("Donors", "donor", base + "/donor-overview", 100);
  const std::string flags = Text(com::Get(App(), "Flags"));
  if (flags.find("|actions|") != std::string::npos)
    agendaButton_ = AddToolbarButton("Agenda", "actions", "quorvane://actions/overview", 300);
  mailingsButton_ = AddToolbarButton("Mailings", "mailing", base + "/mailing-center", 500);
  settingsButton_ = AddToolbarButton("Settings", "setup", base + "/manage-overview", 700);
}

namespace {

constexpr std::string_view kSkipOverview = "skip-donor-overview-page";

namespace pages = benivo::modModule;

}  // namespace

bool Module::RunNavigate(const std::string& url) {
  bool saveTask = true;
  const DonorRoute* route = FindDonorRoute(url);
  const std::string name = url.empty() ? std::string() : url.substr(1);
  const bool pageName = !url.empty() && url[0] == '/' && modkit::IsModulePageName(name);
  if (!route && !pageName) RefusePath(url);
  if (!RouteAllowed(RouteOperations(pageName ? name : std::string(route->path.substr(1))))) return false;
  // A started mailing lives while its pages are shown; the pages themselves let it go when the
  // shell leaves them for another module's page (OnPageNavigateAway, mailing-pages.js).
  LeaveMailingPagesFor(url);
  const com::Variant context = Context();
  if (route) {
    const com::Variant loader = route->moduleWideContext ? com::Variant(benivo::modQuorvane::GetModuleContext()) : context;
    using K = DonorRoute::Kind;
    switch (route->kind) {
      case K::DonorView: {
        const bool overview = SkipOverview(kSkipOverview);
        pages::LoadTitlebar(loader, overview ? "titlebar-overview-donor.htm" : kTitleDonor, overview ? 61 : 30);
        pages::LoadPanel(loader, kUiModule, "donor-view.htm", false);
        break;
      }
      case K::MailingEmail:
        pages::LoadTitlebar(loader, route->titlebar, route->titlebarHeight);
        pages::LoadPanel(loader, kUiUrl, Text(com::Get(App(), "Server")) + "/mailing/mailing-email.asp", false);
        pages::LoadNavbar(loader, route->navbar);
        break;
      case K::DatabaseImport: {
        const std::string step = QueryValue(com::Get(Shell(), "QueryString"), "step");
        if (!step.empty() && !modkit::IsModulePageName(step)) RefusePath(url + "?step=" + step);
        pages::LoadTitlebar(loader, route->titlebar, route->titlebarHeight);
        pages::LoadPanel(loader, kUiModule,
                  step.empty() ? std::string("manage-database-import-source.htm") : "manage-database-import-" + step + ".htm",
                  false);
        pages::LoadNavbar(loader, route->navbar);
        break;
      }
      case K::DoneNavbar:
        pages::LoadTitlebar(loader, route->titlebar, route->titlebarHeight);
        pages::LoadPanel(loader, kUiModule, route->Panel(), false);
        com::Call(loader, "LoadStdNavbar", std::int32_t{2});
        break;
      case K::Feedback: pages::LoadPanel(loader, kUiModule, "feedback.htm", true); break;
      case K::Email: {
        const std::string to = QueryValue(com::Get(Shell(), "QueryString"), "to");
        // One address, never a list: the link is "mailto:" and that address. A value from the
        // page's address that is no address (a list, or one carrying "?cc=…&body=…") is refused,
        // since the mail program would read it as more than the recipient.
        if (!modCommon::IsValidEmailAddress(com::Variant(to), com::Variant(std::string()))) {
          ErrorUser("\"" + to + "\" is not a valid e-mail address.");
        } else {
          // The address goes on as written; only what a mail link would read as more than an
          // address (an "&", a "?", a "%") is encoded on either side of its "@", the last one,
          // since a quoted mailbox name may hold one and the domain never does.
          const std::size_t at = to.rfind('@');
          com::Call(Shell(), "Navigate",
                    "mailto:" + net::PercentEncode(to.substr(0, at)) + "@" + net::PercentEncode(to.substr(at + 1)));
        }
        break;
      }
      case K::Plain:
        LoadRoutePages(loader, route->titlebar, route->titlebarHeight, route->Panel(), route->navbar);
        break;
    }
    return route->saveTask;
  }
  if (url.compare(0, 14, "/mailing-email") == 0) {
    pages::LoadTitlebar(context, kTitleDonor, 30);
    pages::LoadPanel(context, kUiUrl, Text(com::Get(App(), "Server")) + "/mailing/" + net::PercentEncode(name) + ".asp", true);
    pages::LoadNavbar(context, kNavbarNext);
    return true;
  }
  if (url.compare(0, 27, "/manage-emailservice-wizard") == 0) {
    pages::LoadTitlebar(context, kTitleSetup, 30);
    pages::LoadPanel(context, kUiModule, name + ".htm", true);
    pages::LoadNavbar(context, kNavbarNext);
    return false;
  }
  pages::LoadPanel(context, kUiModule, name + ".htm", true);
  pages::LoadNavbar(context, "");
  return saveTask;
}

void Module::UpdateDonorToolbarButton() {
  PointOverviewButton(donorsButton_, kSkipOverview, "donor-view", "donor-overview");
}

}  // namespace donors::module
