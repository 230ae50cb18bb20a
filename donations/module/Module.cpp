// The donations module library: loaded by the host from its program folder, it registers the
// classes of the donations deliverable's libraries (the user module among them), and gives the
// gift records the payments' card-number protection (the records only know its interface).
#include <memory>

#include "com/registry.h"
#if BV_DONATIONS_ACCOUNTING
#include "accounting/Register.h"
#endif
#include "dialogs/Register.h"
#include "donationsmodule/Register.h"
#include "ledger/Register.h"
#include "lists/Register.h"
#include "payments/CardProtection.h"
#include "payments/Register.h"
#include "records/CardProtection.h"
#include "records/Register.h"
#include "recurring/Register.h"
#include "wizard/Register.h"

namespace {

class PaymentsCardProtection final : public donations::CardProtection {
 public:
  std::string Protect(const std::string& number) override { return donations::cards::Protect(number); }
  std::string Reveal(const std::string& stored) override { return donations::cards::Reveal(stored); }
};

void RegisterDonationClasses(com::ClassRegistry& registry) {
  donations::RegisterLedgerClasses(registry);
  donations::RegisterPaymentClasses(registry);
  donations::RegisterRecordClasses(registry);
  donations::RegisterRecurringClasses(registry);
  donations::RegisterDialogClasses(registry);
  donations::RegisterListClasses(registry);
  donations::RegisterWizardClasses(registry);
#if BV_DONATIONS_ACCOUNTING
  donations::accounting::RegisterAccountingClasses(registry);
#endif
  donations::module::RegisterModuleClasses(registry);
  donations::SetCardProtection(std::make_shared<PaymentsCardProtection>());
}

}  // namespace

BV_EXPORT_CLASSES(RegisterDonationClasses)
