// The chart server as a module library, loaded by the host from its program folder beside
// the workspace file plotara.w3.
#include "server/ServerClasses.h"

BV_EXPORT_CLASSES(plotara::server::RegisterChartServerClasses)
