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
    // A separator precedes a digit when the digits left are a multiple of three: 1234567 gets one
    // at i=1 and i=4.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += com::Regional().thousandsSeparator;
    grouped += digits[i];
  }
  return grouped;
}
}  // namespace

std::string WholeNumberText(std::int64_t n) {
  // Adding 1 before negating keeps the smallest 64-bit value from overflowing; the 1 is restored
  // once the number is unsigned.
  return n < 0 ? "-" + Grouped(static_cast<std::uint64_t>(-(n + 1)) + 1) : Grouped(static_cast<std::uint64_t>(n));
}

std::string MoneyText(com::Currency amount) { return com::FormatMoney(amount); }

std::string ShortDateText(com::Date date) { return com::FormatDate(com::Date{std::floor(date.days)}); }

}  // namespace benivo
