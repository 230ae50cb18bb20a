// The add-in's creatable classes under the ProgIDs its definition names: BVVolunteers.Volunteers
// (the services object), BVVolunteers.Handler (the host-event entry), BVVolunteers.Workflow and
// BVVolunteers.PageVerbs (the pages' own changes).
#pragma once

#include "com/registry.h"

namespace volunteers::addin {

void RegisterVolunteersAddinClasses(com::ClassRegistry& registry);

}  // namespace volunteers::addin
