// The application object's members and the application reference count.
#include "startup/Application.h"

#include "state/ErrorReport.h"
#include "startup/GlobalObjects.h"
#include "state/HostConfig.h"
#include "tasks/HostShell.h"
#include "state/HostState.h"
#include "model/ModuleRegistry.h"
#include "shell/ShellObject.h"
#include "shell/ShellRun.h"
#include "shell/ShellFrame.h"
#include "tasks/TaskRecord.h"
#include "base/TraceLogger.h"
#include "peripherals/Updates.h"
#include "windows/ErrorWindow.h"
#include "windows/WindowParts.h"
#include "com/convert.h"
#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "com/strings.h"
#include "win/system.h"

namespace quorvane {
namespace {

// Exposes the host's global objects through one late-bound object and ties the host's life to a
// reference count. Object getters pass through Global, which turns an object that does not exist
// into E_UNEXPECTED, so a caller can tell it from a valid answer. Constructing an Application adds
// a reference, and destroying one or calling Stop releases one. When the count reaches zero in an
// initialized host, the shell is destroyed, the provider is asked, and ReleaseApplication follows
// unless the provider answers S_FALSE.
com::WithStatus<com::ComPtr<com::IDispatch>> Global(const com::ComPtr<com::IDispatch>& object) {
  if (!object) return {com::E_UNEXPECTED, {}};
  return {com::S_OK, object};
}

// CSIDL_FLAG_CREATE makes the system create the base folder if needed; the class folder below it
// is only named here, not created. A base of "/data" and an appClass of "Demo" give "/data/Demo".
com::WithStatus<std::string> ClassFolder(int csidl, const char* failure) {
  std::string folder;
  if (com::Failed(win::SHGetFolderPath(win::NullWindow, csidl | win::CSIDL_FLAG_CREATE, folder)))
    return {ReportError(failure, com::E_FAIL), {}};
  return {com::S_OK, folder + "/" + Host().config.appClass};
}

}  // namespace

std::int32_t AddApplicationReference() {
  HostState& host = Host();
  // The count is read before the increment, so 1 means that this call brings in the second
  // reference.
  if (host.applicationReferences.load() == 1 && IsEmbeddingCommandLine() && host.modules &&
      !host.modules->IsInitialized()) {
    // The first outside client of a host started by COM: the modules start now. Initialize
    // runs to its end before it returns, so there is nothing to wait for afterwards; pumping
    // messages until the registry says it is initialized would spin for ever after a module
    // failed to start.
    host.modules->Initialize();
  }
  std::int32_t count = ++host.applicationReferences;
  TraceWrite(TRACE_LIFETIME, "Application refcount incrementing to %d", count);
  return count;
}

// Returns the references left, 0 once the host has stopped, or the restored count when the
// provider refuses.
std::int32_t ReleaseApplicationReference() {
  HostState& host = Host();
  std::int32_t count = --host.applicationReferences;
  TraceWrite(TRACE_LIFETIME, "Application refcount decrementing to %d", count);
  // A host that is not (or no longer) initialized has no shell or provider to stop, and one
  // that is already stopping must not stop twice.
  if (count != 0 || host.releasing || !host.initialized) return count;
  // Set before the teardown, which may itself create and drop application objects. That would take
  // the count from 0 to 1 and back to 0, and the test above then returns instead of stopping
  // again.
  host.releasing = true;
  DestroyShell();
  com::HRESULT hr = host.provider ? host.provider->StopApplication() : com::S_OK;
  // Only S_FALSE cancels the stop. The reference given up above is then taken back, so a count
  // that went from 1 to 0 returns to 1; releasing is cleared first so that a later release can try
  // again.
  if (hr == com::S_FALSE) {
    TraceWrite(TRACE_PROVIDER, "Call to StopApplication failed");
    host.releasing = false;
    return AddApplicationReference();
  }
  TraceWrite(TRACE_PROVIDER, "Call to StopApplication succeeded");
  TraceWrite(TRACE_LIFETIME, "Application stopping");
  ReleaseApplication();
  return 0;
}

// The count follows Application objects, not the COM references to them: two pointers to the same
// object count once.
Application::Application() {
  TraceWrite(TRACE_APP, "Application reference created");
  AddApplicationReference();
}

Application::~Application() {
  ReleaseApplicationReference();
  TraceWrite(TRACE_APP, "Application reference released");
}

const com::DispatchTable& Application::Table() const {
  // Late-bound callers find members by these strings, so changing one breaks them, while renaming
  // the C++ method behind it does not. Version and Server are the only writable members.
  static const auto table = com::DispatchTable::Build<Application>("QuorvaneApplication")
      .Get("UIHandler", &Application::UIHandler)
      .Get("Provider", &Application::Provider)
      .Get("Shell", &Application::ShellMember)
      .Get("Online", &Application::Online)
      .Get("Security", &Application::Security)
      .Get("Session", &Application::Session)
      .Get("Document", &Application::Document)
      .Get("Preferences", &Application::PreferencesMember)
      .Get("Modules", &Application::Modules)
      .Method("CreateObject", &Application::CreateObject)
      .Get("CacheDir", &Application::CacheDir)
      .Get("AppDir", &Application::AppDir)
      .Get("CommandLine", &Application::CommandLine)
      .Property("Version", &Application::Version, &Application::SetVersion)
      .Get("Flags", &Application::Flags)
      .Method("Stop", &Application::Stop)
      .Get("Notifications", &Application::NotificationsMember)
      .Method("Execute", &Application::Execute)
      .Get("Windows", &Application::WindowsMember)
      .Get("Updates", &Application::UpdatesMember)
      .Get("Id", &Application::Id)
      .Property("Server", &Application::Server, &Application::SetServer)
      .Get("Messages", &Application::MessagesMember)
      .Get("AccessRights", &Application::AccessRights)
      .Get("ErrorWindow", &Application::ErrorWindowMember)
      .Get("Proxy", &Application::ProxyMember)
      .Get("ClassDir", &Application::ClassDir)
      .Get("Utils", &Application::UtilsMember)
      .Get("ClassUserDir", &Application::ClassUserDir)
      .Done();
  return table;
}

com::WithStatus<com::ComPtr<com::IDispatch>> Application::Provider() const {
  auto& provider = Host().provider;
  if (!provider) return {com::E_UNEXPECTED, {}};
  com::Variant value;
  // The provider is asked on every call and nothing is cached, so the answer may change between
  // calls.
  com::HRESULT hr = provider->GetApplicationInfo(appProviderHandler, value);
  if (com::Failed(hr)) return {hr, {}};
  // The answer as an object: a value of another kind fails with the conversion's own code.
  com::Variant object;
  if (com::Failed(hr = com::VariantChangeType(object, value, com::VT_DISPATCH))) return {hr, {}};
  com::IDispatch* handler = object.RawDispatch();
  // The conversion can succeed and still leave a null object, which is reported in the same way as
  // an absent provider.
  if (!handler) return {com::E_UNEXPECTED, {}};
  return {com::S_OK, com::ComPtr<com::IDispatch>(handler)};
}

com::WithStatus<com::ComPtr<com::IDispatch>> Application::UIHandler() const {
  return Global(com::ComPtr<com::IDispatch>(SharedPageHandler()));
}
com::WithStatus<com::ComPtr<com::IDispatch>> Application::ShellMember() const {
  return Global(com::ComPtr<com::IDispatch>(Host().shellObject.get()));
}
com::WithStatus<com::ComPtr<com::IDispatch>> Application::Security() const { return Global(Host().security); }
com::WithStatus<com::ComPtr<com::IDispatch>> Application::Session() const { return Global(Host().session); }
com::WithStatus<com::ComPtr<com::IDispatch>> Application::Document() const { return Global(Host().document); }
com::WithStatus<com::ComPtr<com::IDispatch>> Application::WindowsMember() const { return Global(Host().windows); }
com::WithStatus<com::ComPtr<com::IDispatch>> Application::UtilsMember() const { return Global(Host().utils); }
com::WithStatus<com::ComPtr<com::IDispatch>> Application::PreferencesMember() const {
  return Global(Host().preferences);
}

com::WithStatus<com::ComPtr<com::IDispatch>> Application::NotificationsMember() const {
  return Global(Host().notifications);
}
com::WithStatus<com::ComPtr<com::IDispatch>> Application::UpdatesMember() const { return Global(Host().updates); }
com::WithStatus<com::ComPtr<com::IDispatch>> Application::MessagesMember() const { return Global(Host().messages); }
com::WithStatus<com::ComPtr<com::IDispatch>> Application::ProxyMember() const { return Global(Host().proxy); }

com::WithStatus<bool> Application::Online(const com::Variant& block) const {
  // dynamic_cast gives null for an absent object as well as for one of another type. The false
  // returned with E_UNEXPECTED therefore means unknown, not offline, and callers must look at the
  // status first.
  auto* updates = dynamic_cast<Updates*>(Host().updates.get());
  if (!updates) return {com::E_UNEXPECTED, false};
  return updates->IsConnected(block);
}

com::WithStatus<com::ComPtr<com::IDispatch>> Application::ErrorWindowMember() const {
  // Parts() is called only when the window parts exist; otherwise the null pointer becomes
  // E_UNEXPECTED in Global.
  return Global(Host().windowParts ? com::ComPtr<com::IDispatch>(Parts().errorWindow.get()) : nullptr);
}

com::WithStatus<com::ComPtr<com::IDispatch>> Application::Modules() const {
  return Global(com::ComPtr<com::IDispatch>(Host().modules.get()));
}

com::WithStatus<com::ComPtr<com::IDispatch>> Application::CreateObject(const std::string& progId) {
  return CreateHostObject(progId);
}

std::string Application::CacheDir() const {
  // The path is fixed by the first call. A later change of appDirectory shows in AppDir but not
  // here.
  static const std::string cache = Host().appDirectory + "/Cache";
  return cache;
}

std::string Application::AppDir() const { return Host().appDirectory; }
std::string Application::CommandLine() const { return Host().commandLine; }
std::string Application::Flags() const { return Host().config.flags; }
std::string Application::Id() const { return Host().config.exeName; }
std::string Application::Server() const { return Host().config.server; }
std::int32_t Application::AccessRights() const { return Host().accessRights; }

com::WithStatus<std::string> Application::Version() const {
  std::string version;
  com::HRESULT hr = ReadApplicationVersion(version);
  return {hr, version};
}

com::Status Application::SetVersion(const std::string& version) { return WriteApplicationVersion(version); }
com::Status Application::SetServer(const std::string& server) { return WriteProviderServer(server); }

com::WithStatus<std::string> Application::ClassDir() const {
  return ClassFolder(win::CSIDL_COMMON_APPDATA, "Could not get Class path.");
}

com::WithStatus<std::string> Application::ClassUserDir() const {
  return ClassFolder(win::CSIDL_APPDATA, "Could not get Class User path.");
}

com::Status Application::Stop() {
  HostState& host = Host();
  // Before initialization there is no shell to close, so Stop succeeds without touching the count.
  if (!host.initialized) return com::S_OK;
  // ShellFrame::RequestClose only records the request, without confirmation and with force; the
  // message loop acts on it later, when the main page is not busy.
  com::HRESULT hr = Frame().RequestClose(false, true);
  if (com::Failed(hr)) return ReportError("Failed to close application shell", hr);
  // With the count at 1 the host stops inside this call. At 2 it keeps running until another
  // reference is released.
  ReleaseApplicationReference();
  return com::S_OK;
}

// Sends the text one of three ways: a leading '*' broadcasts to the modules, the quorvane scheme
// runs in a module, and any other scheme goes to the shell's browser window.
com::Status Application::Execute(const com::Variant& url) {
  // An empty, null or missing argument becomes empty text here instead of going through ToString,
  // and is then left to Parse to judge.
  std::string text = url.IsString() ? url.RawString() : (url.IsEmpty() || url.IsNull() || url.IsMissing()) ? std::string() : url.ToString();
  HostState& host = Host();
  if (!text.empty() && text[0] == '*') {
    if (!host.modules) return com::E_UNEXPECTED;
    // "*refresh" broadcasts "refresh", and a lone "*" broadcasts an empty name.
    return host.modules->Broadcast(text.substr(1));
  }
  TaskPtr task = TaskRecord::Create();
  com::HRESULT hr = task->Parse(text, nullptr);
  // Success codes other than S_OK also end here and are returned unchanged, so the task's parts
  // are read only after a full parse.
  if (hr != com::S_OK) return hr;
  if (com::EqualsNoCase(task->scheme(), "quorvane")) {
    if (!host.modules) return com::E_UNEXPECTED;
    return host.modules->Execute(task->host(), task->path(), task->queryString()).hr;
  }
  if (!host.shell) return com::E_UNEXPECTED;
  // HeadlessShell answers this with E_NOTIMPL and sets error information, so under that shell
  // other schemes do not open.
  return host.shell->OpenBrowserWindow(task->url());
}

}  // namespace quorvane
