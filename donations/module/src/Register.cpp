// The donations module's own creatable classes: the user module, its services object and the
// workflow verbs.
#include "donationsmodule/Register.h"

#include "com/guid.h"
#include "donationsmodule/DonationServices.h"
#include "donationsmodule/Module.h"
#include "quorvane/interfaces.h"

namespace donations::module {

// Each class needs its own GUID and ProgID. The "Donations.*" managers and the list view are
// created by ProgID but not registered here, so they depend on another registration.
void RegisterModuleClasses(com::ClassRegistry& registry) {
  // The module class goes through the contract helper, while the other three are registered
  // directly.
  quorvane::RegisterContractClass<Module>(registry, "DonationsModule.Module.1",
                                          com::MakeGuid("7B3E5D20-4C6A-4F81-9B02-3D5E7F9A1B01"));
  registry.RegisterClass<DonationServices>("DonationsModule.DonationServices.1",
                                           com::MakeGuid("7B3E5D20-4C6A-4F81-9B02-3D5E7F9A1B02"));
  registry.RegisterClass<Workflow>("DonationsModule.Workflow.1", com::MakeGuid("7B3E5D20-4C6A-4F81-9B02-3D5E7F9A1B03"));
  registry.RegisterClass<WorkflowDonation>("DonationsModule.WorkflowDonation.1",
                                           com::MakeGuid("7B3E5D20-4C6A-4F81-9B02-3D5E7F9A1B04"));
}

}  // namespace donations::module
