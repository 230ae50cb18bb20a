// The add-in's creatable classes under the ProgIDs its definition names: BVEvents.Events (the
// services object), BVEvents.Handler (the host-event entry), BVEvents.Workflow and the state dialog
// BVEvents.HandleEventsStateDialog, which pages create by name.
#pragma once

#include "com/registry.h"

namespace events::integration {

void RegisterEventsAddinClasses(com::ClassRegistry& registry);

}  // namespace events::integration
