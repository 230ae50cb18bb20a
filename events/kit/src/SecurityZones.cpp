// The rights a module adds to the security registry (see kit/SecurityZones.h).
#include "kit/SecurityZones.h"

#include <string>

#include "com/late.h"
#include "modkit/HostLink.h"

namespace events::kit {

namespace {
// The late-bound calls below are handed owned strings, so each view is copied into one here.
std::string S(std::string_view v) { return std::string(v); }
}  // namespace

// Operations of one zone must stand next to each other: a zone is added whenever the key differs
// from the previous operation's. Keys a, a, b add two zones, while a, b, a would call Add for a
// twice.
void LoadZoneOperations(std::string_view module, std::span<const ZoneOperation> operations) {
  const com::Variant zones = com::Get(com::Get(modkit::App(), "Security"), "Zones");
  com::Variant zone;
  std::string_view zoneKey;
  for (const ZoneOperation& op : operations) {
    if (op.zoneKey != zoneKey) {
      zone = op.zoneOrder ? com::Call(zones, "Add", S(op.zoneName), S(op.zoneKey), op.zoneOrder)
                          : com::Call(zones, "Add", S(op.zoneName), S(op.zoneKey));
      zoneKey = op.zoneKey;
    }
    const com::Variant ops = com::Get(zone, "Operations");
    // An order of 0 means none is given and the argument is left out. Otherwise com::Missing()
    // fills the fourth place so that the order lands in the fifth.
    const com::Variant operation =
        op.order ? com::Call(ops, "Add", S(op.name), S(op.key), op.defaultRole, com::Missing(), op.order)
                 : com::Call(ops, "Add", S(op.name), S(op.key), op.defaultRole);
    for (std::string_view task : op.tasks) com::Call(com::Get(operation, "Tasks"), "Add", S(module), S(task));
    if (!op.dependency.empty()) {
      // Splits at the first slash: "events/edit" is passed as "events" and "edit".
      const std::size_t slash = op.dependency.find('/');
      com::Call(operation, "AddDependency", S(op.dependency.substr(0, slash)), S(op.dependency.substr(slash + 1)));
    }
  }
}

}  // namespace events::kit
