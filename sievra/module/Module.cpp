// The smart list module library: loaded by the host from its program folder, it registers the
// module and its creatable dialog controllers.
#include "com/registry.h"
#include "sievra/Module.h"

BV_EXPORT_CLASSES(sievra::RegisterSievraClasses)
