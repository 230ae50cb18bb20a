// Registers the gift wizard under the ProgID the gift manager creates it by.
#include "wizard/Register.h"

#include "com/guid.h"
#include "com/registry.h"
#include "wizard/DonationWizard.h"

namespace donations {

void RegisterWizardClasses(com::ClassRegistry& registry) {
  registry.RegisterClass<DonationWizard>("Donations.DonationWizard.1", com::MakeGuid("7A3C1E52-9B04-4D6F-8E21-5C0D3B9F1101"));
}

}  // namespace donations
