// The library's registration entry, called when the host loads its program folder.
#include "bvsdk/Module.h"
#include "com/registry.h"

BV_EXPORT_CLASSES(bvsdk::RegisterSdkClasses)
