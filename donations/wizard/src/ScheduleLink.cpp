// The wizard's default pledge schedule routines: the schedule library's, each given the open
// dialog's clipboard.
#include "schedule/PledgeSchedule.h"
#include "wizard/DonationWizard.h"

namespace donations {

WizardSchedule DefaultWizardSchedule() {
  return {&schedule::IsFinalPayment, &schedule::OverpaymentExceedsFinal, &schedule::SavePledgePayment};
}

}  // namespace donations
