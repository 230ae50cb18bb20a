// Errors, Decimals and file times of the library.
#include "Common.h"

#include <pwd.h>
#include <sys/fsuid.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "FindData.h"
#include "WinInet.h"
#include "com/convert.h"
#include "com/error.h"
#include "com/object.h"
#include "com/strings.h"
#include "win/queue.h"
#include "win/system.h"
#include "win/ui.h"

namespace qvfsl {
namespace {

// Holds the conversions and error paths the library's classes share. Failures come together in
// RaiseApiError, which turns a system code into a ComError with a readable message; RaiseErrno
// translates errno and then goes the same way. Times pass through one form, 100-ns intervals since
// 1601, on their way between timespec, Date and Variant. Other helpers split and build Decimals,
// wait on events while dispatching messages, and read strings from raw addresses.
std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

bool EndsWithStop(const std::string& s) {
  return !s.empty() && (s.back() == '.' || s.back() == '?' || s.back() == '!');
}

// 1601-01-01 to 1970-01-01 in 100-ns intervals, and 1601-01-01 to 1899-12-30 in days.
constexpr std::uint64_t kUnixEpochFileTime = 116444736000000000ull;
constexpr double kDaysFrom1601To1899 = 109205.0;
constexpr std::uint64_t kIntervalsPerDay = 864000000000ull;

}  // namespace

// Code 0 stands for the calling thread's last error. Line breaks in the text are replaced by the
// first character of lineBreak, or removed if it is empty, and the result ends with a stop.
std::string GetErrorMessage(std::uint32_t code, const std::string& lineBreak) {
  // The caller's last error is the same afterwards, whatever finding the text does with it.
  struct KeepLastError {
    std::uint32_t saved = win::GetLastError();
    ~KeepLastError() { win::SetLastError(saved); }
  } keep;
  if (code == 0) code = keep.saved;
  // Reduces an error number to its system code when bit 15 is clear: 0x80070005 becomes 5, and
  // 0x80072EE7 becomes 12007, which falls into the internet range below.
  if ((code & 0x8000u) == 0) code &= 0xFFFFu;
  // A code the message table has no text for gives none: the message is then "." alone.
  std::string text = code >= 12000 && code <= 12999 ? InternetErrorText(code) : win::KnownSystemErrorText(code).value_or("");
  if (lineBreak != "\r\n") {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      // A carriage return and line feed count as one break; either character alone is copied as it
      // is.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
        if (!lineBreak.empty()) out += lineBreak[0];
        ++i;
      } else {
        out += text[i];
      }
    }
    text = out;
  }
  if (text.ends_with("\r\n")) text.resize(text.size() - 2);  // one line break only
  if (!EndsWithStop(text)) text += ".";
  return text;
}

// Throws in all cases. The code has to be the bare system code: a full number such as 0x80070005
// is negative as a signed value, falls below the lower limit and raises the overflow error
// instead.
void RaiseApiError(std::uint32_t code, const std::string& source, const std::string& description,
                   const std::string& separator) {
  if (code == 0) code = win::GetLastError();
  std::string text = GetErrorMessage(code, separator);
  if (!description.empty()) {
    const std::string own = Trim(description);
    // The stop is added if the description lacks one: "Wait event(s) failed." stays as it is,
    // "Wait failed" gets a full stop.
    text = own + (EndsWithStop(own) ? "" : ".") + separator + text;
  }
  // The number is 0x80070000 plus the code. Codes from 0x7FF90000 up would carry the sum past
  // 0xFFFFFFFF (to 0 and beyond, an error number that reads as success), codes below -0x70000
  // below the signed range: both are an overflow.
  const auto signedCode = static_cast<std::int32_t>(code);
  if (signedCode >= 0x7FF90000 || signedCode < -0x70000) com::Raise(6, kLibrarySource);
  // The sum is made in 64 bits from the signed base: -2147024896 + 5 = -2147024891, which is
  // 0x80070005.
  const std::int64_t number = static_cast<std::int64_t>(static_cast<std::int32_t>(0x80070000u)) + signedCode;
  throw com::ComError(static_cast<com::HRESULT>(number), source.empty() ? kLibrarySource : source, text);
}

// Reads errno, so it has to be called before anything else can change it after the failing call.
void RaiseErrno(const std::string& source, win::ErrnoContext context, const std::string& description) {
  RaiseApiError(win::SetLastErrorFromErrno(context), source, description);
}

void RaiseRuntimeError(std::int32_t number, const std::string& source) { com::Raise(number, source); }

void RaiseInvalidArgument(const std::string& source) { RaiseRuntimeError(5, source); }

com::Variant MakeDecimal(std::uint64_t value) { return com::Variant(com::Decimal{value, 0, 0, false}); }

com::Variant MakeDecimal(std::uint32_t highPart, std::uint32_t lowPart, std::uint32_t topPart, std::uint8_t scale,
                         bool negative) {
  // 28 is the largest scale a Decimal can have.
  if (scale > 28) RaiseInvalidArgument();
  // The high part is widened before the shift, so its bits aren't lost: high 1 and low 0 give
  // 4294967296.
  return com::Variant(com::Decimal{(std::uint64_t{highPart} << 32) | lowPart, topPart, scale, negative});
}

namespace {
// The magnitude's digits of the types the Decimal readers take.
com::Decimal Magnitude(const com::Variant& value) {
  switch (value.Deref().vt()) {
    case com::VT_I2: case com::VT_I4: case com::VT_CY: case com::VT_DECIMAL: return value.ToDecimal();
    default: RaiseInvalidArgument();
  }
}
}  // namespace

std::uint32_t DecimalHighPart(const com::Variant& value) { return static_cast<std::uint32_t>(Magnitude(value).lo >> 32); }
std::uint32_t DecimalLowPart(const com::Variant& value) { return static_cast<std::uint32_t>(Magnitude(value).lo); }

void SplitDecimal(const com::Variant& value, std::uint32_t& lowPart, std::uint32_t& highPart, std::uint32_t& topPart) {
  const com::Decimal d = Magnitude(value);
  lowPart = static_cast<std::uint32_t>(d.lo);
  highPart = static_cast<std::uint32_t>(d.lo >> 32);
  topPart = d.hi;
}

// Returns the signalled handle's position counted from 1, or 0 on timeout or cancel; waitResult
// receives the raw result of the last wait. A timeout of 0 or less waits without limit.
std::int32_t WaitForObjects(std::span<win::Event* const> handles, std::int32_t timeoutMs, std::int32_t wakeMask,
                            bool waitAll, bool alertable, std::int32_t& waitResult, const bool* cancel) {
  (void)alertable;
  const bool limited = timeoutMs > 0;
  // The deadline is fixed once, so time spent dispatching messages counts against the timeout
  // instead of restarting it.
  const std::uint32_t deadline = win::GetTickCount() + static_cast<std::uint32_t>(timeoutMs);
  const auto count = static_cast<win::DWORD>(handles.size());
  auto mask = static_cast<win::DWORD>(wakeMask);
  for (;;) {
    // The flag is looked at before each wait, so code run by a dispatched message can set it and
    // end the loop in the next round.
    if (cancel && *cancel) return 0;
    const win::DWORD ms = limited ? static_cast<win::DWORD>(TickTimeLeft(win::GetTickCount(), deadline, false)) : win::INFINITE;
    const win::DWORD result = win::MsgWaitForMultipleObjects(handles, waitAll, ms, mask);
    waitResult = static_cast<std::int32_t>(result);
    if (result < count) return static_cast<std::int32_t>(result) + 1;
    if (result == win::WAIT_TIMEOUT) return 0;
    // Code 0 makes RaiseApiError pick up the last error that the failed wait left.
    if (result == win::WAIT_FAILED) RaiseApiError(0, {}, "Wait event(s) failed.");
    // Input is waiting: dispatch it and wait again. A quit stays queued for the outer loop, so
    // the queue no longer ends the waits that follow.
    if (!win::PumpMessages()) mask = 0;
  }
}

std::int32_t WaitForObject(win::Event& handle, std::int32_t timeoutMs, std::int32_t wakeMask, bool alertable,
                           std::int32_t& waitResult, const bool* cancel) {
  win::Event* const handles[] = {&handle};
  return WaitForObjects(handles, timeoutMs, wakeMask, false, alertable, waitResult, cancel);
}

std::int32_t TickTimeLeft(std::uint32_t now, std::uint32_t deadline, bool allowNegative) {
  // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it is
  // 32 ms. It holds for distances below 2^31 ms, about 24 days.
  const auto left = static_cast<std::int32_t>(deadline - now);
  return left < 0 && !allowNegative ? 0 : left;
}

std::int16_t HiWord(std::int32_t value) { return static_cast<std::int16_t>(static_cast<std::uint32_t>(value) >> 16); }
std::int16_t LoWord(std::int32_t value) { return static_cast<std::int16_t>(static_cast<std::uint32_t>(value) & 0xFFFFu); }
// The low word is taken as unsigned, so a negative one doesn't reduce the high word: low -1 and
// high 1 give 131071, or 0x1FFFF.
std::int32_t MakeLong(std::int16_t low, std::int16_t high) {
  return static_cast<std::int32_t>(high) * 65536 + static_cast<std::uint16_t>(low);
}

std::string TrimAtNull(const std::string& text) { return text.substr(0, text.find('\0')); }

// A count of -1 reads up to the terminating null; a positive count takes exactly that many bytes,
// embedded nulls included. An invalid address, 0 or a count below -1 gives an empty string.
std::string AnsiPtrToString(std::int64_t address, std::int32_t byteCount) {
  if (!IsValidPointer(address) || byteCount == 0 || byteCount < -1) return {};
  const auto* text = reinterpret_cast<const char*>(static_cast<std::intptr_t>(address));
  return std::string(text, byteCount == -1 ? std::strlen(text) : static_cast<std::size_t>(byteCount));
}

// The count is in bytes, not characters: "abc" needs 6. With -1 the length is found from the
// terminator and doubled.
std::string UnicodePtrToString(std::int64_t address, std::int32_t byteCount) {
  if (!IsValidPointer(address) || byteCount == 0 || byteCount < -1) return {};
  const auto* text = reinterpret_cast<const char16_t*>(static_cast<std::intptr_t>(address));
  std::size_t bytes = static_cast<std::size_t>(byteCount);
  if (byteCount == -1) bytes = std::char_traits<char16_t>::length(text) * 2;
  return com::Utf16LeBytesToUtf8(std::string_view(reinterpret_cast<const char*>(text), bytes));
}

std::string GetCurrentUserName() {
  try {
    // An id of -1 is not valid, so the call changes nothing and returns the thread's current
    // file-system user id, the one its file accesses are checked against.
    const auto uid = static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1)));
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> text(16384);
    // A user id without an account entry gives an empty name, as a failed lookup does.
    if (::getpwuid_r(uid, &entry, text.data(), text.size(), &found) != 0 || !found) return {};
    return found->pw_name;
  } catch (...) {
    return {};
  }
}

std::string GetLocalComputerName() {
  std::string name;
  if (!win::GetComputerName(name)) RaiseErrno({});
  return name;
}

namespace {
// Set while the browser's callback selects the initial folder, so that the selection's own
// notices do not select it again.
thread_local bool t_selecting = false;

int BrowseCallback(win::HWND browser, win::UINT message, win::LPARAM, win::LPARAM folder) {
  if (message != win::BFFM_INITIALIZED || t_selecting) return 0;
  t_selecting = true;
  // The 1 tells the dialog that the last argument is a path string and not an item identifier
  // list.
  win::SendMessage(browser, win::BFFM_SETSELECTIONA, 1, folder);
  t_selecting = false;
  return 0;
}
}  // namespace

// Returns initialFolder when the dialog is cancelled, so the caller can't tell that from choosing
// the same folder.
std::string BrowseForFolder(std::int32_t ownerWindow, std::int32_t rootFolder, const std::string& title,
                            std::int32_t flags, const std::string& initialFolder) {
  (void)rootFolder;
  win::BROWSEINFO info;
  info.hwndOwner = static_cast<win::HWND>(static_cast<std::uint32_t>(ownerWindow));
  info.lpszTitle = title;
  info.ulFlags = static_cast<win::UINT>(flags);
  if (!initialFolder.empty()) {
    info.lpfn = BrowseCallback;
    info.lParam = reinterpret_cast<win::LPARAM>(initialFolder.c_str());
  }
  const auto chosen = win::SHBrowseForFolder(info);
  return chosen && !chosen->empty() ? *chosen : initialFolder;
}

// Values up to 2147483647 stay a 32-bit integer; from 2147483648 on they become a Decimal, as they
// would turn negative.
com::Variant SizeVariant(std::uint64_t value) {
  if (value < 0x80000000ull) return com::Variant(static_cast<std::int32_t>(value));
  return MakeDecimal(value);
}

std::uint64_t WholeNumber(const com::Variant& value) {
  switch (value.Deref().vt()) {
    case com::VT_I2: case com::VT_I4: case com::VT_I8: case com::VT_UI1: case com::VT_UI2:
    case com::VT_UI4: case com::VT_UI8: case com::VT_I1:
      return static_cast<std::uint64_t>(value.ToInt64());
    case com::VT_CY: case com::VT_DECIMAL: {
      const com::Decimal d = value.ToDecimal();
      if (d.scale == 0) return d.lo;
      // A scaled value: its whole part (what the conversion to an integer keeps of it).
      std::uint64_t v = d.lo;
      // Digits after the point are dropped, not rounded: 12345 with scale 2 gives 123.
      for (int i = 0; i < d.scale; ++i) v /= 10;
      return v;
    }
    default:
      RaiseInvalidArgument();
  }
}

// WholeNumber drops the sign of Decimal and Currency values, so it is put back here; plain
// integers carry their own.
std::int64_t SignedWholeNumber(const com::Variant& value) {
  if (value.Deref().vt() == com::VT_DECIMAL || value.Deref().vt() == com::VT_CY) {
    const com::Decimal d = value.ToDecimal();
    const auto magnitude = static_cast<std::int64_t>(WholeNumber(value));
    return d.negative ? -magnitude : magnitude;
  }
  WholeNumber(value);  // the kind check
  return value.ToInt64();
}

std::uint64_t FileTimeFromTimespec(const struct timespec& t) {
  const long double v = static_cast<long double>(t.tv_sec) * 10000000.0L + t.tv_nsec / 100;
  // A moment before 1601 can't be expressed as an unsigned file time and becomes 0.
  if (v + kUnixEpochFileTime < 0) return 0;
  return static_cast<std::uint64_t>(v) + kUnixEpochFileTime;
}

struct timespec TimespecFromFileTime(std::uint64_t ft) {
  struct timespec t {};
  const auto rel = static_cast<std::int64_t>(ft - kUnixEpochFileTime);
  t.tv_sec = rel / 10000000;
  t.tv_nsec = (rel % 10000000) * 100;
  // Division truncates toward zero, so times before 1970 can leave negative nanoseconds. One
  // interval before 1970 gives 0 s and -100 ns, which becomes -1 s and 999999900 ns.
  if (t.tv_nsec < 0) { t.tv_nsec += 1000000000; --t.tv_sec; }
  return t;
}

// Drops fractions of a second, then shifts the day count: 116444736000000000 is 134774 days after
// 1601, and less 109205 gives 25569, which is 1970-01-01.
com::Date FileTimeToDate(std::uint64_t ft) {
  const std::uint64_t seconds = ft / 10000000ull;
  const double days = static_cast<double>(seconds) / 86400.0 - kDaysFrom1601To1899;
  // The Date type ends with 9999-12-31.
  if (days > 2958465.99999) {
    win::SetLastError(87);
    RaiseApiError(87, "MFileSystemLib", "Could not convert date.");
  }
  // Whole seconds: round away the binary fraction of the division.
  const double whole = std::floor(days);
  double fraction = std::round((days - whole) * 86400.0) / 86400.0;
  return com::Date{whole + fraction};
}

std::uint64_t DateToFileTime(com::Date date) {
  const double days = date.days + kDaysFrom1601To1899;
  if (days < 0) {
    win::SetLastError(87);
    RaiseApiError(87, "MFileSystemLib", "Could not convert date.");
  }
  // Rounding to whole seconds removes the binary error of the day fraction: 25569.5 gives
  // 11644516800 s, noon on 1970-01-01.
  const double seconds = std::round(days * 86400.0);
  return static_cast<std::uint64_t>(seconds) * 10000000ull;
  (void)kIntervalsPerDay;
}

namespace {
// The offset of local time from UTC at a moment, in 100-ns intervals.
std::int64_t LocalOffset(std::uint64_t ft) {
  const struct timespec ts = TimespecFromFileTime(ft);
  struct tm local {};
  localtime_r(&ts.tv_sec, &local);
  return static_cast<std::int64_t>(local.tm_gmtoff) * 10000000;
}
}  // namespace

// Zero stays zero in both directions, so an unset time doesn't turn into the bare offset.
std::uint64_t FileTimeToLocal(std::uint64_t ft) { return ft == 0 ? 0 : ft + LocalOffset(ft); }
std::uint64_t LocalToFileTime(std::uint64_t ft) { return ft == 0 ? 0 : ft - LocalOffset(ft); }

// The type decides the meaning: a Decimal is taken as file-time intervals, while other plain
// values are converted to a Date and count days.
std::uint64_t VariantToFileTime(const com::Variant& value) {
  if (value.IsObject()) {
    if (auto* ft = dynamic_cast<Win32FileTime*>(value.RawDispatch())) return ft->Value64();
    RaiseInvalidArgument("MFileSystemLib");
  }
  // A precise time is the Decimal's integer as it stands: its low 64 bits, whatever the scale
  // or the sign.
  if (value.Deref().vt() == com::VT_DECIMAL) return value.ToDecimal().lo;
  try {
    return DateToFileTime(value.ToDate());
  } catch (const com::ComError& e) {
    // System errors, such as the 0x80070057 that DateToFileTime raises for a date before 1601,
    // pass unchanged; a value that can't be converted to a date becomes error 5.
    if ((static_cast<std::uint32_t>(e.hr()) & 0xFFFF0000u) == 0x80070000u) throw;
    RaiseInvalidArgument("MFileSystemLib");
  }
}

}  // namespace qvfsl
