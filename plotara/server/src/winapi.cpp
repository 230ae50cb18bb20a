/*
 * Gives COM clients profile strings, date and time formatting and text widths. Every method runs
 * its body in Guard, which settles the error code the client sees: a formatting failure keeps
 * E_INVALIDARG, and other standard exceptions become E_UNEXPECTED. Formatted dates and times leave
 * as ASCII with character references.
 */
#include "server/winapi.h"

#include <exception>

#include "com/error.h"
#include "com/safearray.h"
#include "com/strings.h"
#include "server/measureString.h"
#include "win/datetime_format.h"
#include "win/profile.h"

namespace plotara::server {
namespace {

// A date or time the system cannot format: the one failure that keeps a code of its own.
class FormattingError : public com::ComError {
 public:
  using com::ComError::ComError;
};

// Any other failure, a conversion that cannot be made among them, is E_UNEXPECTED.
template <class F>
auto Guard(F&& body) -> decltype(body()) {
  // The order of the handlers matters: FormattingError is a ComError, so the second handler would
  // turn it into E_UNEXPECTED if it came first.
  try {
    return body();
  } catch (const FormattingError&) {
    throw;
  } catch (const com::ComError& e) {
    throw com::ComError(com::E_UNEXPECTED, kWinApiProgId, e.description());
  } catch (const std::exception& e) {
    throw com::ComError(com::E_UNEXPECTED, kWinApiProgId, e.what());
  }
}

// A time from an array's elements in the order of the system time's fields, an empty array
// included; anything else is no time (the current one). Fields the array does not give:
// month and day 1, the rest 0.
std::optional<win::SYSTEMTIME> TimeOf(const com::Variant& value) {
  const com::Variant& d = value.Deref();
  // No value here becomes a null pointer in the formatting calls, which then use the current time.
  if (!d.IsArray()) return std::nullopt;
  const com::SafeArray& a = *d.RawArray();
  win::SYSTEMTIME t;
  t.wMonth = 1;
  t.wDay = 1;
  // The day of the week is third, between month and day, so a client's array must give the day as
  // its fourth element.
  std::uint16_t* fields[] = {&t.wYear, &t.wMonth, &t.wDayOfWeek, &t.wDay, &t.wHour, &t.wMinute, &t.wSecond, &t.wMilliseconds};
  if (a.dims() == 0) return t;
  // The array's own lower bound is respected: with bounds 1 to 3, the year is read from index 1.
  // Elements past the eighth are ignored.
  const std::int32_t lower = a.bound(0).lower;
  const std::uint32_t n = std::min<std::uint32_t>(a.bound(0).count, 8);
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::int32_t at[] = {lower + static_cast<std::int32_t>(i)};
    *fields[i] = static_cast<std::uint16_t>(a.Get(at).ToInt32());
  }
  return t;
}

// The text goes through UTF-16 because EscapeNonAscii works on its units.
std::string Escaped(const std::string& text) { return com::Utf16ToUtf8(EscapeNonAscii(com::Utf8ToUtf16(text))); }

// Call this directly after the failed call: another system call in between could replace the error
// code read here.
[[noreturn]] void FormattingFailed(const char* what) {
  const auto code = win::GetLastError();
  const char* why = code == static_cast<win::DWORD>(win::ERROR_INVALID_FLAGS) ? "the flags are not valid"
                    : code == static_cast<win::DWORD>(win::ERROR_INSUFFICIENT_BUFFER) ? "the result is longer than 254 characters"
                    : "the locale or the time is not valid";
  throw FormattingError(com::E_INVALIDARG, kWinApiProgId, std::string(what) + " failed: " + why);
}

}  // namespace

// The table is built once, on the first call, and shared by all instances. Clients may have stored
// the numbers 1 to 4 as dispatch ids, so keep each with its method.
const com::DispatchTable& TWinAPI::Table() const {
  static const auto table = com::DispatchTable::Build<TWinAPI>("IWinAPI")
      .Method("GetProfileString", &TWinAPI::GetProfileString, 1)
      .Method("GetDateFormat", &TWinAPI::GetDateFormat, 2)
      .Method("GetTimeFormat", &TWinAPI::GetTimeFormat, 3)
      .Method("GetTextLength", &TWinAPI::GetTextLength, 4)
      .Done();
  return table;
}

std::string TWinAPI::GetProfileString(const std::string& appName, const std::string& keyName,
                                      const std::string& defaultValue) {
  return Guard([&] {
    std::string value = win::GetProfileString(appName, keyName, defaultValue, 255);
    // Cuts at the first NUL; if there is none, find returns npos and the whole value is kept.
    return value.substr(0, value.find('\0'));
  });
}

std::string TWinAPI::GetDateFormat(std::int32_t locale, std::int32_t flags, const com::Variant& time,
                                   const std::string& format) {
  return Guard([&] {
    const auto t = TimeOf(time);
    // The pointer refers to the local t, which outlives the call.
    auto text = win::GetDateFormat(static_cast<win::LCID>(locale), static_cast<win::DWORD>(flags), t ? &*t : nullptr, format);
    if (!text) FormattingFailed("GetDateFormat");
    return Escaped(*text);
  });
}

std::string TWinAPI::GetTimeFormat(std::int32_t locale, std::int32_t flags, const com::Variant& time,
                                   const std::string& format) {
  return Guard([&] {
    const auto t = TimeOf(time);
    auto text = win::GetTimeFormat(static_cast<win::LCID>(locale), static_cast<win::DWORD>(flags), t ? &*t : nullptr, format);
    // Tested before the dereference below, as FormattingFailed never returns.
    if (!text) FormattingFailed("GetTimeFormat");
    return Escaped(*text);
  });
}

std::int32_t TWinAPI::GetTextLength(const std::string& text, std::int32_t charHeight,
                                    const std::string& fontName, bool bold, bool italic) {
  // References in the text are decoded before measuring, so the escaped results of GetDateFormat
  // and GetTimeFormat can be passed in as they are.
  return Guard([&] { return MeasureTextWidth(com::Utf8ToUtf16(text), charHeight, fontName, bold, italic); });
}

}  // namespace plotara::server
