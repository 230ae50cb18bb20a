// The payments library's creatable classes: payments and their list, soft credits, payment
// types, honorariums and the attribute manager.
#include "payments/Register.h"

#include "com/guid.h"
#include "com/registry.h"
#include "payments/Attributes.h"
#include "payments/Payment.h"
#include "payments/PaymentCredit.h"
#include "payments/PaymentDialogs.h"

namespace donations {

// Ties each class to the two identities a COM client can create it by, its ProgID and its class
// id. Both are stored or written out by callers, so changing either breaks those that use the old
// one, while the C++ class can be renamed freely. Each pair must stay unique within the list.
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
  // The class ids differ only in their last two digits, which count in hexadecimal: 09 above is
  // followed by 0A here, and 0F further down by 10. The last entry, 11, is therefore the
  // seventeenth class, and the next number unused in this list is 12.
  r.RegisterClass<DialogEditPaymentCredit>("Donations.DialogEditPaymentCredit.1", com::MakeGuid("6D2A0C40-7E1B-4C5D-9A31-2B4E8F0A1E0A"));
  r.RegisterClass<DialogConfirmPayCredit>("Donations.DialogConfirmPayCredit.1", com::MakeGuid("6D2A0C40-7E1B-4C5D-9A31-2B4E8F0A1E0B"));
  r.RegisterClass<DialogEditPaymentFunds>("Donations.DialogEditPaymentFunds.1", com::MakeGuid("6D2A0C40-7E1B-4C5D-9A31-2B4E8F0A1E0C"));
  r.RegisterClass<DialogEditMatch>("Donations.DialogEditMatch.1", com::MakeGuid("6D2A0C40-7E1B-4C5D-9A31-2B4E8F0A1E0D"));
  r.RegisterClass<DialogDeleteMatch>("Donations.DialogDeleteMatch.1", com::MakeGuid("6D2A0C40-7E1B-4C5D-9A31-2B4E8F0A1E0E"));
  r.RegisterClass<DialogEditPaymentType>("Donations.DialogEditPaymentType.1", com::MakeGuid("6D2A0C40-7E1B-4C5D-9A31-2B4E8F0A1E0F"));
  r.RegisterClass<DialogEditHonorarium>("Donations.DialogEditHonorarium.1", com::MakeGuid("6D2A0C40-7E1B-4C5D-9A31-2B4E8F0A1E10"));
  // The type given to RegisterClass decides which class is made, and the string beside it is not
  // checked against it by the compiler, so a copied line needs its type, name and id all changed.
  r.RegisterClass<DialogEditCampaign>("Donations.DialogEditCampaign.1", com::MakeGuid("6D2A0C40-7E1B-4C5D-9A31-2B4E8F0A1E11"));
  // DialogSelectHonorList is made only through the module's dialog factory.
}

}  // namespace donations
