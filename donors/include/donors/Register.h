// The entity layer's entry: its creatable classes, registered by the donors module library when
// the host loads it (or by a test that links the library).
#pragma once

namespace com {
class ClassRegistry;
}

namespace donors {

void RegisterDonorClasses(com::ClassRegistry& registry);

}  // namespace donors
