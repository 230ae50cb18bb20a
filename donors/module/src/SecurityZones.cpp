// The donors module's security zones: five zones, their operations with default roles, the
// routes each operation guards and the operations each depends on, added to the core's zone
// registry in one fixed order when the security loads its zones. The same data tells the
// route table which right a page needs.
#include <algorithm>

#include "com/late.h"
#include "com/strings.h"
#include "donorsmodule/Module.h"
#include "donorsmodule/RouteRights.h"
#include "host.h"

namespace donors::module {

namespace {

// Keeps the rights as static tables and reads them in two directions. BuildOperations makes the
// operation list once and DonorZoneOperations holds it; AddSecurityZones walks the zones and that
// list to fill the host's registry. RouteOperations goes the other way, from a route to the
// operations whose tasks name it, then adds kExtraRights and a fallback for manage- routes. A
// route added to a task of this module therefore changes both the registry and the page check,
// while a row in kExtraRights changes only the page check.
constexpr std::int32_t roleUser = 2, roleManager = 3, roleAdministrator = 4;

// Gives all the routes one module name. An empty name stands for this module: AddSecurityZones
// puts ModuleName() in its place, and RouteOperations looks only at tasks where it is empty.
std::vector<ZoneTask> In(const std::string& module, std::initializer_list<const char*> routes) {
  std::vector<ZoneTask> tasks;
  for (const char* r : routes) tasks.push_back({module, r});
  return tasks;
}
// Keeps the order and does not remove duplicates. The two vectors must be different objects, since
// inserting a vector's own range into itself is undefined.
void Append(std::vector<ZoneTask>& to, const std::vector<ZoneTask>& more) { to.insert(to.end(), more.begin(), more.end()); }

// Built on the first call and shared by reference; sievra/batchupdate and settings/other each take
// a copy. The tasks carry the module "sievra", so RouteOperations never matches them.
const std::vector<ZoneTask>& BatchUpdates() {
  static const auto tasks = In(
      "sievra",
      {"manage-batchupdates", "manage-batchupdates-select-smartlist", "manage-batchupdates-acknowledge-donations",
       "manage-batchupdates-addto-groups", "manage-batchupdates-addto-mailinglists", "manage-batchupdates-add-note",
       "manage-batchupdates-add-task", "manage-batchupdates-complete-task", "manage-batchupdates-change-affiliate",
       "manage-batchupdates-change-profile", "manage-batchupdates-change-assignedto",
       "manage-batchupdates-change-contactpreferences", "manage-batchupdates-primaryemail",
       "manage-batchupdates-change-contacttype", "manage-batchupdates-change-country",
       "manage-batchupdates-change-displayname", "manage-batchupdates-change-salutationaddressee",
       "manage-batchupdates-change-organizationname", "manage-batchupdates-change-address",
       "manage-batchupdates-change-donorreceiptdefaults", "manage-batchupdates-change-donorcustomfield",
       "manage-batchupdates-change-appeal", "manage-batchupdates-change-campaign", "manage-batchupdates-change-solicitor",
       "manage-batchupdates-change-directedpurpose", "manage-batchupdates-change-category",
       "manage-batchupdates-change-fund", "manage-batchupdates-change-donationcustomfield",
       "manage-batchupdates-change-donation-amount", "manage-batchupdates-change-donationreceiptsettings",
       "manage-batchupdates-reset-donationreceipts", "manage-batchupdates-change-pledgereceiptdefaults",
       "manage-batchupdates-change-pledgeclosedstatus", "manage-batchupdates-change-membersince",
       "manage-batchupdates-change-renewaldate", "manage-batchupdates-change-status",
       "manage-batchupdates-removefrom-groups", "manage-batchupdates-removefrom-mailinglists"});
  return tasks;
}

// The part of BatchUpdates that donors/edit guards too; donation changes such as
// manage-batchupdates-change-donation-amount are left out. The two lists are written separately,
// so a new donor route has to go into both.
const std::vector<ZoneTask>& DonorBatchUpdates() {
  static const auto tasks = In(
      "sievra",
      {"manage-batchupdates-addto-groups", "manage-batchupdates-addto-mailinglists",
       "manage-batchupdates-change-affiliate", "manage-batchupdates-change-profile",
       "manage-batchupdates-change-assignedto", "manage-batchupdates-change-contactpreferences",
       "manage-batchupdates-primaryemail", "manage-batchupdates-change-contacttype",
       "manage-batchupdates-change-country", "manage-batchupdates-change-displayname",
       "manage-batchupdates-change-salutationaddressee", "manage-batchupdates-change-organizationname",
       "manage-batchupdates-change-address", "manage-batchupdates-change-donorreceiptdefaults",
       "manage-batchupdates-change-donorcustomfield", "manage-batchupdates-change-category",
       "manage-batchupdates-change-membersince", "manage-batchupdates-change-renewaldate",
       "manage-batchupdates-change-status", "manage-batchupdates-removefrom-groups",
       "manage-batchupdates-removefrom-mailinglists"});
  return tasks;
}

// Within a zone, the order of the push_back calls is the order of registration. After the default
// role come the read-only flag, the order, the tasks, the dependencies and the flag that puts
// dependencies before tasks; trailing values may be left off and keep their defaults.
std::vector<ZoneOperationEntry> BuildOperations() {
  std::vector<ZoneOperationEntry> ops;
  {
    // Built in steps because its tasks belong to three modules, and one call of In serves a single
    // module.
    ZoneOperationEntry edit{"donors", "edit", "Add and edit donors", roleUser};
    edit.tasks = In("", {"fulledit-donor"});
    Append(edit.tasks, DonorBatchUpdates());
    Append(edit.tasks, In("", {"varedidadid-download-main", "varedidadid-download-registrations-1",
                               "varedidadid-download-registrations-2", "varedidadid-download-registrations-25",
                               "varedidadid-download-registrations-3", "varedidadid-download-registrations-4"}));
    // Registered under the donation module, so RouteOperations does not return donors/edit for
    // varedidadid-download-donations-1, though it does for varedidadid-download-registrations-1.
    Append(edit.tasks, In("donation", {"varedidadid-download-donations-1", "varedidadid-download-donations-2",
                                       "varedidadid-download-donations-25", "varedidadid-download-donations-3",
                                       "varedidadid-download-donations-4"}));
    // The list takes a copy, so tasks must be complete before this line; later changes to the
    // local would be lost.
    ops.push_back(edit);
  }
  // Has no tasks, so no route leads to it: RouteOperations cannot return donors/delete, and code
  // that needs this right must ask for it by name.
  ops.push_back({"donors", "delete", "Delete donors", roleUser, false, 0, {}, {"donors/edit"}});
  // Dependencies are plain names and may point forward: settings/other is added much later than
  // this entry. The route manage-merge-donors is a task there as well, so two operations guard it.
  ops.push_back({"donors", "merge", "Merge donors", roleManager, false, 0, In("", {"manage-merge-donors"}),
                 {"settings/other", "donors/delete"}});
  ops.push_back({"donors", "viewhistory", "View History", roleUser});
  ops.push_back({"sievra", "edit", "Create and edit Sievra", roleUser});
  ops.push_back({"sievra", "manageothers", "Manage other users Sievra", roleAdministrator});
  // The final true makes AddSecurityZones add the dependency before the tasks; the batch update
  // operation below does the same.
  ops.push_back({"sievra", "export", "Export a SmartList", roleManager, false, 0, In("", {"manage-database-export"}),
                 {"settings/database"}, true});
  ops.push_back({"sievra", "batchupdate", "Run SmartUpdate", roleManager, false, 0, BatchUpdates(), {"settings/other"},
                 true});
  ops.push_back({"mailings", "use", "Use Mailing Center", roleUser, false, 0, In("", {"mailing-center", "mailing-list-edit"})});
  ops.push_back({"mailings", "send", "Send Mail", roleUser, false, 0,
                 In("", {"mailing-edit-options", "mailing-edit-recipients", "mailing-edit-templates", "mailing-produce",
                         "mailing-finish"}),
                 {"mailings/use"}});
  ops.push_back({"mailings", "printlabels", "Print Labels", roleUser, false, 0, In("", {"mailing-labels"}), {"mailings/use"}});
  ops.push_back({"mailings", "printenvelopes", "Print Envelopes", roleUser, false, 0, In("", {"mailing-envelopes"}),
                 {"mailings/use"}});
  ops.push_back({"mailings", "managelibrary", "Manage Letter Library", roleManager, false, 0,
                 In("", {"manage-mailing-templates"}), {"mailings/use"}});
  {
    ZoneOperationEntry lists{"mailings", "managelists", "Manage mailing lists", roleManager, false, 0,
                            In("", {"manage-mailing-list"}), {"mailings/use"}};
    // These two routes are also in BatchUpdates and DonorBatchUpdates, so several operations name
    // them.
    Append(lists.tasks, In("sievra", {"manage-batchupdates-addto-mailinglists", "manage-batchupdates-removefrom-mailinglists"}));
    ops.push_back(lists);
  }
  ops.push_back({"mailings", "managehistory", "Manage mailing history", roleManager, false, 0, {}, {"mailings/use"}});
  ops.push_back({"reports", "view", "View reports", roleUser, false, 0,
                 In("reports", {"report-overview", "report-category", "report-show"})});
  ops.push_back({"reports", "export", "Export report data", roleManager, false, 0, {}, {"reports/view"}});
  // The settings operations carry an order of their own, from 10 to 60 with 30 unused. In the
  // other zones it is 0, which AddSecurityZones takes as none given.
  ops.push_back({"settings", "setup", "Edit 'Organization Options and Setup' section", roleAdministrator, false, 10,
                 In("", {"manage-setup", "manage-data-myorg-details", "manage-data-myorg-settings", "manage-default-values",
                         "manage-files"})});
  {
    ZoneOperationEntry customize{"settings", "customize", "Edit 'Fields, Lists and More' section", roleAdministrator,
                                false, 20,
                                In("", {"manage-fields-and-attributes", "manage-data-fields", "manage-data-field-assignedto",
                                        "manage-data-field-basic", "manage-data-field-role", "manage-required-fields",
                                        "manage-newdonor-fields", "fields-manage", "fields-manage-donation",
                                        "fields-manage-position", "fields-manage-field-list", "manage-data-field-group",
                                        "manage-data-field-lettercategories"})};
    Append(customize.tasks, In("sievra", {"manage-smartlist-categories"}));
    ops.push_back(customize);
  }
  // The one operation with the read-only flag set. It reaches the registry because the order, 40,
  // is not 0.
  ops.push_back({"settings", "security", "Edit 'Security and Auditing' section", roleAdministrator, true, 40,
                 In("", {"manage-users-and-security", "manage-protection-password", "manage-protection-password-remove",
                         "manage-users", "manage-user", "manage-roles", "manage-role", "manage-protection-settings",
                         "manage-protection-settings-input", "manage-protection-settings-commit", "manage-lockdown",
                         "manage-lockdown-password", "manage-lockdown-password-remove", "manage-benivo-history"})});
  {
    ZoneOperationEntry other{"settings", "other", "Edit 'Tools, Updates and Integration' section", roleAdministrator,
                            false, 50, In("", {"manage-other"})};
    // Repeats the batch update routes, so each of them is a task of sievra/batchupdate and of this
    // operation.
    Append(other.tasks, BatchUpdates());
    Append(other.tasks,
           In("", {"manage-find-dupe-donors-options", "manage-find-dupe-donors-results", "manage-merge-donors",
                   "manage-emailservice-providers", "manage-emailservice-options", "manage-emailservice-campaigns",
                   "manage-emailservice-wizard1", "manage-emailservice-wizard2", "manage-emailservice-wizard3",
                   "manage-emailservice-wizard4", "manage-emailservice-wizard-mailchimp1",
                   "manage-emailservice-wizard-mailchimp2", "manage-emailservice-sync", "manage-geocode",
                   "manage-firstgiving", "manage-firstgiving-agreement", "manage-firstgiving-setup", "manage-fasttransact",
                   "manage-fasttransact-agreement", "manage-fasttransact-setup", "manage-artez", "manage-artez-agreement",
                   "manage-artez-setup"}));
    ops.push_back(other);
  }
  {
    ZoneOperationEntry database{"settings", "database", "Edit 'Importing, Exporting and Data Management' section",
                               roleAdministrator, false, 60,
                               In("", {"manage-maintenance", "manage-import", "manage-database-import",
                                       "manage-smartentry-pages", "manage-database", "manage-deletions",
                                       "manage-deleted-donors"})};
    // As a task of the donation module this route is not seen by RouteOperations; the row of the
    // same name in kExtraRights gives the page check its answer.
    Append(database.tasks, In("donation", {"manage-deleted-donations"}));
    // A separate step rather than part of the first list, which keeps the tasks in their sequence:
    // own module, donation, own module, provider, own module.
    Append(database.tasks, In("", {"manage-database-massdelete", "manage-data-database-checkup"}));
    Append(database.tasks,
           In("provider", {"import-source", "import-source-preview", "import-options", "import-source-options",
                           "import-mapping", "import-source-mapping", "import-review", "import-preview", "import-perform",
                           "import-smartimport1", "import-smartimport2", "import-smartimport25", "import-smartimport3",
                           "import-smartimport4"}));
    Append(database.tasks,
           In("", {"manage-smartentry-wizard-introduction", "manage-smartentry-wizard-choosefields",
                   "manage-smartentry-wizard-setdefaults", "manage-smartentry-wizard-createlayout",
                   "manage-smartentry-wizard-finish"}));
    ops.push_back(database);
  }
  return ops;
}

// Write and administration pages of the module that no task names, with the operation of
// their area; and the few settings pages every user may open.
struct ExtraRight {
  // The operation is written in full as zone/key, the form RouteOperations returns. Both views
  // point at string literals, so nothing here owns memory.
  std::string_view route, operation;
};
// Read only by RouteOperations and not put into the registry. Matching rows are added to what the
// tasks gave, so a row for a route that already has a task would give it one more operation.
constexpr ExtraRight kExtraRights[] = {
    // The donor edit page under the names the list cache opens it by (the page of the same name).
    {"fulledit-individual", "donors/edit"},
    {"fulledit-organization", "donors/edit"},
    {"manage-data-field-frontstreamevent", "settings/customize"},
    {"manage-data-field-frontstreamteam", "settings/customize"},
    {"manage-data-field-orggroup", "settings/customize"},
    {"manage-data-find-households", "settings/database"},
    {"manage-smartentry-entry", "settings/database"},
    {"manage-smartentry-choose", "settings/database"},
    {"manage-smartentry-finish", "settings/database"},
    {"import-online-donations", "settings/database"},
    {"import-online-donations-perform", "settings/database"},
    {"manage-deleted-donations", "settings/database"},
    {"manage-mailing-category-sort", "mailings/managelibrary"},
    {"manage-mailing-template-edit", "mailings/managelibrary"},
    {"mailing-template-editor", "mailings/managelibrary"},
    {"mailing-edit", "mailings/send"},
    {"mailing-history", "mailings/managehistory"},
    {"mailing-preview", "mailings/send"},
    {"mailing-select-template", "mailings/send"},
    {"mailing-mail-submit", "mailings/send"},
};
// Exempt from the manage- fallback in RouteOperations, so these routes come back with no operation
// at all. A page added here must not also be a task or an extra right, or it would still be tied
// to that operation.
constexpr std::string_view kOpenSettingsPages[] = {"manage-overview", "manage-me", "manage-my-password"};

}  // namespace

// The zone keys must match the zone names used in BuildOperations: an operation whose zone is
// missing here would never be registered, though RouteOperations would still return it.
const std::vector<ZoneEntry>& DonorZones() {
  static const std::vector<ZoneEntry> zones = {{"donors", "Donors", 10},
                                              {"sievra", "Sievra", 30},
                                              {"mailings", "Mailings", 40},
                                              {"reports", "Reports", 50},
                                              {"settings", "Settings", 60}};
  return zones;
}

// The list is built on the first call and not changed afterwards, so references into it stay good
// for the rest of the run.
const std::vector<ZoneOperationEntry>& DonorZoneOperations() {
  static const std::vector<ZoneOperationEntry> ops = BuildOperations();
  return ops;
}

// Returns operations as zone/key, in table order, for an exact, case-sensitive route. For example,
// manage-merge-donors gives donors/merge and settings/other, mailing-edit gives mailings/send from
// the extra rights, and manage-me gives nothing. An empty result means no operation is tied to the
// route; how several are combined is left to the caller.
std::vector<std::string> RouteOperations(std::string_view route) {
  std::vector<std::string> found;
  for (const auto& op : DonorZoneOperations())
    for (const auto& task : op.tasks)
      if (task.module.empty() && task.route == route) {
        // The break that follows leaves only this operation's tasks, so an operation is listed
        // once even if its tasks repeat the route, and the search goes on with the next operation.
        found.push_back(op.zone + "/" + op.key);
        break;
      }
  for (const auto& extra : kExtraRights)
    if (extra.route == route) found.emplace_back(extra.operation);
  // With position 0, rfind works as a "starts with" test. A manage- route that neither table knows
  // gets settings/setup instead of an empty answer, so a new administration page is tied to a
  // right before anyone lists it.
  if (found.empty() && route.rfind("manage-", 0) == 0 &&
      std::find(std::begin(kOpenSettingsPages), std::end(kOpenSettingsPages), route) == std::end(kOpenSettingsPages))
    found.emplace_back("settings/setup");
  return found;
}

void Module::AddSecurityZones() {
  const com::Variant zones = com::Get(com::Get(host::App(), "Security"), "Zones");
  for (const auto& zoneEntry : DonorZones()) {
    // The registry takes the name before the key, the reverse of the order in ZoneEntry; the
    // operations' Add calls below follow the same pattern.
    const com::Variant zone = com::Call(zones, "Add", zoneEntry.name, zoneEntry.key, zoneEntry.order);
    for (const auto& op : DonorZoneOperations()) {
      // The full list is walked once per zone and filtered here, so each operation lands in its
      // own zone in the order BuildOperations gave it.
      if (op.zone != zoneEntry.key) continue;
      // Declared ahead of the branches because both lambdas below use it. The read-only flag is
      // passed only along with an order, so a read-only operation needs an order other than 0.
      // Where there is an order but no flag, com::Missing() holds the flag's place so that the
      // order stays in its position.
      com::Variant operation;
      // Order and ReadOnly go only to the operations that have them; the others take the
      // registry's defaults.
      if (op.order != 0)
        operation = com::Call(com::Get(zone, "Operations"), "Add", op.name, op.key, op.defaultRole,
                              op.readOnly ? com::Variant(true) : com::Missing(), op.order);
      else
        operation = com::Call(com::Get(zone, "Operations"), "Add", op.name, op.key, op.defaultRole);
      // The empty module name is replaced only on the way into the registry; the stored tasks keep
      // it, as RouteOperations depends on it.
      auto addTasks = [&] {
        for (const auto& task : op.tasks)
          com::Call(com::Get(operation, "Tasks"), "Add", task.module.empty() ? ModuleName() : task.module, task.route);
      };
      auto addDependencies = [&] {
        for (const auto& dep : op.dependencies) {
          // Splits at the first slash, so "donors/edit" becomes "donors" and "edit". Every
          // dependency needs one: without it find returns npos, npos + 1 wraps to 0, and both
          // halves would be the whole string.
          const auto slash = dep.find('/');
          com::Call(operation, "AddDependency", dep.substr(0, slash), dep.substr(slash + 1));
        }
      };
      // The same two steps in either order, as the entry asks: sievra/export gets
      // settings/database before its task, while donors/merge gets its task first.
      if (op.tasksAfterDependencies) {
        addDependencies();
        addTasks();
      } else {
        addTasks();
        addDependencies();
      }
    }
  }
}

}  // namespace donors::module
