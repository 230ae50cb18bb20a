// Dates as OLE day numbers (days since 1899-12-30, the time of day as the fraction, counted
// away from zero before the epoch), their calendar parts, and their text in the regional
// settings both ways. Reading accepts the forms people type: 12/31/2026, 2026-12-31,
// Dec 31, 2026, 31 December 2026, 10:30 PM, ISO 2026-12-31T10:30:00, and combinations.
#include <cmath>
#include <cstdint>
#include <ctime>

#include "com/error.h"
#include "com/strings.h"
#include "convert_internal.h"

namespace com {
namespace {

// Added to a count of days from 1970-01-01 to give an OLE day number, and subtracted before
// CivilFromDays on the way back.
constexpr std::int64_t kEpochToUnix = 25569;  // 1899-12-30 .. 1970-01-01
constexpr std::int64_t kMinDay = -657434;     // 0100-01-01
constexpr std::int64_t kMaxDay = 2958465;     // 9999-12-31

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) noexcept {
  // Years are counted from 1 March, so January and February belong to the year before and a leap
  // day is the last day of its year.
  y -= m <= 2;
  // Division truncates toward zero, so negative years are shifted first to round down and keep yoe
  // within 0..399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  // Days since 1 March, with March as month 0; the 153/5 step follows the 31 and 30 day months.
  // For 1970-01-01, y is 1969, era 4, yoe 369, doy 306 and doe 135080, so the result is 584388 +
  // 135080 - 719468 = 0.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}


bool IsLeap(int y) noexcept { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// The month must be 1..12, since it indexes the table directly; ValidDate checks that before
// calling.
int DaysInMonth(int y, int m) noexcept {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// A day number and the time of day in `perDay` units, rounded to the nearest unit.
struct Split {
  std::int64_t day;
  std::int64_t units;
};
// The fraction is taken without its sign because the time of day runs forward on both sides of the
// epoch: -1.25 gives day -1 and a quarter day, which is 06:00 on 1899-12-29.
Split SplitDays(double days, std::int64_t perDay) noexcept {
  const double whole = std::trunc(days);
  Split s{static_cast<std::int64_t>(whole), std::llround(std::fabs(days - whole) * static_cast<double>(perDay))};
  if (s.units >= perDay) {  // rounds up into the next day, away from zero
    s.units -= perDay;
    s.day += days < 0 ? -1 : 1;
  }
  return s;
}

// The inverse of SplitDays. Before the epoch the fraction is subtracted, so day -1 at 06:00
// becomes -1.25 and not -0.75.
double Combine(std::int64_t day, double fraction) noexcept {
  return day < 0 ? static_cast<double>(day) - fraction : static_cast<double>(day) + fraction;
}

// Digits are collected lowest first and copied out backwards; the do loop gives zero its one
// digit. The width is a minimum: 7 at width 2 becomes 07, while 2026 at width 2 stays whole.
void AppendNumber(std::string& s, int v, int width) {
  char buf[12];
  int n = 0;
  do {
    buf[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0);
  for (int k = n; k < width; ++k) s.push_back('0');
  while (n > 0) s.push_back(buf[--n]);
}

// ---- reading ----

struct Token {
  enum Kind : std::uint8_t { kNum, kMonth, kAmPm, kWeekday, kIsoT, kSep } kind;
  char sep;    // kSep: '/', '-', '.', ',', ':' or ' '
  int value;   // kNum, kMonth (1..12), kAmPm (0 am, 1 pm)
  // Length as typed, leading zeros included, which lets 0026 count as a full year and 26 as a
  // short one.
  int digits;  // kNum
};

constexpr const char* kMonthNames[12] = {"january", "february", "march",     "april",   "may",      "june",
                                         "july",    "august",   "september", "october", "november", "december"};
constexpr const char* kWeekdayNames[7] = {"sunday",   "monday", "tuesday", "wednesday",
                                          "thursday", "friday", "saturday"};

// A full name or its first three letters ("Sept" too).
bool MatchesName(std::string_view word, const char* name) noexcept {
  std::string_view full(name);
  if (EqualsNoCase(word, full)) return true;
  if (EqualsNoCase(word, full.substr(0, 3))) return true;
  return word.size() == 4 && full == "september" && EqualsNoCase(word, "sept");
}

// The regional designators are tried before the English ones and before the names. A word that
// matches nothing fails here, and Tokenize then refuses the whole text.
bool ClassifyWord(std::string_view w, const RegionalSettings& rs, Token& t) noexcept {
  if (EqualsNoCase(w, rs.amDesignator) || EqualsNoCase(w, "AM") || EqualsNoCase(w, "A")) {
    t = {Token::kAmPm, 0, 0, 0};
    return true;
  }
  if (EqualsNoCase(w, rs.pmDesignator) || EqualsNoCase(w, "PM") || EqualsNoCase(w, "P")) {
    t = {Token::kAmPm, 0, 1, 0};
    return true;
  }
  if (EqualsNoCase(w, "T")) {
    t = {Token::kIsoT, 0, 0, 0};
    return true;
  }
  for (int m = 0; m < 12; ++m)
    if (MatchesName(w, kMonthNames[m])) {
      t = {Token::kMonth, 0, m + 1, 0};
      return true;
    }
  for (const char* day : kWeekdayNames)
    if (MatchesName(w, day)) {
      t = {Token::kWeekday, 0, 0, 0};
      return true;
    }
  return false;
}

constexpr int kMaxTokens = 24;

// Splits the text into at most kMaxTokens tokens and maps the regional separators to ':' and '/',
// so that ParseDateTokens need not know them. An unknown word or character fails the whole text.
bool Tokenize(std::string_view s, const RegionalSettings& rs, Token* toks, int& n) noexcept {
  n = 0;
  std::size_t i = 0;
  auto push = [&](Token t) {
    if (n == kMaxTokens) return false;
    // Blanks beside another separator add nothing.
    if (t.kind == Token::kSep && n > 0 && toks[n - 1].kind == Token::kSep) {
      // "31, 2026" keeps only the comma, and "1 / 2" only the slash, since a blank is dropped
      // after a separator and replaced by one that follows it.
      if (t.sep == ' ') return true;
      if (toks[n - 1].sep == ' ') {
        toks[n - 1] = t;
        return true;
      }
    }
    toks[n++] = t;
    return true;
  };
  while (i < s.size()) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      int v = 0, digits = 0;
      // Only the first nine digits are added up, so v cannot overflow an int; the rest are merely
      // counted, and a longer run is refused below.
      for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++digits)
        if (digits < 9) v = v * 10 + (s[i] - '0');
      if (digits > 9) return false;
      if (!push({Token::kNum, 0, v, digits})) return false;
    } else if (c == ' ' || c == '\t' || c == ',') {
      if (!push({Token::kSep, c == ',' ? ',' : ' ', 0, 0})) return false;
      ++i;
    } else if (!rs.timeSeparator.empty() && s.compare(i, rs.timeSeparator.size(), rs.timeSeparator) == 0 &&
               rs.timeSeparator != rs.dateSeparator) {
      // Tested before the date separator. When the two settings are the same text, this branch is
      // skipped and the mark reads as a date separator.
      if (!push({Token::kSep, ':', 0, 0})) return false;
      i += rs.timeSeparator.size();
    } else if (!rs.dateSeparator.empty() && s.compare(i, rs.dateSeparator.size(), rs.dateSeparator) == 0) {
      // With '.' as the regional date separator, 31.12 arrives as 31/12 and can be a date;
      // otherwise the '.' is kept and two numbers joined by it are refused later.
      if (!push({Token::kSep, '/', 0, 0})) return false;
      i += rs.dateSeparator.size();
    } else if (c == '/' || c == '-' || c == '.' || c == ':') {
      if (!push({Token::kSep, c, 0, 0})) return false;
      ++i;
    } else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') {
      // The word ends at a digit, so 31T10 yields a T of its own and 10PM a number and a
      // designator. Bytes from 0x80 up stay in the word, for letters outside ASCII.
      std::size_t j = i;
      while (j < s.size() && (((s[j] | 0x20) >= 'a' && (s[j] | 0x20) <= 'z') ||
                              static_cast<unsigned char>(s[j]) >= 0x80))
        ++j;
      Token t{};
      if (!ClassifyWord(s.substr(i, j - i), rs, t) || !push(t)) return false;
      i = j;
    } else if (static_cast<unsigned char>(c) >= 0x80) {
      // A designator in another script ("午後").
      std::size_t j = i;
      while (j < s.size() && static_cast<unsigned char>(s[j]) >= 0x80) ++j;
      Token t{};
      if (!ClassifyWord(s.substr(i, j - i), rs, t) || !push(t)) return false;
      i = j;
    } else {
      return false;
    }
  }
  return true;
}

// Places a one or two digit year in the hundred years ending at yearMax. With 2049, 49 gives 2049,
// while 50 gives 2050, which is past the limit and becomes 1950.
int WindowYear(const Token& t, int yearMax) noexcept {
  if (t.digits > 2) return t.value;
  int y = yearMax - yearMax % 100 + t.value;
  return y > yearMax ? y - 100 : y;
}

bool ValidDate(int y, int m, int d) noexcept {
  // The month range has to be tested before DaysInMonth, which would otherwise index outside its
  // table.
  return y >= 100 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(y, m);
}

int CurrentYear() noexcept {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

// A number above 31 can be neither a day nor a month, so 45 is a year even with two digits, while
// 31 or less needs three digits to be one.
bool LooksLikeYear(const Token& t) noexcept { return t.digits >= 3 || t.value > 31; }

// Day, month and year from the numbers of a date and its month name (0 when none).
bool ResolveDate(const Token* nums, int count, int month, const RegionalSettings& rs, int& y, int& m, int& d) {
  const int yearMax = rs.twoDigitYearMax;
  // Writes y, m and d only for a valid date, so attempts can be chained with || and the first
  // valid reading wins.
  auto attempt = [&](int yy, int mm, int dd) {
    if (!ValidDate(yy, mm, dd)) return false;
    y = yy, m = mm, d = dd;
    return true;
  };
  if (month != 0) {
    if (count == 1) {
      // "Dec 2026" means the first of that month, while "Dec 31" falls in the current year.
      if (LooksLikeYear(nums[0])) return attempt(WindowYear(nums[0], yearMax), month, 1);
      return attempt(CurrentYear(), month, nums[0].value);
    }
    if (count == 2) {
      if (LooksLikeYear(nums[0])) return attempt(WindowYear(nums[0], yearMax), month, nums[1].value);
      // In "31 Dec 26" neither number looks like a year, so the last one is taken as the year.
      return attempt(WindowYear(nums[1], yearMax), month, nums[0].value);
    }
    // A month name without any number ends here and is no date.
    return false;
  }
  if (count == 3) {
    const Token &a = nums[0], &b = nums[1], &c = nums[2];
    // A leading year settles the order: 2026-12-31 is read as year, month, day, and 2026-31-12
    // succeeds on the second attempt.
    if (LooksLikeYear(a))
      return attempt(WindowYear(a, yearMax), b.value, c.value) ||
             attempt(WindowYear(a, yearMax), c.value, b.value);
    // The regional order first; a date that cannot be read that way may be in another.
    auto mdy = [&] { return attempt(WindowYear(c, yearMax), a.value, b.value); };
    auto dmy = [&] { return attempt(WindowYear(c, yearMax), b.value, a.value); };
    auto ymd = [&] { return attempt(WindowYear(a, yearMax), b.value, c.value); };
    if (rs.dateOrder == "DMY") return dmy() || mdy() || ymd();
    if (rs.dateOrder == "YMD") return ymd() || mdy() || dmy();
    // With month first, 31/12/2026 fails as month 31 and is read day first. 30/2/15 fails both
    // ways and becomes 15 February of year 30.
    return mdy() || dmy() || ymd();
  }
  if (count == 2) {
    const Token &a = nums[0], &b = nums[1];
    // "12/2026" is a month and year and gives the first of the month.
    if (LooksLikeYear(b)) return attempt(WindowYear(b, yearMax), a.value, 1);
    if (LooksLikeYear(a)) return attempt(WindowYear(a, yearMax), b.value, 1);
    const int year = CurrentYear();
    if (rs.dateOrder == "DMY") return attempt(year, b.value, a.value) || attempt(year, a.value, b.value);
    return attempt(year, a.value, b.value) || attempt(year, b.value, a.value);
  }
  return false;
}

// Walks the tokens once, gathering up to three date numbers, a month name and one time, then
// checks the time and lets ResolveDate order the numbers. The result is written only on success.
bool ParseDateTokens(const Token* toks, int n, const RegionalSettings& rs, double& days) {
  Token nums[3];
  char numSep[3] = {0, 0, 0};  // the separator before each date number
  int numCount = 0, month = 0, ampm = -1;
  bool haveTime = false, weekday = false;
  int hour = 0, minute = 0, second = 0, millis = 0;
  char lastSep = 0;

  auto nextSolid = [&](int k) {  // the next token that is not a blank
    while (k < n && toks[k].kind == Token::kSep && toks[k].sep == ' ') ++k;
    return k;
  };

  for (int k = 0; k < n; ++k) {
    const Token& t = toks[k];
    switch (t.kind) {
      case Token::kSep:
        // The colons of a time are consumed together with its numbers below, so one that arrives
        // here is stray, as in "10:30:".
        if (t.sep == ':') return false;  // only inside a time
        if (t.sep != ' ' && t.sep != ',') {
          if (lastSep != 0 && lastSep != ' ' && lastSep != ',') return false;  // "1//2"
          lastSep = t.sep;
        } else if (lastSep == 0) {
          lastSep = t.sep;
        }
        continue;
      case Token::kNum: {
        // A number directly before a colon is an hour. k is moved along to the last token used,
        // and the loop then steps past it.
        if (k + 1 < n && toks[k + 1].kind == Token::kSep && toks[k + 1].sep == ':') {
          // hh:mm[:ss[.fff]]
          if (haveTime || t.digits > 2) return false;
          if (k + 2 >= n || toks[k + 2].kind != Token::kNum || toks[k + 2].digits > 2) return false;
          hour = t.value;
          minute = toks[k + 2].value;
          k += 2;
          if (k + 2 < n && toks[k + 1].kind == Token::kSep && toks[k + 1].sep == ':' &&
              toks[k + 2].kind == Token::kNum && toks[k + 2].digits <= 2) {
            second = toks[k + 2].value;
            k += 2;
            if (k + 2 < n && toks[k + 1].kind == Token::kSep && toks[k + 1].sep == '.' &&
                toks[k + 2].kind == Token::kNum) {
              // Brings the fraction to exactly three digits: .5 becomes 500, and .123456 is cut to
              // 123 without rounding.
              int v = toks[k + 2].value, digits = toks[k + 2].digits;
              while (digits > 3) v /= 10, --digits;
              while (digits < 3) v *= 10, ++digits;
              millis = v;
              k += 2;
            }
          }
          haveTime = true;
          lastSep = 0;
          continue;
        }
        const int after = nextSolid(k + 1);
        // k stays on the number, so the designator is handled by its own case on a later pass,
        // which requires haveTime to be set already.
        if (after < n && toks[after].kind == Token::kAmPm && !haveTime && t.digits <= 2) {
          hour = t.value;  // "10 PM"
          haveTime = true;
          lastSep = 0;
          continue;
        }
        if (numCount == 3) return false;
        numSep[numCount] = lastSep;
        nums[numCount++] = t;
        lastSep = 0;
        continue;
      }
      case Token::kMonth:
        if (month != 0) return false;
        month = t.value;
        lastSep = 0;
        continue;
      case Token::kAmPm:
        if (!haveTime || ampm != -1) return false;
        ampm = t.value;
        continue;
      case Token::kWeekday:
        // A weekday is accepted only before the date, and its name is dropped without being
        // compared with that date.
        if (weekday || numCount > 0 || month != 0) return false;
        weekday = true;
        continue;
      case Token::kIsoT:
        // The T must follow three date numbers and have something after it.
        if (haveTime || numCount != 3 || nextSolid(k + 1) >= n) return false;
        continue;
    }
  }

  if (numCount == 0 && month == 0 && !haveTime) return false;
  if (ampm != -1) {
    if (hour > 12) return false;
    // Hour 12 wraps to 0 before the afternoon is added, so 12 AM is 0, 12 PM is 12 and 10 PM is
    // 22.
    hour = hour % 12 + (ampm == 1 ? 12 : 0);
  }
  if (hour > 23 || minute > 59 || second > 59) return false;
  const double fraction = ((hour * 60 + minute) * 60 + second + millis / 1000.0) / 86400.0;

  if (numCount == 0 && month == 0) {
    // A time alone lies on day 0: 10:30 is 37800 of 86400 seconds, or 0.4375.
    days = fraction;
    return true;
  }
  if (month == 0) {
    // Numbers alone read as a date only with date separators between them, so that "1.5"
    // or "1,5" stay numbers.
    for (int j = 1; j < numCount; ++j) {
      const char sep = numSep[j];
      // Dots and blanks join three numbers but not two, and a comma joins none. All separators
      // must agree, so 12/31-2026 is refused.
      const bool dateSep = sep == '/' || sep == '-' || (numCount == 3 && (sep == '.' || sep == ' '));
      if (!dateSep || sep != numSep[1]) return false;
    }
  }
  int y, m, d;
  if (!ResolveDate(nums, numCount, month, rs, y, m, d)) return false;
  days = Combine(DaysFromCivil(y, m, d) + kEpochToUnix, fraction);
  return true;
}

}  // namespace

// The inverse of DaysFromCivil, using the same 400-year eras of 146097 days and years that start
// on 1 March.
void CivilFromDays(std::int64_t z, int& year, int& month, int& day) noexcept {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  // Takes out the leap days passed so far, so that dividing by 365 gives the year of the era. Day
  // 0 has doe 135080, hence 134991 / 365 = 369, and ends as 1970-01-01.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

bool DateFromParts(const DateParts& p, double& days) noexcept {
  if (p.year < 100 || p.year > 9999) return false;
  // Months and days beyond their ranges carry over, as DateSerial and TimeSerial allow.
  std::int64_t month0 = static_cast<std::int64_t>(p.month) - 1;
  // Rounds down for negative months as well: month 0 of 2026 has month0 -1, which gives 2025 and,
  // after the next line, month0 11, December.
  std::int64_t year = p.year + (month0 >= 0 ? month0 / 12 : -((11 - month0) / 12));
  month0 -= (year - p.year) * 12;
  // The day is added as an offset from the first of the month, so day 0 is the last day of the
  // month before.
  std::int64_t day = DaysFromCivil(year, static_cast<int>(month0 + 1), 1) + kEpochToUnix + (p.day - 1);
  std::int64_t ms = ((static_cast<std::int64_t>(p.hour) * 60 + p.minute) * 60 + p.second) * 1000 + p.millisecond;
  // Also rounds down, leaving ms in 0..86399999: a time of -1 second becomes 23:59:59 on the
  // previous day.
  std::int64_t carry = ms >= 0 ? ms / 86400000 : -((86399999 - ms) / 86400000);
  ms -= carry * 86400000;
  day += carry;
  // The year was checked before the carries, which can still push the date out of range, as month
  // 13 of 9999 does.
  if (day < kMinDay || day > kMaxDay) return false;
  days = Combine(day, static_cast<double>(ms) / 86400000.0);
  return true;
}

DateParts PartsFromDate(double days) noexcept {
  DateParts p;
  // Written as a negated comparison so that NaN fails too; the bound keeps the conversion to
  // integers in SplitDays defined.
  if (!(std::fabs(days) < 1e9)) return p;
  const Split s = SplitDays(days, 86400000);
  CivilFromDays(s.day - kEpochToUnix, p.year, p.month, p.day);
  p.hour = static_cast<int>(s.units / 3600000);
  p.minute = static_cast<int>(s.units / 60000 % 60);
  p.second = static_cast<int>(s.units / 1000 % 60);
  p.millisecond = static_cast<int>(s.units % 1000);
  return p;
}

bool ParseDate(std::string_view text, double& days) noexcept {
  const RegionalSettings& rs = Regional();
  Token toks[kMaxTokens];
  int n = 0;
  if (!Tokenize(text, rs, toks, n)) return false;
  // Blanks at either end are no separators.
  int first = 0;
  while (first < n && toks[first].kind == Token::kSep && toks[first].sep == ' ') ++first;
  while (n > first && toks[n - 1].kind == Token::kSep && toks[n - 1].sep == ' ') --n;
  // Empty or blank text is no date, and days keeps its old value, as on every other failure.
  if (first == n) return false;
  double d = 0;
  if (!ParseDateTokens(toks + first, n - first, rs, d)) return false;
  days = d;
  return true;
}

std::string ShortDatePicture() {
  const RegionalSettings& r = Regional();
  // The picture's own separators stand as they are; any other mark is quoted.
  std::string sep = r.dateSeparator;
  // The length is tested first, so sep[0] exists when it is read. A mark of several bytes is
  // quoted as a whole.
  if (sep.size() != 1 || std::string_view("/-. ").find(sep[0]) == std::string_view::npos) sep = "\"" + sep + "\"";
  // The field widths match those FormatDate writes: two digits for day and month here and in YMD,
  // no padding in the default order.
  if (r.dateOrder == "DMY") return "dd" + sep + "mm" + sep + "yyyy";
  if (r.dateOrder == "YMD") return "yyyy" + sep + "mm" + sep + "dd";
  return "m" + sep + "d" + sep + "yyyy";
}

std::string FormatDate(Date date) {
  const RegionalSettings& rs = Regional();
  if (!(std::fabs(date.days) < 1e9)) return {};
  const Split s = SplitDays(date.days, 86400);
  std::string out;
  out.reserve(24);
  // Decided after rounding to seconds. Day 0 prints no date, so 0.4375 shows only its time, and
  // exactly 0 shows midnight instead of empty text.
  const bool hasDate = s.day != 0, hasTime = s.units != 0;
  if (hasDate) {
    int y, m, d;
    CivilFromDays(s.day - kEpochToUnix, y, m, d);
    const std::string& sep = rs.dateSeparator;
    if (rs.dateOrder == "DMY") {
      AppendNumber(out, d, 2), out += sep, AppendNumber(out, m, 2), out += sep, AppendNumber(out, y, 4);
    } else if (rs.dateOrder == "YMD") {
      AppendNumber(out, y, 4), out += sep, AppendNumber(out, m, 2), out += sep, AppendNumber(out, d, 2);
    } else {
      AppendNumber(out, m, 1), out += sep, AppendNumber(out, d, 1), out += sep, AppendNumber(out, y, 4);
    }
  }
  if (hasTime || !hasDate) {
    if (hasDate) out.push_back(' ');
    const int hour = static_cast<int>(s.units / 3600);
    const int minute = static_cast<int>(s.units / 60 % 60), second = static_cast<int>(s.units % 60);
    if (rs.twelveHourClock) {
      // Hours 0 and 12 both show as 12, and 13 shows as 1.
      AppendNumber(out, hour % 12 == 0 ? 12 : hour % 12, 1);
    } else {
      AppendNumber(out, hour, 2);
    }
    out += rs.timeSeparator;
    AppendNumber(out, minute, 2);
    out += rs.timeSeparator;
    AppendNumber(out, second, 2);
    if (rs.twelveHourClock) {
      out.push_back(' ');
      out += hour < 12 ? rs.amDesignator : rs.pmDesignator;
    }
  }
  return out;
}

bool IsDate(const Variant& v) noexcept {
  const Variant& d = v.Deref();
  if (d.vt() == VT_DATE) return true;
  if (d.vt() == VT_BSTR) {
    double days;
    return ParseDate(d.RawString(), days);
  }
  if (d.IsObject() && !d.IsNothing()) {
    Variant value;
    if (Failed(detail::DefaultValue(d, value))) {
      // The question is answered with false, so the error left by the default member must not
      // remain for the caller to find.
      ClearErrorInfo();
      return false;
    }
    return IsDate(value);
  }
  return false;
}

// Local time in whole seconds, put through DateFromParts so that it has the same form as any other
// date.
double Now() noexcept {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  DateParts p;
  p.year = local.tm_year + 1900;
  p.month = local.tm_mon + 1;
  p.day = local.tm_mday;
  p.hour = local.tm_hour;
  p.minute = local.tm_min;
  p.second = local.tm_sec;
  double days = 0;
  DateFromParts(p, days);
  return days;
}

}  // namespace com
