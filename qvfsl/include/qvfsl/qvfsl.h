// The file-system library: registration of its classes (QVFSL.FileSystemLib and the volume
// classes) with a class registry.
#pragma once

#include "com/registry.h"

namespace qvfsl {

void RegisterFileSystemClasses(com::ClassRegistry& registry);

}  // namespace qvfsl
