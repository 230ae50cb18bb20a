// The local date and time the procedures take "today" from, as an OLE day number. Tests fix
// it so that results that depend on the day (the SQL Server date limit, fiscal years) are
// reproducible.
#pragma once

#include <optional>

namespace benivo::clock {

// Now in local time (whole seconds), or the fixed value a test set.
double Now();
// Today at midnight.
double Today();
// A fixed "now" for tests; nullopt returns to the real clock.
void SetNowForTesting(std::optional<double> now);

}  // namespace benivo::clock
