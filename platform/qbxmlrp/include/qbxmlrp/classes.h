// Registration of the request processors under the SDK's ProgIDs (and the library's entry,
// so the program registers them when it loads the app folder's libraries).
#pragma once

namespace com {
class ClassRegistry;
}

namespace qbxmlrp {

void RegisterQbxmlrpClasses(com::ClassRegistry& registry);

}  // namespace qbxmlrp
