// The standard modules' library: loaded by the host from its program folder, it registers
// the module classes and their pages.
#include "com/registry.h"
#include "qvbase/StandardModule.h"

BV_EXPORT_CLASSES(qvbase::RegisterBaseClasses)
