// The donors module library: loaded by the host from its program folder, it registers the
// entity layer's classes. The user module and its services come with the module's other parts.
#include "com/registry.h"
#include "contact/Register.h"
#include "donors/Register.h"

namespace {
void RegisterModuleClasses(com::ClassRegistry& registry) {
  donors::RegisterDonorClasses(registry);
  donors::contact::RegisterContactClasses(registry);
}
}  // namespace

BV_EXPORT_CLASSES(RegisterModuleClasses)
