// The donations module library: loaded by the host from its program folder, it registers the
// classes of the module's layers.
#include "com/registry.h"
#include "records/Register.h"

BV_EXPORT_CLASSES(donations::RegisterRecordClasses)
