// The library's shared procedures: system errors raised as 0x80070000 + code with the system's
// text, Decimal helpers for 64-bit sizes and positions, and file-time conversions.
#pragma once

#include <cstdint>
#include <ctime>
#include <span>
#include <string>

#include "com/variant.h"
#include "win/errors.h"

namespace win {
class Event;
}

namespace qvfsl {

// The library's own source for errors raised without one.
inline constexpr const char* kLibrarySource = "QVFSL";

// The text of a system error code: code 0 reads the thread's last error; a code whose bit 15
// is clear counts by its low 16 bits (0x80070005 reads as 5). Line breaks of the text become
// the first character of `lineBreak` unless it is CR LF; a final "." is added when missing.
std::string GetErrorMessage(std::uint32_t code, const std::string& lineBreak = "\r\n");

// Raises 0x80070000 + code (0: the thread's last error) with `source` (empty: the library's)
// and the system's text, after `description` (trimmed, ended with a period) and `separator`
// when a description is given; the system's text takes `separator` for its line breaks as
// GetErrorMessage does. A code of 0x7FF90000 or more, or below -0x70000, raises error 6
// (overflow) instead.
[[noreturn]] void RaiseApiError(std::uint32_t code, const std::string& source,
                                   const std::string& description = {}, const std::string& separator = "\r\n");
// Sets the last error from errno (in `context`) and raises it.
[[noreturn]] void RaiseErrno(const std::string& source, win::ErrnoContext context = win::ErrnoContext::File,
                             const std::string& description = {});

// A run-time error (5, 6, 9, 13, 91, 380, -1) or E_NOTIMPL with its standard text; raised without
// a source of its own, it carries the library's, whichever object refused.
[[noreturn]] void RaiseRuntimeError(std::int32_t number, const std::string& source = kLibrarySource);
// Error 5 with the standard text (invalid procedure call or argument), as `RaiseRuntimeError`.
[[noreturn]] void RaiseInvalidArgument(const std::string& source = kLibrarySource);

// An unsigned 64-bit value as a Decimal (scale 0).
com::Variant MakeDecimal(std::uint64_t value);
// A Decimal from its parts (bits 32-63, 0-31 and 64-95 of the magnitude); a scale above 28
// raises error 5.
com::Variant MakeDecimal(std::uint32_t highPart, std::uint32_t lowPart, std::uint32_t topPart, std::uint8_t scale,
                         bool negative);
// The parts of the magnitude of an Integer, Long, Currency or Decimal (its digits as they
// stand: scale and sign are not read); any other type raises error 5.
std::uint32_t DecimalHighPart(const com::Variant& value);
std::uint32_t DecimalLowPart(const com::Variant& value);
void SplitDecimal(const com::Variant& value, std::uint32_t& lowPart, std::uint32_t& highPart, std::uint32_t& topPart);

// Waits for one of `handles` (for all of them with `waitAll`) while the thread's window messages
// keep flowing. Answers 0 when `timeoutMs` (0 or less: no limit) runs out or when `*cancel` is
// set, which is read before every wait, the first one included (an event handler run by the
// dispatch ends the wait by setting it); i + 1 when handle i (0-based) was signalled.
// `waitResult` receives the last system wait's own answer. Input that `wakeMask` (the
// `QueueStatus` bits) names is dispatched, then the wait goes on. No completion routines run in
// waits here, so `alertable` changes nothing; a failed wait raises "Wait event(s) failed.".
std::int32_t WaitForObjects(std::span<win::Event* const> handles, std::int32_t timeoutMs, std::int32_t wakeMask,
                            bool waitAll, bool alertable, std::int32_t& waitResult, const bool* cancel = nullptr);
// The same over one handle, not waiting for all.
std::int32_t WaitForObject(win::Event& handle, std::int32_t timeoutMs, std::int32_t wakeMask, bool alertable,
                           std::int32_t& waitResult, const bool* cancel = nullptr);

// Milliseconds from `now` to `deadline`, tick counts that wrap at 2^32; 0 for a deadline passed
// unless `allowNegative`.
std::int32_t TickTimeLeft(std::uint32_t now, std::uint32_t deadline, bool allowNegative);
// The 16-bit halves of a 32-bit value, and a value made of two halves (the low one unsigned).
std::int16_t HiWord(std::int32_t value);
std::int16_t LoWord(std::int32_t value);
std::int32_t MakeLong(std::int16_t low, std::int16_t high);
// The text before its first NUL character.
std::string TrimAtNull(const std::string& text);
// Raw addresses (64-bit on this system): 0 and -1 name nothing.
inline bool IsValidPointer(std::int64_t address) { return address != 0 && address != -1; }
// `byteCount` bytes of text at `address` (-1: up to the terminating zero byte) in the library's
// "ANSI" code page, UTF-8; NUL characters inside the count stay in the text. Empty for an
// address that names nothing or a count of 0 (or below -1).
std::string AnsiPtrToString(std::int64_t address, std::int32_t byteCount);
// The same for UTF-16LE text (-1: up to the terminating zero character), answered as UTF-8.
std::string UnicodePtrToString(std::int64_t address, std::int32_t byteCount);
// True when the value refers to an object (is not Nothing).
inline bool IsObjectSet(const com::Variant& item) { return item.IsObject() && !item.IsNothing(); }
// The name of the user the thread acts as (its file-system user: the impersonated one while an
// impersonation lasts); empty when the user database names none. Never raises.
std::string GetCurrentUserName();
// The local computer's name; a failure raises the system's error with the library's source.
std::string GetLocalComputerName();
// The window layer's folder browser owned by `ownerWindow`, with `title` and `flags`; a
// non-empty `initialFolder` is selected as it opens. Answers the chosen folder, or
// `initialFolder` when the user cancels or chooses nothing. This system has no special-folder
// tree to root the browser at, so `rootFolder` is not used.
std::string BrowseForFolder(std::int32_t ownerWindow, std::int32_t rootFolder, const std::string& title,
                            std::int32_t flags, const std::string& initialFolder);
// A size or position: a Long below 2^31, else a Decimal.
com::Variant SizeVariant(std::uint64_t value);
// Bits 0 to 63 of a whole number given as an Integer, Long, Currency or Decimal (scale and sign
// ignored, as DecimalLowPart/DecimalHighPart read them); anything else raises error 5.
std::uint64_t WholeNumber(const com::Variant& value);
// The same for a signed offset (a negative Decimal or Long keeps its sign).
std::int64_t SignedWholeNumber(const com::Variant& value);

// File times: 100-nanosecond intervals since 1601-01-01 00:00 UTC.
std::uint64_t FileTimeFromTimespec(const struct timespec& t);
struct timespec TimespecFromFileTime(std::uint64_t fileTime);
// Whole seconds, UTC, as a Date; raises "Could not convert date." outside the Date range.
com::Date FileTimeToDate(std::uint64_t fileTime);
std::uint64_t DateToFileTime(com::Date date);
// UTC and local file time, by the local offset at that moment; a time of 0 stays 0.
std::uint64_t FileTimeToLocal(std::uint64_t fileTime);
std::uint64_t LocalToFileTime(std::uint64_t fileTime);
// A Win32FileTime object, a precise Decimal or anything that converts to a Date; error 5
// (source "MFileSystemLib") otherwise.
std::uint64_t VariantToFileTime(const com::Variant& value);

// The text the library takes as its "ANSI" code page is UTF-8.
inline bool IsInvalidHandle(std::int64_t handle) { return handle == 0 || handle == -1; }

}  // namespace qvfsl
