// The add-in's security zones (see integration/SecurityHandler.h).
#include "integration/SecurityHandler.h"

#include "com/late.h"

namespace events::integration {

namespace {

using kit::kRoleAdministrator;
using kit::kRoleUser;

// The edit page is "event-fulledit", the name the verbs navigate to; a task under any other
// name would guard no page, and the edit page would open for users without events/edit.
constexpr std::string_view kEditTasks[] = {"event-fulledit"};
constexpr std::string_view kSettingsTasks[] = {"manage-events-center",         "manage-eventcategories",
                                               "manage-eventstatuses",         "manage-eventlocations",
                                               "manage-eventcoordinators",     "manage-eventinvitationgroups",
                                               "manage-delete-events-center-data"};

constexpr EventsZoneOperation kOperations[] = {
    {"Events", "events", "Add and edit events", "edit", kRoleUser, "", kEditTasks},
    {"Events", "events", "Delete events", "delete", kRoleUser, "events/edit", {}},
    {"Settings", "settings", "Edit 'Events Settings' section", "events", kRoleAdministrator, "", kSettingsTasks},
};

}  // namespace

std::span<const EventsZoneOperation> EventsZoneOperations() { return kOperations; }

void SecurityHandler::EventHandler(com::Variant& Ev) {
  if (com::Get(Ev.Deref(), "Key").ToString() == "security-zones-load") LoadSecurityZones();
}

void SecurityHandler::LoadSecurityZones() { kit::LoadZoneOperations("events", kOperations); }

}  // namespace events::integration
