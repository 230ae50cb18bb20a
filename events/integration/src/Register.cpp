// The add-in's classes in the class registry (see integration/Register.h).
#include "integration/Register.h"

#include "com/guid.h"
#include "integration/Events.h"
#include "integration/Handler.h"
#include "integration/Workflow.h"
#include "workflow/EventsDialogs.h"

namespace events::integration {

// Each class is tied to a name, by which late-bound callers can ask for it, and to a GUID. Both
// are its outward identity: they must be unique, and changing either cuts off whoever uses the old
// one.
void RegisterEventsAddinClasses(com::ClassRegistry& registry) {
  registry.RegisterClass<Events>("BVEvents.Events", com::MakeGuid("3C8E5A41-7D2B-4E90-B1F6-52A9D0C4E701"));
  registry.RegisterClass<Handler>("BVEvents.Handler", com::MakeGuid("3C8E5A41-7D2B-4E90-B1F6-52A9D0C4E702"));
  registry.RegisterClass<Workflow>("BVEvents.Workflow", com::MakeGuid("3C8E5A41-7D2B-4E90-B1F6-52A9D0C4E703"));
  // This class comes from the workflow namespace but is registered under the same BVEvents prefix.
  registry.RegisterClass<workflow::HandleEventsStateDialog>("BVEvents.HandleEventsStateDialog",
                                                           com::MakeGuid("3C8E5A41-7D2B-4E90-B1F6-52A9D0C4E704"));
}

}  // namespace events::integration
