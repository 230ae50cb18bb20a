// The framework helper library (QUORVANE_1_12): the objects the host and its pages create by
// ProgID and call late-bound: the update service's client (Updater), the pages' control
// list, the page context, the object factory, the item list over the document's data sets,
// the parameter list, the computer information, and the notification pop-up stand-in.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "com/variant.h"

namespace com {
class ClassRegistry;
}

namespace helpers {

void RegisterHelperClasses(com::ClassRegistry& registry);

// Where the updater finds the update service: values of HKEY_LOCAL_MACHINE\<kUpdatesKey>:
// "ManifestUrl" (the manifest's address), "MessagesUrl" (the message exchange's address) and
// "TimeoutSeconds" (a DWORD, 30 when missing).
inline constexpr const char* kUpdatesKey = "Software\\Quorvane\\Updates";

// The item list's page of its base query `base` under `conditions` sorted by `order`, for the
// lists no index orders whose page is found among a few candidates first (rows `offset` on,
// `count` of them; `server` the SQL Server dialect). The candidates' keys are read first through
// `read` (a statement to its record set, read-only); the answer is the page's statement, or
// empty for any other list (nothing read) and when the candidates do not serve (no bound, or
// too many), where the plain statement reads the same rows.
std::string BoundedPageSql(const std::string& base, const std::vector<std::string>& conditions, const std::string& order,
                           bool server, std::int64_t offset, std::int64_t count,
                           const std::function<com::Variant(const std::string&)>& read);

}  // namespace helpers
