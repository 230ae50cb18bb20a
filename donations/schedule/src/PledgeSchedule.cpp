// The pledge schedule routines (see PledgeSchedule.h).
#include "schedule/PledgeSchedule.h"

#include "com/error.h"

namespace donations::schedule {

namespace {
// Raises by throwing and so never returns; [[noreturn]] is what lets the bool routines below end
// in this call without a return statement.
[[noreturn]] void NotYet(const char* member) { com::Raise(1717, member, "Not available yet."); }
}  // namespace

bool IsFinalPayment(const com::Variant&) { NotYet("DonationWizard.IsFinalPayment"); }
bool OverpaymentExceedsFinal(const com::Variant&) { NotYet("DonationWizard.OverpaymentExceedsFinal"); }
void AddBalancePayment(const com::Variant&) { NotYet("DonationWizard.AddBalancePayment"); }
void AdjustLastPayment(const com::Variant&, com::Currency&, bool& succeeded) {
  // Must come before the raise, as nothing after it runs: a caller that catches the error then
  // reads false, with its amount unchanged.
  succeeded = false;
  NotYet("DonationWizard.AdjustLastPayment");
}
void ApplyPledgePaymentChoice(const com::Variant&) { NotYet("DonationWizard.ApplyPledgePaymentChoice"); }
void SavePledgePayment(const com::Variant&) { NotYet("DonationWizard.SavePledgePayment"); }

}  // namespace donations::schedule
