// The doubles' shared log and script.
#include "hostdoubles/hostdoubles.h"

#include <cstdlib>

namespace hostdoubles {

std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

void Record(std::string line) { Log().push_back(std::move(line)); }

std::vector<std::string> LogLines(std::string_view prefix) {
  std::vector<std::string> out;
  for (const auto& line : Log())
    if (line.rfind(prefix, 0) == 0) out.push_back(line);
  return out;
}

Script ProgramScript() {
  Script script;
  script.shellStartUrl = kStartPageUrl;
  // A program test may send the shell somewhere else first (a page that never loads, say).
  if (const char* url = std::getenv("QVTEST_START_URL"); url && *url) script.shellStartUrl = url;
  return script;
}

Script& CurrentScript() {
  static Script script = ProgramScript();
  return script;
}

void Reset() {
  Log().clear();
  CurrentScript() = Script{};
}

}  // namespace hostdoubles
