// The control library's entry: loaded by the host from its program folder, it registers the
// controls' classes and the scripts of their page elements.
#include "bvcontrols/ListControls.h"
#include "bvcontrols/SharedControls.h"
#include "bvcontrols/SmartEntryControls.h"
#include "com/registry.h"

namespace {

void RegisterControls(com::ClassRegistry& registry) {
  bvcontrols::RegisterSharedControls(registry);
  bvcontrols::RegisterListControls(registry);
  bvcontrols::RegisterSmartEntryControls(registry);
}

}  // namespace

BV_EXPORT_CLASSES(RegisterControls)
