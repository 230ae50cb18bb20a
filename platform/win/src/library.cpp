// LoadLibrary and GetProcAddress over dlopen and dlsym.
#include "win/library.h"

#include <dlfcn.h>

namespace win {
namespace {

thread_local std::string t_libraryError;

}  // namespace

HMODULE LoadLibrary(const std::string& path) {
  if (path.empty() || path.front() != '/') {
    t_libraryError = path + ": not an absolute path";
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    t_libraryError = why ? why : path + ": cannot load library";
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<HMODULE>(handle);
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
  if (!module || !name) {
    t_libraryError = "no library or no procedure name";
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  dlerror();
  void* symbol = dlsym(reinterpret_cast<void*>(module), name);
  if (!symbol) {
    const char* why = dlerror();
    t_libraryError = why ? why : std::string(name) + ": no such procedure";
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(symbol);
}

bool FreeLibrary(HMODULE module) {
  if (!module) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  return dlclose(reinterpret_cast<void*>(module)) == 0;
}

std::string GetLibraryErrorText() { return t_libraryError; }

}  // namespace win
