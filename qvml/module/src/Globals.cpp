// The engine-wide state (application object, definition registry), the trace procedures, the
// temporary folder and the small text checks every class shares.
#include "qvml/Globals.h"

#include "com/collection.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "win/private_files.h"

namespace qvml {
namespace {

struct State {
  com::ComPtr<com::IDispatch> app;
  com::ComPtr<com::Collection> defs;
};

State& TheState() {
  static State state;
  return state;
}

com::Collection& Defs() {
  State& s = TheState();
  if (!s.defs) s.defs = com::MakeObject<com::Collection>();
  return *s.defs;
}

}  // namespace

namespace Globals {

void SetApp(com::IDispatch* app) { TheState().app = app; }
com::ComPtr<com::IDispatch> GetApp() { return TheState().app; }

files::LibraryFiles Files() { return files::LibraryFiles(com::Get(com::Get(GetApp(), "Utils"), "FileSystem")); }

void AddModuleDef(com::ComPtr<ModuleDef> def) {
  Defs().Add(com::Variant(def), def->key);
}

com::ComPtr<ModuleDef> GetModuleDef(std::string_view key) {
  com::IDispatch* p = com::DispatchOf(Defs().Item(key));
  return com::ComPtr<ModuleDef>(static_cast<ModuleDef*>(p));
}

bool HasModuleDef(std::string_view key) { return Defs().Exists(key); }

void ClearModuleDefs() { Defs().Clear(); }

// Unlike the look-up, removal compares keys exactly: the first entry whose key is `key` as
// written goes.
void RemoveModuleDef(std::string_view key) {
  com::Collection& defs = Defs();
  for (std::size_t i = 1; i <= defs.Count(); ++i) {
    if (static_cast<ModuleDef*>(com::DispatchOf(defs.Item(i)))->key == key) {
      defs.Remove(i);
      return;
    }
  }
}

std::size_t ModuleDefCount() { return Defs().Count(); }

}  // namespace Globals

namespace Tracing {

void TraceLoader(const std::string& text) {
  com::Call(com::Get(Globals::GetApp(), "Shell"), "Trace", "LOADER", text);
}

void TraceModule(const std::string& key, const std::string& text) {
  com::Call(com::Get(Globals::GetApp(), "Shell"), "Trace", "LOADER:" + com::ToUpper(key), text);
}

}  // namespace Tracing

namespace TempFiles {

std::string AddBackslash(const std::string& text) {
  if (!text.empty() && (text.back() == '/' || text.back() == '\\')) return text;
  return text + "/";
}

// The add-in's copies keep names made of its key and ids, which anybody could plant ahead in
// the shared temporary folder: they go into the user's private one.
std::string GetTempFolder() { return AddBackslash(win::PrivateTempFolder()); }

}  // namespace TempFiles

namespace HostShell {

com::Variant Shell() { return com::Get(Globals::GetApp(), "Shell"); }

void ErrorUnexpected(const std::string& message, std::int32_t code) {
  com::Call(Shell(), "ErrorUnexpected", message, code);
}

void ErrorSystem(const std::string& message) { com::Call(Shell(), "ErrorSystem", message); }

void ErrorUser(const std::string& message) {
  com::Call(Shell(), "ErrorUser", message, com::Variant::Missing(), false);
}

void MsgBox(const std::string& message, const std::string& title) {
  if (title.empty()) {
    com::Call(Shell(), "MsgBox", message);
  } else {
    com::Call(Shell(), "MsgBox", message, title);
  }
}

bool Online() { return com::Get(Globals::GetApp(), "Online").ToBool(); }

}  // namespace HostShell

std::string HtmlEscape(std::string_view text, bool xmlApostrophe) {
  using A = com::MarkupEscape::Apostrophe;
  return com::EscapeMarkup(text, {.apostrophe = xmlApostrophe ? A::Named : A::Numeric});
}

bool IsSafeId(std::string_view id) {
  if (id.empty() || id.find("..") != std::string_view::npos) return false;
  for (unsigned char c : id) {
    if (c == '/' || c == '\\' || c == ':' || c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

}  // namespace qvml
