// What every class of the add-in engine shares: the application object it was handed, the
// registry of the loaded add-ins' definitions, the two kinds of trace line and the temporary
// folder (the test that tells an internet address from a local path is ContentLoader's).
#pragma once

#include <string>
#include <string_view>

#include "com/object.h"
#include "com/variant.h"
#include "files/library_files.h"
#include "qvml/ModuleDef.h"

namespace qvml {

namespace Globals {
void SetApp(com::IDispatch* app);
com::ComPtr<com::IDispatch> GetApp();
// The engine's file work, done by the file-system library the host serves (App.Utils.FileSystem)
// with the scripting runtime's errors.
files::LibraryFiles Files();
// Adds `def` under its Key; a key already present fails with the duplicate-key error.
void AddModuleDef(com::ComPtr<ModuleDef> def);
// The definition registered under `key` (without regard to case); fails when there is none.
com::ComPtr<ModuleDef> GetModuleDef(std::string_view key);
bool HasModuleDef(std::string_view key);
void ClearModuleDefs();
// Removes the first entry, in insertion order, whose Key is `key` exactly (unlike the
// look-up, letter case counts); nothing when there is none.
void RemoveModuleDef(std::string_view key);
std::size_t ModuleDefCount();
}  // namespace Globals

namespace Tracing {
void TraceLoader(const std::string& text);
// Under the category "LOADER:" + the key in upper case.
void TraceModule(const std::string& key, const std::string& text);
}  // namespace Tracing

namespace TempFiles {
// The user's private temporary folder (0700, in $TMPDIR or else /tmp), ending with "/"; raises
// error 75 when no such folder can be had.
std::string GetTempFolder();
// `text` + "/" unless it already ends with a separator; "" gives "/".
std::string AddBackslash(const std::string& text);
}  // namespace TempFiles

// The reporting members of the host's shell, late-bound on the stored application object.
namespace HostShell {
com::Variant Shell();
void ErrorUnexpected(const std::string& message, std::int32_t code);
void ErrorSystem(const std::string& message);
void ErrorUser(const std::string& message);
void MsgBox(const std::string& message, const std::string& title = {});
bool Online();
}  // namespace HostShell

// `text` with the five XML/HTML special characters written as entities; the apostrophe as
// "&apos;" for XML files, as "&#39;" for HTML (which older parsers need).
std::string HtmlEscape(std::string_view text, bool xmlApostrophe = false);
// Whether `id` may name an add-in page, window, dialog or temporary file: not empty, no path
// separator, no "..", no control character.
bool IsSafeId(std::string_view id);

}  // namespace qvml
