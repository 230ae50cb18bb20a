// The donations module's own classes by ProgID, registered by the module library's entry.
#pragma once

#include "com/registry.h"

namespace donations::module {
void RegisterModuleClasses(com::ClassRegistry& registry);
}  // namespace donations::module
