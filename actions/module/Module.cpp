// The actions module library: loaded by the host from its program folder, it registers the
// module's entry class.
#include "actions/Module.h"
#include "com/registry.h"

BV_EXPORT_CLASSES(actions::RegisterActionsClasses)
