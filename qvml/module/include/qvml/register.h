// Registration of the add-in engine's classes and its module manager page (the library's
// exported entry calls it; tests that link the engine call it themselves).
#pragma once

#include "com/registry.h"

namespace qvml {
void RegisterQvmlClasses(com::ClassRegistry& registry);
}  // namespace qvml
