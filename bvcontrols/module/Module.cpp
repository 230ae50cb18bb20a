// The control library's entry: loaded by the host from its program folder, it registers the
// controls' classes and the scripts of their page elements.
#include "bvcontrols/Register.h"
#include "com/registry.h"

namespace {

void RegisterControls(com::ClassRegistry& registry) { bvcontrols::RegisterSharedControls(registry); }

}  // namespace

BV_EXPORT_CLASSES(RegisterControls)
