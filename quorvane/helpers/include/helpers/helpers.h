// The framework helper library (QUORVANE_1_12): the objects the host and its pages create by
// ProgID and call late-bound: the update service's client (Updater), the pages' control
// list, the page context, the object factory, the item list over the document's data sets,
// the parameter list, the computer information, and the notification pop-up stand-in.
#pragma once

#include <string>

namespace com {
class ClassRegistry;
}

namespace helpers {

void RegisterHelperClasses(com::ClassRegistry& registry);

// Where the updater finds the update service: values of HKEY_LOCAL_MACHINE\<kUpdatesKey>:
// "ManifestUrl" (the manifest's address), "MessagesUrl" (the message exchange's address) and
// "TimeoutSeconds" (a DWORD, 30 when missing).
inline constexpr const char* kUpdatesKey = "Software\\Quorvane\\Updates";

}  // namespace helpers
