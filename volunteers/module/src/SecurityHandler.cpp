// The add-in's right (see addin/SecurityHandler.h).
#include "addin/SecurityHandler.h"

#include "com/late.h"

namespace volunteers::addin {

namespace {

constexpr std::int32_t kRoleAdministrator = 4;

// The single operation below names this whole array, so the eight tasks are registered together
// and a task left out here is not part of that operation.
constexpr std::string_view kSettingsTasks[] = {"manage-volunteer-center",   "manage-projects",
                                               "manage-job-managers",       "manage-volunteer-managers",
                                               "manage-skills",             "manage-skillcategories",
                                               "manage-customskills",       "manage-delete-volunteer-center-data"};

constexpr events::kit::ZoneOperation kOperations[] = {
    {"Settings", "settings", "Edit 'Volunteers Settings' section", "volunteer", kRoleAdministrator, "", kSettingsTasks},
};

}  // namespace

// Hands out the same table that AddZones registers, so a reader of it and the host see the same
// operations.
std::span<const events::kit::ZoneOperation> VolunteerZoneOperations() { return kOperations; }

// Events with another key are ignored.
void SecurityHandler::EventHandler(com::Variant& Ev) {
  if (com::Get(Ev.Deref(), "Key").ToString() == "security-zones-load") AddZones();
}

void SecurityHandler::AddZones() { events::kit::LoadZoneOperations("volunteer", kOperations); }

}  // namespace volunteers::addin
