// The security handler object: on "security-zones-load" the add-in's one right, "Edit
// 'Volunteers Settings' section" (settings/volunteer, administrators), in the shared zone
// "settings", guarding the eight settings pages (the kit's registration, kit/AddinAnswers.h).
#pragma once

#include <span>

#include "addin/Handler.h"
#include "kit/AddinAnswers.h"

namespace volunteers::addin {

std::span<const events::kit::ZoneOperation> VolunteerZoneOperations();

class SecurityHandler : public HandlerObject {
 public:
  void EventHandler(com::Variant& Ev) override;

 private:
  void AddZones();
};

}  // namespace volunteers::addin
