/*
 * Times held as day numbers are compared in whole milliseconds, so a row's next stamp is later
 * than its stored one, and are written out as SQL literals.
 */
#include "procedures/row_stamp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "com/convert.h"

namespace benivo::rowstamp {

namespace {
constexpr double kMillisecondsPerDay = 86400000.0;
}

std::int64_t StampMilliseconds(double days) { return std::llround(days * kMillisecondsPerDay); }

double NextStamp(double now, double stored) {
  // If the clock stands still or runs back, the stored stamp decides: 1000 against a stored 1000
  // gives 1001.
  const std::int64_t next = std::max(StampMilliseconds(now), StampMilliseconds(stored) + 1);
  return static_cast<double>(next) / kMillisecondsPerDay;
}

std::string StampLiteral(double days, bool sqlServer) {
  char buf[48];
  if (!sqlServer) {
    // Seventeen significant digits bring the same double back when the text is read.
    std::snprintf(buf, sizeof buf, "%.17g", days);
    return buf;
  }
  const com::DateParts p = com::PartsFromDate(days);
  std::snprintf(buf, sizeof buf, "'%04d-%02d-%02d %02d:%02d:%02d.%03d'", p.year, p.month, p.day, p.hour, p.minute,
                p.second, p.millisecond);
  return buf;
}

}  // namespace benivo::rowstamp
