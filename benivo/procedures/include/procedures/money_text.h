// Money and dates as the program's texts show them (history entries, display names): the
// regional currency symbol, thousands grouping and two decimals, rounded half away from zero
// as display formatting does (arithmetic elsewhere rounds half to even); dates in the regional
// short date form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "com/variant.h"

namespace benivo {

std::string MoneyText(com::Currency amount);
// A whole number with the regional thousands grouping ("1,234", "-12,000").
std::string WholeNumberText(std::int64_t n);
std::string ShortDateText(com::Date date);

// Whether every thousands mark of a number the user typed stands between groups of three digits
// of its whole part ("1,250.50", "$12,500"), with the marks of the user's regional settings for
// numbers and for money. The language's conversions take a mark anywhere ("5,0" reads as 50,
// "1,2345" as 12345), so a box holding one elsewhere holds no number.
bool ThousandsMarksInPlace(std::string_view typed);

}  // namespace benivo
