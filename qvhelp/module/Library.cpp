// The help library as a module library: loaded by the host from its program folder.
#include "Server.h"

BV_EXPORT_CLASSES(qvhelp::RegisterHelpClasses)

#include <dlfcn.h>

// The library's registration entry points, as the platform's in-process servers have them: the
// registry entries name the library by its own full path.
extern "C" __attribute__((visibility("default"))) com::HRESULT DllRegisterServer() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&DllRegisterServer), &info) || !info.dli_fname) return com::E_UNEXPECTED;
  return qvhelp::RegisterServer(info.dli_fname);
}

extern "C" __attribute__((visibility("default"))) com::HRESULT DllUnregisterServer() {
  return qvhelp::UnregisterServer();
}

extern "C" __attribute__((visibility("default"))) com::HRESULT DllCanUnloadNow() { return qvhelp::DllCanUnloadNow(); }

// The class object of one of the library's classes, as the platform's in-process servers hand it out
// (CLASS_E_CLASSNOTAVAILABLE for a class the library does not have).
extern "C" __attribute__((visibility("default"))) com::HRESULT DllGetClassObject(const com::CLSID* clsid,
                                                                                 const com::IID* wanted, void** out) {
  if (!clsid || !wanted) return com::E_POINTER;
  return qvhelp::DllGetClassObject(*clsid, *wanted, out);
}
