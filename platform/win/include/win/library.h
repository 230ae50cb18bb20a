// Libraries loaded at run time by path, and their exported procedures: LoadLibrary,
// GetProcAddress and FreeLibrary over the system's dynamic loader.
#pragma once

#include <string>

#include "win/types.h"

namespace win {

struct LibraryHandle;
using HMODULE = LibraryHandle*;
using FARPROC = void (*)();

// Loads the library at `path` (an absolute path: no search is made); nullptr when it cannot be
// loaded, with ERROR_MOD_NOT_FOUND as the last error and the loader's text in
// GetLibraryErrorText. Loading one library twice answers the same handle.
HMODULE LoadLibrary(const std::string& path);
// The exported procedure, or nullptr with ERROR_PROC_NOT_FOUND.
FARPROC GetProcAddress(HMODULE module, const char* name);
bool FreeLibrary(HMODULE module);
// The loader's description of this thread's last failure of LoadLibrary or GetProcAddress.
std::string GetLibraryErrorText();

}  // namespace win
