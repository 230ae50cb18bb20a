// The host members the core module reads late-bound, in one place: the shell, the document, the
// security object and the application's own texts.
#pragma once

#include <string>

#include "com/guarded.h"
#include "com/error.h"
#include "com/late.h"
#include "com/variant.h"
#include "procedures/accessors.h"

namespace benivo {
class DocumentProvider;
}

namespace benivo::core {

inline com::Variant AppMember(const char* name) { return com::Get(RequireApplication(), name); }
inline com::Variant Shell() { return AppMember("Shell"); }
inline std::string AppText(const char* name) { return AppMember(name).ToDisplayString(); }
inline com::Variant FileSystem() { return AppFileSystem(); }
// Shell.Trace with `filter`.
void Trace(const std::string& filter, const std::string& message);
// Shell.ErrorUnexpected with code 1717; the host decides whether the call goes on.
void ReportUnexpected(const std::string& message);
// The core's document provider as its C++ class, for what it does not answer by name; before the
// application provider has made it, error 91 from `source`.
DocumentProvider& RequireDocumentProvider(const std::string& source);
// The core module's context; before the host has given one, error 91 from `source`.
com::ComPtr<com::IDispatch> RequireModuleContext(const std::string& source);

// Runs `fn` for a contract member: a raised error becomes the member's result, its text kept
// as the thread's error information for the host to report.
using com::Guarded;

}  // namespace benivo::core
