// The donor dialogs' creatable classes: the facade and the ten controllers that pages and
// other modules may create by ProgID ("DonorsModule.<class>"). The donors module library
// calls this from its registration entry; tests call it themselves.
#pragma once

#include "com/registry.h"

namespace donors {

void RegisterDonorDialogClasses(com::ClassRegistry& registry);

}  // namespace donors
