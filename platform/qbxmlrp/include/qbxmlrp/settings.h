// The request processor's settings, under the user's key "Software\Benivo\Accounting":
// "RequestTimeout" (DWORD, seconds a ProcessRequest may wait; 300), "StartResponder" (DWORD,
// 0 stops the processor starting the responder when none answers; 1), "ResponderSocket"
// (text, the socket; the private runtime folder's by default) and "ResponderProgram" (text,
// the responder program; "qbxmlrp-responder" in the program folder by default).
#pragma once

#include <string>

namespace qbxmlrp {

inline constexpr const char* kSettingsKey = "Software\\Benivo\\Accounting";

struct ProcessorSettings {
  int timeoutSeconds = 300;
  bool startResponder = true;
  std::string socketPath;
  std::string responderProgram;
};

// The settings as they are now (read on every OpenConnection, so a change holds at once).
ProcessorSettings ReadProcessorSettings();

}  // namespace qbxmlrp
