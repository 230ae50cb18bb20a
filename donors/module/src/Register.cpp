// The donors module's creatable classes: the user module, the donation statistics extension,
// the list cache and the donor pages' list.
#include "donorsmodule/Register.h"

#include "com/guid.h"
#include "com/registry.h"
#include "donorsmodule/DonationStats.h"
#include "donorsmodule/DonorFinder.h"
#include "donorsmodule/DonorListCache.h"
#include "donorsmodule/Module.h"
#include "quorvane/interfaces.h"

namespace donors::module {

void RegisterModuleClasses(com::ClassRegistry& registry) {
  quorvane::RegisterContractClass<Module>(registry, "DonorsModule.Module",
                                          com::MakeGuid("6E2A4C10-3B5D-4E7F-8A91-2C4D6E8F0A01"));
  registry.RegisterClass<DonationStats>("DonorsModule.DonationStats", com::MakeGuid("6E2A4C10-3B5D-4E7F-8A91-2C4D6E8F0A02"));
  registry.RegisterClass<DonorListCache>("DonorsModule.DonorListCache",
                                         com::MakeGuid("6E2A4C10-3B5D-4E7F-8A91-2C4D6E8F0A03"));
  registry.RegisterClass<DonorFinder>("DonorsModule.DonorFinder", com::MakeGuid("6E2A4C10-3B5D-4E7F-8A91-2C4D6E8F0A04"));
}

}  // namespace donors::module
