// Where the engine's messages go. Every progress line, warning and error is written to its C
// stream (standard output or standard error) as the engine always did, and is also handed to the
// trace sink under the category "HELP", so a host without a console can still see why a build or
// a search failed. The engine never ends the process: an impossible state raises EngineError,
// which the public entry points turn into a failure result.
#pragma once

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>

namespace derozav {

using TraceSink = std::function<void(const std::string& category, const std::string& line)>;

// Installs the sink (none by default); returns the previous one.
TraceSink SetTraceSink(TraceSink sink);

// Writes text to stream, flushes it, and traces it (without its trailing line break).
void Message(FILE* stream, const std::string& text);

// Hands a line to the trace sink only (the host's debugger output).
void Trace(const std::string& text);

// perror's line for name: "name: <C library text>", on standard error and the trace.
void ErrorText(const std::string& name);

class EngineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace derozav
