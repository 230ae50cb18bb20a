// Values a server sends as text (libpq's text results, MySQL's text protocol) read into the
// cells' kinds: whole numbers, numbers, Booleans, money of up to four decimals and dates
// "yyyy-mm-dd[ hh:mm:ss[.fff]]" / "hh:mm:ss". Shared by the server providers.
#pragma once

#include <cstdint>

#include "ado/constants.h"
#include "com/variant.h"

namespace ado::detail {

// A whole number as a Long when it fits, else as a 64-bit number.
com::Variant IntegerCell(std::int64_t v);
// "yyyy-mm-dd[ hh:mm:ss[.fff…]][+tz]" or "hh:mm:ss[.fff]" as an OLE day number, read by position.
bool ParseServerTimestamp(const char* s, int len, double& days);
// "123.4500" in ten-thousandths, when it has at most four decimals that count and fits Currency.
bool ParseScaledCurrency(const char* s, int len, std::int64_t& scaled);
// The value of a column of `type` (numeric scale `scale`) from its text; text for the kinds it
// does not read (and for a date it cannot read).
com::Variant CellFromText(DataTypeEnum type, int scale, const char* s, int len);

}  // namespace ado::detail
