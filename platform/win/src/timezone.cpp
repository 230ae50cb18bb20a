// Calendar clock and time zone over the C library's zone database (see timezone.h).
#include "win/timezone.h"

#include <chrono>
#include <ctime>
#include <utility>

namespace win {
namespace {

SYSTEMTIME FromTm(const std::tm& t, int millis) {
  SYSTEMTIME s;
  s.wYear = static_cast<std::uint16_t>(t.tm_year + 1900);
  s.wMonth = static_cast<std::uint16_t>(t.tm_mon + 1);
  s.wDayOfWeek = static_cast<std::uint16_t>(t.tm_wday);
  s.wDay = static_cast<std::uint16_t>(t.tm_mday);
  s.wHour = static_cast<std::uint16_t>(t.tm_hour);
  s.wMinute = static_cast<std::uint16_t>(t.tm_min);
  s.wSecond = static_cast<std::uint16_t>(t.tm_sec);
  s.wMilliseconds = static_cast<std::uint16_t>(millis);
  return s;
}

void Now(bool local, SYSTEMTIME& out) {
  const auto now = std::chrono::system_clock::now();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  std::time_t secs = static_cast<std::time_t>(ms / 1000);
  std::tm t{};
  if (local) localtime_r(&secs, &t);
  else gmtime_r(&secs, &t);
  out = FromTm(t, static_cast<int>(ms % 1000));
}

long OffsetAt(std::time_t t) {
  std::tm lt{};
  localtime_r(&t, &lt);
  return lt.tm_gmtoff;
}

// The local time (in the old offset) at which the offset in force at `lo` gives way, with
// `hi` already past the change: a binary search to the minute.
SYSTEMTIME ChangeAt(std::time_t lo, std::time_t hi) {
  const long before = OffsetAt(lo);
  while (hi - lo > 1) {
    std::time_t mid = lo + (hi - lo) / 2;
    if (OffsetAt(mid) == before) lo = mid;
    else hi = mid;
  }
  std::time_t local = hi + before;  // the change instant read on the old clock
  std::tm c{};
  gmtime_r(&local, &c);
  return FromTm(c, 0);
}

}  // namespace

void GetSystemTime(SYSTEMTIME& out) { Now(false, out); }
void GetLocalTime(SYSTEMTIME& out) { Now(true, out); }

void ReloadTimeZone() { tzset(); }

std::uint32_t GetTimeZoneInformation(TIME_ZONE_INFORMATION& out) {
  out = TIME_ZONE_INFORMATION{};
  std::time_t now = std::time(nullptr);
  std::tm nowTm{};
  localtime_r(&now, &nowTm);
  // Scan this year from 1 January for the offsets in use and the days they change.
  std::tm jan{};
  jan.tm_year = nowTm.tm_year;
  jan.tm_mon = 0;
  jan.tm_mday = 1;
  jan.tm_isdst = -1;
  std::time_t start = mktime(&jan);
  std::tm startTm{};
  localtime_r(&start, &startTm);
  long standard = startTm.tm_gmtoff, daylight = startTm.tm_gmtoff;
  bool hasDaylight = false;
  for (int day = 0; day <= 366; ++day) {
    std::time_t t = start + day * 86400;
    std::tm lt{};
    localtime_r(&t, &lt);
    if (lt.tm_isdst > 0) { daylight = lt.tm_gmtoff; hasDaylight = true; }
    else standard = lt.tm_gmtoff;
  }
  // Daylight time is the clock set forward, as the system reports it: a zone database that
  // marks its winter time as the daylight one (Ireland's negative saving) is read the other way
  // round, so that a daylight bias is never positive.
  if (hasDaylight && daylight < standard) std::swap(standard, daylight);
  out.Bias = static_cast<std::int32_t>(-standard / 60);
  if (!hasDaylight) return TIME_ZONE_ID_UNKNOWN;
  out.DaylightBias = static_cast<std::int32_t>(-(daylight - standard) / 60);
  // This year's changes: the one forward into daylight time and the one back out of it.
  for (int day = 1; day <= 366; ++day) {
    std::time_t lo = start + (day - 1) * 86400, hi = start + day * 86400;
    const long before = OffsetAt(lo), after = OffsetAt(hi);
    if (before == after) continue;
    (after > before ? out.DaylightDate : out.StandardDate) = ChangeAt(lo, hi);
  }
  if (out.StandardDate.wMonth == 0) out.StandardDate.wMonth = 1;  // rules exist though no change was seen
  const bool daylightNow = daylight != standard ? nowTm.tm_gmtoff == daylight : nowTm.tm_isdst > 0;
  return daylightNow ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

bool SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION*, const SYSTEMTIME& utc, SYSTEMTIME& local) {
  if (utc.wMonth < 1 || utc.wMonth > 12 || utc.wDay < 1 || utc.wDay > 31 || utc.wHour > 23 || utc.wMinute > 59 ||
      utc.wSecond > 59)
    return false;
  std::tm u{};
  u.tm_year = utc.wYear - 1900;
  u.tm_mon = utc.wMonth - 1;
  u.tm_mday = utc.wDay;
  u.tm_hour = utc.wHour;
  u.tm_min = utc.wMinute;
  u.tm_sec = utc.wSecond;
  std::time_t t = timegm(&u);
  std::tm lt{};
  if (!localtime_r(&t, &lt)) return false;
  local = FromTm(lt, utc.wMilliseconds);
  return true;
}

}  // namespace win
