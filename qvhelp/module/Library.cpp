// The help library as a module library: loaded by the host from its program folder.
#include "Server.h"

BV_EXPORT_CLASSES(qvhelp::RegisterHelpClasses)
