// GetDateFormat and GetTimeFormat over the C library's locales: names and designators from
// nl_langinfo_l, default pictures from the locale's own date and time formats.
#include "win/datetime_format.h"

#include <langinfo.h>
#include <locale.h>

#include <array>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "com/strings.h"

namespace win {
namespace {

// A locale id becomes a C library locale name, the name a cached locale object, and both public
// functions then go through Format. It checks flags and values, takes the caller's picture or
// derives one from the locale, and has Expand turn the picture into text. Pictures are the common
// language between the steps: C library formats are translated into them first, so Expand is the
// one place that writes fields. Failures answer nullopt with the thread's last error set.
struct LcidName {
  LCID id;
  const char* name;
};

// Primary-language-and-region ids and the C library's names for them.
constexpr std::array<LcidName, 48> kLocales = {{
    {0x0401, "ar_SA"}, {0x0402, "bg_BG"}, {0x0403, "ca_ES"}, {0x0404, "zh_TW"}, {0x0405, "cs_CZ"},
    {0x0406, "da_DK"}, {0x0407, "de_DE"}, {0x0408, "el_GR"}, {0x0409, "en_US"}, {0x040B, "fi_FI"},
    {0x040C, "fr_FR"}, {0x040D, "he_IL"}, {0x040E, "hu_HU"}, {0x040F, "is_IS"}, {0x0410, "it_IT"},
    {0x0411, "ja_JP"}, {0x0412, "ko_KR"}, {0x0413, "nl_NL"}, {0x0414, "nb_NO"}, {0x0415, "pl_PL"},
    {0x0416, "pt_BR"}, {0x0418, "ro_RO"}, {0x0419, "ru_RU"}, {0x041A, "hr_HR"}, {0x041B, "sk_SK"},
    {0x041D, "sv_SE"}, {0x041E, "th_TH"}, {0x041F, "tr_TR"}, {0x0422, "uk_UA"}, {0x0424, "sl_SI"},
    {0x0425, "et_EE"}, {0x0426, "lv_LV"}, {0x0427, "lt_LT"}, {0x0804, "zh_CN"}, {0x0807, "de_CH"},
    {0x0809, "en_GB"}, {0x080A, "es_MX"}, {0x080C, "fr_BE"}, {0x0810, "it_CH"}, {0x0813, "nl_BE"},
    {0x0816, "pt_PT"}, {0x0C07, "de_AT"}, {0x0C09, "en_AU"}, {0x0C0A, "es_ES"}, {0x0C0C, "fr_CA"},
    {0x1009, "en_CA"}, {0x100C, "fr_CH"}, {0x1409, "en_NZ"},
}};

// The first of the three variables that is set and not empty decides, in the C library's own order
// of precedence. Encoding and modifier are cut off, since LocaleFor adds its own encoding:
// "de_DE.UTF-8" becomes "de_DE".
std::string ProcessLocaleName() {
  for (const char* var : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* v = std::getenv(var);
    if (!v || !*v) continue;
    std::string s(v);
    s = s.substr(0, s.find_first_of(".@"));
    if (s == "C" || s == "POSIX") return "C";
    return s;
  }
  return "C";
}

// One locale object per name, kept for the life of the process (they are few).
struct LocaleCache {
  std::mutex mutex;
  std::unordered_map<std::string, locale_t> byName;
  // The cache owns the locale objects, so callers of LocaleFor must not free what they get.
  ~LocaleCache() {
    for (auto& [name, loc] : byName) freelocale(loc);
  }
};

// Answers null when the C library has no such locale installed. That failure isn't stored, so a
// later call tries again.
locale_t LocaleFor(const std::string& name) {
  static LocaleCache cache;
  std::lock_guard<std::mutex> lock(cache.mutex);
  auto it = cache.byName.find(name);
  if (it != cache.byName.end()) return it->second;
  locale_t loc = name == "C" ? newlocale(LC_ALL_MASK, "C.UTF-8", nullptr)
                             : newlocale(LC_ALL_MASK, (name + ".UTF-8").c_str(), nullptr);
  if (loc) cache.byName.emplace(name, loc);
  return loc;
}

// January and February count as months of the year before, which puts the leap day at the end of
// the year. For 1 March 2024 the sum is 2024 + 506 - 20 + 5 + 2 + 1 = 2518, and 2518 % 7 = 5, a
// Friday. The month must be 1 to 12, as it indexes the table.
int DayOfWeek(int y, int m, int d) {  // 0 = Sunday (Sakamoto's method)
  static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (m < 3) y -= 1;
  return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month is tested before it indexes the day table. 29 February passes in 2000 and 2024 but not
// in 1900.
bool ValidDate(const SYSTEMTIME& t) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (t.wYear < 1601 || t.wYear > 30827 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1) return false;
  return t.wDay <= days[t.wMonth - 1] + (t.wMonth == 2 && IsLeap(t.wYear) ? 1 : 0);
}

bool ValidTime(const SYSTEMTIME& t) {
  return t.wHour < 24 && t.wMinute < 60 && t.wSecond < 60 && t.wMilliseconds < 1000;
}

SYSTEMTIME Now() {
  SYSTEMTIME t;
  GetLocalTime(t);
  return t;
}

// Pads but doesn't cut: 7 at width 2 gives "07", while 2024 at width 2 stays "2024". Callers that
// want two digits of a year reduce it first.
std::string Digits(int value, std::size_t width) {
  std::string s = std::to_string(value);
  while (s.size() < width) s.insert(s.begin(), '0');
  return s;
}

// A C-library format ("%d.%m.%Y", "%I:%M:%S %p") as a picture ("dd.MM.yyyy", "hh:mm:ss tt").
std::string PictureOf(std::string_view cfmt) {
  std::string out;
  for (std::size_t i = 0; i < cfmt.size(); ++i) {
    // Plain text, including a lone % at the very end. A letter that pictures use as a field is
    // quoted, or Expand would replace it: "%d de %B" becomes "dd 'd'e MMMM".
    if (cfmt[i] != '%' || i + 1 >= cfmt.size()) {
      if (cfmt[i] == '\'') out += "''";
      else if (std::string_view("dMyghHmst").find(cfmt[i]) != std::string_view::npos) out += std::string("'") + cfmt[i] + "'";
      else out += cfmt[i];
      continue;
    }
    char c = cfmt[++i];
    // E and O ask for alternative digits or eras, which pictures cannot express, so %Od is treated
    // as %d.
    if (c == 'E' || c == 'O') { if (i + 1 < cfmt.size()) c = cfmt[++i]; }
    switch (c) {
      case 'd': out += "dd"; break;
      case 'e': out += "d"; break;
      case 'm': out += "MM"; break;
      case 'b': case 'h': out += "MMM"; break;
      case 'B': out += "MMMM"; break;
      case 'a': out += "ddd"; break;
      case 'A': out += "dddd"; break;
      case 'Y': out += "yyyy"; break;
      case 'y': out += "yy"; break;
      case 'H': out += "HH"; break;
      case 'k': out += "H"; break;
      case 'I': out += "hh"; break;
      case 'l': out += "h"; break;
      case 'M': out += "mm"; break;
      case 'S': out += "ss"; break;
      case 'p': case 'P': out += "tt"; break;
      case 'T': out += "HH:mm:ss"; break;
      case 'R': out += "HH:mm"; break;
      case 'D': out += "MM/dd/yy"; break;
      case 'F': out += "yyyy-MM-dd"; break;
      case '%': out += '%'; break;
      // A conversion without a picture equivalent vanishes, while the text around it stays.
      default: break;
    }
  }
  return out;
}

// Long dates: the C library has no long date format, so the common ones are listed by
// language and the rest take day, month name and year.
std::string LongDatePicture(const std::string& name) {
  const std::string lang = name.substr(0, name.find('_'));
  // The full name goes before the language test, because en_US puts the month first and the other
  // English regions don't. A name without an underscore is its own language.
  if (name == "en_US" || name == "C") return "dddd, MMMM d, yyyy";
  if (lang == "en") return "dddd, d MMMM yyyy";
  if (lang == "de") return "dddd, d. MMMM yyyy";
  if (lang == "fr" || lang == "it" || lang == "nl") return "dddd d MMMM yyyy";
  // The quotes keep the d of "de" from being read as a day field.
  if (lang == "es" || lang == "pt") return "dddd, d' de 'MMMM' de 'yyyy";
  if (lang == "ja" || lang == "zh") return "yyyy'年'M'月'd'日'";
  return "d MMMM yyyy";
}

// Copied at once, since the C library may overwrite its buffer on a later call.
std::string Lang(locale_t loc, nl_item item) {
  const char* s = nl_langinfo_l(item, loc);
  return s ? s : "";
}

// Runs a picture: `date` enables the date letters, otherwise the time letters.
std::string Expand(std::string_view pic, const SYSTEMTIME& t, locale_t loc, bool date, DWORD flags) {
  std::string out;
  const int wday = DayOfWeek(t.wYear, t.wMonth, t.wDay);
  // The loop has no increment: each branch moves i past what it consumed.
  for (std::size_t i = 0; i < pic.size();) {
    const char c = pic[i];
    if (c == '\'') {
      if (i + 1 < pic.size() && pic[i + 1] == '\'') {  // '' outside quotes: one quote
        out += '\'';
        i += 2;
        continue;
      }
      ++i;
      // Quoted text is copied as it stands up to the closing quote, or to the end if there is
      // none. In a time picture "h 'o''clock'" gives "3 o'clock" at three.
      while (i < pic.size()) {
        if (pic[i] == '\'') {
          if (i + 1 < pic.size() && pic[i + 1] == '\'') { out += '\''; i += 2; continue; }
          ++i;
          break;
        }
        out += pic[i++];
      }
      continue;
    }
    // The length of the run of equal letters selects the form of the field, such as d, dd, ddd or
    // dddd; longer runs behave like the longest form.
    std::size_t n = 1;
    while (i + n < pic.size() && pic[i + n] == c) ++n;
    // Letters of the other kind are ordinary text: a time picture copies "dd" unchanged.
    const std::string_view letters = date ? "dMyg" : "hHmst";
    if (letters.find(c) == std::string_view::npos) {
      out.append(n, c);
      i += n;
      continue;
    }
    i += n;
    const bool twelve = !(flags & TIME_FORCE24HOURFORMAT);
    switch (c) {
      // The name constants are used as consecutive numbers starting at Sunday, matching DayOfWeek,
      // where 0 is Sunday. The month names below start at January, hence the minus 1.
      case 'd':
        if (n == 1) out += std::to_string(t.wDay);
        else if (n == 2) out += Digits(t.wDay, 2);
        else if (n == 3) out += Lang(loc, static_cast<nl_item>(ABDAY_1 + wday));
        else out += Lang(loc, static_cast<nl_item>(DAY_1 + wday));
        break;
      case 'M':
        if (n == 1) out += std::to_string(t.wMonth);
        else if (n == 2) out += Digits(t.wMonth, 2);
        else if (n == 3) out += Lang(loc, static_cast<nl_item>(ABMON_1 + t.wMonth - 1));
        else out += Lang(loc, static_cast<nl_item>(MON_1 + t.wMonth - 1));
        break;
      case 'y':
        // For 2005, y gives "5", yy gives "05", and three or more letters give "2005".
        if (n <= 2) out += n == 1 ? std::to_string(t.wYear % 100) : Digits(t.wYear % 100, 2);
        else out += std::to_string(t.wYear);
        break;
      case 'g': out += "A.D."; break;
      case 'h': {
        // On the 12-hour clock 0 and 12 both show as 12 and 13 as 1; TIME_FORCE24HOURFORMAT makes
        // h behave like H.
        const int h = twelve ? (t.wHour % 12 == 0 ? 12 : t.wHour % 12) : t.wHour;
        out += n == 1 ? std::to_string(h) : Digits(h, 2);
        break;
      }
      case 'H': out += n == 1 ? std::to_string(t.wHour) : Digits(t.wHour, 2); break;
      // The flags are tested here as well because a caller's picture doesn't pass through Trimmed;
      // its separators are kept.
      case 'm': if (!(flags & TIME_NOMINUTESORSECONDS)) out += n == 1 ? std::to_string(t.wMinute) : Digits(t.wMinute, 2); break;
      case 's': if (!(flags & (TIME_NOSECONDS | TIME_NOMINUTESORSECONDS))) out += n == 1 ? std::to_string(t.wSecond) : Digits(t.wSecond, 2); break;
      case 't': {
        if (flags & TIME_NOTIMEMARKER) break;
        std::string marker = Lang(loc, t.wHour < 12 ? AM_STR : PM_STR);
        if (marker.empty() && !date) {
          // a locale without designators (de_DE) still answers a picture that asks for one
          marker = t.wHour < 12 ? "AM" : "PM";
        }
        out += n == 1 ? com::Utf16Left(marker, 1) : marker;
        break;
      }
      default: break;
    }
  }
  return out;
}

// Removes the separators that follow a dropped element, for the flags that drop minutes or
// seconds from the locale's own picture (HH:mm:ss with TIME_NOSECONDS is HH:mm).
std::string Trimmed(std::string pic, DWORD flags) {
  // Cuts each run of the letter together with the separators in front of it: "hh:mm:ss tt" without
  // seconds loses ":ss" and becomes "hh:mm tt". Going back stops at another field letter or a
  // quote, so neighbouring fields and quoted text before the run survive.
  auto drop = [&](char letter) {
    for (std::size_t at = pic.find(letter); at != std::string::npos; at = pic.find(letter)) {
      std::size_t end = at;
      while (end < pic.size() && pic[end] == letter) ++end;
      std::size_t start = at;
      while (start > 0 && std::string_view("dMyghHmst").find(pic[start - 1]) == std::string_view::npos &&
             pic[start - 1] != '\'')
        --start;
      pic.erase(start, end - start);
    }
  };
  if (flags & (TIME_NOSECONDS | TIME_NOMINUTESORSECONDS)) drop('s');
  // Seconds are already gone at this point, so "HH:mm:ss" shrinks to "HH:mm" and then to "HH".
  if (flags & TIME_NOMINUTESORSECONDS) drop('m');
  if (flags & TIME_NOTIMEMARKER) drop('t');
  return pic;
}

std::optional<std::string> Format(LCID locale, DWORD flags, const SYSTEMTIME* time,
                                  std::optional<std::string_view> format, int size, bool date) {
  const auto name = LocaleNameOfLcid(locale);
  locale_t loc = name ? LocaleFor(*name) : nullptr;
  if (!loc) { SetLastError(ERROR_INVALID_PARAMETER); return std::nullopt; }
  // This flag has no effect here and is masked out, so that it doesn't count as a conflict with a
  // picture.
  const DWORD own = flags & ~LOCALE_NOUSEROVERRIDE;
  // A picture given is used as given, an empty one too (it formats as the empty text): only no
  // picture at all takes the locale's own format.
  const bool picture = format.has_value();
  // A date picture excludes the date flags, and short and long exclude each other. Time flags may
  // accompany a picture, since Expand applies them.
  if ((picture && own != 0 && date) || (date && (own & DATE_SHORTDATE) && (own & DATE_LONGDATE))) {
    SetLastError(ERROR_INVALID_FLAGS);
    return std::nullopt;
  }
  const SYSTEMTIME t = time ? *time : Now();
  if ((date && !ValidDate(t)) || (!date && !ValidTime(t))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  std::string pic;
  // Without DATE_LONGDATE the short date is used, whether or not DATE_SHORTDATE is given.
  if (picture) pic = std::string(*format);
  else if (date) pic = (own & DATE_LONGDATE) ? LongDatePicture(*name) : PictureOf(Lang(loc, D_FMT));
  else {
    std::string t_fmt = Lang(loc, T_FMT);
    // PictureOf has no case for %r and would yield an empty picture, so the 12-hour format is
    // fetched in its expanded form.
    if (t_fmt == "%r") t_fmt = Lang(loc, T_FMT_AMPM);
    pic = Trimmed(PictureOf(t_fmt), own);
  }
  std::string out = Expand(pic, t, loc, date, own);
  // The size is in UTF-16 units and includes the terminator: "14:05" needs 6. The text isn't
  // shortened to fit.
  if (static_cast<int>(com::Utf16Length(out)) + 1 > size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return std::nullopt;
  }
  return out;
}

}  // namespace

// The default ids and 0 follow the environment, whose name need not be in the table.
std::optional<std::string> LocaleNameOfLcid(LCID locale) {
  if (locale == LOCALE_INVARIANT) return std::string("C");
  if (locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT || locale == 0) return ProcessLocaleName();
  // The bits above the low 16 are ignored, so 0x10407 finds the same entry as 0x0407. An unknown
  // id makes Format fail with ERROR_INVALID_PARAMETER.
  for (const auto& l : kLocales)
    if (l.id == (locale & 0xFFFF)) return std::string(l.name);
  return std::nullopt;
}

std::optional<std::string> GetDateFormat(LCID locale, DWORD flags, const SYSTEMTIME* time,
                                         std::optional<std::string_view> format, int size) {
  return Format(locale, flags, time, format, size, true);
}

std::optional<std::string> GetTimeFormat(LCID locale, DWORD flags, const SYSTEMTIME* time,
                                         std::optional<std::string_view> format, int size) {
  return Format(locale, flags, time, format, size, false);
}

}  // namespace win
