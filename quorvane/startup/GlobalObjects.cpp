// Provider loading with the host's defaults for what the provider does not answer, the
// global objects in their fixed order, and the release in the reverse sense.
#include "startup/GlobalObjects.h"
#include "shell/Theme.h"
#include "shell/TaskMenu.h"
#include "shell/Toolbar.h"

#include <filesystem>

#include "tasks/Actions.h"
#include "shell/AppMenu.h"
#include "startup/Application.h"
#include "model/DefaultSecurityProvider.h"
#include "windows/Dialog.h"
#include "windows/Error.h"
#include "windows/Help.h"
#include "model/Document.h"
#include "state/ErrorReport.h"
#include "tasks/HostShell.h"
#include "state/HostState.h"
#include "model/DefaultSettingProvider.h"
#include "windows/HostWindow.h"
#include "model/Identities.h"
#include "shell/KeyEvent.h"
#include "model/Preferences.h"
#include "windows/ModuleContext.h"
#include "model/ModuleRegistry.h"
#include "shell/Panels.h"
#include "shell/ShellObject.h"
#include "shell/ShellRun.h"
#include "shell/WebpanelHandler.h"
#include "tasks/QueryString.h"
#include "model/Security.h"
#include "model/Session.h"
#include "shell/ShellFrame.h"
#include "tasks/Task.h"
#include "base/TraceLogger.h"
#include "model/Utils.h"
#include "model/Windows.h"
#include "peripherals/Peripherals.h"
#include "windows/WindowParts.h"
#include "com/error.h"
#include "com/registry.h"
#include "files/shell_open.h"
#include "win/instance.h"
#include "win/path.h"
#include "win/queue.h"
#include "win/registry.h"
#include "win/system.h"

namespace quorvane {
namespace {

// An item whose value does not convert, with the conversion's own code.
struct InfoMismatch {
  const char* item;
  com::HRESULT hr;
};

// An item's value, or nothing when the call fails or the value is empty.
std::optional<com::Variant> Info(std::int32_t item) {
  com::Variant value;
  if (com::Failed(Host().provider->GetApplicationInfo(item, value)) || value.IsEmpty()) return std::nullopt;
  return value;
}

template <class T, class F>
void ReadItem(std::int32_t item, const char* name, T& target, F convert) {
  auto value = Info(item);
  if (!value) return;
  try {
    target = convert(*value);
  } catch (const com::ComError& e) {
    throw InfoMismatch{name, e.hr()};
  }
}

std::string AsString(const com::Variant& v) {
  if (v.IsObject()) com::RaiseTypeMismatch();
  return v.ToString();
}

// Relative folders ("..\Cache") become absolute against the program folder; one trailing
// separator goes.
std::string NormalizeFolder(std::string folder) {
  if (!folder.empty() && folder[0] == '.') {
    std::filesystem::path p = std::filesystem::path(Host().config.programFolder) / win::NativePath(folder);
    folder = p.lexically_normal().string();
  }
  if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\') && folder.size() > 1) folder.pop_back();
  return folder;
}

template <class T>
com::HRESULT Create(com::ComPtr<com::IDispatch>& slot) {
  slot = com::ComPtr<com::IDispatch>(com::MakeObject<T>());
  return slot ? com::S_OK : com::E_OUTOFMEMORY;
}

// The contract `I` of an object that the provider named in its application information.
template <class I>
com::HRESULT ProviderObject(const com::Variant& value, const char* item, com::ComPtr<I>& out) {
  if (!value.IsObject() || !value.RawUnknown())
    return ReportError(std::string("Application info type mismatch: ") + item, com::DISP_E_TYPEMISMATCH);
  out = com::ComPtr<com::IUnknown>(value.RawUnknown()).As<I>();
  if (!out) return ReportError(std::string("Does not support correct interface: ") + item, com::E_NOINTERFACE);
  return com::S_OK;
}

constexpr com::CLSID kClsidApplication = com::MakeGuid("5B0C1E02-7A3D-4E52-9F11-0C6A2E8B2001");

template <class T>
void RegisterHostClass(com::ClassRegistry& r, std::string_view progId, const char* clsid) {
  r.RegisterClass<T>(progId, *com::ParseGuid(clsid));
}

}  // namespace

com::HRESULT RegisterHostClasses() {
  HostConfig& c = Host().config;
  com::CLSID appClsid = kClsidApplication;
  win::ScopedKey key;
  std::string fromRegistry;
  if (win::RegOpenKeyEx(win::HKEY_CLASSES_ROOT, c.appClass + "\\CLSID", 0, win::KEY_READ, key.Out()) == win::ERROR_SUCCESS)
    fromRegistry = win::RegGetString(key.Get(), "").value_or("");
  if (auto parsed = com::ParseGuid(fromRegistry.empty() ? c.clsid : fromRegistry)) appClsid = *parsed;
  else return ReportError("Failed to resolve internal class id", com::CO_E_CLASSSTRING);
  com::ClassRegistry& r = com::ClassRegistry::Instance();
  r.RegisterClass<Application>(c.appClass, appClsid);
  r.RegisterClass<Application>("Quorvane.Application.1", kClsidApplication);
  RegisterHostClass<Document>(r, "Quorvane.Document.1", "{5B0C1E02-7A3D-4E52-9F11-0C6A2E8B2002}");
  RegisterHostClass<Security>(r, "Quorvane.Security.1", "{5B0C1E02-7A3D-4E52-9F11-0C6A2E8B2003}");
  RegisterHostClass<Session>(r, "Quorvane.Session.1", "{5B0C1E02-7A3D-4E52-9F11-0C6A2E8B2004}");
  RegisterHostClass<QueryString>(r, "Quorvane.QueryString.1", "{5B0C1E02-7A3D-4E52-9F11-0C6A2E8B2005}");
  RegisterHostClass<Stringlist>(r, "Quorvane.Stringlist.1", "{5B0C1E02-7A3D-4E52-9F11-0C6A2E8B2006}");
  RegisterHostClass<Module>(r, "Quorvane.Module.1", "{5B0C1E02-7A3D-4E52-9F11-0C6A2E8B2007}");
  RegisterHostClass<Windows>(r, "Quorvane.Windows.1", "{5B0C1E02-7A3D-4E52-9F11-0C6A2E8B2008}");
  RegisterContractClass<DefaultSecurityProvider>(r, "Quorvane.SecurityProvider.1",
                                                 *com::ParseGuid("{5B0C1E02-7A3D-4E52-9F11-0C6A2E8B2009}"));
  RegisterHostClass<User>(r, "Quorvane.User.1", "{5B0C1E02-7A3D-4E52-9F11-0C6A2E8B200A}");
  RegisterHostClass<Users>(r, "Quorvane.Users.1", "{5B0C1E02-7A3D-4E52-9F11-0C6A2E8B200B}");
  RegisterHostClass<Task>(r, "Quorvane.Task.1", "{5B0C1E02-7A3D-4E52-9F11-0C6A2E8B200C}");
  RegisterHostClass<Tasks>(r, "Quorvane.Tasks.1", "{5B0C1E02-7A3D-4E52-9F11-0C6A2E8B200D}");
  RegisterHostClass<Action>(r, "Quorvane.Action.1", "{5B0C1E02-7A3D-4E52-9F11-0C6A2E8B200E}");
  RegisterHostClass<Actions>(r, "Quorvane.Actions.1", "{5B0C1E02-7A3D-4E52-9F11-0C6A2E8B200F}");
  RegisterHostClass<Utils>(r, "Quorvane.Utils.1", "{5B0C1E02-7A3D-4E52-9F11-0C6A2E8B2010}");
  RegisterHostClass<KeyEvent>(r, "Quorvane.KeyEvent.1", "{5B0C1E02-7A3D-4E52-9F11-0C6A2E8B2011}");
  RegisterHostClass<ModuleContext>(r, "Quorvane.ModuleContext.1", "{5B0C1E02-7A3D-4E52-9F11-0C6A2E8B2020}");
  RegisterHostClass<HostWindow>(r, "Quorvane.Window.1", "{5B0C1E02-7A3D-4E52-9F11-0C6A2E8B2021}");
  RegisterPeripheralClasses(r);
  RegisterHostClass<Dialog>(r, "Quorvane.Dialog.1", "{5B0C1E02-7A3D-4E52-9F11-0C6A2E8B2022}");
  RegisterHostClass<Error>(r, "Quorvane.Error.1", "{5B0C1E02-7A3D-4E52-9F11-0C6A2E8B2023}");
  RegisterHostClass<Help>(r, "Quorvane.Help.1", "{5B0C1E02-7A3D-4E52-9F11-0C6A2E8B2024}");
  // The rest of the host's creatable classes: each made by its class object stands alone,
  // outside the shell's own set.
  RegisterHostClass<WebpanelHandler>(r, "Quorvane.WebpanelHandler.1", "{5B0C1E02-7A3D-4E52-9F11-0C6A2E8B2030}");
  RegisterHostClass<Shell>(r, "Quorvane.Shell.1", "{5B0C1E02-7A3D-4E52-9F11-0C6A2E8B2031}");
  RegisterHostClass<Panel>(r, "Quorvane.Panel.1", "{5B0C1E02-7A3D-4E52-9F11-0C6A2E8B2032}");
  RegisterHostClass<Toolbar>(r, "Quorvane.Toolbar.1", "{5B0C1E02-7A3D-4E52-9F11-0C6A2E8B2033}");
  RegisterHostClass<ToolbarButton>(r, "Quorvane.ToolbarButton.1", "{5B0C1E02-7A3D-4E52-9F11-0C6A2E8B2034}");
  RegisterHostClass<ToolbarButtons>(r, "Quorvane.ToolbarButtons.1", "{5B0C1E02-7A3D-4E52-9F11-0C6A2E8B2035}");
  RegisterHostClass<UserPanel>(r, "Quorvane.UserPanel.1", "{5B0C1E02-7A3D-4E52-9F11-0C6A2E8B2036}");
  RegisterHostClass<Preferences>(r, "Quorvane.Preferences.1", "{5B0C1E02-7A3D-4E52-9F11-0C6A2E8B2037}");
  RegisterHostClass<ModuleRegistry>(r, "Quorvane.Modules.1", "{5B0C1E02-7A3D-4E52-9F11-0C6A2E8B2038}");
#if QUORVANE_WITH_APPMENU
  RegisterHostClass<AppMenu>(r, "Quorvane.AppMenu.1", "{5B0C1E02-7A3D-4E52-9F11-0C6A2E8B2039}");
#endif
  RegisterContractClass<DefaultSettingProvider>(r, "Quorvane.SettingProvider.1",
                                                *com::ParseGuid("{5B0C1E02-7A3D-4E52-9F11-0C6A2E8B203A}"));
  RegisterHostClass<Identities>(r, "Quorvane.Identities.1", "{5B0C1E02-7A3D-4E52-9F11-0C6A2E8B203C}");
  RegisterHostClass<MenuItem>(r, "Quorvane.MenuItem.1", "{5B0C1E02-7A3D-4E52-9F11-0C6A2E8B203D}");
  RegisterHostClass<SubPanel>(r, "Quorvane.SubPanel.1", "{5B0C1E02-7A3D-4E52-9F11-0C6A2E8B203E}");
  RegisterHostClass<SubPanels>(r, "Quorvane.SubPanels.1", "{5B0C1E02-7A3D-4E52-9F11-0C6A2E8B203F}");
  return com::S_OK;
}

com::HRESULT LoadIdentities() {
  Host().identities = com::MakeObject<Identities>();
  if (!Host().identities) return ReportError("Identities class failed to instantiate.", com::E_OUTOFMEMORY);
  std::string root;
  if (com::Failed(IdentitiesRoot(root))) return ReportError("Could not get Class path.", com::E_FAIL, true);
  com::HRESULT hr = Host().identities->Load(root);
  if (com::Failed(hr)) return ReportError("Identities class failed to initialize.", hr);
  return com::S_OK;
}

com::HRESULT CreateDefaultSettingProvider() {
  auto provider = com::MakeObject<DefaultSettingProvider>();
  Host().settingProvider =
      com::ComPtr<com::IUnknown>(static_cast<com::Object*>(provider.get())).As<IQuorvaneSettingProvider>();
  if (!Host().settingProvider)
    return ReportError("Default Setting Provider does not expose the correct interfaces.", com::E_NOINTERFACE);
  Host().defaultSettingProvider = true;
  return LoadDefaultSettingProvider(false);
}

com::HRESULT CreateDefaultSecurityProvider() {
  auto provider = com::MakeObject<DefaultSecurityProvider>();
  Host().securityProvider = com::ComPtr<com::IUnknown>(static_cast<com::Object*>(provider.get())).As<IQuorvaneSecurityProvider>();
  if (!Host().securityProvider)
    return ReportError("Default Security Provider does not expose the correct interfaces.", com::E_NOINTERFACE);
  Host().defaultSecurityProvider = true;
  return com::S_OK;
}

com::HRESULT LoadProvider() {
  HostState& host = Host();
  com::ClassRegistry& classes = com::ClassRegistry::Instance();
  com::CLSID clsid;
  com::HRESULT hr = classes.CLSIDFromString(host.config.providerId, clsid);
  if (com::Failed(hr)) return ReportError("Provider CLSID could not be resolved", hr);
  com::ComPtr<com::IUnknown> object;
  hr = classes.CreateInstance(com::FormatGuid(clsid), object);
  if (com::Failed(hr)) return ReportError("Provider CLSID could not be created", hr);
  host.provider = object.As<IQuorvaneProvider>();
  if (!host.provider) return ReportError("Provider does not implement IQuorvaneProvider", com::E_NOINTERFACE);
  hr = host.provider->Init(host.config.appClass);
  if (com::Failed(hr)) return ReportError("Provider initialization failed", hr);
  TraceWrite(TRACE_PROVIDER, "Call to Init succeeded");

  com::Variant document;
  hr = host.provider->GetApplicationInfo(appDocumentProvider, document);
  if (com::Failed(hr)) return ReportError("Could not get application info: appDocumentProvider", hr);
  hr = ProviderObject(document, "appDocumentProvider", host.documentProvider);
  if (com::Failed(hr)) return hr;
  host.documentDispatch = com::ComPtr<com::IDispatch>(document.RawDispatch());

  com::Variant security;
  hr = host.provider->GetApplicationInfo(appSecurityProvider, security);
  if (com::Failed(hr) || security.IsEmpty()) {
    // Without the application's security the host's own provider grants no rights.
    if (com::Failed(hr = CreateDefaultSecurityProvider()))
      return ReportError("Default Security Provider could not be created", hr);
  } else {
    hr = ProviderObject(security, "appSecurityProvider", host.securityProvider);
    if (com::Failed(hr)) return hr;
  }
  host.securityDispatch = host.securityProvider.As<com::IDispatch>();

  com::Variant settings;
  hr = host.provider->GetApplicationInfo(appSettingProvider, settings);
  if (com::Succeeded(hr) && !settings.IsEmpty()) {
    hr = ProviderObject(settings, "appSettingProvider", host.settingProvider);
    if (com::Failed(hr)) return hr;
    host.defaultSettingProvider = false;
  } else if (com::Failed(hr = CreateDefaultSettingProvider())) {
    return ReportError("Default Setting Provider could not be created", hr);
  }

  try {
    ReadItem(appName, "appName", host.appName, AsString);
    host.appDirectory = host.config.applicationDirectory;
    host.debugDirectory = host.config.debugDirectory;
    if (host.appDirectory.empty()) ReadItem(appDirectory, "appDirectory", host.appDirectory, AsString);
    if (host.appDirectory.empty()) host.appDirectory = host.config.programFolder;
    host.appDirectory = NormalizeFolder(host.appDirectory);
    if (host.debugDirectory.empty()) ReadItem(appDebugDirectory, "appDebugDirectory", host.debugDirectory, AsString);
    ReadItem(appThemeDirectory, "appThemeDirectory", host.themeDirectory, AsString);
    if (host.debugDirectory.empty()) host.debugDirectory = host.appDirectory + "/Debug";
    if (host.themeDirectory.empty()) host.themeDirectory = host.appDirectory + "/Theme";
    host.debugDirectory = NormalizeFolder(host.debugDirectory);
    host.themeDirectory = NormalizeFolder(host.themeDirectory);
    // Unsigned items convert as automation values do: one out of range (a negative handle, an
    // icon number past 65535) is a mismatch, not a number wrapped into range.
    ReadItem(appResourceInstance, "appResourceInstance", host.resourceInstance,
             [](const com::Variant& v) { return static_cast<std::uint32_t>(v.ChangeType(com::VT_UI4).ToInt64()); });
    auto icon = [](const com::Variant& v) { return static_cast<std::uint16_t>(v.ChangeType(com::VT_UI2).ToInt32()); };
    ReadItem(appIconWindow, "appIconWindow", host.iconWindow, icon);
    ReadItem(appIconNotify1, "appIconNotify1", host.iconNotify1, icon);
    ReadItem(appIconNotify2, "appIconNotify2", host.iconNotify2, icon);
    ReadItem(appAsServer, "appAsServer", host.asServer, [](const com::Variant& v) { return v.ToBool(); });
    ReadItem(appProviderModule, "appProviderModule", host.providerModule, AsString);
    // Only the automation value true (-1) delays the window, whatever type carries it.
    ReadItem(appDelayWindowDisplay, "appDelayWindowDisplay", host.delayWindowDisplay, com::IsAutomationTrue);
    ReadItem(appDefaultStartPage, "appDefaultStartPage", host.defaultStartPage, AsString);
  } catch (const InfoMismatch& m) {
    return ReportError(std::string("Application info type mismatch: ") + m.item, m.hr);
  }
  TraceWrite(TRACE_PROVIDER, "Calls to GetApplicationInfo succeeded");
  return com::S_OK;
}

com::HRESULT CreateGlobalObjects() {
  HostState& host = Host();
  com::HRESULT hr;
  if (com::Failed(hr = Create<Session>(host.session))) return hr;
  if (com::Failed(hr = Create<Document>(host.document))) return hr;
  if (com::Failed(hr = Create<Security>(host.security))) return hr;
  if (com::Failed(hr = Create<Preferences>(host.preferences))) return hr;
  if (com::Failed(hr = CreateTrayAndMessages())) return hr;
  if (com::Failed(hr = Create<Windows>(host.windows))) return hr;
  if (com::Failed(hr = Create<Application>(host.application))) return hr;
  if (!TheToolbarButtons()) return com::E_OUTOFMEMORY;
  if (com::Failed(hr = CreateStartPageWidgets())) return hr;
  if (!(host.panel = com::MakeObject<Panel>())) return com::E_OUTOFMEMORY;
  if (!TheTaskMenu()) return com::E_OUTOFMEMORY;
  if (com::Failed(hr = CreateDialogObject())) return hr;
  if (!TheToolbar()) return com::E_OUTOFMEMORY;
  if (com::Failed(hr = CreateStartPage())) return hr;
  // The main page's UI handler, then the one every other panel shares.
  if (!MainPageHandler() || !SharedPageHandler()) return com::E_OUTOFMEMORY;
  if (!(host.shellObject = com::MakeObject<Shell>())) return com::E_OUTOFMEMORY;
  host.shellObject->Hooks().startPage = [] { return Host().startPage; };
  host.shell = std::make_unique<ShellSeam>(host.shellObject);
  host.frame->Hooks().checkStatusTimeout = [] { return TheShell() ? TheShell()->CheckStatusTimeout() : com::S_OK; };
  RunHooks().allowUpdates = [] { return !MainPanel() || MainPanel()->AllowUpdates(); };
  RunHooks().messageBoxOpen = [] { return TheShell() && TheShell()->MessageBoxOpen(); };
  // Shell.Execute opens documents and addresses with the desktop's own handler.
  host.shellObject->Hooks().openWithSystem = [](const std::string& target) { return files::ShellOpen(target); };
  // Shell.Taskmenu and Shell.Toolbar: the one task menu, the one toolbar and its buttons.
  host.shellObject->Hooks().taskmenu = [] { return com::ComPtr<com::IDispatch>(TheTaskMenu().get()); };
  host.shellObject->Hooks().toolbar = [] { return com::ComPtr<com::IDispatch>(TheToolbar().get()); };
  // Shell.Theme: the theme loader.
  host.shellObject->Hooks().loadTheme = ApplyTheme;
  host.shellObject->Hooks().currentTheme = [] { return CurrentThemeName(); };
#if QUORVANE_WITH_APPMENU
  // Shell.Appmenu: the one application menu, built on the UI library's menu engine.
  host.shellObject->Hooks().appMenu = [] { return com::ComPtr<com::IDispatch>(TheAppMenu().get()); };
#endif
  if (com::Failed(hr = Create<QueryString>(host.queryString))) return hr;
  if (!(host.userPanel = com::MakeObject<UserPanel>())) return com::E_OUTOFMEMORY;
  if (com::Failed(hr = CreateUpdates())) return hr;
#if QUORVANE_WITH_APPMENU
  if (!TheAppMenu()) return com::E_OUTOFMEMORY;
#endif
  if (com::Failed(hr = Create<Tasks>(host.tasks))) return hr;
  if (com::Failed(hr = CreateProxy())) return hr;
  if (com::Failed(hr = Create<Utils>(host.utils))) return hr;
  return CreateWindowParts();
}

com::HRESULT LoadModules() {
  HostState& host = Host();
  if (!host.provider) return ReportError("Provider needs to be loaded before loading modules", com::E_FAIL);
  host.modules = com::MakeObject<ModuleRegistry>();
  if (host.providerModule.empty()) return com::S_OK;
  com::ComPtr<com::IDispatch> module;
  com::HRESULT hr = host.modules->LoadModule(host.providerModule, module);
  if (com::Failed(hr)) return ReportError("Failed to load provider module", hr);
  com::ComPtr<Module> provider;
  hr = host.modules->Item("provider", provider);
  if (com::Failed(hr)) return ReportError("Failed to get provider module", hr);
  hr = provider->Init().hr;
  if (com::Failed(hr)) return ReportError("Failed to init provider module", hr);
  return com::S_OK;
}

namespace {

com::HRESULT ReleaseModules() {
  return Host().modules ? Host().modules->TerminateAll().hr : com::S_OK;
}

com::HRESULT ReleaseGlobalObjects() {
  HostState& host = Host();
  if (com::HRESULT hr = HideTrayIcon(); com::Failed(hr)) return hr;
  try {
    ReleaseErrorParts();
    host.utils.reset();
    host.proxy.reset();
    host.tasks.reset();
#if QUORVANE_WITH_APPMENU
    ResetAppMenu();
#endif
    StopUpdates();
    host.userPanel.reset();
    host.queryString.reset();
    host.shellObject.reset();
    ReleasePageHandlers();
    host.startPage.reset();
    ResetToolbar();
    ReleaseWindowParts();  // the dialog, and the help and browser windows still open
    ResetTaskMenu();
    host.panel.reset();
    host.startPageWidgets.reset();
    ResetToolbarButtons();
    host.application.reset();
    host.windows.reset();
    host.messages.reset();
    host.notifications.reset();
    host.trayIcon.reset();
    host.modules.reset();
    host.preferences.reset();
    host.security.reset();
    host.document.reset();
    host.session.reset();
  } catch (...) {
    return com::E_UNEXPECTED;
  }
  return com::S_OK;
}

com::HRESULT ReleaseProvider() {
  HostState& host = Host();
  host.settingProvider.reset();
  host.securityDispatch.reset();
  host.securityProvider.reset();
  host.documentDispatch.reset();
  host.documentProvider.reset();
  host.provider.reset();
  return com::S_OK;
}

}  // namespace

com::HRESULT ReleaseComServer() {
  HostState& host = Host();
  com::HRESULT hr = com::S_OK;
  if (host.runningObjectRegistered) {
    hr = win::RevokeRunningObject(host.runningObjectCookie);
    host.runningObjectRegistered = false;
  }
  return hr;
}

com::HRESULT ReleaseApplication() {
  HostState& host = Host();
  if (!host.initialized) return com::E_UNEXPECTED;
  host.releasing = true;  // the application object released below must not stop us again
  win::PumpMessages();
  struct Step {
    com::HRESULT (*run)();
    const char* trace;
    const char* failure;
  };
  static const Step steps[] = {
      {ReleaseModules, "Releasing modules", "Failed to release modules"},
      {ReleaseGlobalObjects, "Releasing objects", "Failed to release global objects"},
      {ReleaseProvider, "Releasing provider", "Failed to release provider"},
      {[] { Host().identities.reset(); return com::S_OK; }, "Releasing identities", "Failed to release identities"},
      {ReleaseComServer, "Releasing COM app", "Failed to release COM server"},
      {[] { return com::S_OK; }, "Releasing resources", "Failed to release resources"},
  };
  for (const Step& step : steps) {
    TraceWrite(TRACE_APP, "%s", step.trace);
    com::HRESULT hr = step.run();
    if (com::Failed(hr)) return ReportError(step.failure, hr);
  }
  host.initialized = false;
  Frame().RequestExit();
  return com::S_OK;
}

}  // namespace quorvane
