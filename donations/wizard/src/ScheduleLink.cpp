// The wizard's default pledge schedule routines. Until the schedule library is linked the
// flow reports that a payment on a pledge cannot be worked out yet.
#include "com/error.h"
#include "wizard/DonationWizard.h"

namespace donations {

WizardSchedule DefaultWizardSchedule() {
  auto missing = [](const com::Variant&) -> bool {
    com::Raise(1717, "DonationWizard", "Payments on pledges are not available in this version.");
  };
  return {missing, missing, [missing](const com::Variant& c) { missing(c); }};
}

}  // namespace donations
