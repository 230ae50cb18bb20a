// The reports module library: loaded by the host from its program folder, it registers the
// module's entry class and its creatable classes.
#include "com/registry.h"
#include "reports/Module.h"

BV_EXPORT_CLASSES(reports::RegisterReportsClasses)
