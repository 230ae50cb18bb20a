// The recurring profiles' creatable classes: the profile, its list and its search class (made
// by the gift manager by ProgID), and the four profile dialog controllers.
#include "recurring/Register.h"

#include "com/guid.h"
#include "com/registry.h"
#include "recurring/RecurringDialogs.h"
#include "recurring/RecurringProfile.h"

namespace donations {

void RegisterRecurringClasses(com::ClassRegistry& r) {
  r.RegisterClass<RecurringProfile>("Donations.RecurringProfile.1", com::MakeGuid("626D82BF-7F96-47B7-AE34-75A3F00402C5"));
  r.RegisterClass<RecurringProfiles>("Donations.RecurringProfiles.1", com::MakeGuid("E9E78025-CB89-4C8A-A2ED-72D238A94647"));
  r.RegisterClass<RecurringCriteria>("Donations.RecurringCriteria.1", com::MakeGuid("2B25BA45-CDF4-441C-B737-23364290E8BA"));
  r.RegisterClass<DialogEditRecurring>("Donations.DialogEditRecurring.1", com::MakeGuid("F2C9E36E-1449-4D76-85D4-F6DC7B026A4A"));
  r.RegisterClass<DialogSelectRecurring>("Donations.DialogSelectRecurring.1",
                                         com::MakeGuid("1A82F6DE-DF42-4691-8956-84C7D4556D5E"));
  r.RegisterClass<DialogDeleteRecurring>("Donations.DialogDeleteRecurring.1",
                                         com::MakeGuid("E335EBFD-E576-443A-8112-8CF30E0BFB6C"));
  r.RegisterClass<DialogCustRecurringDtl>("Donations.DialogCustRecurringDtl.1",
                                          com::MakeGuid("7575C0BE-6BF0-4B7F-8619-67AFEF6100EE"));
}

}  // namespace donations
