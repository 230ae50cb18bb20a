// The module library: loaded by the host from its program folder, it registers the module's
// entry class.
#include "com/registry.h"
#include "mshipsmodule/MshipsModule.h"

BV_EXPORT_CLASSES(memberships::RegisterMshipsClasses)
