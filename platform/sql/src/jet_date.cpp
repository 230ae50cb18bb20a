// Jet #date# literals as OLE day numbers, the form dates are stored in on SQLite. Jet reads the
// literal in United States order (month/day/year) whatever the regional settings, so this does
// not go through the runtime's regional date parsing.
#include <cctype>
#include <string>
#include <cstdint>

#include "com/convert.h"
#include "lexer.h"
#include "sql/translator.h"

namespace sql {

namespace {

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

[[noreturn]] void BadDate(std::string_view text) {
  detail::ThrowSyntax("Syntax error in date in query expression '#" + std::string(text) + "#'.");
}

struct Reader {
  std::string_view s;
  std::size_t i = 0;
  void Blanks() {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  }
  bool Number(int& out, int& digits) {
    out = 0;
    digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
      if (digits < 6) out = out * 10 + (s[i] - '0');
      ++digits;
      ++i;
    }
    return digits > 0;
  }
  bool Take(char c) {
    if (i < s.size() && s[i] == c) {
      ++i;
      return true;
    }
    return false;
  }
  bool Word(std::string_view w) {
    if (s.size() - i < w.size()) return false;
    for (std::size_t k = 0; k < w.size(); ++k) {
      if (std::toupper(static_cast<unsigned char>(s[i + k])) != w[k]) return false;
    }
    i += w.size();
    return true;
  }
};

// "h:m[:s] [AM|PM]" as seconds since midnight.
bool ReadTime(Reader& r, int& seconds) {
  int h = 0, m = 0, s = 0, n = 0;
  if (!r.Number(h, n) || !r.Take(':') || !r.Number(m, n)) return false;
  if (r.Take(':') && !r.Number(s, n)) return false;
  r.Blanks();
  if (r.Word("AM") || r.Word("A")) {
    if (h < 1 || h > 12) return false;
    if (h == 12) h = 0;
  } else if (r.Word("PM") || r.Word("P")) {
    if (h < 1 || h > 12) return false;
    if (h != 12) h += 12;
  }
  if (h > 23 || m > 59 || s > 59) return false;
  seconds = h * 3600 + m * 60 + s;
  return true;
}

}  // namespace

double JetDateLiteral(std::string_view text) {
  Reader r{text};
  r.Blanks();
  bool hasDate = false;
  int year = 1899, month = 12, day = 30;
  // A date part is numbers joined by "/" or "-"; a time part follows a blank or stands alone.
  std::size_t save = r.i;
  int a = 0, b = 0, c = 0, na = 0, nb = 0, nc = 0;
  if (r.Number(a, na) && (r.s.size() > r.i) && (r.s[r.i] == '/' || r.s[r.i] == '-')) {
    char sep = r.s[r.i++];
    if (!r.Number(b, nb)) BadDate(text);
    if (r.Take(sep)) {
      if (!r.Number(c, nc)) BadDate(text);
    } else {
      nc = 0;
    }
    if (na == 4) {  // year first: 2024-01-05
      if (nc == 0) BadDate(text);
      year = a, month = b, day = c;
    } else {
      month = a, day = b;
      if (nc == 0) {
        BadDate(text);
      } else if (nc <= 2) {
        year = c + (c <= 29 ? 2000 : 1900);
      } else {
        year = c;
      }
    }
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) {
      BadDate(text);
    }
    hasDate = true;
  } else {
    r.i = save;
  }
  r.Blanks();
  int seconds = 0;
  bool hasTime = false;
  if (r.i < r.s.size()) {
    if (!ReadTime(r, seconds)) BadDate(text);
    hasTime = true;
    r.Blanks();
  }
  if (r.i != r.s.size() || (!hasDate && !hasTime)) BadDate(text);

  // The runtime's calendar, so that literals compare equal to the dates the provider stores.
  com::DateParts parts;
  parts.year = year;
  parts.month = month;
  parts.day = day;
  parts.second = seconds;
  double days = 0;
  if (!com::DateFromParts(parts, days)) BadDate(text);
  return days;
}

}  // namespace sql
