// The donations dialogs' creatable classes by ProgID, registered by the donations module library.
#pragma once

namespace com {
class ClassRegistry;
}

namespace donations {
void RegisterDialogClasses(com::ClassRegistry& registry);
}
