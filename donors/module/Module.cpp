// The donors module library: loaded by the host from its program folder, it registers the
// classes of the module's parts. The user module and its services come with the module's other
// parts.
#include "com/registry.h"
#include "contact/Register.h"
#include "dialogs/Register.h"
#include "donors/Register.h"

namespace {

void RegisterDonorsModule(com::ClassRegistry& registry) {
  donors::RegisterDonorClasses(registry);
  donors::contact::RegisterContactClasses(registry);
  donors::RegisterDonorDialogClasses(registry);
}

}  // namespace

BV_EXPORT_CLASSES(RegisterDonorsModule)
