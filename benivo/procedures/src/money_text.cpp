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

std::string MoneyText(com::Currency amount) {
  const com::RegionalSettings& r = com::Regional();
  std::int64_t scaled = amount.scaled;
  const bool negative = scaled < 0;
  std::uint64_t magnitude = negative ? static_cast<std::uint64_t>(-(scaled + 1)) + 1 : static_cast<std::uint64_t>(scaled);
  std::uint64_t cents = (magnitude + 50) / 100;  // ten-thousandths to hundredths, half away from zero
  const std::string grouped = Grouped(cents / 100);
  const std::uint64_t fraction = cents % 100;
  const std::string number = grouped + r.decimalSeparator + (fraction < 10 ? "0" : "") + std::to_string(fraction);
  std::string text;
  switch (r.currencyPattern) {
    case 1: text = number + r.currencySymbol; break;
    case 2: text = r.currencySymbol + " " + number; break;
    case 3: text = number + " " + r.currencySymbol; break;
    default: text = r.currencySymbol + number; break;
  }
  // An amount that rounds to nothing is no debt: "$0.00", not "($0.00)".
  return negative && cents != 0 ? "(" + text + ")" : text;
}

std::string ShortDateText(com::Date date) { return com::FormatDate(com::Date{std::floor(date.days)}); }

}  // namespace benivo
