// The module entry: routes and the host events it answers (see mshipsmodule/MshipsModule.h).
#include "mshipsmodule/MshipsModule.h"

#include "com/guid.h"
#include "com/registry.h"
#include "kit/Common.h"
#include "memberships/DonorMshipStats.h"
#include "modkit/HostLink.h"
#include "mshipsmodule/Mailing.h"
#include "quorvane/interfaces.h"

namespace memberships {

namespace {

constexpr MshipsRoute kRoutes[] = {
    {"/membership-details", "titlebar-standard-donor.htm", "membership-details.htm", "browse-navbar.htm", true},
    {"/membership-fulledit", "titlebar-standard-donor.htm", "membership-fulledit.htm", "edit-navbar.htm", false},
    {"/manage-data-field-membershipstatus", "titlebar-standard-setup.htm", "manage-data-field-membershipstatus.htm",
     "edit-navbar.htm", true},
    {"/manage-data-field-membershipprogram", "titlebar-standard-setup.htm", "manage-data-field-membershipprogram.htm",
     "edit-navbar.htm", false},
    {"/manage-data-field-membershiplevel", "titlebar-standard-setup.htm", "manage-data-field-membershiplevel.htm",
     "edit-navbar.htm", false},
    {"/manage-data-field-membershipbenefit", "titlebar-standard-setup.htm", "manage-data-field-membershipbenefit.htm",
     "edit-navbar.htm", true},
    {"/manage-memberships-process", "titlebar-standard-setup.htm", "manage-memberships-process.htm", "", true},
};

constexpr std::int32_t kTitlebarHeight = 30;

// The start page's widgets, their pages in the module's folder beside the start page's. The
// folder is named in lower case as it is installed ("memberships"): file names here are
// case-sensitive.
constexpr modkit::WidgetEntry kWidgets[] = {
    {"membership-program-analysis", "Membership Program Analysis", 2, "MembershipProgramAnalysis",
     "../memberships/widget-membership-program-analysis.htm"},
    {"membership-income-vs-expenses", "Membership Income vs Expenses", 2, "MembershipIncomeVsExpenses",
     "../memberships/widget-membership-income-vs-expenses.htm"},
    {"donor-memberships", "Memberships", 2, "DonorMemberships", "../memberships/widget-donors-memberships.htm"},
};

}  // namespace

std::span<const MshipsRoute> MshipsRoutes() { return kRoutes; }

Module::Module() : modkit::UserModuleWith<memberships::Services>("memberships", "MshipsModule.Module", "memberships module") {}

void Module::OnInitialize() {
  // The module's records and managers reach the application through the kit's reference.
  events::kit::OnInitialize(modkit::App(), false);
}

bool Module::RunNavigate(const std::string& url) {
  for (const MshipsRoute& r : kRoutes) {
    if (url != r.path) continue;  // letter case counts
    LoadRoutePages(Context(), r.titlebar, kTitlebarHeight, r.panel, r.navbar);
    return r.saveTask;
  }
  // Any other page of the module's folder: the path itself and ".htm" under the donor title bar.
  // A path that is no plain page name (one that climbs out of the folder) is refused.
  if (url.empty() || url[0] != '/' || !modkit::IsModulePageName(url.substr(1))) RefusePath(url);
  LoadRoutePages(Context(), "titlebar-standard-donor.htm", kTitlebarHeight, url + ".htm", "");
  return true;
}

void Module::OnEvent(const std::string& key) {
  if (AnswerWidgetEvent(key, kWidgets)) return;
  if (key == "security-zones-load") {
    LoadSecurityZones();
  } else if (key == "smartlist-modifytypes") {
    AppendBuilderSchemas();
  } else if (key == "smartlist-columns") {
    AddListColumns();
  } else if (key == "reports-categories") {
    LoadReportCategories(Context());
  } else if (key == "reports-categories-reports") {
    LoadCategoryReports(Context());
  } else if (key == "reports-chooser-dialog") {
    AddChooserReports();
  } else if (key == "mailing-fields") {
    AddMailingFieldSchema();
  } else if (key == "mailing-data") {
    AddMailingData();
  }
}

namespace {
constexpr com::CLSID Clsid(std::uint8_t n) {
  com::CLSID id = com::MakeGuid("6B2F0D41-93C7-4E5A-8D16-2F4C7A9E3B00");
  id.data4[7] = n;
  return id;
}
}  // namespace

void RegisterMshipsClasses(com::ClassRegistry& registry) {
  quorvane::RegisterContractClass<Module>(registry, "MshipsModule.Module", Clsid(1));
  // The donors module attaches it to every donor as "MembershipStats".
  registry.RegisterClass<DonorMshipStats>("MShipsModule.DonorMShipStats", Clsid(2));
}

}  // namespace memberships
