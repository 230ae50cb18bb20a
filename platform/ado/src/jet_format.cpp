// Format and date arithmetic of the Jet function family (see jet_format.h).
#include "jet_format.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "com/convert.h"
#include "com/error.h"
#include "com/strings.h"

namespace ado::detail {
namespace {

// Indexed by month - 1. The three-letter forms are cut from these names, so both forms stay
// English whatever the regional settings.
const char* const kMonths[] = {"January", "February", "March", "April", "May", "June", "July",
                               "August", "September", "October", "November", "December"};
// Sunday comes first, to match JetWeekday(date, 1) - 1.
const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// OLE dates before 1899-12-30 keep the time as a positive fraction; arithmetic runs on a
// continuous scale and converts back.
double ToLinear(double d) { return d >= 0 ? d : std::trunc(d) + std::fabs(d - std::trunc(d)); }
// Undoes ToLinear. The OLE date -2.75 (day -2, 18:00) is -1.25 on the linear scale; here floor
// gives -2 and the rest 0.75, which is subtracted again to make -2.75.
double FromLinear(double l) {
  if (l >= 0) return l;
  double day = std::floor(l);
  return day - (l - day);
}

[[noreturn]] void BadArgument() { com::Raise(5, "Jet database engine", "Invalid procedure call or argument"); }

// Subtracts two midnights, so the time of day cannot shift the result: 1 February gives 31 + 1 =
// 32.
int DayOfYear(const com::DateParts& p) {
  double jan1 = 0, d = 0;
  com::DateParts j{p.year, 1, 1};
  com::DateFromParts(j, jan1);
  com::DateParts x{p.year, p.month, p.day};
  com::DateFromParts(x, d);
  return static_cast<int>(d - jan1) + 1;
}

std::string Pad2(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}

// Reads the pattern from left to right, a run of equal letters at a time; a character without a
// meaning is copied as it stands.
std::string FormatDatePattern(double date, std::string_view f) {
  com::DateParts p = com::PartsFromDate(date);
  std::string out;
  // Once an hour has been written, "m" and "mm" mean minutes for the rest of the pattern; "n"
  // means minutes anywhere.
  bool hourSeen = false;
  // Letters are matched in this copy, while literals and the case of the AM/PM marker come from
  // `f`; both share the index `i`, so their lengths must stay equal.
  auto lower = com::AsciiLower(f);
  for (std::size_t i = 0; i < f.size();) {
    auto run = [&](char c) {
      std::size_t n = 0;
      while (i + n < f.size() && lower[i + n] == c) ++n;
      return n;
    };
    char c = lower[i];
    // Quoted text is copied without its quotes; without a closing quote it runs to the end of the
    // pattern.
    if (f[i] == '"') {
      auto close = f.find('"', i + 1);
      out += f.substr(i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1);
      i = close == std::string_view::npos ? f.size() : close + 1;
      continue;
    }
    // A backslash at the very end has nothing to escape and is copied itself by the default case.
    if (f[i] == '\\' && i + 1 < f.size()) { out += f[i + 1]; i += 2; continue; }
    // Tested before the switch, which would otherwise read the "m" of the marker as a month or
    // minutes. The case of its first letter decides the case of the output.
    if (lower.compare(i, 5, "am/pm") == 0) {
      bool upper = f[i] == 'A';
      out += p.hour < 12 ? (upper ? "AM" : "am") : (upper ? "PM" : "pm");
      i += 5;
      continue;
    }
    if (lower.compare(i, 3, "a/p") == 0) { out += p.hour < 12 ? f[i] : (f[i] == 'A' ? 'P' : 'p'); i += 3; continue; }
    std::size_t n;
    switch (c) {
      case 'y':
        n = run('y');
        // Three or more give the full year, two its last two digits, and a single "y" the day of
        // the year.
        if (n >= 3) out += std::to_string(p.year);
        else if (n == 2) out += Pad2(p.year % 100);
        else out += std::to_string(DayOfYear(p));
        i += n;
        break;
      case 'q': out += std::to_string((p.month - 1) / 3 + 1); ++i; break;
      case 'm':
        n = run('m');
        // Three or more letters remain a month name even after an hour.
        if (hourSeen && n <= 2) { out += n == 2 ? Pad2(p.minute) : std::to_string(p.minute); }
        else if (n >= 4) out += kMonths[p.month - 1];
        else if (n == 3) out += std::string(kMonths[p.month - 1]).substr(0, 3);
        else out += n == 2 ? Pad2(p.month) : std::to_string(p.month);
        i += n;
        break;
      case 'd': {
        n = run('d');
        int wd = JetWeekday(date, 1) - 1;
        if (n >= 4) out += kDays[wd];
        else if (n == 3) out += std::string(kDays[wd]).substr(0, 3);
        else out += n == 2 ? Pad2(p.day) : std::to_string(p.day);
        i += n;
        break;
      }
      case 'w':
        n = run('w');
        out += std::to_string(n >= 2 ? JetDatePart("ww", date, 1) : JetWeekday(date, 1));
        i += n;
        break;
      case 'h': {
        n = run('h');
        // The marker usually follows the hour, so the whole pattern is searched for it. On the
        // twelve-hour clock 0 and 12 both show as 12, and 13 as 1.
        bool twelve = lower.find("am/pm") != std::string::npos || lower.find("a/p") != std::string::npos;
        int h = twelve ? (p.hour % 12 == 0 ? 12 : p.hour % 12) : p.hour;
        out += n >= 2 ? Pad2(h) : std::to_string(h);
        hourSeen = true;
        i += n;
        break;
      }
      case 'n': n = run('n'); out += n >= 2 ? Pad2(p.minute) : std::to_string(p.minute); i += n; break;
      case 's': n = run('s'); out += n >= 2 ? Pad2(p.second) : std::to_string(p.second); i += n; break;
      default: out += f[i]; ++i; break;
    }
  }
  return out;
}

// Counts from the right, so "1234567" becomes "1,234,567". Expects bare digits: a sign would be
// counted as one.
std::string GroupThousands(std::string digits) {
  std::string out;
  int count = 0;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (count && count % 3 == 0) out.insert(out.begin(), ',');
    out.insert(out.begin(), *it);
    ++count;
  }
  return out;
}

// One section of a numeric format: "#,##0.00", "0%", "$#,##0.00", literals kept in place.
std::string FormatNumberSection(double v, std::string_view f) {
  // The number takes the place of everything from the first placeholder to the last; what stands
  // outside is kept as literal text. A section without placeholders is returned as it is and
  // ignores the value.
  std::size_t first = f.find_first_of("0#"), last = f.find_last_of("0#");
  if (first == std::string_view::npos) return std::string(f);
  std::string_view body = f.substr(first, last - first + 1);
  std::string prefix(f.substr(0, first)), suffix(f.substr(last + 1));
  // The sign itself stays in the literal text: 0.256 under "0%" becomes 25.6 and prints as "26%".
  if (f.find('%') != std::string_view::npos) v *= 100;
  auto dot = body.find('.');
  int decimals = 0, minInt = 0;
  if (dot != std::string_view::npos)
    for (char c : body.substr(dot + 1)) decimals += (c == '0' || c == '#');
  for (char c : body.substr(0, dot)) minInt += (c == '0');
  bool thousands = body.substr(0, dot).find(',') != std::string_view::npos;
  // The sign is dropped here, and JetFormat puts it back. Rounding comes before snprintf so that
  // ties are settled here: 2.5 under "0" gives "2".
  double r = com::RoundHalfEven(std::fabs(v), decimals);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, r);
  std::string s = buf;
  std::string intPart = s.substr(0, s.find('.'));
  std::string frac = decimals ? s.substr(s.find('.') + 1) : "";
  // '#' places after the point drop trailing zeros.
  if (dot != std::string_view::npos) {
    // Under "0.0#", 1.5 is first printed as "1.50"; one place is required, so the last zero goes
    // and "1.5" stays.
    std::size_t required = 0;
    for (char c : body.substr(dot + 1)) if (c == '0') ++required;
    while (frac.size() > required && frac.back() == '0') frac.pop_back();
  }
  // Without a "0" before the point a lone zero disappears: 0.5 under "#.00" gives ".50".
  if (intPart == "0" && minInt == 0) intPart.clear();
  while (static_cast<int>(intPart.size()) < minInt) intPart.insert(intPart.begin(), '0');
  // Grouping follows the padding, so filled zeros are grouped too: 7 under "0,000" gives "0,007".
  if (thousands) intPart = GroupThousands(intPart);
  std::string out = prefix + intPart;
  // When no decimals are left the point goes as well: 5 under "0.##" gives "5".
  if (!frac.empty() || (dot != std::string_view::npos && body.substr(dot + 1).find('0') != std::string_view::npos))
    out += "." + frac;
  return out + suffix;
}

// Gives at least one section, even for an empty format, so callers may read the first unchecked.
// The sections are views into `f`, which must outlive them.
std::vector<std::string_view> Sections(std::string_view f) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= f.size(); ++i) {
    if (i == f.size() || f[i] == ';') { out.push_back(f.substr(start, i - start)); start = i + 1; }
  }
  return out;
}

bool HasDateLetters(std::string_view f) { return f.find_first_of("dmyhnswqDMYHNSWQ") != std::string_view::npos; }

// Stricter than HasDateLetters: a digit placeholder makes it a number format, so the "d" in "0
// days" does not turn a number into a date.
bool LooksLikeDateFormat(std::string_view f) {
  if (f.find_first_of("0#") != std::string_view::npos) return false;
  return f.find_first_of("dmyhnswqDMYHNSWQ") != std::string_view::npos;
}

}  // namespace

// Answers 1 to 7 counted from `firstDay` (1 is Sunday, and 0 is taken as Sunday too).
int JetWeekday(double date, int firstDay) {
  if (firstDay == 0) firstDay = 1;
  if (firstDay < 1 || firstDay > 7) BadArgument();
  long long day = static_cast<long long>(std::floor(ToLinear(date)));
  // Day 0, 1899-12-30, was a Saturday: (0 + 6) % 7 + 1 = 7. The second + 7 keeps the remainder
  // positive for earlier days. With Monday first (2), that Saturday becomes (7 - 2 + 7) % 7 + 1 =
  // 6.
  int sunday1 = static_cast<int>(((day + 6) % 7 + 7) % 7) + 1;
  return (sunday1 - firstDay + 7) % 7 + 1;
}

// Only whole intervals are added: 1.9 counts as 1 and -1.9 as -1.
double JetDateAdd(std::string_view intervalIn, double number, double date) {
  std::string interval = com::AsciiLower(intervalIn);
  double n = std::trunc(number);
  double lin = ToLinear(date);
  if (interval == "yyyy" || interval == "q" || interval == "m") {
    com::DateParts p = com::PartsFromDate(date);
    long long months = static_cast<long long>(n) * (interval == "yyyy" ? 12 : interval == "q" ? 3 : 1);
    // Months are counted from zero so that a carry moves the year: January 2024 plus one is 24289,
    // which divides into 2024 and remainder 1, February.
    long long total = p.year * 12LL + (p.month - 1) + months;
    p.year = static_cast<int>(total / 12);
    p.month = static_cast<int>(total % 12) + 1;
    static const int kLen[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (p.year % 4 == 0 && p.year % 100 != 0) || p.year % 400 == 0;
    int maxDay = kLen[p.month - 1] + (p.month == 2 && leap);
    // The day is held to the length of the new month: 31 January 2024 plus one month is 29
    // February.
    if (p.day > maxDay) p.day = maxDay;
    double out;
    if (!com::DateFromParts(p, out)) BadArgument();
    return out;
  }
  double step;
  // "w" adds single days here, just as "d" and "y" do; weeks are "ww".
  if (interval == "d" || interval == "y" || interval == "w") step = 1;
  else if (interval == "ww") step = 7;
  else if (interval == "h") step = 1.0 / 24;
  else if (interval == "n") step = 1.0 / 1440;
  else if (interval == "s") step = 1.0 / 86400;
  else BadArgument();
  double r = lin + n * step;
  // Whole seconds: adding 1/86400 steps must not leave fractions of a second behind.
  r = std::round(r * 86400.0) / 86400.0;
  return FromLinear(r);
}

// Except for "w", counts the boundaries crossed, not the time elapsed: 31 December to 1 January is
// one "yyyy". An earlier `d2` gives a negative result.
long long JetDateDiff(std::string_view intervalIn, double d1, double d2, int firstDay) {
  std::string interval = com::AsciiLower(intervalIn);
  com::DateParts a = com::PartsFromDate(d1), b = com::PartsFromDate(d2);
  double l1 = ToLinear(d1), l2 = ToLinear(d2);
  if (interval == "yyyy") return b.year - a.year;
  if (interval == "q") return (b.year * 4LL + (b.month - 1) / 3) - (a.year * 4LL + (a.month - 1) / 3);
  if (interval == "m") return (b.year * 12LL + b.month) - (a.year * 12LL + a.month);
  long long day1 = static_cast<long long>(std::floor(l1)), day2 = static_cast<long long>(std::floor(l2));
  if (interval == "d" || interval == "y") return day2 - day1;
  // Whole spans of seven days, cut towards zero, whereas "ww" counts week starts: Saturday to the
  // next day, Sunday, is 0 here and 1 there when weeks start on Sunday.
  if (interval == "w") return (day2 - day1) / 7;
  if (interval == "ww") {
    // Each date is moved back to the first day of its week, so the difference divides evenly by 7.
    long long s1 = day1 - (JetWeekday(d1, firstDay) - 1), s2 = day2 - (JetWeekday(d2, firstDay) - 1);
    return (s2 - s1) / 7;
  }
  // Rounded to whole seconds first, since a time stored as a binary fraction may fall just short
  // of its hour or minute.
  long long sec1 = static_cast<long long>(std::llround(l1 * 86400.0));
  long long sec2 = static_cast<long long>(std::llround(l2 * 86400.0));
  // Rounds down for negative seconds too, where plain division would cut towards zero: one second
  // before the base date is in hour -1, not 0.
  auto floorDiv = [](long long x, long long y) { return x >= 0 ? x / y : -((-x + y - 1) / y); };
  if (interval == "h") return floorDiv(sec2, 3600) - floorDiv(sec1, 3600);
  if (interval == "n") return floorDiv(sec2, 60) - floorDiv(sec1, 60);
  if (interval == "s") return sec2 - sec1;
  BadArgument();
}

int JetDatePart(std::string_view intervalIn, double date, int firstDay) {
  std::string interval = com::AsciiLower(intervalIn);
  com::DateParts p = com::PartsFromDate(date);
  if (interval == "yyyy") return p.year;
  if (interval == "q") return (p.month - 1) / 3 + 1;
  if (interval == "m") return p.month;
  if (interval == "y") return DayOfYear(p);
  if (interval == "d") return p.day;
  if (interval == "w") return JetWeekday(date, firstDay);
  if (interval == "ww") {
    double jan1;
    com::DateParts j{p.year, 1, 1};
    com::DateFromParts(j, jan1);
    // The days of the first week that fall before 1 January, which is always in week 1. If it is a
    // Wednesday and weeks start on Sunday, the offset is 3: 4 January gives (3 + 3) / 7 + 1 = 1,
    // and 5 January starts week 2.
    int offset = JetWeekday(jan1, firstDay) - 1;
    return (DayOfYear(p) - 1 + offset) / 7 + 1;
  }
  if (interval == "h") return p.hour;
  if (interval == "n") return p.minute;
  if (interval == "s") return p.second;
  BadArgument();
}

// Null is settled first, then the named formats, then date patterns; what remains is formatted as
// a number. Text that cannot be read as the format needs comes back unchanged in the money, date
// and number forms.
std::string JetFormat(const com::Variant& value, std::string_view format) {
  const com::Variant& v = value.Deref();
  if (v.IsNull()) {
    // Null prints only through a fourth section, whose text is taken literally; otherwise the
    // result is empty.
    auto sec = Sections(format);
    return sec.size() >= 4 ? std::string(sec[3]) : std::string();
  }
  std::string named = com::AsciiLower(format);
  if (format.empty() || named == "general number") return v.ToDisplayString();
  if (named == "yes/no" || named == "true/false" || named == "on/off") {
    bool b = v.ToBool();
    if (named == "yes/no") return b ? "Yes" : "No";
    if (named == "on/off") return b ? "On" : "Off";
    return b ? "True" : "False";
  }
  // The named forms of money and the short date follow the regional settings.
  if (named == "currency") {
    if (v.IsString() && !com::IsNumeric(v)) return v.RawString();
    return com::FormatMoney(v.ToCurrency());
  }
  // These names only stand for a pattern and go on to the number sections below.
  if (named == "fixed") format = "0.00";
  else if (named == "standard") format = "#,##0.00";
  else if (named == "percent") format = "0.00%";
  else if (named == "scientific") {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2E", v.ToDouble());
    return buf;
  }
  // Text and dates enter here under any pattern; without a date form to apply they fall through,
  // so a date under "0.00" prints its day number.
  if (v.vt() == com::VT_DATE || v.IsString() || named.find("date") != std::string::npos ||
      named.find("time") != std::string::npos || LooksLikeDateFormat(format)) {
    static const std::pair<const char*, const char*> kNamed[] = {
        {"long date", "dddd, mmmm d, yyyy"}, {"medium date", "dd-mmm-yy"}, 
        {"long time", "h:nn:ss AM/PM"}, {"medium time", "h:nn AM/PM"}, {"short time", "hh:nn"}};
    if (named == "general date") return com::FormatDate(v.ToDate());
    if (named == "short date") return FormatDatePattern(v.ToDate().days, com::ShortDatePicture());
    for (auto [name, pattern] : kNamed)
      if (named == name) return FormatDatePattern(v.ToDate().days, pattern);
    // A date value reads a pattern with date letters as a date pattern even where digits
    // stand in it as literals ("yyyy-mm-ddThh:nn:ss.000Z").
    if (LooksLikeDateFormat(format) || (v.vt() == com::VT_DATE && HasDateLetters(format))) {
      // Checked before the conversion, so text that is no date is returned instead of going
      // through ToDate.
      if (v.IsString() && !com::IsDate(v)) return v.RawString();
      return FormatDatePattern(v.ToDate().days, format);
    }
    if (v.IsString() && !com::IsNumeric(v)) return v.RawString();
  }
  double d = v.ToDouble();
  auto sec = Sections(format);
  // The negative section gets the value without its sign and must show it itself: -5 under
  // "0.00;(0.00)" gives "(5.00)".
  if (d < 0 && sec.size() >= 2) return FormatNumberSection(-d, sec[1]);
  if (d == 0 && sec.size() >= 3) return FormatNumberSection(d, sec[2]);
  std::string body = FormatNumberSection(d, sec[0]);
  // The minus goes before the literal prefix: -5 under "$0.00" gives "-$5.00".
  return d < 0 ? "-" + body : body;
}

}  // namespace ado::detail
