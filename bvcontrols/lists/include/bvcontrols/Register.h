// Registration of the list controls: the smart list view, the list grid, the criterion
// editor and its category record, their page elements and the scripts that draw them.
#pragma once

namespace com {
class ClassRegistry;
}

namespace bvcontrols {

inline constexpr const char* kLibrary = "bvcontrols.dll";
void RegisterListControls(com::ClassRegistry& registry);

}  // namespace bvcontrols
