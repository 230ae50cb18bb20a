#include "server/WSEngineConnection.h"

#include "com/error.h"
#include "com/registry.h"
#include "win/instance.h"

namespace plotara::server {

TWSEngine::TWSEngine() {
  com::ComPtr<com::IUnknown> found;
  if (win::GetRunningObject(kWorkspaceEngineProgId, found) == com::S_OK && found) {
    engine_ = found.As<com::IDispatch>();
  }
  if (!engine_) {
    com::ComPtr<com::IUnknown> made;
    const com::HRESULT hr = com::ClassRegistry::Instance().CreateInstance(kWorkspaceEngineProgId, made);
    if (com::Failed(hr)) {
      auto info = com::TakeErrorInfo();
      throw com::ComError(hr, kWorkspaceEngineProgId,
                          info && !info->description.empty() ? info->description
                                                             : "The workspace engine APLW.WSEngine cannot be started");
    }
    engine_ = made.As<com::IDispatch>();
  }
  if (!engine_) throw com::ComError(com::E_NOINTERFACE, kWorkspaceEngineProgId, "The workspace engine has no dispatch interface");
}

}  // namespace plotara::server
