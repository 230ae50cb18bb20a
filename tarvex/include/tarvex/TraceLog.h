// The import's trace log and its record tracer. The trace log is one growing text of titles,
// errors, warnings and detail lines, filtered by TraceLevel and mirrored into an optional
// display object (Status), which receives the text at most every 250 ms and at Flush. The
// record tracer (TraceRecords.h) gathers, per traced destination record, the source rows that
// fed it with their warnings, errors, trace lines and elements, and gives the XML record log.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"
#include "tarvex/TraceRecords.h"

namespace tarvex {

class TraceLog : public com::Object {
 public:
  TraceLog();

  std::int16_t TraceLevel() const { return traceLevel_; }
  void SetTraceLevel(std::int16_t level) { traceLevel_ = level; }
  const std::string& Log() const { return log_; }
  void SetStatus(com::IDispatch* status);
  xTraceRecords& RecordTracer() { return *recordTracer_; }
  com::ComPtr<xTraceRecords> RecordTracerObject() const { return recordTracer_; }
  std::string RecordLog() { return recordTracer_->GetXml(); }

  // A title always; errors from level 1, warnings from 2, detail lines from 3. Errors, warnings
  // and detail lines also go to the current traced record, whatever the level.
  void TraceTitle(const std::string& msg);
  void Trace(const std::string& msg);
  void TraceWarning(std::int32_t code, const std::string& msg);
  void TraceError(std::int32_t code, const std::string& msg);

  // The record tracer's table trace, for callers by name (an xSource and an xTable).
  void StartTableTrace(const com::Variant& source, const com::Variant& destTable) {
    recordTracer_->StartTableTrace(source, destTable);
  }
  void StopTableTrace(bool valid) { recordTracer_->StopTableTrace(valid); }

  void OpenRecordElement(const std::string& nodename, const std::string& key);
  void TraceRecordElement(const std::string& msg);
  void CloseTraceRecordElement();
  void CreateRecordElement(const std::string& nodename, const std::string& key, const std::string& msg);

  // Pushes the whole log to Status now (the end of a run).
  void Flush();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "TARVEX_1_1_59.TraceLog"; }

 private:
  void Append(const std::string& msg);
  void PushStatus(bool now);

  std::int16_t traceLevel_ = 0;
  std::string log_;
  com::Variant status_;
  std::chrono::steady_clock::time_point lastPush_{};
  bool pending_ = false;
  com::ComPtr<xTraceRecords> recordTracer_;
};

// A value as a log may show it: the values of card, account and security-code columns keep
// their last four characters only, the rest as "*".
std::string MaskForLog(std::string_view columnName, std::string_view value);

}  // namespace tarvex
