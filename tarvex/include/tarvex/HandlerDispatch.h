// Handler dispatch: the value a parsed handler text gives for the current record of a source:
// a column of the source or of a sub-source, a command, a parser's result, a value of a
// destination table or a named query, or a custom handler's answer.
#pragma once

#include <string>

#include "com/variant.h"
#include "tarvex/HandlerText.h"

namespace tarvex {

class xSource;
class TraceLog;

// The value of `handler` (parsed from `handlerText`) for the current record of `source`, or
// `defaultValue` for a text without a handler part. A failing handler raises error 1 (source
// "CallHandler") with its kind's message; a failing custom handler gives Empty without a
// message. `trace` is the caller's log; no kind writes to it. `mapText`, when given, is set to
// whether the value is a text of the map file (a static value, the default) rather than the
// source's, so that the caller reads it in the map's form (TextForm).
com::Variant CallHandler(xSource& source, const std::string& handlerText, const HandlerParse& handler,
                         const std::string& defaultValue, TraceLog* trace, bool* mapText = nullptr);

}  // namespace tarvex
