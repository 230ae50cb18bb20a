// The donors module library: loaded by the host from its program folder, it registers the
// entity layer's classes and the module's own (the user module, its extension, list cache and
// list). Each part of the module adds its registration here.
#include "com/registry.h"
#include "donors/Register.h"
#include "donorsmodule/Register.h"

namespace {

void RegisterDonorsModule(com::ClassRegistry& registry) {
  donors::RegisterDonorClasses(registry);
  donors::module::RegisterModuleClasses(registry);
}

}  // namespace

BV_EXPORT_CLASSES(RegisterDonorsModule)
