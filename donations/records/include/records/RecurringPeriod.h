// The current period of a recurring gift profile as OLE day numbers (whole days, but for an
// end date inside the period, which is given as it stands); both 0 when the profile is not
// active today. Frequencies: 1 weekly, 2 biweekly, 3 monthly, 4 semimonthly,
// 5 quarterly, 6 annually, any other monthly.
#pragma once

#include <cstdint>

#include "com/variant.h"

namespace donations {

struct Period {
  double start = 0, end = 0;
};

Period CurrentPeriod(std::int32_t status, double startDate, double endDate, std::int32_t frequency, double today);
// The period of a recurring profile object (its Status, StartDate, EndDate and Frequency) today.
Period PeriodOf(const com::Variant& profile);

}  // namespace donations
