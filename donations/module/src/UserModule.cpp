// The donations module's entry: the Donations button, Services, the route table's pages with the
// rights they need, and the toolbar upkeep; the skeleton is modkit's UserModule. The host events
// and the registrations they ask for are in ModuleEvents.cpp, the security zones in
// SecurityZones.cpp.
#include "donationsmodule/Module.h"

#include "com/error.h"
#include "donationsmodule/DonationRoutes.h"
#include "donationsmodule/DonationServices.h"
#include "hostlink.h"
#include "procedures/accessors.h"
#include "procedures/module_pages.h"

namespace donations::module {

using namespace hostlink;

namespace {

constexpr std::string_view kSkipOverview = "skip-donation-overview-page";

namespace pages = benivo::modModule;

}  // namespace

Module::Module() : modkit::UserModuleWith<DonationServices>("donation", "DonationsModule.Module", "donations module") {
  SetReportsFile("donation-reports.xml");
}
Module::~Module() = default;

void Module::OnInitialize() {
  button_ = AddToolbarButton("Donations", "donation", "quorvane://" + ModuleName() + "/donation-overview", 200);
}

bool Module::RunNavigate(const std::string& url) {
  const DonationRoute* route = FindDonationRoute(url);
  // The fallback's page is the path without its first character; the empty name loads ".htm".
  const std::string name = url.empty() ? std::string() : url.substr(1);
  // Only the table's pages and pages of the module's own name form: no path reaches a file
  // outside the module's folder or slips into the mailing server's address.
  if (!route && !name.empty() && !modkit::IsModulePageName(name)) RefusePath(url);
  const bool mailing = !route && url.compare(0, 14, "/mailing-email") == 0;
  if (!RouteAllowed(RouteOperations(route ? std::string(route->path.substr(1)) : name))) return false;
  const com::Variant context = Context();
  if (route) {
    std::string_view title = route->titlebar;
    std::int32_t height = route->titlebarHeight;
    if (route->path == "/donation-view" && SkipOverview(kSkipOverview)) title = kTitleOverview, height = 61;
    LoadRoutePages(context, title, height, route->panel, route->navbar);
    return route->saveTask;
  }
  if (mailing) {
    pages::LoadTitlebar(context, kTitleDonor, 30);
    pages::LoadPanel(context, kUiUrl, Text(com::Get(App(), "Server")) + "/mailing" + url + ".asp", true);
    pages::LoadNavbar(context, kNavbarNext);
    return true;
  }
  pages::LoadPanel(context, kUiModule, name + ".htm", true);
  pages::LoadNavbar(context, "");
  return true;
}

void Module::UpdateToolbarAction() {
  // The same per-user preference the donation view reads for its title bar.
  PointOverviewButton(button_, kSkipOverview, "donation-view", "donation-overview");
}

}  // namespace donations::module
