// Reading the processor's settings from the user's registry store.
#include "qbxmlrp/settings.h"

#include "qbxmlrp/channel.h"
#include "win/registry.h"
#include "win/system.h"

namespace qbxmlrp {

ProcessorSettings ReadProcessorSettings() {
  ProcessorSettings s;
  win::ScopedKey key;
  if (win::RegOpenKeyEx(win::HKEY_CURRENT_USER, kSettingsKey, 0, win::KEY_READ, key.Out()) == 0) {
    if (auto t = win::RegGetDword(key.Get(), "RequestTimeout"); t && *t > 0) s.timeoutSeconds = int(*t);
    if (auto t = win::RegGetDword(key.Get(), "StartResponder")) s.startResponder = *t != 0;
    if (auto t = win::RegGetString(key.Get(), "ResponderSocket"); t && !t->empty()) s.socketPath = *t;
    if (auto t = win::RegGetString(key.Get(), "ResponderProgram"); t && !t->empty()) s.responderProgram = *t;
  }
  if (s.socketPath.empty()) s.socketPath = DefaultSocketPath();
  if (s.responderProgram.empty()) s.responderProgram = win::GetProgramFolder() + "qbxmlrp-responder";
  return s;
}

}  // namespace qbxmlrp
