// The chart server's classes: "plotara.engine" and "plotara.WinAPI", each creation a new
// object. A chart object whose workspace cannot be loaded is not handed out: the creator gets
// E_UNEXPECTED with the message (a full stop added) as error information, and the message is
// traced; an in-process server shows no message box of its own.
#pragma once

#include <string>

#include "com/registry.h"

namespace plotara::server {

void RegisterChartServerClasses(com::ClassRegistry& registry);

// The server's entries in the classes root of the registry, for each class: "CLSID\{…}"
// with its help string, "InprocServer32" with the library's path and "ThreadingModel" =
// "Neutral", "ProgID", "TypeLib", "Version" = "1.0", and the ProgID's key with "Clsid"; the type
// library under "TypeLib\{…}\1.0". Unregistration removes the same keys.
com::HRESULT RegisterServer(const std::string& libraryPath);
com::HRESULT UnregisterServer();
// True when no server object is alive.
bool CanUnloadNow();

// The message a failed creation reports: a full stop appended when the last character sorts
// above ".".
std::string CreationFailureText(const std::string& message);

}  // namespace plotara::server
