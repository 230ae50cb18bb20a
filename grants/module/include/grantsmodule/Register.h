// The grants module's classes in the class registry (see src/Register.cpp).
#pragma once

#include "com/registry.h"

namespace grants::module {

void RegisterModuleClasses(com::ClassRegistry& registry);

}  // namespace grants::module
