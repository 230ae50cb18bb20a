// The add-in's creatable classes under the ProgIDs its definition names: BVVolunteers.Volunteers
// (the services object), BVVolunteers.Handler (the host-event entry) and BVVolunteers.Workflow.
#pragma once

#include "com/registry.h"

namespace volunteers::addin {

void RegisterVolunteersAddinClasses(com::ClassRegistry& registry);

}  // namespace volunteers::addin
