// The accounting export's creatable class by ProgID, registered by the donations module library.
#pragma once

namespace com {
class ClassRegistry;
}

namespace donations::accounting {
void RegisterAccountingClasses(com::ClassRegistry& registry);
}
