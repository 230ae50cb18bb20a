// IsEmailAddress (see procedures/email_address.h).
#include "procedures/email_address.h"

#include <regex>

namespace benivo {

// The quoted local part takes any character but a line feed, carriage returns included;
// std::regex's "." stops at both, so that part is written as a class.
bool IsEmailAddress(const std::string& address) {
  static const std::regex pattern(
      R"(^(([^<>()[\]\\.,;:\s@"]+(\.[^<>()[\]\\.,;:\s@"]+)*)|("[^\n]+"))@((\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\])|(([a-zA-Z\-0-9]+\.)+[a-zA-Z]{2,}))$)",
      std::regex::ECMAScript | std::regex::icase);
  return std::regex_search(address, pattern);
}

}  // namespace benivo
