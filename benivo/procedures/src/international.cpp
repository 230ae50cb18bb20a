// Locale-neutral conversion over the runtime's conversions: formatting and parsing happen
// under the United States regional settings, so the user's separators never reach stored text.
#include "procedures/international.h"
#include "text.h"

#include <cmath>
#include <vector>

#include "com/error.h"

namespace benivo::modInternational {

namespace {

using detail::IsEmptyText;
using detail::TrimBlanks;

// Raises under the shared kErrorNumber with an empty source. Being noreturn, it lets the
// value-returning converters end in a catch block without a return.
[[noreturn]] void Fail(const std::string& message) { com::Raise(kErrorNumber, "", message); }

// The date's parts, the time rounded to the nearest second as the language's Hour, Minute and
// Second see it.
com::DateParts SecondParts(com::Date date) {
  com::DateParts p = com::PartsFromDate(date.days);
  // From 500 ms the second goes up by one, so 10:59:59.600 becomes second 60. The parts then pass
  // through a day number and are split again to settle the carry; if DateFromParts refuses them,
  // they stay as incremented.
  if (p.millisecond >= 500) {
    p.millisecond = 0;
    ++p.second;
    double days = 0;
    if (com::DateFromParts(p, days)) p = com::PartsFromDate(days);
  }
  p.millisecond = 0;
  return p;
}

com::Variant DefaultOrEmpty(const com::Variant& defaultValue) {
  return defaultValue.IsMissing() ? com::Variant(std::string()) : defaultValue;
}

// A date from XML: a day-number text (what GetXMLOutValue writes) or a date text.
com::Variant ReadXmlDate(const com::Variant& value, bool usLocale) {
  // A date value is the answer already: outside the US its text is no day number, and reading
  // it as one would put the default in place of a real date.
  if (value.vt() == com::VT_DATE) return value;
  // The day number is read with "." as its decimal point. A text that does not convert raises an
  // error, which GetXMLInValue turns into the default.
  if (!usLocale) return com::Variant(com::Date{USStringToDouble(value.ToString())});
  // The numeric test comes before the date reading, so a text such as "43831.5" is taken as a day
  // number.
  if (com::IsNumeric(value)) return com::Variant(com::Date{value.ToDouble()});
  return com::Variant(value.ToDate());
}

}  // namespace

// The default settings apply while this object lives, so a conversion must finish inside the block
// that declares it.
NeutralRegion::NeutralRegion() : scope_(com::RegionalSettings{}) {}

NeutralRegion::~NeutralRegion() = default;

std::string GetLocaleString(std::int32_t item) {
  const com::RegionalSettings& r = com::Regional();
  switch (item) {
    case 10:  // default country: 1 for the United States conventions
      // All three conventions must match: "." and "," with the order "DMY" still gives "0".
      return r.decimalSeparator == "." && r.thousandsSeparator == "," && r.dateOrder == "MDY" ? "1" : "0";
    case 14: return r.decimalSeparator;
    case 15: return r.thousandsSeparator;
    case 20: return r.currencySymbol;
    case 29: return r.dateSeparator;
    case 30: return r.timeSeparator;
    case 40: return r.amDesignator;
    case 41: return r.pmDesignator;
    default: return {};
  }
}

bool IsUSLocale() {
  double country = 0;
  return com::ParseNumber(GetLocaleString(10), country) && country == 1;
}

std::string DoubleToString(double value) {
  // Infinities and NaN have no number text that SQL or XML readers take back.
  if (!std::isfinite(value)) Fail("Error converting double to string value (err=Overflow)");
  try {
    NeutralRegion neutral;
    return com::FormatDouble(value);
  } catch (const com::ComError& e) {
    Fail("Error converting double to string value (err=" + e.description() + ")");
  }
}

double USStringToDouble(std::string_view text) {
  std::string t = TrimBlanks(text);
  // Blank text counts as zero and raises no error.
  if (t.empty()) t = "0";
  std::string cleaned;
  cleaned.reserve(t.size());
  // Grouping commas and dollar signs are dropped wherever they stand: "$1,234.50" becomes
  // "1234.50", and "1,5" reads as 15.
  for (char c : t)
    if (c != ',' && c != '$') cleaned += c;
  try {
    NeutralRegion neutral;
    return com::Variant(cleaned).ToDouble();
  } catch (const com::ComError& e) {
    Fail("Error converting string to double value (err=" + e.description() + ")");
  }
}

std::string DateToUSString(com::Date date) {
  // The date comes from the rounded parts too, so it moves to the next day whenever TimeToString
  // rounds past midnight. Nothing is padded: 3/7/2020.
  com::DateParts p = SecondParts(date);
  return std::to_string(p.month) + "/" + std::to_string(p.day) + "/" + std::to_string(p.year);
}

std::string TimeToString(com::Date date) {
  com::DateParts p = SecondParts(date);
  return std::to_string(p.hour) + ":" + std::to_string(p.minute) + ":" + std::to_string(p.second);
}

std::string DateTimeToString(com::Date date) { return DateToUSString(date) + " " + TimeToString(date); }

com::Date USStringToDate(std::string_view text) {
  std::string t = TrimBlanks(text);
  // Hyphens become slashes, so "1-5-2020" is accepted. A minus sign turns into a separator as
  // well: "1/5/-3" yields four parts and fails.
  for (char& c : t)
    if (c == '-') c = '/';
  std::vector<std::string> parts;
  std::size_t start = 0;
  // Empty pieces are kept, so "1//2020" passes the count of three and leaves its empty day to the
  // integer conversion.
  for (;;) {
    std::size_t slash = t.find('/', start);
    parts.push_back(t.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  const std::string quoted(text);
  if (parts.size() != 3)
    Fail("Error converting string to date value (err=Invalid US date format, date=" + quoted + ")");
  std::int16_t month = 0, day = 0, year = 0;
  try {
    month = com::Variant(parts[0]).ToInt16();
    day = com::Variant(parts[1]).ToInt16();
    year = com::Variant(parts[2]).ToInt16();
  } catch (const com::ComError& e) {
    Fail("Error converting day, month or year to integer value (err=" + e.description() + ", date=" + quoted + ")");
  }
  com::DateParts p;
  // Two-digit years fall between 1930 and 2029: 29 gives 2029, 30 gives 1930, while 100 and above
  // stay as written.
  p.year = year >= 0 && year <= 29 ? year + 2000 : year >= 30 && year <= 99 ? year + 1900 : year;
  p.month = month;
  p.day = day;
  double days = 0;
  if (!com::DateFromParts(p, days))
    Fail("Error creating date value (err=" + std::string(com::StandardErrorDescription(5)) + ", date=" + quoted + ")");
  return com::Date{days};
}

com::Variant GetXMLInValue(const com::Variant& value, const com::Variant& defaultValue, const com::Variant& dataType) {
  try {
    // This comes before the type is looked at, so Null, Empty and "" give the default even when no
    // type was passed.
    if (value.IsNull() || IsEmptyText(value)) return DefaultOrEmpty(defaultValue);
    if (dataType.IsMissing()) return value;
    const std::int32_t type = dataType.ToInt32();
    const bool us = IsUSLocale();
    // Under US settings only dates need converting; other values pass through whatever type was
    // asked for.
    if (us) return type == com::VT_DATE ? ReadXmlDate(value, true) : value;
    switch (type) {
      case com::VT_R8: return com::Variant(USStringToDouble(value.ToString()));
      case com::VT_DATE: return ReadXmlDate(value, false);
      // Currency goes through a double first, so that the stored "." is not read by the user's
      // settings.
      case com::VT_CY: return com::Variant(USStringToDouble(value.ToString())).ChangeType(com::VT_CY);
      case com::VT_I2: case com::VT_I4: case com::VT_R4: case com::VT_BOOL:
        return value.ChangeType(static_cast<com::VARTYPE>(type));
      case com::VT_BSTR: return com::Variant(value.ToString());
      default: return DefaultOrEmpty(defaultValue);
    }
  } catch (const com::ComError&) {
    // Failed conversions, including those raised by Fail, end in the default and not in an error
    // for the caller.
    return DefaultOrEmpty(defaultValue);
  }
}

com::Variant GetXMLOutValue(const com::Variant& value, const com::Variant& dataType) {
  try {
    if (dataType.IsMissing()) return value;
    const std::int32_t type = dataType.ToInt32();
    if (IsUSLocale()) return type == com::VT_DATE ? com::Variant(value.ToDate().days) : value;
    switch (type) {
      case com::VT_R8: case com::VT_DATE: case com::VT_CY: case com::VT_I2: case com::VT_I4: case com::VT_R4:
        // A date leaves as its day number in text, which ReadXmlDate takes back.
        return com::Variant(DoubleToString(value.ToDouble()));
      default: return value;
    }
  } catch (const com::ComError&) {
    // Unlike GetXMLInValue, a failure here hands back the value unconverted.
    return value;
  }
}

}  // namespace benivo::modInternational
