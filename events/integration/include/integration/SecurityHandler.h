// The security handler object: on "security-zones-load" it adds the add-in's rights to the
// core's zones — the zone "events" with the rights to add and edit events (events/edit) and to
// delete them (events/delete, which needs events/edit), and the right "events" of the shared
// zone "settings" (settings/events), which guards the events settings pages.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "integration/Handler.h"
#include "kit/SecurityZones.h"

namespace events::integration {

using EventsZoneOperation = kit::ZoneOperation;

// The operations in the order they are added.
std::span<const EventsZoneOperation> EventsZoneOperations();

class SecurityHandler : public HandlerObject {
 public:
  void EventHandler(com::Variant& Ev) override;

 private:
  void LoadSecurityZones();
};

}  // namespace events::integration
