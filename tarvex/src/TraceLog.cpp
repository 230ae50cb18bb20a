/*
 * Gathers the log text of a run, shows it on an optional status object and passes messages on to
 * the record being traced. The trace level filters the log alone: a current record receives its
 * messages at any level. Since the display is refreshed at intervals, Flush has to be called at
 * the end for the last lines to appear. The record element methods touch only the current record,
 * not the log.
 */
#include "tarvex/TraceLog.h"

#include "com/late.h"
#include "com/strings.h"

namespace tarvex {

namespace {

constexpr auto kStatusInterval = std::chrono::milliseconds(250);

std::string Coded(const char* kind, std::int32_t code, const std::string& msg) {
  return std::string(kind) + " " + std::to_string(code) + ": " + msg;
}

}  // namespace

TraceLog::TraceLog() : recordTracer_(com::MakeObject<xTraceRecords>()) {}

// A null status detaches the display: the log goes on growing, and PushStatus returns at once.
void TraceLog::SetStatus(com::IDispatch* status) {
  status_ = status ? com::Variant(status) : com::Variant();
  pending_ = false;
}

void TraceLog::Append(const std::string& msg) {
  log_ += msg;
  // Messages may bring their own line end, so one is added only where it is missing.
  if (!msg.ends_with("\r\n")) log_ += "\r\n";
  PushStatus(false);
}

// The display gets the whole text; pushing it after every line would make a long run
// quadratic, so it is pushed at most every 250 ms and once more at the end.
void TraceLog::PushStatus(bool now) {
  if (status_.IsEmpty()) return;
  auto t = std::chrono::steady_clock::now();
  // If a push happened at 0 ms, a line at 100 ms is marked pending, and a line at 300 ms pushes
  // the text with both.
  if (!now && t - lastPush_ < kStatusInterval) {
    pending_ = true;
    return;
  }
  lastPush_ = t;
  pending_ = false;
  com::Put(status_, "Text", log_);
}

void TraceLog::Flush() {
  // With nothing pending the display already has the full text, so no push is made.
  if (pending_) PushStatus(true);
}

// Titles enter the log at any trace level.
void TraceLog::TraceTitle(const std::string& msg) { Append(msg); }

void TraceLog::Trace(const std::string& msg) {
  if (traceLevel_ >= 3) Append(msg);
  if (auto* record = recordTracer_->Current()) record->AddTrace(msg);
}

void TraceLog::TraceWarning(std::int32_t code, const std::string& msg) {
  std::string text = msg;
  // The prefix is added only when the level lets the line into the log. Below that the record gets
  // the bare message. Code 12 gives "WARNING 12: ...", and a code below 1 leaves the number out.
  if (traceLevel_ >= 2) {
    text = code >= 1 ? Coded("WARNING", code, msg) : "WARNING: " + msg;
    Append(text);
  }
  if (auto* record = recordTracer_->Current()) record->AddWarning(text);
}

void TraceLog::TraceError(std::int32_t code, const std::string& msg) {
  std::string text = msg;
  if (traceLevel_ >= 1) {
    // Unlike a warning, an error shows its code even when it is 0.
    text = Coded("ERROR", code, msg);
    Append(text);
  }
  if (auto* record = recordTracer_->Current()) record->AddError(text);
}

void TraceLog::OpenRecordElement(const std::string& nodename, const std::string& key) {
  // Without a current record the element is dropped, as in the three methods that follow.
  if (auto* record = recordTracer_->Current()) record->OpenElement(nodename, key);
}
void TraceLog::TraceRecordElement(const std::string& msg) {
  if (auto* record = recordTracer_->Current()) record->TraceElement(msg);
}
void TraceLog::CloseTraceRecordElement() {
  if (auto* record = recordTracer_->Current()) record->CloseElement();
}
void TraceLog::CreateRecordElement(const std::string& nodename, const std::string& key, const std::string& msg) {
  if (auto* record = recordTracer_->Current()) record->CreateElement(nodename, key, msg);
}

std::string MaskForLog(std::string_view columnName, std::string_view value) {
  // The words are looked for anywhere in the upper-cased name, so "CustCardNumber2" matches too.
  auto name = com::ToUpper(columnName);
  bool sensitive = false;
  for (const char* word : {"CARDNUMBER", "ACCOUNTNUMBER", "SECURITYCODE", "CVV"})
    sensitive = sensitive || name.find(word) != std::string::npos;
  if (!sensitive) return std::string(value);
  // Count characters, not bytes, so a masked value never ends inside a character.
  std::size_t characters = 0;
  // In UTF-8 the bytes after the first of a character have the form 10xxxxxx, so only first bytes
  // are counted.
  for (unsigned char c : value) characters += (c & 0xC0) != 0x80;
  if (characters <= 4) return std::string(value);
  std::size_t hide = characters - 4, at = 0;
  for (std::size_t seen = 0; at < value.size(); ++at) {
    // Stops at the first byte of the first character to keep. For "1234567890" hide is 6, the loop
    // ends at index 6, and the result is "******7890".
    if ((static_cast<unsigned char>(value[at]) & 0xC0) != 0x80 && seen++ == hide) break;
  }
  return std::string(hide, '*') + std::string(value.substr(at));
}

const com::DispatchTable& TraceLog::Table() const {
  using C = TraceLog;
  // Built on the first call and shared by all instances. The strings are the names by which
  // late-bound callers reach the members, so renaming one breaks those callers.
  static const auto table = com::DispatchTable::Build<C>("TraceLog")
      .Method("TraceTitle", &C::TraceTitle)
      .Method("Trace", &C::Trace)
      .Method("TraceWarning", &C::TraceWarning)
      .Method("TraceError", &C::TraceError)
      .Method("StartTableTrace", &C::StartTableTrace)
      .Method("StopTableTrace", &C::StopTableTrace)
      .Method("OpenRecordElement", &C::OpenRecordElement)
      .Method("TraceRecordElement", &C::TraceRecordElement)
      .Method("CloseTraceRecordElement", &C::CloseTraceRecordElement)
      .Method("CreateRecordElement", &C::CreateRecordElement)
      .Property("TraceLevel", &C::TraceLevel, &C::SetTraceLevel)
      .Get("log", &C::Log)
      .PutRef("Status", &C::SetStatus)
      .Get("RecordTracer", &C::RecordTracerObject)
      .Get("RecordLog", &C::RecordLog)
      .Done();
  return table;
}

}  // namespace tarvex
