// The online account client: registration of its one creatable class, Connect.Server.
#pragma once

#include "com/registry.h"

namespace connect {

void RegisterConnectClasses(com::ClassRegistry& registry);

}  // namespace connect
