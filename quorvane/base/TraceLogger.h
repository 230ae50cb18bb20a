// The host's diagnostic trace: one line per call, filtered by a process-wide category mask,
// written to the debugger sink. On this platform the sink is standard error, or the file
// named by QUORVANE_TRACE_FILE; tests install their own sink to read the lines.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace quorvane {

enum TraceCategory : std::uint32_t {
  TRACE_PROVIDER = 0x1,
  TRACE_PAGE = 0x2,
  TRACE_APP = 0x4,
  TRACE_LIFETIME = 0x8,
  TRACE_SHELL = 0x10,
  TRACE_MODULE = 0x20,
  TRACE_STATUS = 0x40,
  TRACE_TRACE = 0x80,
  TRACE_DIALOG = 0x100,
};

constexpr std::size_t kTraceMessageLimit = 2048;

// All bits until the host configuration has been read.
void SetTraceMask(std::uint32_t mask);
std::uint32_t TraceMask();

// Formats with printf rules, cuts the message to 2,048 characters and writes
// "QUORVANE:<name>:<message>\r\n". Answers `category`.
std::uint32_t TraceWrite(std::uint32_t category, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// The category's name, UNKNOWN for anything but one of the single bits above.
std::string_view TraceCategoryName(std::uint32_t category);

// Replaces the sink (an empty function restores the default one).
using TraceSink = std::function<void(std::string_view line)>;
void SetTraceSink(TraceSink sink);

}  // namespace quorvane
