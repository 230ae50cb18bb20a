// Registration of the list controls: the smart list view, the list grid, the criterion
// editor and its category record, their page elements and the scripts that draw them.
#pragma once

#include "bvcontrols/SharedControls.h"

namespace bvcontrols {

void RegisterListControls(com::ClassRegistry& registry);

}  // namespace bvcontrols
