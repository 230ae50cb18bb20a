// The donations module's security zones as data: the zones, their operations with default roles
// and orders, the operations each depends on and the routes each guards, in the order the module
// adds them to the core's registry when the security model loads its zones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace donations::module {

struct ZoneTask {
  std::string module;  // "donation" or "sievra"
  std::string route;
};

struct ZoneOperationEntry {
  std::string zone, key, name;
  std::int32_t defaultRole;
  std::int32_t order = 0;          // 0: not given
  std::string dependency;          // "zone/operation", or ""
  std::vector<ZoneTask> tasks;
};

struct ZoneEntry {
  std::string key, name;
  std::int32_t order;
};

const std::vector<ZoneEntry>& DonationZones();
const std::vector<ZoneOperationEntry>& DonationZoneOperations();

}  // namespace donations::module
