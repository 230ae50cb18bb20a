#include "tandrel/qcTimeInterval.h"

#include <cctype>
#include <cstdlib>

#include "com/convert.h"
#include "com/dispatch.h"
#include "com/error.h"

namespace tandrel {

namespace {
// The leading decimal number of `text` (blanks skipped, "." as the point); 0 when none.
std::int32_t RoundedNumber(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  char* end = nullptr;
  const double value = std::strtod(text.c_str() + i, &end);
  if (end == text.c_str() + i) return 0;
  const double rounded = com::RoundHalfEven(value);
  if (rounded > 2147483647.0 || rounded < -2147483648.0) com::RaiseOverflow("Tandrel");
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
