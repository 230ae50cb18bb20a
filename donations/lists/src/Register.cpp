// The donation lists' creatable classes by ProgID: the lists, the list cache the gift manager
// hands out, the donation list page's find, the widgets' figures, and the smart-list row
// handler the module's event dispatch keeps.
#include "lists/Register.h"

#include "com/guid.h"
#include "com/registry.h"
#include "lists/Campaigns.h"
#include "lists/DonationFigures.h"
#include "lists/DonationListCache.h"
#include "lists/DonationLists.h"
#include "lists/GiftFind.h"
#include "lists/SmartListView.h"

namespace donations {

void RegisterListClasses(com::ClassRegistry& registry) {
  registry.RegisterClass<DonationLists>("Donations.DonationLists.1", com::MakeGuid("7A3C5E10-2B4D-4F6A-9C81-5D0A1B2C3001"));
  registry.RegisterClass<DonationListCache>("Donations.DonationListCache.1",
                                            com::MakeGuid("7A3C5E10-2B4D-4F6A-9C81-5D0A1B2C3002"));
  registry.RegisterClass<GiftFind>("Donations.GiftFind.1", com::MakeGuid("7A3C5E10-2B4D-4F6A-9C81-5D0A1B2C3006"));
  registry.RegisterClass<DonationFigures>("Donations.DonationFigures.1", com::MakeGuid("7A3C5E10-2B4D-4F6A-9C81-5D0A1B2C3004"));
  registry.RegisterClass<Campaigns>("Donations.Campaigns.1", com::MakeGuid("7A3C5E10-2B4D-4F6A-9C81-5D0A1B2C3005"));
  registry.RegisterClass<SmartListView>("Donations.SmartListView.1", com::MakeGuid("7A3C5E10-2B4D-4F6A-9C81-5D0A1B2C3003"));
}

}  // namespace donations
