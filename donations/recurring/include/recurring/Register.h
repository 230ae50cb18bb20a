// The recurring profiles' creatable classes by ProgID, registered by the donations module library.
#pragma once

namespace com {
class ClassRegistry;
}

namespace donations {
void RegisterRecurringClasses(com::ClassRegistry& registry);
}
