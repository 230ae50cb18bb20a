// The donations module library: loaded by the host from its program folder, it registers the
// classes of the donations deliverable's libraries.
#include "com/registry.h"
#include "ledger/Register.h"
#include "payments/Register.h"

namespace {
void RegisterDonationClasses(com::ClassRegistry& registry) {
  donations::RegisterLedgerClasses(registry);
  donations::RegisterPaymentClasses(registry);
}
}  // namespace

BV_EXPORT_CLASSES(RegisterDonationClasses)
