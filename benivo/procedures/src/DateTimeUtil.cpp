// The short date and time texts (see procedures/DateTimeUtil.h). A time is the regional long
// time text with its ":00" seconds cut.
#include "procedures/DateTimeUtil.h"

#include <cmath>

#include "com/convert.h"
#include "com/error.h"
#include "procedures/clock.h"

namespace benivo {

namespace {
// The calendar day of an OLE date: its whole part, toward zero (before 30 December 1899 the
// fraction is the time after that day's midnight, as it is after it).
double DayOf(double d) { return std::trunc(d + (d < 0 ? -1e-9 : 1e-9)); }

// The date a member is given. Empty is no date: it raises Type mismatch as Null raises Invalid
// use of Null, where a conversion to a number would read it as 30 December 1899.
double DateOf(const com::Variant& d) {
  if (d.Deref().IsEmpty()) com::RaiseTypeMismatch("DateTimeUtil");
  return d.Deref().ToDate().days;
}
}  // namespace

std::string ShortDateText(double day) {
  const com::DateParts p = com::PartsFromDate(day);
  const int year = p.year % 100;
  return std::to_string(p.month) + "/" + std::to_string(p.day) + "/" + (year < 10 ? "0" : "") + std::to_string(year);
}

bool DateTimeUtil::HasTime(const com::Variant& d) {
  const double v = DateOf(d);
  return std::round(std::fabs(v - std::trunc(v)) * 86400.0) != 0.0;
}

std::string DateTimeUtil::GetShortDate(const com::Variant& d) {
  const double day = DayOf(DateOf(d));
  if (day == DayOf(clock::Now())) return "Today";
  return ShortDateText(day);
}

std::string DateTimeUtil::GetShortTime(const com::Variant& d, const com::Variant& ignoreEmptyTime) {
  const bool ignore = ignoreEmptyTime.Deref().IsMissing() || ignoreEmptyTime.Deref().ToBool();
  if (ignore && !HasTime(d)) return "";
  const double v = DateOf(d);
  const std::string text = com::FormatDate(com::Date{std::fabs(v - std::trunc(v))});
  // The last "00" and the mark before it go when they are the seconds. Seconds of another
  // value leave the text whole: cutting a "00" of the minutes or the hours there would show
  // another time (10:00:30 as 10:30).
  const std::string& sep = com::Regional().timeSeparator;
  const std::size_t first = text.find(sep);
  const std::size_t seconds = first == std::string::npos ? first : text.find(sep, first + sep.size());
  const std::size_t last = text.rfind("00");
  if (last == std::string::npos || last < 2 || seconds == std::string::npos || last != seconds + sep.size())
    return text;
  return text.substr(0, last - 1) + text.substr(last + 2);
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
