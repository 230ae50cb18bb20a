// Money and dates as the program's texts show them (history entries, display names): the
// regional currency symbol, thousands grouping and two decimals, rounded half away from zero
// as display formatting does (arithmetic elsewhere rounds half to even); dates in the regional
// short date form.
#pragma once

#include <cstdint>
#include <string>

#include "com/variant.h"

namespace benivo {

std::string MoneyText(com::Currency amount);
// A whole number with the regional thousands grouping ("1,234", "-12,000").
std::string WholeNumberText(std::int64_t n);
std::string ShortDateText(com::Date date);

}  // namespace benivo
