// The donation lists' entry: their creatable classes, registered by the donations module
// library when the host loads it (or by a test that links the library).
#pragma once

namespace com {
class ClassRegistry;
}

namespace donations {

void RegisterListClasses(com::ClassRegistry& registry);

}  // namespace donations
