// The donations module's security zones: three zones, nine operations with default roles, the
// operations each depends on and the routes each guards (the module's own pages and the smart
// list engine's batch updates of gifts), added to the core's zone registry in one fixed order
// when the security loads its zones. The same data tells the route table which right a page
// needs.
#include "donationsmodule/SecurityZones.h"

#include "com/late.h"
#include "donationsmodule/Module.h"
#include "ledger/Host.h"

namespace donations::module {

namespace {

// These numbers are passed to the core unchanged as the default role of an operation, so they must
// agree with the core's own role values.
constexpr std::int32_t roleUser = 2, roleAdministrator = 4;

// Tags a run of routes with one module name. The routes are written without a leading slash, since
// RouteOperations compares them with the bare page name.
std::vector<ZoneTask> In(const std::string& module, std::initializer_list<const char*> routes) {
  std::vector<ZoneTask> tasks;
  for (const char* r : routes) tasks.push_back({module, r});
  return tasks;
}

// Strings several lists together in the given order. It exists for operations that guard pages of
// more than one module, such as "donations/edit", which covers both "donation" and "sievra"
// routes.
std::vector<ZoneTask> Join(std::initializer_list<std::vector<ZoneTask>> parts) {
  std::vector<ZoneTask> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Each dependency names an operation that stands earlier in the table: "donations/edit" follows
// "donations/view", and "donations/delete" follows "donations/edit". As zones and operations are
// added in table order, the operation depended on is already registered when AddDependency is
// called; keep this when moving rows. Operations with an empty task list guard no page and so
// never turn up in RouteOperations.
std::vector<ZoneOperationEntry> BuildOperations() {
  const std::string D = "donation";
  return {
      {"donations", "view", "View donations", roleUser, 0, "",
       In(D, {"donation-overview", "donation-view", "details-donation", "details-pledge",
              "details-donation-recurring-profile"})},
      {"donations", "edit", "Add and edit donations", roleUser, 0, "donations/view",
       Join({In(D, {"fulledit-payment", "fulledit-pledge", "fulledit-donation", "varedidadid-download-donations-1",
                    "varedidadid-download-donations-2", "varedidadid-download-donations-25",
                    "varedidadid-download-donations-3", "varedidadid-download-donations-4"}),
             In("sievra", {"manage-batchupdates-acknowledge-donations", "manage-batchupdates-change-appeal",
                           "manage-batchupdates-change-campaign", "manage-batchupdates-change-solicitor",
                           "manage-batchupdates-change-directedpurpose", "manage-batchupdates-change-fund",
                           "manage-batchupdates-change-donationcustomfield",
                           "manage-batchupdates-change-donation-amount",
                           "manage-batchupdates-change-donationreceiptsettings",
                           "manage-batchupdates-reset-donationreceipts",
                           "manage-batchupdates-change-pledgereceiptdefaults",
                           "manage-batchupdates-change-pledgeclosedstatus"}),
             In(D, {"manage-recurringprofiles-process"})})},
      {"donations", "delete", "Delete donations", roleUser, 0, "donations/edit", {}},
      {"recurring", "edit", "Add and edit recurring profiles", roleUser, 0, "donations/view", {}},
      {"recurring", "delete", "Delete recurring profiles", roleUser, 0, "donations/view", {}},
      {"settings", "setup", "Edit 'Organization Options and Setup' section", roleAdministrator, 10, "",
       In(D, {"manage-default-values"})},
      {"settings", "customize", "Edit 'Fields, Lists and More' section", roleAdministrator, 20, "",
       In(D, {"fields-manage-donation", "fields-manage-field-list", "manage-data-field-paymenttype",
              "manage-data-field-campaign", "manage-data-field-honorarium"})},
      {"settings", "accounting", "Edit 'Financial and Accounting' section", roleAdministrator, 30, "donations/view",
       In(D, {"manage-accounting", "manage-accounting-posting", "manage-accounting-transactions",
              "manage-accounting-QB-wizard-introduction", "manage-accounting-QB-wizard1",
              "manage-accounting-QB-wizard2", "manage-accounting-QB-wizard3",
              "manage-accounting-QB-wizard-confirmation", "manage-data-field-account", "manage-data-field-fund",
              "manage-accounting-reset-receipts", "manage-accounting-QB-configuration", "manage-accounting-reset-QB"})},
      {"settings", "other", "Edit 'Tools, Updates and Integration' section", roleAdministrator, 50, "",
       In(D, {"manage-recurringprofiles-process"})},
  };
}

}  // namespace

// The keys must match the zone field of the operations exactly, because LoadSecurityZones joins
// the two tables by that text. The numbers leave gaps in which further zones can be placed.
const std::vector<ZoneEntry>& DonationZones() {
  static const std::vector<ZoneEntry> zones = {
      {"donations", "Donations", 20}, {"recurring", "Recurring Profiles", 25}, {"settings", "Settings", 60}};
  return zones;
}

// Built once and shared by two readers: LoadSecurityZones registers it with the core, and
// RouteOperations searches it on navigation. A task changed here therefore changes both what the
// core is told and what a page asks for.
const std::vector<ZoneOperationEntry>& DonationZoneOperations() {
  static const std::vector<ZoneOperationEntry> ops = BuildOperations();
  return ops;
}

// Works zone by zone and, for each operation, sets the dependency and then the guarded routes on
// the object that Add returned. Nothing here checks for zones already present, so it counts on
// being run once per loading of the zones.
void Module::LoadSecurityZones() {
  const com::Variant zones = com::Get(com::Get(com::Variant(host::App()), "Security"), "Zones");
  for (const auto& zoneEntry : DonationZones()) {
    // Add takes the name before the key, the reverse of their order in ZoneEntry; the operations
    // below follow the same pattern.
    const com::Variant zone = com::Call(zones, "Add", zoneEntry.name, zoneEntry.key, zoneEntry.order);
    for (const auto& op : DonationZoneOperations()) {
      // An operation whose zone matches no entry is passed over in every round and is never
      // registered, without any error.
      if (op.zone != zoneEntry.key) continue;
      const com::Variant operations = com::Get(zone, "Operations");
      // An order of 0 means none was given, so the call is made without that argument and the
      // core's default applies. Where there is one, as with 10 for "settings/setup",
      // com::Missing() holds the place of the optional argument between role and order, so that
      // the order is not taken for it.
      const com::Variant operation =
          op.order != 0 ? com::Call(operations, "Add", op.name, op.key, op.defaultRole, com::Missing(), op.order)
                        : com::Call(operations, "Add", op.name, op.key, op.defaultRole);
      if (!op.dependency.empty()) {
        // For "donations/view" the slash is at index 9, giving "donations" and "view". The slash
        // must be there: without it find returns npos, npos + 1 wraps to 0, and both arguments
        // would be the whole text.
        const auto slash = op.dependency.find('/');
        com::Call(operation, "AddDependency", op.dependency.substr(0, slash), op.dependency.substr(slash + 1));
      }
      const com::Variant tasks = com::Get(operation, "Tasks");
      // Each task carries its own module name, so the routes of "sievra" are guarded under that
      // module although this one registers them.
      for (const auto& task : op.tasks) com::Call(tasks, "Add", task.module, task.route);
    }
  }
}

}  // namespace donations::module
