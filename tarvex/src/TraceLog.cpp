#include "tarvex/TraceLog.h"

namespace tarvex {

void TraceLog::TraceTitle(const std::string& msg) {
  log_ += msg;
  if (!msg.ends_with("\r\n")) log_ += "\r\n";
}

const com::DispatchTable& TraceLog::Table() const {
  static const auto table = com::DispatchTable::Build<TraceLog>("TraceLog")
      .Property("TraceLevel", &TraceLog::TraceLevel, &TraceLog::SetTraceLevel)
      .Get("log", &TraceLog::Log)
      .Get("RecordLog", &TraceLog::RecordLog)
      .Method("TraceTitle", &TraceLog::TraceTitle)
      .Done();
  return table;
}

}  // namespace tarvex
