// The help module library: loaded by the host from its program folder, it registers the help
// module's class.
#include "com/registry.h"
#include "qvhlpmod/HelpModule.h"

BV_EXPORT_CLASSES(qvhlpmod::RegisterHelpModuleClasses)
