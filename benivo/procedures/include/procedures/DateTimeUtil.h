// DateTimeUtil: the short date and time texts that pages and start-page widgets show (Today,
// m/d/yy, the regional long time text without its ":00" seconds). The actions module and
// the add-ins hand the same class out to their pages.
#pragma once

#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace benivo {

class DateTimeUtil : public com::Object {
 public:
  std::string GetShortDateTime(const com::Variant& d);
  // "Today" for today's date, otherwise month/day/two-digit year without leading zeros.
  std::string GetShortDate(const com::Variant& d);
  // The regional long time text, ":00" seconds cut ("2:30 PM", "2:30:05 PM"); "" for midnight
  // unless `ignoreEmptyTime` is False.
  std::string GetShortTime(const com::Variant& d, const com::Variant& ignoreEmptyTime);
  bool HasTime(const com::Variant& d);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "DateTimeUtil"; }
};

// Month/day/two-digit year of an OLE day, month and day without leading zeros (3/7/08).
std::string ShortDateText(double day);

}  // namespace benivo
