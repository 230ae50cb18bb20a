// The payments library's creatable classes: payments and their list, soft credits, payment
// types, honorariums and the attribute manager.
#include "payments/Register.h"

#include "com/guid.h"
#include "com/registry.h"
#include "payments/Attributes.h"
#include "payments/Payment.h"
#include "payments/PaymentCredit.h"

namespace donations {

void RegisterPaymentClasses(com::ClassRegistry& r) {
  r.RegisterClass<Payment>("Donations.Payment.1", com::MakeGuid("6D2A0C40-7E1B-4C5D-9A31-2B4E8F0A1E01"));
  r.RegisterClass<Payments>("Donations.Payments.1", com::MakeGuid("6D2A0C40-7E1B-4C5D-9A31-2B4E8F0A1E02"));
  r.RegisterClass<PaymentCredit>("Donations.PaymentCredit.1", com::MakeGuid("6D2A0C40-7E1B-4C5D-9A31-2B4E8F0A1E03"));
  r.RegisterClass<PaymentCredits>("Donations.PaymentCredits.1", com::MakeGuid("6D2A0C40-7E1B-4C5D-9A31-2B4E8F0A1E04"));
  r.RegisterClass<PaymentType>("Donations.PaymentType.1", com::MakeGuid("6D2A0C40-7E1B-4C5D-9A31-2B4E8F0A1E05"));
  r.RegisterClass<PaymentTypes>("Donations.PaymentTypes.1", com::MakeGuid("6D2A0C40-7E1B-4C5D-9A31-2B4E8F0A1E06"));
  r.RegisterClass<Honorarium>("Donations.Honorarium.1", com::MakeGuid("6D2A0C40-7E1B-4C5D-9A31-2B4E8F0A1E07"));
  r.RegisterClass<Honorariums>("Donations.Honorariums.1", com::MakeGuid("6D2A0C40-7E1B-4C5D-9A31-2B4E8F0A1E08"));
  r.RegisterClass<AttributeManage>("Donations.AttributeManage.1", com::MakeGuid("6D2A0C40-7E1B-4C5D-9A31-2B4E8F0A1E09"));
}

}  // namespace donations
