// Whether a program's trace says a page has finished loading: a "Load complete" line naming it.
// Header-only.
#pragma once

#include <string>

namespace testing_support {

inline bool PageLoaded(const std::string& trace, const std::string& name) {
  for (std::size_t at = trace.find("Load complete"); at != std::string::npos; at = trace.find("Load complete", at + 1)) {
    const std::size_t end = trace.find('\n', at);
    if (trace.substr(at, end == std::string::npos ? std::string::npos : end - at).find(name) != std::string::npos)
      return true;
  }
  return false;
}

}  // namespace testing_support
