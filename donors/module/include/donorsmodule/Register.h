// The donors module's classes by ProgID, registered by the module library's entry.
#pragma once

#include "com/registry.h"

namespace donors::module {
void RegisterModuleClasses(com::ClassRegistry& registry);
}  // namespace donors::module
