// ProgIDs and class ids of the donor dialogs. The add-action, edit-action, follow-ups and
// record-mailing controllers are made only through the facade and are not listed.
#include "dialogs/Register.h"

#include "com/guid.h"
#include "dialogs/Controllers.h"
#include "dialogs/Dialogs.h"

namespace donors {

void RegisterDonorDialogClasses(com::ClassRegistry& r) {
  r.RegisterClass<Dialogs>("DonorsModule.Dialogs.1", com::MakeGuid("7E2A9C40-15D3-4B6E-8F0A-2C4D6E8F1001"));
  r.RegisterClass<GetDonorDialog>("DonorsModule.GetDonorDialog.1", com::MakeGuid("7E2A9C40-15D3-4B6E-8F0A-2C4D6E8F1002"));
  r.RegisterClass<AddDonorDialog>("DonorsModule.AddDonorDialog.1", com::MakeGuid("7E2A9C40-15D3-4B6E-8F0A-2C4D6E8F1003"));
  r.RegisterClass<ConvertEntityTypeDialog>("DonorsModule.ConvertEntityTypeDialog.1",
                                           com::MakeGuid("7E2A9C40-15D3-4B6E-8F0A-2C4D6E8F1004"));
  r.RegisterClass<DialogCustomizeHistory>("DonorsModule.DialogCustomizeHistory.1",
                                          com::MakeGuid("7E2A9C40-15D3-4B6E-8F0A-2C4D6E8F1005"));
  r.RegisterClass<TaskTypeDialog>("DonorsModule.TaskTypeDialog.1", com::MakeGuid("7E2A9C40-15D3-4B6E-8F0A-2C4D6E8F1006"));
  r.RegisterClass<GetMultiDialog>("DonorsModule.GetMultiDialog.1", com::MakeGuid("7E2A9C40-15D3-4B6E-8F0A-2C4D6E8F1007"));
  r.RegisterClass<DonorMapDialog>("DonorsModule.DonorMapDialog.1", com::MakeGuid("7E2A9C40-15D3-4B6E-8F0A-2C4D6E8F1008"));
  r.RegisterClass<SocialProfileDialog>("DonorsModule.SocialProfileDialog.1",
                                       com::MakeGuid("7E2A9C40-15D3-4B6E-8F0A-2C4D6E8F1009"));
  r.RegisterClass<SocialWriterDialog>("DonorsModule.SocialWriterDialog.1",
                                      com::MakeGuid("7E2A9C40-15D3-4B6E-8F0A-2C4D6E8F100A"));
  r.RegisterClass<DialogDonationColumns>("DonorsModule.DialogDonationColumns.1",
                                         com::MakeGuid("7E2A9C40-15D3-4B6E-8F0A-2C4D6E8F100B"));
}

}  // namespace donors
