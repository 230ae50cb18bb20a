// Optional flags and leading numbers (see value_reading.h).
#include "procedures/value_reading.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace benivo {

bool OptionalFlag(const com::Variant& v, bool omitted) {
  const com::Variant& d = v.Deref();
  if (d.IsMissing()) return omitted;
  if (d.IsNull()) return false;
  return d.ToBool();
}

double LeadingNumber(std::string_view text) {
  std::size_t end = text.find_first_not_of(" \t\r\n");
  if (end == std::string_view::npos) return 0;
  const bool negative = text[end] == '-';
  if (text[end] == '+' || text[end] == '-') ++end;
  const std::size_t first = end;
  const auto digits = [&] {
    const std::size_t from = end;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    return end > from;
  };
  bool any = digits();
  if (end < text.size() && text[end] == '.') {
    ++end;
    any = digits() || any;
  }
  if (!any) return 0;
  // An exponent counts only with its digits.
  bool tiny = false;
  if (std::size_t e = end; e < text.size() && (text[e] == 'e' || text[e] == 'E')) {
    if (++e < text.size() && (text[e] == '+' || text[e] == '-')) tiny = text[e++] == '-';
    if (e < text.size() && std::isdigit(static_cast<unsigned char>(text[e]))) {
      end = e;
      digits();
    } else {
      tiny = false;
    }
  }
  // Read without the locale: "." is the decimal point whatever the user's settings say. A number
  // beyond a double's range reads as infinity (or 0 for a tiny one), which still orders.
  double value = 0;
  if (std::from_chars(text.data() + first, text.data() + end, value).ec == std::errc::result_out_of_range)
    value = tiny ? 0 : HUGE_VAL;
  return negative ? -value : value;
}

}  // namespace benivo
