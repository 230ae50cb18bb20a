// The started mailing's life on its pages (see StartedMailing.h).
#include "donorsmodule/StartedMailing.h"

#include <string>

#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "host.h"

namespace donors::module {

// Clears the session's started mailing when navigation goes to an address outside the mailing
// pages; an address counts as one when its path, after a leading slash or the module's own prefix
// in any case, begins with lower-case "mailing-".
bool IsMailingPage(std::string_view url) {
  static constexpr std::string_view kModule = "quorvane://donor/";
  std::string_view path;
  if (!url.empty() && url.front() == '/') path = url.substr(1);
  else if (url.size() > kModule.size() && com::EqualsNoCase(url.substr(0, kModule.size()), kModule))
    path = url.substr(kModule.size());
  else
    return false;
  static constexpr std::string_view kPrefix = "mailing-";
  // The bare prefix does not count: "/mailing-" leaves 8 characters, and more than 8 are needed.
  return path.size() > kPrefix.size() && path.substr(0, kPrefix.size()) == kPrefix;
}

void LeaveMailingPagesFor(std::string_view url) {
  if (IsMailingPage(url)) return;
  try {
    com::Put(com::Get(host::App(), "Session"), "Value", std::string("mailing-process-list"), com::Variant());
  } catch (const com::ComError&) {
    // a host without session values holds no mailing
  }
}

}  // namespace donors::module
