// Dates as compact numbers (YYYY, YYYYMM, YYYYMMDD) with a precision, and periods of two dates.
#pragma once

#include "idb/String.h"

// A date whose precision is 0 for a year, 1 for a month, 2 for a day and -1 for an invalid value.
// A default date is invalid.
class SEARCH_DATE {
 public:
  SEARCH_DATE() = default;
  // Not explicit, so a plain number can stand wherever a date is expected, as in
  // date.Compare(1997).
  SEARCH_DATE(double value) : Value(value) { SetPrecision(); }  // NOLINT
  // With the double and long constructors alone, an int argument would be ambiguous.
  SEARCH_DATE(int value) : SEARCH_DATE(static_cast<double>(value)) {}  // NOLINT
  SEARCH_DATE(long value) : SEARCH_DATE(static_cast<double>(value)) {}  // NOLINT
  explicit SEARCH_DATE(const STRING& text) : SEARCH_DATE(text.GetFloat()) {}
  explicit SEARCH_DATE(const char* text);

  double GetValue() const { return Value; }
  int GetPrecision() const { return Precision; }
  bool IsYearPrecision() const { return Precision == 0; }
  bool IsMonthPrecision() const { return Precision == 1; }
  bool IsDayPrecision() const { return Precision == 2; }
  bool IsInvalid() const { return Precision == -1; }
  bool IsValid() const { return Precision != -1; }
  void SetPrecision();
  bool TrimToYear();
  bool TrimToMonth();
  bool PromoteToMonthStart();
  bool PromoteToMonthEnd();
  bool PromoteToDayStart();
  bool PromoteToDayEnd();
  void SetToday();
  // 4 after, 2 equal, 0 before, -1 when either date is invalid.
  int Compare(const SEARCH_DATE& other) const;
  // This test, Equals and IsAfter are all false when either date is invalid, so a false IsBefore
  // does not mean "same or later".
  bool IsBefore(const SEARCH_DATE& other) const { return Compare(other) == 0; }
  bool Equals(const SEARCH_DATE& other) const { return Compare(other) == 2; }
  bool IsSame(const SEARCH_DATE& other) const { return Equals(other); }
  bool IsAfter(const SEARCH_DATE& other) const { return Compare(other) == 4; }

 private:
  double Value = 0.0;
  // Has to match the digits of Value: whatever changes one must set the other, or Compare trims
  // wrongly.
  int Precision = -1;
};

// Two dates that may differ in precision; nothing checks that the start comes before the end.
class DATESPAN {
 public:
  DATESPAN() = default;
  DATESPAN(const SEARCH_DATE& start, const SEARCH_DATE& end) : Start(start), End(end) {}
  // Both ends take the same date and keep its precision.
  explicit DATESPAN(const SEARCH_DATE& date) : Start(date), End(date) {}
  explicit DATESPAN(const STRING& text);
  explicit DATESPAN(const char* text) : DATESPAN(STRING(text)) {}
  SEARCH_DATE GetStart() const { return Start; }
  SEARCH_DATE GetEnd() const { return End; }
  bool Contains(const SEARCH_DATE& date) const;

 private:
  SEARCH_DATE Start;
  SEARCH_DATE End;
};
