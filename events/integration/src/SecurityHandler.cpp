// The add-in's security zones (see integration/SecurityHandler.h).
#include "integration/SecurityHandler.h"

#include "com/late.h"
#include "modkit/HostLink.h"

namespace events::integration {

namespace {

constexpr std::int32_t kRoleUser = 2, kRoleAdministrator = 4;
constexpr std::string_view kModule = "events";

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

std::string S(std::string_view v) { return std::string(v); }

}  // namespace

std::span<const EventsZoneOperation> EventsZoneOperations() { return kOperations; }

void SecurityHandler::EventHandler(com::Variant& Ev) {
  if (com::Get(Ev.Deref(), "Key").ToString() == "security-zones-load") LoadSecurityZones();
}

void SecurityHandler::LoadSecurityZones() {
  const com::Variant zones = com::Get(com::Get(modkit::App(), "Security"), "Zones");
  com::Variant zone;
  std::string_view zoneKey;
  for (const EventsZoneOperation& op : kOperations) {
    if (op.zoneKey != zoneKey) {
      zone = com::Call(zones, "Add", S(op.zoneName), S(op.zoneKey));
      zoneKey = op.zoneKey;
    }
    const com::Variant operation = com::Call(com::Get(zone, "Operations"), "Add", S(op.name), S(op.key), op.defaultRole);
    for (std::string_view task : op.tasks) com::Call(com::Get(operation, "Tasks"), "Add", S(kModule), S(task));
    if (!op.dependency.empty()) {
      const std::size_t slash = op.dependency.find('/');
      com::Call(operation, "AddDependency", S(op.dependency.substr(0, slash)), S(op.dependency.substr(slash + 1)));
    }
  }
}

}  // namespace events::integration
