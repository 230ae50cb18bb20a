// The entity layer's creatable classes by ProgID: the donor manager, the search criteria and
// the donors collection. The donors module library registers them when the host loads it; the
// user module itself, its services object and the donor record's own registration come with
// the module's other subsystems.
#include "donors/Register.h"

#include "com/guid.h"
#include "com/registry.h"
#include "donors/DonorCriteria.h"
#include "donors/DonorManage.h"
#include "donors/Donors.h"
#include "donors/SmartEntry.h"
#include "donors/SmartEntryDialogs.h"

namespace donors {

void RegisterDonorClasses(com::ClassRegistry& registry) {
  registry.RegisterClass<DonorManage>("Donors.DonorManage.1", com::MakeGuid("3B7C2E10-6A4D-4F8B-9C21-5D0E7A1B2C01"));
  registry.RegisterClass<DonorCriteria>("Donors.DonorCriteria.1", com::MakeGuid("3B7C2E10-6A4D-4F8B-9C21-5D0E7A1B2C02"));
  registry.RegisterClass<Donors>("Donors.Donors.1", com::MakeGuid("3B7C2E10-6A4D-4F8B-9C21-5D0E7A1B2C03"));
  registry.RegisterClass<SmartEntrySaveManage>("Donors.SmartEntrySaveManage.1",
                                               com::MakeGuid("3B7C2E10-6A4D-4F8B-9C21-5D0E7A1B2C04"));
  // The SmartEntry dialogs, for the donors module's dialog factory to make by key.
  registry.RegisterClass<SavedSmartEntryDialog>("Donors.SavedSmartEntryDialog.1",
                                                com::MakeGuid("3B7C2E10-6A4D-4F8B-9C21-5D0E7A1B2C05"));
  registry.RegisterClass<SaveSmartEntryDialog>("Donors.SaveSmartEntryDialog.1",
                                               com::MakeGuid("3B7C2E10-6A4D-4F8B-9C21-5D0E7A1B2C06"));
  registry.RegisterClass<LeaveSmartEntryDialog>("Donors.LeaveSmartEntryDialog.1",
                                                com::MakeGuid("3B7C2E10-6A4D-4F8B-9C21-5D0E7A1B2C07"));
}

}  // namespace donors
