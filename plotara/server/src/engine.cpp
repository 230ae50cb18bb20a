// The chart object's life (initialisation, pooling, destruction) and the workspace calls.
#include "server/engine.h"

#include <dlfcn.h>

#include <cstdio>
#include <iostream>
#include <mutex>

#include "EngineFrame.h"
#include "com/hresult.h"
#include "com/late.h"
#include "server/ArgumentShapes.h"

namespace plotara::server {
namespace {

using com::Variant;

// Guards FolderOverride; hold it for every read and write of that string. As function-local
// statics, both are built on first use, whatever the order of static initialisation.
std::mutex& FolderMutex() {
  static std::mutex m;
  return m;
}
std::string& FolderOverride() {
  static std::string folder;
  return folder;
}

// The parameter is unsigned so that UTF-8 bytes from 0x80 up are kept. As negative chars they
// would pass the test for control characters.
bool Trimmable(unsigned char c) { return c == ' ' || c == '.' || c < 0x20 || c == 0x7F; }

// "Syntax error.\r\n" becomes "Syntax error". Text made up only of such characters becomes empty,
// which EngineFailureMessage takes as having no message.
std::string TrimEnd(std::string s) {
  while (!s.empty() && Trimmable(static_cast<unsigned char>(s.back()))) s.pop_back();
  return s;
}

// The engine call `member` on a reference fetched for it; a failure becomes EngineCallError.
template <class... A>
Variant EngineCall(const com::ComPtr<com::IDispatch>& engine, std::string_view member, A&&... args) {
  // Only ComError is translated; other exceptions pass through unchanged.
  try {
    return com::Call(engine, member, std::forward<A>(args)...);
  } catch (const com::ComError& e) {
    throw EngineCallError(e.hr(), kEngineProgId, EngineFailureMessage(e.hr(), e.description()));
  }
}

}  // namespace

// Takes the first usable text of three: the engine's description, the standard description of the
// error number, the bare code. A description that only repeats the code, such as "Automation error
// 0x80004005" for that same hr, counts as none.
std::string EngineFailureMessage(com::HRESULT hr, const std::string& engineDescription) {
  // The longer of the two formats needs 19 + 8 characters and a terminator, 28 bytes in all.
  char fallback[48];
  std::snprintf(fallback, sizeof fallback, "Automation error 0x%08X", static_cast<unsigned>(hr));
  std::string message = engineDescription == fallback ? std::string() : TrimEnd(engineDescription);
  if (message.empty()) message = TrimEnd(std::string(com::StandardErrorDescription(com::ErrorNumberFromHResult(hr))));
  if (message.empty()) {
    std::snprintf(fallback, sizeof fallback, "OLE error %.8x", static_cast<unsigned>(hr));
    message = fallback;
  }
  return message;
}

// dladdr names the module that contains this function, which need not be the executable. A module
// at /opt/x/server.so gives "/opt/x/", so callers append a file name without adding a separator.
std::string ServerFolder() {
  {
    // The lock is held while the override is copied into the return value, so a concurrent setter
    // cannot change the string midway.
    std::lock_guard<std::mutex> lock(FolderMutex());
    if (!FolderOverride().empty()) return FolderOverride();
  }
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&ServerFolder), &info) || !info.dli_fname) return "./";
  std::string path = info.dli_fname;
  // Without a slash rfind returns npos, npos + 1 wraps to 0, and the folder is the empty string,
  // which makes file names relative.
  return path.substr(0, path.rfind('/') + 1);  // the separator stays
}

// Setting an empty folder brings the dladdr lookup back.
void SetServerFolderForTesting(std::string folder) {
  std::lock_guard<std::mutex> lock(FolderMutex());
  FolderOverride() = std::move(folder);
}

Tengine::Tengine() = default;

// The workspace file is checked first, so that a missing one fails before any engine is started.
// Everything after that relies on connection_, and a throw at any step leaves the rest undone.
void Tengine::Initialize() {
  useCount_ = 0;
  const std::string workspace = ServerFolder() + "plotara";
  std::error_code ec;
  // With ec passed, a file system error reads as "not a regular file" and gives the ComError below
  // instead of a filesystem exception.
  if (!std::filesystem::is_regular_file(workspace + ".w3", ec))
    throw com::ComError(com::E_UNEXPECTED, kEngineProgId, "Error opening " + workspace + ".W3");
  connection_ = std::make_unique<TWSEngine>();
  table_ = &com::GlobalInterfaceTable::Instance();
  const com::HRESULT hr = table_->RegisterInterfaceInGlobal(
      connection_->DefaultInterface().get(), com::IID_IDispatch, cookie_);
  // A registration that failed would only show later, as fetches finding nothing; creation
  // fails at once instead.
  if (com::Failed(hr)) {
    // Zero tells the destructor that there is nothing to revoke.
    cookie_ = 0;
    throw com::ComError(hr, kEngineProgId, EngineFailureMessage(hr, "The workspace engine cannot be registered in the interface table"));
  }
  const auto& engine = connection_->DefaultInterface();
  EngineCall(engine, "SysCommand", "clear 8M");
  // The load command takes the path without the extension; only the check above adds it. Init has
  // to come after the load.
  EngineCall(engine, "SysCommand", "load " + workspace);
  EngineCall(engine, "Exec", "Init");
}

// The table entry is revoked before the connection is released, so the table does not go on
// offering an engine whose connection has gone. An object whose Initialize failed early has no
// table_ or no cookie and skips the revocation.
Tengine::~Tengine() {
  if (table_ && cookie_ != 0) {
    // A revocation that fails is traced, never thrown out of a release.
    const com::HRESULT hr = table_->RevokeInterfaceFromGlobal(cookie_);
    if (com::Failed(hr))
      std::cerr << kEngineProgId << ": revoking the workspace engine from the interface table failed: "
                << EngineFailureMessage(hr, "") << "\n";
  }
  connection_.reset();
  table_ = nullptr;
}

com::HRESULT Tengine::Invoke(com::DISPID id, com::WORD flags, std::span<Variant> args, Variant* result,
                             com::ExcepInfo* excep) {
  const bool put = (flags & (com::DISPATCH_PROPERTYPUT | com::DISPATCH_PROPERTYPUTREF)) != 0;
  // The result is emptied before dispatch, so a call that fails does not leave the caller's old
  // value in it. Property puts leave the result untouched.
  if (result && !put) *result = Variant();
  return Implements::Invoke(id, flags, args, result, excep);
}

com::HRESULT Tengine::Activate() { return com::S_OK; }

void Tengine::Deactivate() {
  // Nothing to report to: a failing step is traced and the rest still run.
  auto step = [](const char* what, auto&& fn) {
    try {
      fn();
    } catch (const com::ComError& e) {
      std::cerr << kEngineProgId << ": resetting the workspace (" << what << ") failed: " << e.description() << "\n";
    }
  };
  step("Reset", [&] { SysCommand("Reset"); });
  step("chInit", [&] { Command0("chInit"); });
  step("Init", [&] { Command0("Init"); });
}

// Counts its own calls since Initialize: the first nine answer true and the tenth false.
bool Tengine::CanBePooled() { return ++useCount_ < 10; }

com::HRESULT Tengine::InterfaceSupportsErrorInfo(const com::IID& riid) {
  return riid == IID_Iengine || riid == com::IID_IDispatch || riid == IObjectControl::iid ? com::S_OK : com::S_FALSE;
}

// Gets a new reference from the interface table for each call and never returns null; a missing
// table or a fetch that finds nothing throws.
com::ComPtr<com::IDispatch> Tengine::Fetch() const {
  com::ComPtr<com::IDispatch> engine;
  if (table_) engine = table_->Fetch<com::IDispatch>(cookie_);
  if (!engine) throw EngineCallError(com::E_UNEXPECTED, kEngineProgId, "The workspace engine is not reachable");
  return engine;
}

void Tengine::SysCommand(const std::string& command) { EngineCall(Fetch(), "SysCommand", command); }

Variant Tengine::Exec(const std::string& expression) { return EngineCall(Fetch(), "Exec", expression); }

// The right argument comes before the left one, both here and in the engine's Call. Swapping them
// would compile without complaint, as both are Variants.
Variant Tengine::CallDyadic(const std::string& name, const Variant& right, const Variant& left) {
  return EngineCall(Fetch(), "Call", name, right, left);
}

Variant Tengine::Call0(const std::string& name) { return EngineCall(Fetch(), "Call0", name); }

Variant Tengine::Call1(const std::string& name, const Variant& argument) {
  return EngineCall(Fetch(), "Call1", name, argument);
}

Variant Tengine::Call1Cleaned(const std::string& name, const Variant& argument) {
  return Call1(name, CleanArgument(argument));
}

void Tengine::Command0(const std::string& name) { Call0(name); }

}  // namespace plotara::server
