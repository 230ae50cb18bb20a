// The add-in's classes in the class registry (see addin/Register.h).
#include "addin/Register.h"

#include "addin/Handler.h"
#include "addin/Volunteers.h"
#include "addin/Workflow.h"
#include "com/guid.h"

namespace volunteers::addin {

// Ties each class to the name and the class id by which COM clients create it. Both are a contract
// with those clients: changing either breaks existing callers, and a further class needs an id of
// its own.
void RegisterVolunteersAddinClasses(com::ClassRegistry& registry) {
  registry.RegisterClass<Volunteers>("BVVolunteers.Volunteers", com::MakeGuid("6B1D2F70-4A3C-4E8B-9C15-7E20A5D3B801"));
  registry.RegisterClass<Handler>("BVVolunteers.Handler", com::MakeGuid("6B1D2F70-4A3C-4E8B-9C15-7E20A5D3B802"));
  registry.RegisterClass<Workflow>("BVVolunteers.Workflow", com::MakeGuid("6B1D2F70-4A3C-4E8B-9C15-7E20A5D3B803"));
  registry.RegisterClass<PageVerbs>("BVVolunteers.PageVerbs", com::MakeGuid("6B1D2F70-4A3C-4E8B-9C15-7E20A5D3B804"));
}

}  // namespace volunteers::addin
