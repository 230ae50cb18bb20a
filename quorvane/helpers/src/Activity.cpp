// The update log's record of one run.
#include "Activity.h"

#include <chrono>
#include <ctime>

#include "xml/document.h"
#include "xml/node.h"

namespace helpers {
namespace {

// Turns one run into an <activity> record: construction stamps the start, callers set the type and
// add trace lines, and Complete stamps the end and returns the enlarged log. The log is not kept
// here, so the caller must store the answer. Complete leaves the members as they are; calling it
// again records the same start and trace lines once more.
std::string NowIso() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  // UTC, which the literal Z in the format promises.
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

}  // namespace

Activity::Activity() : start_(NowIso()) {}

const com::DispatchTable& Activity::Table() const {
  static const auto table = com::DispatchTable::Build<Activity>("QuorvaneActivity")
      .Property("ActivityType", &Activity::ActivityType, &Activity::SetActivityType)
      .Method("AppendTrace", &Activity::AppendTrace)
      .Method("Complete", &Activity::Complete)
      .Done();
  return table;
}

std::string Activity::Complete(const com::Variant&, const std::string& logXml, std::int32_t result,
                               const std::string& errStr) {
  auto document = com::MakeObject<xml::Document>();
  // The parse must come before the root is looked at. Empty text, a failed parse or another root,
  // such as <log/>, gives an empty <updates/>, dropping the earlier content.
  if (logXml.empty() || !document->LoadXml(logXml) || !document->documentElement() ||
      document->documentElement()->nodeName() != "updates")
    document->LoadXml("<updates/>");
  com::ComPtr<xml::Node> root = document->documentElement();
  com::ComPtr<xml::Node> record = document->CreateElement("activity");
  record->SetAttribute("type", type_);
  record->SetAttribute("start", start_);
  record->SetAttribute("end", NowIso());
  record->SetAttribute("result", std::to_string(result));
  if (!errStr.empty()) {
    com::ComPtr<xml::Node> error = document->CreateElement("error");
    error->put_text(errStr);
    record->AppendChild(*error);
  }
  for (const std::string& line : trace_) {
    com::ComPtr<xml::Node> trace = document->CreateElement("trace");
    trace->put_text(line);
    record->AppendChild(*trace);
  }
  root->AppendChild(*record);
  return document->xml();
}

}  // namespace helpers
