// The donors module library: loaded by the host from its program folder, it registers the
// entity layer's classes. The user module and its services come with the module's other parts.
#include "com/registry.h"
#include "dialogs/Register.h"
#include "donors/Register.h"

static void RegisterDonorsModule(com::ClassRegistry& registry) {
  donors::RegisterDonorClasses(registry);
  donors::RegisterDonorDialogClasses(registry);
}

BV_EXPORT_CLASSES(RegisterDonorsModule)
