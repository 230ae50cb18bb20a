// The SQL literal helper and its neighbours. Numbers and dates are written through the
// locale-neutral conversions, so the user's regional settings never change what SQL says, and
// text goes between quotes with its quotes doubled, so no value can end its literal.
#include "procedures/common.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "com/convert.h"
#include "com/error.h"
#include "com/late.h"
#include "procedures/accessors.h"
#include "procedures/clock.h"
#include "procedures/international.h"
#include "text.h"

namespace benivo::modCommon {

namespace {

using detail::IsEmptyText;
using detail::TrimBlanks;

using com::Variant;

// The codes IsDuplicateKeyError tells apart. They are written as unsigned hexadecimal and cast
// because error numbers arrive as signed 32-bit values, where these are negative.
constexpr std::int32_t kDupOnUpdate = static_cast<std::int32_t>(0x80040E21);
constexpr std::int32_t kDupOnExecute = static_cast<std::int32_t>(0x80004005);
constexpr std::int32_t kIntegrityViolation = static_cast<std::int32_t>(0x80040E2F);

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

double FromParts(const com::DateParts& p) {
  double days = 0;
  if (!com::DateFromParts(p, days)) com::Raise(5);
  return days;
}

// Expects a month from 1 to 12; the callers clamp a day with it after changing the year.
int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[(month - 1) % 12];
}

std::string AsciiUpper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// The calendar day of an OLE date (its whole part; the fraction is the time even before 1899).
double DayOf(double days) { return std::trunc(days); }

// `limit`'s day with the time of day of `days`.
double OnLimitDay(double limit, double days) {
  // The time is moved over by parts because the limit lies before 1899, where an OLE date is
  // negative and its fraction counts away from zero. Noon on day -45000 is -45000.5; adding 0.5 to
  // -45000 would give noon of the following day.
  com::DateParts l = com::PartsFromDate(limit);
  com::DateParts t = com::PartsFromDate(days);
  l.hour = t.hour;
  l.minute = t.minute;
  l.second = t.second;
  l.millisecond = t.millisecond;
  return FromParts(l);
}

std::string DateLiteral(double days, bool sqlServer) {
  std::string text = modInternational::DateTimeToString(com::Date{days});
  return sqlServer ? "'" + text + "'" : "#" + text + "#";
}

std::string NumberLiteral(const Variant& v) { return modInternational::DoubleToString(v.ToDouble()); }

// The text whole, NUL characters included: the data layer refuses a statement holding one with
// a clear message, where dropping them would search for another value than the one given.
std::string StringLiteral(const Variant& v) { return "'" + QuoteSQLText(v.ToString()) + "'"; }

std::string DateCodeLiteral(const Variant& value) {
  // Starts at 1 so that a value with no whole-number form, such as a date's text, is not mistaken
  // for zero and goes on to the tests below. A value that converts to 0 is written as NULL.
  std::int32_t whole = 1;
  try {
    whole = value.ToInt32();
  } catch (const com::ComError&) {
  }
  if (whole == 0 || IsEmptyText(value)) return "NULL";
  // Dates are tested before numbers, so a value that passes both tests is written as a date. One
  // that passes neither raises Type mismatch.
  if (com::IsDate(value)) {
    double days = value.ToDate().days;
    const bool sqlServer = IsSqlServerDocument();
    if (sqlServer) {
      double limit = SqlServerDateLimit().days;
      if (DayOf(days) < limit) days = OnLimitDay(limit, days);
    }
    return DateLiteral(days, sqlServer);
  }
  if (com::IsNumeric(value)) return NumberLiteral(value);
  com::RaiseTypeMismatch();
}

// Here Null alone becomes NULL; a zero is written as a date, unlike in DateCodeLiteral. A day
// before the limit becomes the limit itself, at midnight, so its time of day is lost, where
// DateCodeLiteral keeps it.
std::string NullableDateLiteral(const Variant& value) {
  if (value.IsNull()) return "NULL";
  double days = value.ToDate().days;
  const bool sqlServer = IsSqlServerDocument();
  if (sqlServer) {
    double limit = SqlServerDateLimit().days;
    if (DayOf(days) < limit) days = limit;
  }
  return DateLiteral(days, sqlServer);
}

// True is -1 as a number: it is written as "1" for SQL Server and "-1" otherwise. -32768 has no
// positive 16-bit counterpart, so it raises Overflow instead of wrapping back to itself.
std::string BooleanLiteral(const Variant& value) {
  std::int16_t n = value.ToInt16();
  if (IsSqlServerDocument()) {
    if (n == INT16_MIN) com::RaiseOverflow();
    n = static_cast<std::int16_t>(std::abs(n));
  }
  return std::to_string(n);
}

}  // namespace

// Asks the provider afresh at each call, so the answer follows the open document. Without an
// application it raises error 91, and so does each helper here that depends on it.
bool IsSqlServerDocument() {
  Variant provider = com::Get(RequireApplication(), "Provider");
  return com::Call(provider, "GetDocumentType").ToInt32() == 1;
}

std::string DoubledQuotes(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out;
}

// Trims blanks at the ends and adds no surrounding quotes: " O'Brien " becomes O''Brien. Where
// blanks at the ends matter, ExactTextLiteral keeps them.
std::string QuoteSQLText(std::string_view text) { return TrimBlanks(DoubledQuotes(text)); }

std::string ExactTextLiteral(std::string_view text) { return "'" + DoubledQuotes(text) + "'"; }

com::Date SqlServerDateLimit() {
  com::DateParts p = com::PartsFromDate(clock::Today());
  p.year -= 250;
  // 29 February has to give way when the earlier year lacks it: from 29 February 2028 the limit is
  // 28 February 1778.
  if (p.month == 2 && p.day == 29 && !IsLeap(p.year)) p.day = 28;
  return com::Date{FromParts(p)};
}

std::string VToSQL(const Variant& value, std::int32_t type) {
  // Null is settled before the switch, since the conversions below expect a value. The range test
  // relies on the numeric order of the type constants: a type between icDATE and icNULLABLE_DATE
  // raises, apart from the two that allow NULL, and one outside gives empty text.
  if (value.IsNull()) {
    if (type == icFOREIGN_KEY || type == icNULLABLE_DATE) return "NULL";
    if (type >= icDATE && type <= icNULLABLE_DATE) com::RaiseInvalidUseOfNull();
    return {};
  }
  switch (type) {
    case icDATE: return DateCodeLiteral(value);
    // A key of 0 means no reference and is written as NULL.
    case icFOREIGN_KEY: return value.ToBool() ? NumberLiteral(value) : "NULL";
    case icNUMBER: return NumberLiteral(value);
    case icOTHER: return value.IsNumber() ? NumberLiteral(value) : value.ToString();
    case icSTRING: return StringLiteral(value);
    case icNON_EMPTY_STRING: return IsEmptyText(value) ? "NULL" : StringLiteral(value);
    case icBOOLEAN: return BooleanLiteral(value);
    case icNULLABLE_DATE: return NullableDateLiteral(value);
    default: return {};
  }
}

// Gives back a Variant for further use, not SQL text. The value is returned untouched unless it is
// a date before the limit in a SQL Server document; then the limit's day replaces its day and the
// time stays.
Variant SqlSafeDate(const Variant& value) {
  if (!com::IsDate(value)) return value;
  double days = value.ToDate().days;
  if (!IsSqlServerDocument()) return value;
  double limit = SqlServerDateLimit().days;
  if (DayOf(days) >= limit) return value;
  return Variant(com::Date{OnLimitDay(limit, days)});
}

// Both arguments are rewritten for the caller: trimmed to text, or set to 1 and 1 together when
// either is unusable, so a bad day also discards a good month.
com::Date GetCurrentFiscalYearStart(Variant& fiscalMonth, Variant& fiscalDay, FiscalYearRules rules) {
  if (!fiscalMonth.IsNull()) fiscalMonth = Variant(TrimBlanks(fiscalMonth.ToString()));
  if (!fiscalDay.IsNull()) fiscalDay = Variant(TrimBlanks(fiscalDay.ToString()));
  if (!com::IsNumeric(fiscalMonth) || !com::IsNumeric(fiscalDay)) {
    fiscalMonth = Variant(std::int16_t{1});
    fiscalDay = Variant(std::int16_t{1});
  }
  const int year = com::PartsFromDate(clock::Today()).year;
  const double month = fiscalMonth.ToDouble(), day = fiscalDay.ToDouble();
  // A start is a real calendar day of this year; 29 February only where the rules take it.
  bool valid = month >= 1 && month <= 12 && day >= 1 && day <= 31 && month == std::trunc(month) &&
               day == std::trunc(day) && (rules.leapDayStart || !(month == 2 && day == 29));
  if (valid) {
    com::DateParts p;
    p.year = year;
    p.month = static_cast<int>(month);
    p.day = static_cast<int>(day);
    // The trip through a day number exposes a day that the month lacks: 31 April carried over
    // reads back as 1 May, differs from what was given, and the start falls back to 1 January.
    com::DateParts back = com::PartsFromDate(FromParts(p));
    valid = back.month == p.month && back.day == p.day;
  }
  if (!valid) {
    fiscalMonth = Variant(std::int16_t{1});
    fiscalDay = Variant(std::int16_t{1});
  }
  com::DateParts start;
  start.year = year;
  start.month = fiscalMonth.ToInt32();
  start.day = fiscalDay.ToInt32();
  // A start still ahead belongs to last year: with 1 July, 15 March 2025 gives 1 July 2024. The
  // day is clamped after the step back, so 29 February 2028 becomes 28 February 2027.
  if (FromParts(start) > clock::Today()) {
    --start.year;
    start.day = std::min(start.day, DaysInMonth(start.year, start.month));
  }
  return com::Date{FromParts(start)};
}

// Month and day are taken by value, so the rewriting done by GetCurrentFiscalYearStart does not
// reach the caller.
std::string ReplaceFiscalYearMacros(std::string_view text, Variant fiscalMonth, Variant fiscalDay,
                                    FiscalYearRules rules) {
  com::DateParts start = com::PartsFromDate(GetCurrentFiscalYearStart(fiscalMonth, fiscalDay, rules).days);
  // Years are counted in calendar years: a day the target year lacks (29 February) becomes
  // the last day of its month.
  auto shifted = [&](int years, int seconds) {
    com::DateParts p = start;
    p.year += years;
    p.day = std::min(p.day, DaysInMonth(p.year, p.month));
    // May leave the seconds at -1, which the conversion carries back to the evening before. For a
    // start of 1 July 2024, the current year ends on 30 June 2025 at 23:59:59 and the previous one
    // on 30 June 2024 at 23:59:59.
    p.second += seconds;
    return Variant(com::Date{FromParts(p)});
  };
  const std::pair<const char*, Variant> macros[] = {
      {"{CURRENTFISCALYEARSTART}", shifted(0, 0)},
      {"{CURRENTFISCALYEAREND}", shifted(1, -1)},
      {"{PREVIOUSFISCALYEARSTART}", shifted(-1, 0)},
      {"{PREVIOUSFISCALYEAREND}", shifted(0, -1)},
  };
  std::string out(text);
  for (const auto& [macro, date] : macros) {
    const std::string_view name(macro);
    // In any case the search runs over a copy with ASCII letters upper-cased (same length, so
    // the places found are the original's); the rest of the text is left as it was.
    const std::string haystack = rules.macrosAnyCase ? AsciiUpper(out) : out;
    if (haystack.find(name) == std::string::npos) continue;
    // Reached only when the macro occurs, so text without macros needs no application. The literal
    // brings its own delimiters, so a macro stands unquoted in the SQL.
    const std::string literal = VToSQL(date, icDATE);
    std::string replaced;
    std::size_t from = 0;
    // Positions come from the haystack and the text from out, which stays unchanged until the
    // swap; the next macro then searches a fresh copy.
    for (std::size_t at; (at = haystack.find(name, from)) != std::string::npos; from = at + name.size())
      replaced.append(out, from, at - from).append(literal);
    replaced.append(out, from);
    out.swap(replaced);
  }
  return out;
}

bool IsDuplicateKeyError(std::int32_t errorNumber, const Variant& fromRecordSetUpdate) {
  bool fromUpdate = false;
  // A flag that cannot be read as a Boolean counts as not coming from a recordset update.
  try {
    fromUpdate = !fromRecordSetUpdate.IsNull() && !fromRecordSetUpdate.IsMissing() && fromRecordSetUpdate.ToBool();
  } catch (const com::ComError&) {
  }
  if (errorNumber == (fromUpdate ? kDupOnUpdate : kDupOnExecute)) return true;
  // The document type is asked for only with this code, so other error numbers are judged without
  // an application.
  return errorNumber == kIntegrityViolation && IsSqlServerDocument();
}

std::string GetHistoryActionPastTense(const Variant& action, const Variant& pastTense) {
  static const char* const kWords[][2] = {{"Add", "Added"},   {"Edit", "Edited"},       {"Delete", "Deleted"},
                                          {"PermDelete", "PermDeleted"}, {"Restore", "Restored"}, {"Run", "Ran"}};
  const std::int32_t code = action.ToInt32();
  const bool past = !pastTense.IsMissing() && pastTense.ToBool();
  // Codes run from 1 to 6 and index the table less one: 3 gives "Delete" or "Deleted". Another
  // code gives empty text.
  if (code < 1 || code > 6) return {};
  return kWords[code - 1][past ? 1 : 0];
}

// Reads the object's default member with the key, whether it is a property or a method. A COM
// error, from the call or from the conversion to text, gives empty text, so callers cannot tell a
// failed read from a blank item.
std::string GetItemText(const Variant& object, std::string_view key) {
  try {
    Variant args[1] = {Variant(key)};
    Variant v = com::InvokeChecked(com::DispatchOf(object), com::DISPID_VALUE,
                                   com::DISPATCH_PROPERTYGET | com::DISPATCH_METHOD, args);
    return TrimBlanks(v.ToString());
  } catch (const com::ComError&) {
    return {};
  }
}

}  // namespace benivo::modCommon
