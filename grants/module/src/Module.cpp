// The grants module's entry (see grantsmodule/Module.h): the route table and the host events it
// answers.
#include "grantsmodule/Module.h"

#include <string_view>

#include "com/enum.h"
#include "com/late.h"
#include "kit/AddinAnswers.h"
#include "kit/Common.h"
#include "modkit/HostLink.h"
#include "procedures/common.h"

namespace grants::module {

namespace {

constexpr std::string_view kTitleDonor = "titlebar-standard-donor.htm", kTitleSetup = "titlebar-standard-setup.htm";

// A route with its pages and whether the shell keeps its task.
struct Route {
  std::string_view path, titlebar, panel, navbar;
  bool saveTask;
};

constexpr Route kRoutes[] = {
    {"/grant-details", kTitleDonor, "grant-details.htm", "browse-navbar.htm", true},
    {"/grant-fulledit", kTitleDonor, "grant-fulledit.htm", "edit-navbar.htm", false},
    {"/manage-data-field-grantstatus", kTitleSetup, "manage-data-field-grantstatus.htm", "edit-navbar.htm", true},
    {"/manage-data-field-grantmanager", kTitleSetup, "manage-data-field-grantmanager.htm", "edit-navbar.htm", true},
    {"/manage-data-field-grantwriter", kTitleSetup, "manage-data-field-grantwriter.htm", "edit-navbar.htm", true},
};

constexpr std::int32_t roleUser = 2, roleAdministrator = 4;

// The start page's "Recent Grants" box; its page is named when the box is registered.
constexpr modkit::WidgetEntry kRecentGrants{"grants-list", "Recent Grants", 1, "GrantsList", nullptr};

}  // namespace

Module::Module() : modkit::UserModuleWith<grants::module::Services>("grants", "GrantsModule.Module", "grants module") {}

void Module::OnInitialize() {
  // The kit's procedures (the document, locks, literals) reach the host through its reference.
  events::kit::OnInitialize(modkit::App(), false);
}

bool Module::RunNavigate(const std::string& url) {
  const com::Variant context = Context();
  for (const Route& r : kRoutes)
    if (url == r.path) {  // exactly, with case
      // No right is checked here: the pages and the workflow verbs check their own.
      LoadRoutePages(context, r.titlebar, 30, r.panel, r.navbar);
      return r.saveTask;
    }
  // Any other page of the module's own folder, under the donor title bar; no other path.
  const std::string name = url.empty() || url[0] != '/' ? std::string() : url.substr(1);
  if (!modkit::IsModulePageName(name)) RefusePath(url);
  // The panel by its plain name: the host joins it to the module's folder with a separator, and a
  // second one would put the page's relative links (its scripts and styles) under a folder that
  // is not there.
  LoadRoutePages(context, kTitleDonor, 30, name + ".htm", "");
  return true;
}

void Module::OnEvent(const std::string& key) {
  if (key == "security-zones-load") LoadSecurityZones();
  else if (key == "smartlist-modifytypes") ModifySmartListTypes();
  else if (key == "smartlist-columns") AddSmartListColumns();
  else if (key == "reports-categories") LoadReportCategories();
  else if (key == "reports-categories-reports") LoadCategoryReports();
  else if (key == "reports-chooser-dialog") AddChooserReports();
  else if (key == "mailing-fields") LoadMailingFields();
  else if (key == "mailing-data") LoadMailingData();
  else if (key != "widgets-content" || !RecentGrantsBoxMissing()) {
    // The box's scriptlet is named by its whole path in the grants folder, whatever page shows
    // the box; only the box's registration names it.
    const std::string page = key == "widgets-load" ? GrantsFolder() + "/widget-grants.htm" : std::string();
    modkit::WidgetEntry box = kRecentGrants;
    box.page = page.c_str();
    AnswerWidgetEvent(key, {&box, 1});
  }
}

bool Module::RecentGrantsBoxMissing() {
  // Only a request for our own box looks the page up; a start page without it has nothing to fill.
  if (modkit::Text(com::Get(com::Get(modkit::EventData(), "Widget"), "Key")) != kRecentGrants.key) return false;
  const com::Variant element = com::Call(com::Get(com::Get(modkit::Shell(), "Page"), "Document"), "getElementById",
                                         std::string(kRecentGrants.element));
  return !element.IsObject() || element.IsNothing();
}

void Module::ModifySmartListTypes() {
  events::kit::AppendBuilderSchemas(GrantsFolder() + "/", ModuleName(), "Grants");
}

void Module::AddSmartListColumns() {
  const com::Variant data = modkit::EventData();
  // The list type exactly, with case.
  static constexpr std::pair<std::string_view, const char*> kFiles[] = {
      {"donors", "donor-record.xml"}, {"donations", "donation-record.xml"}, {"pledges", "pledge-record.xml"}};
  const std::string listType = modkit::Text(com::Get(data, "ListType"));
  for (const auto& [type, name] : kFiles)
    if (listType == type) events::kit::LoadColumnFile(GrantsFolder() + "/" + name, ModuleName(), com::Get(data, "Columns"));
}

void Module::LoadSecurityZones() {
  const com::Variant zones = com::Get(com::Get(modkit::App(), "Security"), "Zones");
  const com::Variant grants = com::Call(zones, "Add", "Grants", "grants", std::int32_t{15});
  const com::Variant operations = com::Get(grants, "Operations");
  const com::Variant edit = com::Call(operations, "Add", "Add and edit grants", "edit", roleUser);
  com::Call(com::Get(edit, "Tasks"), "Add", ModuleName(), "grant-fulledit");
  const com::Variant remove = com::Call(operations, "Add", "Delete grants", "delete", roleUser);
  com::Call(remove, "AddDependency", "grants", "edit");
  com::Call(operations, "Add", "View History", "viewhistory", roleUser);
  const com::Variant settings = com::Call(zones, "Add", "Settings", "settings", std::int32_t{60});
  const com::Variant customize = com::Call(com::Get(settings, "Operations"), "Add", "Edit 'Fields, Lists and More' section",
                                           "customize", roleAdministrator, com::Missing(), std::int32_t{20});
  for (const char* page : {"manage-data-field-grantstatus", "manage-data-field-grantmanager", "manage-data-field-grantwriter"})
    com::Call(com::Get(customize, "Tasks"), "Add", ModuleName(), page);
}

}  // namespace grants::module
