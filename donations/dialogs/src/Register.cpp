// The donations dialogs' creatable classes: the module's dialog facade and this folder's
// controllers (the facade also makes them by key).
#include "dialogs/Register.h"

#include "com/guid.h"
#include "com/registry.h"
#include "dialogs/Dialogs.h"
#include "dialogs/DonationDialogs.h"

namespace donations {

// Enters the facade and the seven controllers of this folder in the class registry, each under its
// own ProgID and class id. Each pair is a contract with callers that create the class from
// outside, so an existing id must not change or be used twice. Registering a controller here gives
// it no dialog key: NewDialog finds only what has a row in its own table, so a new dialog usually
// needs both entries.
void RegisterDialogClasses(com::ClassRegistry& r) {
  r.RegisterClass<Dialogs>("Donations.Dialogs.1", com::MakeGuid("ED8A5D58-D8B7-4466-8BBC-FEAB4005D808"));
  r.RegisterClass<DialogReceiptMailing>("Donations.DialogReceiptMailing.1", com::MakeGuid("7CDB0918-AA4B-45A3-AC4F-9273AEDB2236"));
  r.RegisterClass<DialogClearReceipt>("Donations.DialogClearReceipt.1", com::MakeGuid("12F626A8-1C53-469E-B4D2-F3FE6DBC4C4E"));
  r.RegisterClass<DialogDonorGiftsMailing>("Donations.DialogDonorGiftsMailing.1", com::MakeGuid("6295D5DE-DDD8-4AC1-AA27-C30F0FBF7377"));
  r.RegisterClass<DialogChangeReceipt>("Donations.DialogChangeReceipt.1", com::MakeGuid("ECDFEB72-C055-46F8-8508-76B0D7CF4FD3"));
  r.RegisterClass<DialogTransferDonation>("Donations.DialogTransferDonation.1", com::MakeGuid("6A1A595B-368C-4CD7-A388-5929CC94B438"));
  r.RegisterClass<DialogFGEditTransaction>("Donations.DialogFGEditTransaction.1", com::MakeGuid("8F3B61A2-C618-4763-8000-97755DF3FBF9"));
  r.RegisterClass<DialogCustDonationDtl>("Donations.DialogCustDonationDtl.1", com::MakeGuid("468E7916-D88F-4019-87A5-6586D1AE7E77"));
}

}  // namespace donations
