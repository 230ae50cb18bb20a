// The system clock in calendar form and the current time zone, in the shapes of the Windows
// time functions: GetSystemTime / GetLocalTime, GetTimeZoneInformation and
// SystemTimeToTzSpecificLocalTime. The zone is the process's own (TZ, else /etc/localtime),
// read from the system's zone database through the C library; its rules for each date apply.
#pragma once

#include <cstdint>

namespace win {

struct SYSTEMTIME {
  std::uint16_t wYear = 0, wMonth = 0, wDayOfWeek = 0, wDay = 0, wHour = 0, wMinute = 0, wSecond = 0,
                wMilliseconds = 0;
};

// Biases are minutes to add to local time to reach UTC (UTC = local + Bias [+ DaylightBias]);
// daylight time is the clock set forward, so DaylightBias is never positive.
// StandardDate.wMonth is 0 when the zone keeps no daylight-saving time (this year).
struct TIME_ZONE_INFORMATION {
  std::int32_t Bias = 0;
  SYSTEMTIME StandardDate;
  std::int32_t StandardBias = 0;
  SYSTEMTIME DaylightDate;
  std::int32_t DaylightBias = 0;
};

constexpr std::uint32_t TIME_ZONE_ID_UNKNOWN = 0, TIME_ZONE_ID_STANDARD = 1, TIME_ZONE_ID_DAYLIGHT = 2;

void GetSystemTime(SYSTEMTIME& out);
void GetLocalTime(SYSTEMTIME& out);
// The zone's biases and the months (and days) of this year's changes. Answers which of the
// two times is in force now (UNKNOWN for a zone without daylight-saving time).
std::uint32_t GetTimeZoneInformation(TIME_ZONE_INFORMATION& out);
// Converts a UTC time to the zone's local time on that date. The zone argument is accepted
// for its shape; the process's zone rules are applied (what the caller read a moment ago).
// False for a time the calendar cannot hold.
bool SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME& utc, SYSTEMTIME& local);

// Re-reads TZ (tests change the process's zone with setenv and call this).
void ReloadTimeZone();

}  // namespace win
