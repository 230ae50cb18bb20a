// The chart server as a module library, loaded by the host from its program folder beside
// the workspace file plotara.w3.
#include "server/ServerClasses.h"

BV_EXPORT_CLASSES(plotara::server::RegisterChartServerClasses)

#include <dlfcn.h>

// The library's own registration entry points, as the platform's in-process servers have them.
extern "C" __attribute__((visibility("default"))) com::HRESULT DllRegisterServer() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&DllRegisterServer), &info) || !info.dli_fname) return com::E_UNEXPECTED;
  return plotara::server::RegisterServer(info.dli_fname);
}

extern "C" __attribute__((visibility("default"))) com::HRESULT DllUnregisterServer() {
  return plotara::server::UnregisterServer();
}

extern "C" __attribute__((visibility("default"))) com::HRESULT DllCanUnloadNow() {
  return plotara::server::CanUnloadNow() ? com::S_OK : com::S_FALSE;
}
