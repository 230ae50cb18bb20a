// Locale-neutral conversion (modInternational): numbers and dates that the system stores as
// text, in XML settings and in SQL statements, are written in one fixed form, the United
// States conventions ("." before decimals, no grouping, month first), whatever regional
// settings the user has. The SQL literal helper writes numbers and dates through these; the
// settings store and the modules use the XML conversions.
//
// Errors raised here carry the number 1717, an empty source and the messages below.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "com/convert.h"
#include "com/variant.h"

namespace benivo::modInternational {

constexpr std::int32_t kErrorNumber = 1717;

// The value read from XML converted to the variant type `dataType` (2, 3, 4, 5, 6, 7, 8, 11),
// or `defaultValue` (the empty text when none is passed) when it is Null, empty or does not
// convert. Never raises.
com::Variant GetXMLInValue(const com::Variant& value, const com::Variant& defaultValue = com::Missing(),
                           const com::Variant& dataType = com::Missing());
// The value in the form to write into XML for `dataType`; unchanged when it does not convert.
com::Variant GetXMLOutValue(const com::Variant& value, const com::Variant& dataType = com::Missing());

// True when the user's regional settings are those of the United States.
bool IsUSLocale();
// The text of a locale item (the platform's LOCALE_* numbers) for the user's settings.
std::string GetLocaleString(std::int32_t item);

// Shortest text with up to 15 significant digits, "." before decimals, no grouping.
std::string DoubleToString(double value);
// "$1,234.50" → 1234.5; blanks → 0. Raises 1717 for text that is no number.
double USStringToDouble(std::string_view text);

// "1/5/2024 9:7:3": month/day/year hour:minute:second without leading zeros.
std::string DateTimeToString(com::Date date);
std::string DateToUSString(com::Date date);
std::string TimeToString(com::Date date);
// Month/day/year separated by "/" or "-", parts carrying over (13/1/2024 is 1/1/2025),
// two-digit years 0–29 in 20xx and 30–99 in 19xx; no time of day. Raises 1717.
com::Date USStringToDate(std::string_view text);

// Within its scope every runtime conversion on this thread uses the United States settings;
// the user's settings stay in force everywhere else and come back when it ends.
class NeutralRegion {
 public:
  NeutralRegion();
  ~NeutralRegion();
  NeutralRegion(const NeutralRegion&) = delete;
  NeutralRegion& operator=(const NeutralRegion&) = delete;

 private:
  com::ScopedRegional scope_;  // this thread only: the user's settings stay in force elsewhere
};

}  // namespace benivo::modInternational
