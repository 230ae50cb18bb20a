// The records layer's own calls into the host (see Host.h).
#include "Host.h"

#include "com/error.h"
#include "com/late.h"
#include "procedures/clock.h"

namespace donations::host {

// Thin late-bound lookups into the application's modules, where each call fetches its object
// afresh and errors pass to the caller, except that a mailing manager that cannot be created is
// traced and skipped.
com::Variant Modules() { return com::Get(App(), "Modules"); }

void ReportManageError(std::string_view member, const com::ComError& error) {
  ErrorUnexpected("DonationManage:" + std::string(member) + ":" + error.description());
}

com::Variant Accounting() { return com::Get(Module("Donation"), "Accounting"); }
com::Variant DonorManage() { return com::Get(Module("Donor"), "DonorManage"); }
com::Variant MailingManage() { return com::Get(Module("Donor"), "MailingManage"); }
void RefreshDonorTotals(std::int32_t donorId) {
  if (donorId != 0) com::Call(DonorManage(), "UpdateDonorAggregates", donorId, false);  // the groups stay
}
void RemoveFromMailingList(std::int32_t paymentId, std::int32_t list) {
  com::Variant mailing;
  try {
    mailing = MailingManage();
  } catch (const com::ComError& e) {
    // Only error 429, the object that cannot be created, is absorbed; other errors go on to the
    // caller.
    if (e.number() != 429) throw;
    com::Call(com::Get(App(), "Shell"), "Trace", std::string("DONATIONS"),
              "The payment " + std::to_string(paymentId) + " was not taken off mailing list " + std::to_string(list) +
                  ": " + e.description());
    return;
  }
  // This call stands outside the try block, so a failure of the removal itself, even a 429,
  // reaches the caller.
  com::Call(mailing, "RemoveFromMailingList", paymentId, list);
}

com::Variant History() { return com::Get(Module("Provider"), "History"); }
com::Date Now() { return com::Date{benivo::clock::Now()}; }

}  // namespace donations::host
