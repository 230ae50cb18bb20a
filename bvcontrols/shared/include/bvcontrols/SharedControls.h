// The shared controls' classes by ProgID, their page elements and the script that defines them
// (res://bvcontrols.dll/controls-shared.js).
#pragma once

#include "com/registry.h"

namespace bvcontrols {

// The res: library name of the control library's scripts and style sheets.
inline constexpr const char* kLibrary = "bvcontrols.dll";

void RegisterSharedControls(com::ClassRegistry& registry);

}  // namespace bvcontrols
