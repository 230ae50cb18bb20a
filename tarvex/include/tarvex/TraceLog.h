// The import's trace log and record log. So far it holds the trace level and the two log texts
// the context writes to their files; the entries themselves and the record tracer come with the
// run's tracing.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"

namespace tarvex {

class TraceLog : public com::Object {
 public:
  std::int16_t TraceLevel() const { return traceLevel_; }
  void SetTraceLevel(std::int16_t level) { traceLevel_ = level; }
  // The trace log's text and the record log's XML text.
  std::string Log() const { return log_; }
  std::string RecordLog() const { return recordLog_; }
  // Appends a title line: `msg`, then CR LF unless it already ends with one.
  void TraceTitle(const std::string& msg);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "TARVEX_1_1_59.TraceLog"; }

 protected:
  std::int16_t traceLevel_ = 0;
  std::string log_;
  std::string recordLog_;
};

}  // namespace tarvex
