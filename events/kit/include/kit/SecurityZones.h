// The rights a module adds to the core's security registry on "security-zones-load": a table of
// operations, each in its zone (the zone added, or taken when it exists already), with the
// pages of the module it guards and the right it needs first. Orders of 0 are not passed, so
// the registry places the zone or operation itself.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace events::kit {

struct ZoneOperation {
  std::string_view zoneName, zoneKey;
  std::string_view name, key;
  std::int32_t defaultRole;                 // 2 user, 4 administrator
  std::string_view dependency;              // "zone/operation" or empty
  std::span<const std::string_view> tasks;  // the module's pages the right guards
  std::int32_t zoneOrder = 0, order = 0;
};

inline constexpr std::int32_t kRoleUser = 2, kRoleAdministrator = 4;

// Adds `operations` in order to App.Security.Zones, their tasks named for `module`.
void LoadZoneOperations(std::string_view module, std::span<const ZoneOperation> operations);

}  // namespace events::kit
