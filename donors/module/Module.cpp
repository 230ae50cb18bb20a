// The donors module library: loaded by the host from its program folder, it registers the
// classes of the module's parts: the entity layer, the contact records, the dialogs, the mailing
// lists, the mailing manager and the letter template dialogs, and the module's own (the user module, its extension, list cache and list).
#include "com/registry.h"
#include "contact/Register.h"
#include "dialogs/Register.h"
#include "donors/Register.h"
#include "donorsmodule/Register.h"
#include "mailing/Register.h"
#include "mailinglists/Register.h"
#include "merge/MergeEngine.h"
#include "templates/TemplateDialogs.h"

namespace {

void RegisterDonorsModule(com::ClassRegistry& registry) {
  donors::RegisterDonorClasses(registry);
  donors::contact::RegisterContactClasses(registry);
  donors::RegisterDonorDialogClasses(registry);
  donors::module::RegisterModuleClasses(registry);
  donors::mailinglists::RegisterMailingListClasses(registry);
  donors::mailing::RegisterMailingClasses(registry);
  donors::templates::RegisterTemplateDialogClasses(registry);
  // The mailing job prepares its merge data with the merge engine on either database.
  donors::merge::InstallMergePreparers();
}

}  // namespace

BV_EXPORT_CLASSES(RegisterDonorsModule)
