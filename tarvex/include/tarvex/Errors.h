// The importer's one way of reporting failures. RaiseError starts an importer error (number 1,
// no source, the message framed as "--> message <--"); ErrorContext passes an error on with a
// line naming the routine it leaves, so a description reads outermost routine first, first
// message last; AppendErrorLog adds an entry to the thread's error log, which the caller reads
// through ImportContext.ErrorLog once the run is over.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "com/error.h"

namespace tarvex {

// Raises error 1 with the description "--> msg <--"; a pending error with a description is
// quoted inside the frame as "[description]".
[[noreturn]] void RaiseError(std::string_view msg);
[[noreturn]] void RaiseError(std::string_view msg, const com::ComError& pending);

// Raises `error` again, number and source unchanged, with `context` + "... " + CR LF in front of
// its description.
[[noreturn]] void ErrorContext(const com::ComError& error, std::string_view context);

// Appends `msg` to the thread's error log. Any level other than 1 marks the entry as a fault.
// Never raises.
void AppendErrorLog(std::int32_t level, std::string_view msg) noexcept;

// The thread's error log: only ever appended to.
const std::string& ErrorLogText() noexcept;

// The framed description RaiseError gives: "--> msg <--".
std::string FramedMessage(std::string_view msg);

// The failure being handled, as an automation error: a ComError as it is, any other exception as
// the automation layer reports it to a caller (its text, out of memory, or an unexpected error).
// Only inside a catch handler, so that a run's handlers end every failure the same way.
com::ComError CaughtError();

}  // namespace tarvex
