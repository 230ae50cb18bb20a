/*
 * Writes text to a C stream, then passes it to one process-wide sink if one is installed.
 */
#include "idb/Messages.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace derozav {
namespace {
// A local static is built on first use, so start-up order does not matter.
TraceSink& Sink() {
  static TraceSink sink;
  return sink;
}
}  // namespace

TraceSink SetTraceSink(TraceSink sink) { return std::exchange(Sink(), std::move(sink)); }

void Message(FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
  Trace(text);
}

void Trace(const std::string& text) {
  if (const TraceSink& sink = Sink()) {
    std::string line = text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (!line.empty()) sink("HELP", line);
  }
}

void ErrorText(const std::string& name) {
  // Saved first, since later calls may change errno.
  const int code = errno;
  Message(stderr, name + ": " + std::strerror(code) + "\n");
}

}  // namespace derozav
