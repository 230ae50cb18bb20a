// Registration of the smart entry control ("BVCONTROLS.SmartEntry", page element
// <bv-smartentry>) with its page script and style sheet.
#pragma once

#include "bvcontrols/SharedControls.h"

namespace bvcontrols {

void RegisterSmartEntryControls(com::ClassRegistry& registry);

}  // namespace bvcontrols
