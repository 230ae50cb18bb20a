// The ProgIDs of the mailing-list classes (see Register.h).
#include "mailinglists/Register.h"

#include "barcode/IntelligentMailEncoder.h"
#include "com/guid.h"
#include "mailinglists/EmailService.h"
#include "mailinglists/FieldItems.h"
#include "mailinglists/MailingDialogs.h"
#include "mailinglists/MailingListDialogs.h"
#include "mailinglists/MailingLists.h"
#include "mailinglists/MailingUtils.h"

namespace donors::mailinglists {

// Ties each ProgID to a class identifier and a way to make the object. RegisterClass names just
// the type, while Register takes a factory, used here where the constructor needs an argument.
// Other classes come in through RegisterMailingDialogs and the barcode registration.
void RegisterMailingListClasses(com::ClassRegistry& registry) {
  registry.RegisterClass<ListManage>("Donors.ListManage.1", com::MakeGuid("9B4D2E61-5C3A-4F18-A7E2-6D1C0B8F4A01"));
  registry.RegisterClass<MailingList>("Donors.MailingList.1", com::MakeGuid("9B4D2E61-5C3A-4F18-A7E2-6D1C0B8F4A02"));
  registry.RegisterClass<MailingLists>("Donors.MailingLists.1", com::MakeGuid("9B4D2E61-5C3A-4F18-A7E2-6D1C0B8F4A03"));
  registry.RegisterClass<EmailServiceManage>("Donors.EmailServiceManage.1",
                                             com::MakeGuid("9B4D2E61-5C3A-4F18-A7E2-6D1C0B8F4A04"));
  registry.RegisterClass<ConstantContactManage>("Donors.ConstantContactManage.1",
                                                com::MakeGuid("9B4D2E61-5C3A-4F18-A7E2-6D1C0B8F4A05"));
  // The dialog controllers, which the module's dialog facade makes by these names.
  registry.RegisterClass<EditMailingListDialog>("Donors.EditMailingListDialog.1",
                                                com::MakeGuid("9B4D2E61-5C3A-4F18-A7E2-6D1C0B8F4A07"));
  // One class serves two ProgIDs: the factory passes false here and true for SelectListsDialog, so
  // the two must not be swapped.
  registry.Register("Donors.SelectListDialog.1", com::MakeGuid("9B4D2E61-5C3A-4F18-A7E2-6D1C0B8F4A08"), [] {
    // The new ComPtr takes its own reference before the temporary from MakeObject lets go at the
    // end of the statement, so the dialog survives the return. The cast through IDispatch settles
    // which base the IUnknown pointer comes from.
    return com::ComPtr<com::IUnknown>(static_cast<com::IDispatch*>(com::MakeObject<SelectListDialog>(false).get()));
  });
  registry.Register("Donors.SelectListsDialog.1", com::MakeGuid("9B4D2E61-5C3A-4F18-A7E2-6D1C0B8F4A09"), [] {
    return com::ComPtr<com::IUnknown>(static_cast<com::IDispatch*>(com::MakeObject<SelectListDialog>(true).get()));
  });
  // The same pattern again: EditFieldItemDialog is made with false under this name and with true
  // as EditLetterCategoryDialog.
  registry.Register("Donors.EditFieldItemDialog.1", com::MakeGuid("9B4D2E61-5C3A-4F18-A7E2-6D1C0B8F4A0B"), [] {
    return com::ComPtr<com::IUnknown>(static_cast<com::IDispatch*>(com::MakeObject<EditFieldItemDialog>(false).get()));
  });
  registry.Register("Donors.EditLetterCategoryDialog.1", com::MakeGuid("9B4D2E61-5C3A-4F18-A7E2-6D1C0B8F4A0C"), [] {
    return com::ComPtr<com::IUnknown>(static_cast<com::IDispatch*>(com::MakeObject<EditFieldItemDialog>(true).get()));
  });
  registry.RegisterClass<cFieldItem>("Donors.cFieldItem.1", com::MakeGuid("9B4D2E61-5C3A-4F18-A7E2-6D1C0B8F4A0D"));
  registry.RegisterClass<cFieldItems>("Donors.cFieldItems.1", com::MakeGuid("9B4D2E61-5C3A-4F18-A7E2-6D1C0B8F4A0E"));
  registry.RegisterClass<MailingConversionDialog>("Donors.MailingConversionDialog.1",
                                                  com::MakeGuid("9B4D2E61-5C3A-4F18-A7E2-6D1C0B8F4A0A"));
  RegisterMailingDialogs(registry);
  registry.RegisterClass<MailingUtils>("Donors.MailingUtils.1", com::MakeGuid("9B4D2E61-5C3A-4F18-A7E2-6D1C0B8F4A0F"));
  // The Intelligent Mail encoder the barcodes are made with, by its class identifier.
  if (!registry.IsRegistered("{5FF50C48-151F-4913-A052-EEF44DCF4D53}")) barcode::RegisterBarcodeClasses(registry);
  // The identifiers differ in their last byte and do not follow the order of the lines. This one
  // ends in 06, and 01 to 0F are all taken in this function, so a new class needs a value outside
  // that run.
  registry.RegisterClass<MailChimpManage>("Donors.MailChimpManage.1", com::MakeGuid("9B4D2E61-5C3A-4F18-A7E2-6D1C0B8F4A06"));
}

}  // namespace donors::mailinglists
