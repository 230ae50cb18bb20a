// The trace writer and its default sink. A masked-out call costs one test; the sink is
// chosen once, on the first line written.
#include "base/TraceLogger.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "com/strings.h"

namespace quorvane {
namespace {

std::atomic<std::uint32_t> gMask{0xFFFFFFFFu};
std::mutex gSinkMutex;
TraceSink gSink;

void DefaultSink(std::string_view line) {
  static std::FILE* out = [] {
    const char* name = std::getenv("QUORVANE_TRACE_FILE");
    if (name && *name) {
      if (std::FILE* f = std::fopen(name, "a")) return f;
    }
    return stderr;
  }();
  std::fwrite(line.data(), 1, line.size(), out);
  std::fflush(out);
}

}  // namespace

void SetTraceMask(std::uint32_t mask) { gMask.store(mask); }
std::uint32_t TraceMask() { return gMask.load(); }

std::string_view TraceCategoryName(std::uint32_t category) {
  switch (category) {
    case TRACE_PROVIDER: return "PROVIDER";
    case TRACE_PAGE: return "PAGE";
    case TRACE_APP: return "APP";
    case TRACE_LIFETIME: return "LIFETIME";
    case TRACE_SHELL: return "SHELL";
    case TRACE_MODULE: return "MODULE";
    case TRACE_STATUS: return "STATUS";
    case TRACE_TRACE: return "TRACE";
    case TRACE_DIALOG: return "DIALOG";
    default: return "UNKNOWN";
  }
}

std::uint32_t TraceWrite(std::uint32_t category, const char* format, ...) {
  if ((category & gMask.load(std::memory_order_relaxed)) == 0) return category;
  // Room for 2,048 characters of up to four bytes each: the message is cut by characters, so
  // that a letter outside ASCII is never split.
  char message[4 * kTraceMessageLimit + 1];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  std::string line = "QUORVANE:";
  line += TraceCategoryName(category);
  line += ':';
  line += com::Utf16Left(message, kTraceMessageLimit);
  line += "\r\n";
  std::lock_guard lock(gSinkMutex);
  if (gSink) gSink(line);
  else DefaultSink(line);
  return category;
}

void SetTraceSink(TraceSink sink) {
  std::lock_guard lock(gSinkMutex);
  gSink = std::move(sink);
}

}  // namespace quorvane
