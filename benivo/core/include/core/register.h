// Registration of the core module's classes (the library's exported entry calls it; tests that
// link the core call it themselves).
#pragma once

#include "com/registry.h"

namespace benivo {
void RegisterCoreClasses(com::ClassRegistry& registry);
}  // namespace benivo
