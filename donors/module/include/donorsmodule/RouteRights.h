// The module's security zones as data (zones, operations with their default roles, the routes
// each operation guards and the operations it depends on), and the rights a route of the donors
// module needs: the operations whose tasks name it, or, for write and administration pages that
// no task names, the operation that guards their area.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace donors::module {

struct ZoneTask {
  std::string module;  // "" the donors module's own name
  std::string route;
};

struct ZoneOperationEntry {
  std::string zone, key, name;
  std::int32_t defaultRole;
  bool readOnly = false;
  std::int32_t order = 0;  // 0: not given
  std::vector<ZoneTask> tasks;
  std::vector<std::string> dependencies;  // "zone/operation", in order
  bool tasksAfterDependencies = false;
};

struct ZoneEntry {
  std::string key, name;
  std::int32_t order;
};

const std::vector<ZoneEntry>& DonorZones();
const std::vector<ZoneOperationEntry>& DonorZoneOperations();

// The operations any of which lets the user open the donors module's page `route` (without its
// slash); empty when the page needs no right.
std::vector<std::string> RouteOperations(std::string_view route);

}  // namespace donors::module
