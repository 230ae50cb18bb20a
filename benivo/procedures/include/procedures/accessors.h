// The module-wide references every class of a module reaches the host through: the host's
// application object and the module's context (modQuorvane), and the core's document and
// security providers (modProvider). Each is a counted reference owned by the module; storing
// one releases the one held before, and nothing clears them. All callers run on the UI thread.
#pragma once

#include "com/object.h"
#include "com/variant.h"
#include "files/library_files.h"

namespace benivo {

namespace modQuorvane {
void SetApplication(com::ComPtr<com::IDispatch> application);
// A new reference to the stored application object, or null before the first SetApplication.
com::ComPtr<com::IDispatch> GetApplication();
void SetModuleContext(com::ComPtr<com::IDispatch> context);
com::ComPtr<com::IDispatch> GetModuleContext();
}  // namespace modQuorvane

namespace modProvider {
void SetDocumentProvider(com::ComPtr<com::IDispatch> provider);
com::ComPtr<com::IDispatch> GetDocumentProvider();
void SetSecurityProvider(com::ComPtr<com::IDispatch> provider);
com::ComPtr<com::IDispatch> GetSecurityProvider();
}  // namespace modProvider

// The application object, or the platform's error for a missing object (91) when none is
// stored yet: for callers that cannot go on without the host.
com::ComPtr<com::IDispatch> RequireApplication();
// The file-system library's entry object the host hands out (App.Utils.FileSystem): every file
// operation of the core goes through it. Without a host that answers it, an instance of the same
// library of this process's own.
com::Variant AppFileSystem();
// A new entry object of the same library, registered in this process when the host has not.
com::Variant ProcessFileSystem();
// The typed file work over that library, with the scripting runtime's error numbers and texts
// (53 File not found, 58 File already exists, 76 Path not found, …) that callers expect.
inline files::LibraryFiles AppFiles() { return files::LibraryFiles(AppFileSystem()); }

}  // namespace benivo
