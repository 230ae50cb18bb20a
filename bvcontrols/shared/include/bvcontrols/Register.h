// The shared controls' classes by ProgID, their page elements and the script that defines them
// (res://bvcontrols.dll/controls-shared.js).
#pragma once

#include "com/registry.h"

namespace bvcontrols {

constexpr const char* kLibrary = "bvcontrols.dll";  // the res: library name of its scripts

void RegisterSharedControls(com::ClassRegistry& registry);

}  // namespace bvcontrols
