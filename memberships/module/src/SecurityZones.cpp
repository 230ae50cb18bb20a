// The module's rights in the security registry (see mshipsmodule/MshipsModule.h).
#include "kit/SecurityZones.h"
#include "mshipsmodule/MshipsModule.h"

namespace memberships {

namespace {

using events::kit::kRoleAdministrator;
using events::kit::kRoleUser;

// Task names are the module's route paths without the leading slash, so "membership-fulledit"
// belongs to "/membership-fulledit". A renamed route needs the same change here.
constexpr std::string_view kEditTasks[] = {"membership-fulledit", "manage-memberships-process"};
constexpr std::string_view kCustomizeTasks[] = {"manage-data-field-membershipstatus", "manage-data-field-membershipprogram",
                                                "manage-data-field-membershiplevel", "manage-data-field-membershipbenefit"};
// This task is also in kEditTasks, so it is listed under two operations, one for users and one for
// administrators.
constexpr std::string_view kOtherTasks[] = {"manage-memberships-process"};

// The delete row refers to "memberships/edit", which is the zone key and operation key of the row
// above joined by a slash; changing either key there means changing this text too.
constexpr events::kit::ZoneOperation kOperations[] = {
    {"Memberships", "memberships", "Add and edit memberships", "edit", kRoleUser, "", kEditTasks, 16},
    {"Memberships", "memberships", "Delete memberships", "delete", kRoleUser, "memberships/edit", {}, 16},
    {"Memberships", "memberships", "View History", "viewhistory", kRoleUser, "", {}, 16},
    {"Settings", "settings", "Edit 'Fields, Lists and More' section", "customize", kRoleAdministrator, "", kCustomizeTasks,
     60, 20},
    {"Settings", "settings", "Edit 'Tools, Updates and Integration' section", "other", kRoleAdministrator, "", kOtherTasks,
     60, 50},
};

}  // namespace

// Run when the host raises "security-zones-load".
void LoadSecurityZones() { events::kit::LoadZoneOperations("memberships", kOperations); }

}  // namespace memberships
