// The step to schema 30, which speaks both dialects. Built so far: its first sub-step,
// "preparing schema 30" (gates 701 to 707); the step itself is not yet registered with the
// driver, which stops at 30 until its other sub-steps are here.
#pragma once

#include "upgrade/LookupLists.h"

namespace benivo::modUpgrade {

class SchemaStep;

// Gates 701 to 707: list owners, SmartEntry sharing, the mailing-list membership key, the
// mailing-list aggregates, recurring donation profiles and their titles list.
void PrepareSchema30(SchemaStep& s);

// The recurring donation profile titles list as the step and new databases install it.
LookupList RecurringTitlesList();

}  // namespace benivo::modUpgrade
