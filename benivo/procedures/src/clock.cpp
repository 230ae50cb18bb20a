// Local time as an OLE day number, from the runtime, unless a test has fixed it.
#include "procedures/clock.h"

#include <cmath>

#include "com/convert.h"

namespace benivo::clock {

namespace {
std::optional<double>& Fixed() {
  static std::optional<double> fixed;
  return fixed;
}
}  // namespace

double Now() {
  if (Fixed()) return *Fixed();
  return com::Now();
}

double Today() {
  com::DateParts p = com::PartsFromDate(Now());
  p.hour = p.minute = p.second = p.millisecond = 0;
  double days = 0;
  com::DateFromParts(p, days);
  return days;
}

void SetNowForTesting(std::optional<double> now) { Fixed() = now; }

}  // namespace benivo::clock
