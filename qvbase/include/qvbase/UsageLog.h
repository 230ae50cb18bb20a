// The usage module (App.Modules.Usage): at shut-down it writes what this run did — when it
// started and ended, which identity ran it, every task the user opened with the actions taken
// on it — as an XML text, and hands it to the host as an outbound message of category "Usage".
// The host's message exchange sends it when the computer is connected, and keeps it until then.
//
// Values go into the log so that every receiver reads them back unchanged: text in CDATA
// sections (a "]]>" split across two, a carriage return written as a character reference
// between sections so parsers do not fold it), attribute values escaped, and characters XML
// cannot carry at all (control characters, broken UTF-8) replaced by U+FFFD.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "com/variant.h"
#include "qvbase/StandardModule.h"

namespace qvbase {

struct UsageAction {
  std::string data, description;
};
struct UsageTask {
  std::int32_t type = -1;  // taskNone -1, taskGeneral 0, taskHelp 1
  com::Date timestamp;
  std::string url;
  std::vector<UsageAction> actions;
};
struct UsageRun {
  com::Date start, end;
  std::string identity;
  std::vector<UsageTask> tasks;
};

// "general", "help", or "none" for any other type.
std::string_view TaskTypeName(std::int32_t type);
// The minute boundaries between two times: their difference with the seconds dropped.
std::int64_t RunMinutes(com::Date start, com::Date end);
// The log's text (CR LF between lines, none after the last).
std::string BuildUsageLog(const UsageRun& run);
// "<n> task(s) in <m> minute(s)", of a run or of a task count and the run's two times.
std::string UsageSubject(std::int64_t tasks, com::Date start, com::Date end);
std::string UsageSubject(const UsageRun& run);

// The pieces the log is written with, for values of any origin.
void AppendCData(std::string& out, std::string_view value);
void AppendAttribute(std::string& out, std::string_view value);

class UsageServices : public ServicesBase {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "QVBASE_1_12.UsageServices"; }

  // This run as the host's history has it, ending now.
  UsageRun ReadRun() const;
  // Queues the run's log as a message and asks the host to exchange messages; nothing in
  // BUILD mode.
  void WriteUsageLog();
};

}  // namespace qvbase
