// OLE Automation conversions, comparison and arithmetic on Variants, and the one
// regional-settings object that decides how numbers and dates read and print as text.
//
// Rules kept from the automation model:
// - numeric narrowing rounds half to even (2.5 → 2, 3.5 → 4) and raises Overflow (6) outside
//   the target's range; text that is not a number (or date) raises Type mismatch (13); Null to
//   any scalar raises Invalid use of Null (94); Empty converts as 0, "" or False.
// - Boolean True is -1; True prints as "True", False as "False"; text "True"/"False" (any case)
//   and numbers read as Booleans.
// - Numbers print with up to 15 significant digits (R8) or 7 (R4), exponent form beyond
//   ("1E+20", "1.5E-07"); Currency with up to 4 decimals and no trailing zeros.
// - Dates print as the regional short date, with the long time when there is a time part
//   ("12/31/2026 10:30:00 PM"); a pure time prints alone; day 0 with no time prints "12:00:00 AM".
// - An object converts through its default member (DISPID 0) property value.
#pragma once

#include <string>
#include <string_view>

#include "com/variant.h"

namespace com {

struct RegionalSettings {
  std::string decimalSeparator = ".";
  std::string thousandsSeparator = ",";
  std::string currencySymbol = "$";
  // Where the symbol stands by a positive amount: 0 before it ("$1.00"), 1 after it ("1.00$"),
  // 2 before it with a blank ("$ 1.00"), 3 after it with a blank ("1.00 €").
  int currencyPattern = 0;
  // The separators of money amounts, which a locale may set apart from other numbers'.
  std::string currencyDecimalSeparator = ".";
  std::string currencyThousandsSeparator = ",";
  std::string dateSeparator = "/";
  std::string timeSeparator = ":";
  // Order of the short date: "MDY", "DMY" or "YMD".
  std::string dateOrder = "MDY";
  bool twelveHourClock = true;
  std::string amDesignator = "AM";
  std::string pmDesignator = "PM";
  // Two-digit years up to this one belong to 20xx, later ones to 19xx.
  int twoDigitYearMax = 2029;
};

// The settings every conversion uses (United States English until changed); on a thread with
// a ScopedRegional in force, that one's settings instead.
const RegionalSettings& Regional() noexcept;
void SetRegional(RegionalSettings settings);

// For its lifetime, conversions on this thread use `settings` (locale-neutral conversion, say),
// leaving the process's settings and other threads alone. Scopes nest.
class ScopedRegional {
 public:
  explicit ScopedRegional(RegionalSettings settings);
  ~ScopedRegional();
  ScopedRegional(const ScopedRegional&) = delete;
  ScopedRegional& operator=(const ScopedRegional&) = delete;

 private:
  RegionalSettings settings_;
  const RegionalSettings* previous_;
};

// Converts `in` to kind `vt`; S_OK or the failure (DISP_E_TYPEMISMATCH, DISP_E_OVERFLOW, …).
HRESULT VariantChangeType(Variant& out, const Variant& in, VARTYPE vt) noexcept;

// Text ↔ number and date, with the regional settings. Parsing accepts surrounding blanks,
// thousands separators, a leading sign or currency symbol, exponents, and &H / &O prefixes.
bool ParseNumber(std::string_view text, double& out) noexcept;
bool ParseDate(std::string_view text, double& days) noexcept;
std::string FormatDouble(double v);
std::string FormatSingle(float v);
std::string FormatCurrency(Currency c);
std::string FormatDate(Date d);
std::string FormatDecimal(const Decimal& d);
// An amount as the regional settings show money: the symbol where they put it, grouped, two
// decimals, a debt in parentheses ("$1,234.50", "(£12.00)", "1.234,50 €").
std::string FormatMoney(Currency c);
// The regional short date as a Format picture ("m/d/yyyy", "dd/mm/yyyy", "yyyy-mm-dd").
std::string ShortDatePicture();

// Calendar helpers on OLE day numbers.
struct DateParts {
  int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0, millisecond = 0;
};
// The proleptic Gregorian date of a count of days since 1970-01-01. Pure arithmetic: safe in
// a signal handler.
void CivilFromDays(std::int64_t days, int& year, int& month, int& day) noexcept;
bool DateFromParts(const DateParts& p, double& days) noexcept;  // false outside 100..9999
DateParts PartsFromDate(double days) noexcept;
// The local date and time now, as an OLE day number (the language's Now).
double Now() noexcept;

// Round half to even: to an integer, or to `decimals` places (the language's Round).
double RoundHalfEven(double v) noexcept;
double RoundHalfEven(double v, int decimals) noexcept;

// Comparison (the language's rules: numbers compare numerically, text with text by code unit
// or without regard to case, a number with numeric text as numbers, Empty as 0 or "").
enum VarCmp { VARCMP_LT = 0, VARCMP_EQ = 1, VARCMP_GT = 2, VARCMP_NULL = 3 };
VarCmp VarCompare(const Variant& a, const Variant& b, bool ignoreCase = false);

// Arithmetic with the automation rules for the result kind (I2+I2 is I2 and widens on
// overflow; Currency stays Currency; Date + number is a Date; Null in gives Null out).
// Errors throw ComError (Type mismatch, Overflow, Division by zero (11)).
Variant VarAdd(const Variant& a, const Variant& b);  // numbers add, texts join
Variant VarSub(const Variant& a, const Variant& b);
Variant VarMul(const Variant& a, const Variant& b);
Variant VarDiv(const Variant& a, const Variant& b);   // always R8 (or Currency/Decimal)
Variant VarIdiv(const Variant& a, const Variant& b);  // integer division "\"
Variant VarMod(const Variant& a, const Variant& b);
Variant VarNeg(const Variant& a);
Variant VarAbs(const Variant& a);
Variant VarFix(const Variant& a);
Variant VarInt(const Variant& a);
Variant VarRound(const Variant& a, int decimals = 0);
// "&": both sides as text, Null as "" (Null & Null is Null).
Variant VarCat(const Variant& a, const Variant& b);
Variant VarNot(const Variant& a);
Variant VarAnd(const Variant& a, const Variant& b);
Variant VarOr(const Variant& a, const Variant& b);

// The language's IsNumeric and IsDate.
bool IsNumeric(const Variant& v) noexcept;
bool IsDate(const Variant& v) noexcept;

// Whether every thousands mark of a number's text stands between groups of three digits of its
// whole part ("1,250.50", "$12,500"), with the marks of the regional settings for numbers and for
// money. The language's conversions (IsNumeric, CDbl) take a mark anywhere ("2,5" reads as 25,
// "1,2345" as 12345) and stay so for scripts; a text a person typed or a file holds is no number
// when this answers false.
bool ThousandsMarksInPlace(std::string_view text) noexcept;

}  // namespace com
