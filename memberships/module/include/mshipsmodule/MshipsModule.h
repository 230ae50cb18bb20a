// The memberships module's entry ("MshipsModule.Module", module name "memberships"): its route
// table and the host events it answers (the start page's three widgets, the security zones, the
// smart lists' schemas and columns, the report centre and the report chooser, the mailings'
// fields and data). It adds no toolbar button and answers no broadcast: users reach its pages
// from a donor's page (its memberships figures), the start page's widgets and the pages' own
// links. Everything else is the services object's (App.Modules.memberships).
#pragma once

#include <span>
#include <string>

#include "com/variant.h"
#include "modkit/UserModule.h"
#include "mshipsmodule/Services.h"

namespace com {
class ClassRegistry;
}

namespace memberships {

class Module : public modkit::UserModuleWith<Services> {
 public:
  Module();
  bool RunNavigate(const std::string& url) override;

 protected:
  void OnInitialize() override;
  void OnEvent(const std::string& key) override;
};

// The route's pages: title bar, panel, navigation bar ("" for none) and whether the task is kept.
struct MshipsRoute {
  const char* path;
  const char* titlebar;
  const char* panel;
  const char* navbar;
  bool saveTask;
};
std::span<const MshipsRoute> MshipsRoutes();

// On "security-zones-load": the zone "memberships" and the module's settings operations.
void LoadSecurityZones();

// The module's data folder (CacheDir/1033/memberships): its list files and report definitions.
std::string ModuleDataFolder();
// On "smartlist-modifytypes": the builder schemas of the donors and then the donations lists.
void AppendBuilderSchemas();
// On "smartlist-columns": the columns of the donor, donation or pledge list's column file.
void AddListColumns();
// On "reports-categories": the categories of the module's reports list, found through `context`.
void LoadReportCategories(const com::Variant& context);
// On "reports-categories-reports": the list's reports into their categories; then every report
// named by the module's folder token gets the folder.
void LoadCategoryReports(const com::Variant& context);
// On "reports-chooser-dialog": the nine donor reports for a donor or a donor list, the one by
// membership level for a donation list, the summary for one membership.
void AddChooserReports();

void RegisterMshipsClasses(com::ClassRegistry& registry);

}  // namespace memberships
