// The Jet Format function (named and custom formats for numbers, dates and yes/no values) and
// the date arithmetic of DateAdd, DateDiff and DatePart, on OLE day numbers. Used by the Jet
// function family the engine registers.
#pragma once

#include <string>
#include <string_view>

#include "com/variant.h"

namespace ado::detail {

std::string JetFormat(const com::Variant& value, std::string_view format);
double JetDateAdd(std::string_view interval, double number, double date);
long long JetDateDiff(std::string_view interval, double date1, double date2, int firstDay);
int JetDatePart(std::string_view interval, double date, int firstDay);
// 1 for the first day of the week (`firstDay` 1 = Sunday … 7; 0 = Sunday).
int JetWeekday(double date, int firstDay);

}  // namespace ado::detail
