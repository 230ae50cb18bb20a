// The short date and time texts (see procedures/DateTimeUtil.h). Minutes come from the value
// itself, never by cutting a formatted long time, so a regional format without seconds gives
// the same text.
#include "procedures/DateTimeUtil.h"

#include <cmath>

#include "com/convert.h"
#include "procedures/clock.h"

namespace benivo {

namespace {
double DayOf(double d) { return std::floor(d + 1e-9); }
}  // namespace

std::string ShortDateText(double day) {
  const com::DateParts p = com::PartsFromDate(day);
  return std::to_string(p.month) + "/" + std::to_string(p.day) + "/" + std::to_string(p.year % 100);
}

bool DateTimeUtil::HasTime(const com::Variant& d) {
  const double v = d.Deref().ToDate().days;
  return std::round(std::fabs(v - std::trunc(v)) * 86400.0) != 0.0;
}

std::string DateTimeUtil::GetShortDate(const com::Variant& d) {
  const double day = DayOf(d.Deref().ToDate().days);
  if (day == DayOf(clock::Now())) return "Today";
  return ShortDateText(day);
}

std::string DateTimeUtil::GetShortTime(const com::Variant& d, const com::Variant& ignoreEmptyTime) {
  const bool ignore = ignoreEmptyTime.Deref().IsMissing() || ignoreEmptyTime.Deref().ToBool();
  if (ignore && !HasTime(d)) return "";
  const com::DateParts p = com::PartsFromDate(d.Deref().ToDate().days);
  const com::RegionalSettings& r = com::Regional();
  std::string minutes = (p.minute < 10 ? "0" : "") + std::to_string(p.minute);
  if (!r.twelveHourClock) return std::to_string(p.hour) + r.timeSeparator + minutes;
  const int h = p.hour % 12 == 0 ? 12 : p.hour % 12;
  return std::to_string(h) + r.timeSeparator + minutes + " " + (p.hour < 12 ? r.amDesignator : r.pmDesignator);
}

std::string DateTimeUtil::GetShortDateTime(const com::Variant& d) {
  return GetShortDate(d) + " " + GetShortTime(d, com::Variant(true));
}

const com::DispatchTable& DateTimeUtil::Table() const {
  using D = DateTimeUtil;
  static const auto table = com::DispatchTable::Build<D>("DateTimeUtil")
                                .Method("GetShortDateTime", &D::GetShortDateTime)
                                .Method("GetShortDate", &D::GetShortDate)
                                .Method("GetShortTime", &D::GetShortTime)
                                .Method("HasTime", &D::HasTime)
                                .Done();
  return table;
}

}  // namespace benivo
