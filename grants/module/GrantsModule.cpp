// The grants module library: loaded by the host from its program folder, it registers the
// module's classes.
#include "com/registry.h"
#include "grantsmodule/Register.h"

BV_EXPORT_CLASSES(grants::module::RegisterModuleClasses)
