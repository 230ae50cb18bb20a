// The grants module's creatable classes: the user module, its services object, the workflow and
// the donor's grant figures (the donors module attaches them to every donor as "GrantStats").
#include "grantsmodule/Register.h"

#include "com/guid.h"
#include "grantsdata/DonorGrantStats.h"
#include "grantsmodule/Module.h"
#include "grantsmodule/Services.h"
#include "grantsmodule/Workflow.h"
#include "quorvane/interfaces.h"

namespace grants::module {

void RegisterModuleClasses(com::ClassRegistry& registry) {
  quorvane::RegisterContractClass<Module>(registry, "GrantsModule.Module.1",
                                          com::MakeGuid("5C2A9E41-7D3B-4F60-8A15-2B9C4E6D3A01"));
  registry.RegisterClass<Services>("GrantsModule.Services.1", com::MakeGuid("5C2A9E41-7D3B-4F60-8A15-2B9C4E6D3A02"));
  registry.RegisterClass<Workflow>("GrantsModule.Workflow.1", com::MakeGuid("5C2A9E41-7D3B-4F60-8A15-2B9C4E6D3A03"));
  registry.RegisterClass<DonorGrantStats>("GrantsModule.DonorGrantStats.1",
                                          com::MakeGuid("5C2A9E41-7D3B-4F60-8A15-2B9C4E6D3A04"));
}

}  // namespace grants::module
