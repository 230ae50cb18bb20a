// Date and time formatting by locale id with the platform's format pictures, as GetDateFormat
// and GetTimeFormat do it. Locale ids name the C library's locales (installed by the
// `locales-all` package): 0x0407 is de_DE, 0x0409 en_US, and so on; LOCALE_USER_DEFAULT and
// LOCALE_SYSTEM_DEFAULT are the process's own locale (LC_TIME, then LANG), LOCALE_INVARIANT the
// C locale with English names.
//
// Date pictures: d dd ddd dddd (day, two digits, abbreviated and full weekday), M MM MMM MMMM,
// y yy yyyy (yyy as yyyy), g gg (the era: "A.D."); time pictures: h hh (12-hour), H HH, m mm,
// s ss, t tt (first letter or whole of the AM/PM designator). Text in single quotes is copied
// ('' is one quote); any other character is copied as it is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "win/timezone.h"
#include "win/types.h"

namespace win {

using LCID = DWORD;
constexpr LCID LOCALE_INVARIANT = 0x007F;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;

constexpr DWORD LOCALE_NOUSEROVERRIDE = 0x80000000;
constexpr DWORD DATE_SHORTDATE = 0x1;
constexpr DWORD DATE_LONGDATE = 0x2;
constexpr DWORD TIME_NOMINUTESORSECONDS = 0x1;
constexpr DWORD TIME_NOSECONDS = 0x2;
constexpr DWORD TIME_NOTIMEMARKER = 0x4;
constexpr DWORD TIME_FORCE24HOURFORMAT = 0x8;


// The C library's name of the locale (such as "de_DE"), or nullopt for an id this table does
// not know.
std::optional<std::string> LocaleNameOfLcid(LCID locale);

// The formatted text (UTF-8), or nullopt with the last error set: ERROR_INVALID_PARAMETER for
// an unknown or uninstalled locale or an invalid time, ERROR_INVALID_FLAGS for flags given
// with a picture (or both date forms), ERROR_INSUFFICIENT_BUFFER when the text with its
// terminator needs more than `size` UTF-16 units. No time: the current local time. The time's
// day of the week is not read (it is worked out). No
// picture (nullopt): the locale's short date (long with DATE_LONGDATE), or its time format; an
// empty picture gives the empty text.
std::optional<std::string> GetDateFormat(LCID locale, DWORD flags, const SYSTEMTIME* time,
                                         std::optional<std::string_view> format, int size = 255);
std::optional<std::string> GetTimeFormat(LCID locale, DWORD flags, const SYSTEMTIME* time,
                                         std::optional<std::string_view> format, int size = 255);

}  // namespace win
