// The records layer's creatable classes by ProgID: the gift manager, the gift record, its
// split and the two lists, and the search criteria.
#include "records/Register.h"

#include "com/guid.h"
#include "com/registry.h"
#include "records/DonationCriteria.h"
#include "records/DonationManage.h"

namespace donations {

void RegisterRecordClasses(com::ClassRegistry& registry) {
  registry.RegisterClass<DonationManage>("Donations.DonationManage.1", com::MakeGuid("6E21A4C0-3D5B-4E7A-8F10-2C9B5D000001"));
  registry.RegisterClass<Donation>("Donations.Donation.1", com::MakeGuid("6E21A4C0-3D5B-4E7A-8F10-2C9B5D000002"));
  registry.RegisterClass<DonationFund>("Donations.DonationFund.1", com::MakeGuid("6E21A4C0-3D5B-4E7A-8F10-2C9B5D000003"));
  registry.RegisterClass<DonationFunds>("Donations.DonationFunds.1", com::MakeGuid("6E21A4C0-3D5B-4E7A-8F10-2C9B5D000004"));
  registry.RegisterClass<Donations>("Donations.Donations.1", com::MakeGuid("6E21A4C0-3D5B-4E7A-8F10-2C9B5D000005"));
  registry.RegisterClass<DonationCriteria>("Donations.DonationCriteria.1", com::MakeGuid("6E21A4C0-3D5B-4E7A-8F10-2C9B5D000006"));
}

}  // namespace donations
