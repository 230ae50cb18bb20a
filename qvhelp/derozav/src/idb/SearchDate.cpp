/*
 * Holds a date as one number whose digit count tells whether it means a year, a month or a day.
 * Dividing or multiplying by 100 moves between these precisions: the Trim methods drop digits, and
 * the Promote methods add the first or last month or day. Compare relies on trimming to bring two
 * dates to a common precision, and DATESPAN reads a start and an end date out of one text.
 */
#include "idb/SearchDate.h"

#include <cmath>
#include <cstdlib>
#include <ctime>

SEARCH_DATE::SEARCH_DATE(const char* text) : SEARCH_DATE(std::atof(text)) {}

// Three or four digits mean a year, six a month and eight a day; other lengths and negative
// numbers are invalid. Month and day are not checked, so 199799 counts as a month.
void SEARCH_DATE::SetPrecision() {
  const double v = Value;
  if (v > 99 && v < 10000)
    Precision = 0;
  else if (v > 99999 && v < 1000000)
    Precision = 1;
  else if (v > 9999999 && v < 100000000)
    Precision = 2;
  else
    Precision = -1;
}

namespace {
// Gives an integer for the divisions below: 19970315 / 100 is then 199703, with no fraction left
// over.
long Whole(double v) { return static_cast<long>(std::trunc(v)); }
}  // namespace

// Returns whether the date now has month precision; a year stays as it is and gives false.
bool SEARCH_DATE::TrimToMonth() {
  if (Precision == 2) {
    Value = static_cast<double>(Whole(Value) / 100);
    Precision = 1;
  }
  return Precision == 1;
}

bool SEARCH_DATE::TrimToYear() {
  if (Precision == 1)
    Value = static_cast<double>(Whole(Value) / 100);
  else if (Precision == 2)
    Value = static_cast<double>(Whole(Value) / 10000);
  else
    return Precision == 0;
  Precision = 0;
  return true;
}

bool SEARCH_DATE::PromoteToMonthStart() {
  if (Precision == 0) {
    Value = static_cast<double>(Whole(Value) * 100 + 1);
    Precision = 1;
  }
  return Precision == 1;
}

bool SEARCH_DATE::PromoteToMonthEnd() {
  if (Precision == 0) {
    Value = static_cast<double>(Whole(Value) * 100 + 12);
    Precision = 1;
  }
  return Precision == 1;
}

// Goes through the month: 1997 becomes 199701 and then 19970101.
bool SEARCH_DATE::PromoteToDayStart() {
  if (Precision == 0) PromoteToMonthStart();
  if (Precision == 1) {
    Value = static_cast<double>(Whole(Value) * 100 + 1);
    Precision = 2;
  }
  return Precision == 2;
}

bool SEARCH_DATE::PromoteToDayEnd() {
  if (Precision == 0) PromoteToMonthEnd();
  if (Precision == 1) {
    // Every month ends on the 31st here: the numbers only have to order correctly.
    Value = static_cast<double>(Whole(Value) * 100 + 31);
    Precision = 2;
  }
  return Precision == 2;
}

void SEARCH_DATE::SetToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Eight digits and the terminating NUL; a date that does not fit makes strftime return 0 and the
  // value invalid.
  char text[9];
  if (std::strftime(text, sizeof text, "%Y%m%d", &local) == 0) {
    Value = -1.0;
    Precision = -1;
    return;
  }
  Value = std::atof(text);
  SetPrecision();
}

int SEARCH_DATE::Compare(const SEARCH_DATE& other) const {
  if (IsInvalid() || other.IsInvalid()) return -1;
  // Trimming works on copies, so both dates keep their precision. 19970315 against 1997 compares
  // 1997 with 1997 and gives 2; two different days can thus both equal the same year, and this is
  // no ordering to sort by.
  SEARCH_DATE a = *this, b = other;
  if (a.Precision > b.Precision)
    b.Precision == 0 ? a.TrimToYear() : a.TrimToMonth();
  else if (b.Precision > a.Precision)
    a.Precision == 0 ? b.TrimToYear() : b.TrimToMonth();
  if (a.Value > b.Value) return 4;
  if (a.Value == b.Value) return 2;
  return 0;
}

DATESPAN::DATESPAN(const STRING& text) {
  int at = text.Search(' ');
  if (!at) at = text.Search('/');
  if (!at) at = text.Search(',');
  if (!at) {
    // This number lies outside every range of SetPrecision, so a text with a single date gives two
    // invalid ends.
    Start = End = SEARCH_DATE(-99999999.0);
    return;
  }
  // In "1997/1998" the separator is at 5: the first 4 characters are the start, and the end begins
  // right after it.
  Start = SEARCH_DATE(STRING(text.GetBuffer(), at - 1));
  End = SEARCH_DATE(STRING(text.GetBuffer() + at, text.GetLength() - at));
}

bool DATESPAN::Contains(const SEARCH_DATE& date) const {
  return Start.Compare(date) != 0 && End.Compare(date) != 4;
}
