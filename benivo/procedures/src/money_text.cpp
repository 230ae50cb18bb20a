// Money and date texts (see money_text.h).
#include "procedures/money_text.h"

#include <cmath>
#include <cstdlib>

#include "com/convert.h"

namespace benivo {

namespace {
std::string Grouped(std::uint64_t magnitude) {
  const std::string digits = std::to_string(magnitude);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += com::Regional().thousandsSeparator;
    grouped += digits[i];
  }
  return grouped;
}
}  // namespace

std::string WholeNumberText(std::int64_t n) {
  return n < 0 ? "-" + Grouped(static_cast<std::uint64_t>(-(n + 1)) + 1) : Grouped(static_cast<std::uint64_t>(n));
}

std::string MoneyText(com::Currency amount) { return com::FormatMoney(amount); }

std::string ShortDateText(com::Date date) { return com::FormatDate(com::Date{std::floor(date.days)}); }

namespace {

bool MarksInPlace(std::string_view text, std::string_view group, std::string_view decimal) {
  constexpr auto npos = std::string_view::npos;
  if (group.empty() || text.find(group) == npos) return true;
  const std::size_t point = decimal.empty() ? npos : text.find(decimal);
  if (point != npos && text.find(group, point) != npos) return false;
  const std::string_view whole = text.substr(0, point);
  std::size_t i = whole.find_first_of("0123456789");
  if (i == npos) return false;
  std::size_t digits = 0;
  bool first = true;
  while (i < whole.size()) {
    if (whole[i] >= '0' && whole[i] <= '9') {
      ++digits, ++i;
    } else if (whole.compare(i, group.size(), group) == 0) {
      if (first ? digits < 1 || digits > 3 : digits != 3) return false;
      first = false, digits = 0, i += group.size();
    } else {
      break;
    }
  }
  return (first || digits == 3) && whole.find(group, i) == npos;
}

}  // namespace

bool ThousandsMarksInPlace(std::string_view typed) {
  const com::RegionalSettings& r = com::Regional();
  return MarksInPlace(typed, r.thousandsSeparator, r.decimalSeparator) &&
         MarksInPlace(typed, r.currencyThousandsSeparator, r.currencyDecimalSeparator);
}

}  // namespace benivo
