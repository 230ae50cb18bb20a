// The ProgIDs of the mailing manager's classes (see Register.h).
#include "mailing/Register.h"

#include "com/guid.h"
#include "mailing/MailingManage.h"
#include "mailing/MailingProcess.h"
#include "mailinglists/BarcodeDrawing.h"
#include "mailinglists/LabellingLists.h"
#include "mailinglists/PagePrinter.h"
#include "mailinglists/Presort.h"

namespace donors::mailing {

// Fills the caller's registry by pairing a ProgID and a fixed class id with the C++ class behind
// them, then passes the same registry on to the mailinglists functions. Callers that create an
// object by name depend on the exact ProgID text, so renaming a C++ class must leave its string as
// it is. StartMailing.cpp does not go through these names for its jobs: it makes MailingProcess
// directly with com::MakeObject.
void RegisterMailingClasses(com::ClassRegistry& registry) {
  registry.RegisterClass<MailingManage>("Donors.MailingManage.1", com::MakeGuid("9B4D2E61-5C3A-4F18-A7E2-6D1C0B8F4A11"));
  registry.RegisterClass<MailingTemplate>("Donors.MailingTemplate.1", com::MakeGuid("9B4D2E61-5C3A-4F18-A7E2-6D1C0B8F4A12"));
  registry.RegisterClass<MailingTemplates>("Donors.MailingTemplates.1", com::MakeGuid("9B4D2E61-5C3A-4F18-A7E2-6D1C0B8F4A13"));
  registry.RegisterClass<MailingExcludeList>("Donors.MailingExcludeList.1",
                                             com::MakeGuid("9B4D2E61-5C3A-4F18-A7E2-6D1C0B8F4A14"));
  registry.RegisterClass<MailingProcess>("Donors.MailingProcess.1", com::MakeGuid("9B4D2E61-5C3A-4F18-A7E2-6D1C0B8F4A15"));
  // The ids do not follow the order of the lines: the one ending in 4A16 belongs to MailingDialog
  // at the end, so it is not free for a new class.
  registry.RegisterClass<MailingProcessTemplate>("Donors.MailingProcessTemplate.1",
                                                 com::MakeGuid("9B4D2E61-5C3A-4F18-A7E2-6D1C0B8F4A17"));
  mailinglists::RegisterPresortClasses(registry);
  mailinglists::RegisterLabellingClasses(registry);
  mailinglists::RegisterBarcodeDrawing(registry);
  mailinglists::RegisterPagePrinter(registry);
  // The progress window's controller, which the dialog facade makes by this name.
  registry.RegisterClass<MailingDialog>("Donors.MailingDialog.1", com::MakeGuid("9B4D2E61-5C3A-4F18-A7E2-6D1C0B8F4A16"));
}

}  // namespace donors::mailing
