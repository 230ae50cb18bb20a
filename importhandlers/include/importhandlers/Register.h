// Registers the handler library's creatable classes under their BVHandler.* ProgIDs.
#pragma once

namespace com {
class ClassRegistry;
}

namespace bvhandler {
void RegisterHandlerClasses(com::ClassRegistry& registry);
}
