#include "tandrel/qcTimeInterval.h"

#include <cctype>
#include <charconv>
#include <string_view>
#include <system_error>

#include "com/convert.h"
#include "com/dispatch.h"
#include "com/error.h"

namespace tandrel {

namespace {
bool IsDigit(const std::string& text, std::size_t i) {
  return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));
}

// The leading decimal number of `text` (blanks skipped, a sign, "." as the point, an exponent);
// 0 when the text does not begin with one (no hexadecimal, infinity or NaN is read).
std::int32_t RoundedNumber(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  if (!IsDigit(text, i) && !(i < text.size() && text[i] == '.' && IsDigit(text, i + 1))) return 0;
  double value = 0;
  const char* from = text.data() + i;
  const auto [end, ec] = std::from_chars(from, text.data() + text.size(), value, std::chars_format::general);
  // Out of range is too large, unless the exponent is negative (too small: 0).
  if (ec == std::errc::result_out_of_range && std::string_view(from, end).find("E-") == std::string_view::npos)
    com::RaiseOverflow("Tandrel");
  const double rounded = com::RoundHalfEven(negative ? -value : value);
  if (!(rounded <= 2147483647.0 && rounded >= -2147483648.0)) com::RaiseOverflow("Tandrel");
  return static_cast<std::int32_t>(rounded);
}
}  // namespace

void qcTimeInterval::FromString(const std::string& s) {
  std::string rest;
  for (std::size_t i = 2; i < s.size(); ++i) rest += char(std::toupper(static_cast<unsigned char>(s[i])));
  std::int32_t* fields[] = {&hours_, &minutes_, &seconds_};
  const char letters[] = {'H', 'M', 'S'};
  for (int i = 0; i < 3; ++i) {
    const auto at = rest.find(letters[i]);
    if (at == std::string::npos) {
      *fields[i] = 0;
      continue;
    }
    *fields[i] = RoundedNumber(rest.substr(0, at));
    rest = rest.substr(at + 1);
  }
}

std::string qcTimeInterval::ToQBString() const {
  return "PT" + std::to_string(hours_) + "H" + std::to_string(minutes_) + "M" + std::to_string(seconds_) + "S";
}

const com::DispatchTable& qcTimeInterval::Table() const {
  using T = qcTimeInterval;
  static const auto table = com::DispatchTable::Build<T>("qcTimeInterval")
                                .Get("ObjectState", &T::ObjectState)
                                .Property("Hours", &T::Hours, &T::SetHours)
                                .Property("Minutes", &T::Minutes, &T::SetMinutes)
                                .Property("Seconds", &T::Seconds, &T::SetSeconds)
                                .Get("IsZero", &T::IsZero)
                                .Method("FromString", &T::FromString)
                                .Method("ToQBString", &T::ToQBString)
                                .Done();
  return table;
}

}  // namespace tandrel
