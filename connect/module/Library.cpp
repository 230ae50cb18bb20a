// The online account client as a module library: loaded by the host from its program folder.
#include "connect/connect.h"

BV_EXPORT_CLASSES(connect::RegisterConnectClasses)
