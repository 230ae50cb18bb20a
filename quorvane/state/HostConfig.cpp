// Reading and writing the host configuration. The INI file wins over the registry whenever
// it exists; an empty value counts as missing.
#include "state/HostConfig.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>

#include "state/ErrorReport.h"
#include "state/HostState.h"
#include "base/TraceLogger.h"
#include "com/strings.h"
#include "quorvane/interfaces.h"
#include "win/profile.h"
#include "win/registry.h"
#include "win/system.h"

namespace quorvane {
namespace {

bool IniExists() {
  std::error_code ec;
  return std::filesystem::is_regular_file(Host().config.iniPath, ec);
}

struct Key {
  const char* section;
  const char* name;
  unsigned size;
  const char* missing;  // null: optional
  std::string HostConfig::*field;
};

// In the order they are read.
const Key kIniKeys[] = {
    {"Application", "Name", 1024, "Container name is not registered.", &HostConfig::name},
    {"Application", "AppClass", 1024, "Container appclass is not registered.", &HostConfig::appClass},
    {"Application", "AppId", 50, "Container appid is not registered.", &HostConfig::appId},
    {"Application", "CLSID", 50, "Container clsid is not registered.", &HostConfig::clsid},
    {"Application", "Flags", 1024, nullptr, &HostConfig::flags},
};
const Key kIniProviderKeys[] = {
    {"Provider", "Id", 1024, "Container provider is not registered.", &HostConfig::providerId},
    {"Provider", "Server", 4096, "Container server is not registered.", &HostConfig::server},
    {"Provider", "ApplicationDirectory", 1024, nullptr, &HostConfig::applicationDirectory},
    {"Provider", "DebugDirectory", 1024, nullptr, &HostConfig::debugDirectory},
    {"Application", "EnableDebugging", 1024, nullptr, &HostConfig::enableDebugging},
};

// Reads keys into the configuration; the first missing required one is reported.
com::HRESULT ReadIniKeys(std::span<const Key> keys) {
  HostConfig& c = Host().config;
  for (const Key& k : keys) {
    c.*k.field = win::GetPrivateProfileString(k.section, k.name, "", k.size, c.iniPath);
    if (k.missing && (c.*k.field).empty()) return ReportError(k.missing, com::E_FAIL, true);
  }
  return com::S_OK;
}

// [Application] EnableDebugging: "true" (any case) switches the script debugger on, "ignore"
// (any case) leaves it alone, any other text switches it off. Each key is only opened: one
// that is not there is skipped.
void ApplyScriptDebugging(const std::string& setting) {
  if (setting.empty() || com::EqualsNoCase(setting, "ignore")) return;
  const bool on = com::EqualsNoCase(setting, "true");
  win::ScopedKey settings, main;
  if (win::RegOpenKeyEx(win::HKEY_CURRENT_USER, "Software\\Microsoft\\Windows Script\\Settings", 0, win::KEY_WRITE,
                        settings.Out()) == win::ERROR_SUCCESS)
    win::RegSetDword(settings.Get(), "JITDebug", on ? 1u : 0u);
  if (win::RegOpenKeyEx(win::HKEY_CURRENT_USER, "Software\\Microsoft\\Internet Explorer\\Main", 0, win::KEY_WRITE,
                        main.Out()) == win::ERROR_SUCCESS)
    win::RegSetString(main.Get(), "Disable Script Debugger", on ? "no" : "yes");
}

com::HRESULT ReadIni() {
  HostConfig& c = Host().config;
  com::HRESULT hr = ReadIniKeys(kIniKeys);
  if (com::Failed(hr)) return hr;
  std::string trace = win::GetPrivateProfileString("Application", "Trace", "", 100, c.iniPath);
  SetTraceMask(trace.empty() ? 0u : static_cast<std::uint32_t>(std::strtoul(trace.c_str(), nullptr, 10)));
  hr = ReadIniKeys(kIniProviderKeys);
  if (com::Failed(hr)) return hr;
  ApplyScriptDebugging(c.enableDebugging);
  c.fromIni = true;
  return com::S_OK;
}

// False when the key does not open (nothing found); a missing value is reported.
com::HRESULT ReadRegistry(bool& opened) {
  HostConfig& c = Host().config;
  win::ScopedKey key;
  opened = win::RegOpenKeyEx(win::HKEY_CLASSES_ROOT, FallbackKeyName(), 0, win::KEY_READ, key.Out()) ==
           win::ERROR_SUCCESS;
  if (!opened) return com::S_OK;
  for (const Key& k : kIniKeys) {
    auto value = win::RegGetString(key.Get(), k.name, k.size);
    c.*k.field = value.value_or("");
    if (k.missing && (c.*k.field).empty()) return ReportError(k.missing, com::E_FAIL, true);
  }
  win::ScopedKey provider;
  if (win::RegOpenKeyEx(key.Get(), "Provider", 0, win::KEY_READ, provider.Out()) != win::ERROR_SUCCESS)
    return ReportError("Could not open provider registry key", com::E_FAIL, true);
  c.providerId = win::RegGetString(provider.Get(), "", 1024).value_or("");
  if (c.providerId.empty()) return ReportError("Container provider is not registered.", com::E_FAIL, true);
  c.server = win::RegGetString(provider.Get(), "Server", 4096).value_or("");
  if (c.server.empty()) return ReportError("Server is not registered by provider.", com::E_FAIL, true);
  c.applicationDirectory = win::RegGetString(provider.Get(), "ApplicationDirectory", 1024).value_or("");
  c.debugDirectory = win::RegGetString(provider.Get(), "DebugDirectory", 1024).value_or("");
  return com::S_OK;
}

// A registry step that failed: its message with the registry's status as the last error.
com::HRESULT RegistryFailure(const char* message, long status) {
  win::SetLastError(static_cast<win::DWORD>(status));
  return ReportError(message, com::E_FAIL, true);
}

}  // namespace

std::string FallbackKeyName() { return "QUORVANE." + Host().config.exeName; }

com::HRESULT InitializePathVariables(std::string_view programPath) {
  if (programPath.empty()) return ReportError("Failed to get the module's filename", com::E_FAIL, true);
  std::filesystem::path p(programPath);
  HostConfig& c = Host().config;
  c.programFolder = p.parent_path().string() + "/";
  c.exeName = p.stem().string();
  c.iniPath = c.programFolder + c.exeName + ".ini";
  return com::S_OK;
}

bool IsAdministrator() {
  std::string user;
  return win::GetUserName(user) && user == "root";
}

com::HRESULT CheckAccessRights() {
  std::int32_t rights = accessNone;
  if (IsAdministrator()) rights |= accessAdmin;
  {
    win::ScopedKey machine, current;
    const char* policy = "Software\\Policies\\Microsoft\\Windows\\Installer";
    if (win::RegOpenKeyEx(win::HKEY_LOCAL_MACHINE, policy, 0, win::KEY_READ, machine.Out()) == win::ERROR_SUCCESS &&
        win::RegOpenKeyEx(win::HKEY_CURRENT_USER, policy, 0, win::KEY_READ, current.Out()) == win::ERROR_SUCCESS &&
        win::RegGetDword(machine.Get(), "AlwaysInstallElevated") == 1u &&
        win::RegGetDword(machine.Get(), "AllowLockdownPatch") == 1u &&
        win::RegGetDword(current.Get(), "AlwaysInstallElevated") == 1u)
      rights |= accessElevated;
  }
  {
    win::ScopedKey appId;
    if (win::RegOpenKeyEx(win::HKEY_CLASSES_ROOT, "AppId", 0, win::KEY_ALL_ACCESS, appId.Out()) == win::ERROR_SUCCESS)
      rights |= accessRegistry;
  }
  std::fstream probe(Host().config.iniPath, std::ios::in | std::ios::out);
  if (probe.is_open()) rights |= accessFile;
  Host().accessRights = rights;
  return com::S_OK;
}

com::HRESULT ReadContainerInformation() {
  HostConfig& c = Host().config;
  c.found = false;
  if (IniExists()) {
    // One that is there but cannot be read is not a missing one: say which it is.
    if (!std::ifstream(c.iniPath).is_open())
      return ReportError("The configuration file '" + c.iniPath + "' cannot be read", com::E_FAIL, true);
    com::HRESULT hr = ReadIni();
    if (com::Failed(hr)) return hr;
  } else {
    bool opened = false;
    com::HRESULT hr = ReadRegistry(opened);
    if (com::Failed(hr)) return hr;
    if (!opened) return com::S_OK;
  }
  std::error_code ec;
  std::filesystem::current_path(c.programFolder, ec);
  c.found = true;
  return com::S_OK;
}

std::string_view RegistrationSwitch(std::string_view commandLine) {
  if (commandLine.empty()) return {};
  std::string_view rest = commandLine.substr(1);
  if (rest.size() >= 9 && com::EqualsNoCase(rest.substr(0, 9), "regserver")) return "regserver";
  if (rest.size() >= 11 && com::EqualsNoCase(rest.substr(0, 11), "unregserver")) return "unregserver";
  return {};
}

com::HRESULT RegisterContainer(const std::function<com::HRESULT()>& startComServer,
                               const std::function<com::HRESULT()>& releaseComServer) {
  // There is no type library on this platform: the automation classes describe themselves.
  HostConfig& c = Host().config;
  if (!c.found) return com::S_OK;
  win::ScopedKey appIds;
  if (win::RegOpenKeyEx(win::HKEY_CLASSES_ROOT, "AppId", 0, win::KEY_ALL_ACCESS, appIds.Out()) != win::ERROR_SUCCESS)
    return com::S_OK;
  const auto fail = RegistryFailure;
  win::ScopedKey appId;
  if (long s = win::RegCreateKeyEx(appIds.Get(), c.appId, win::KEY_ALL_ACCESS, appId.Out())) return fail("Could not create AppId registry key", s);
  if (long s = win::RegSetString(appId.Get(), "", "quorvane")) return fail("Could not set AppId default value", s);
  win::ScopedKey classId;
  if (long s = win::RegCreateKeyEx(win::HKEY_CLASSES_ROOT, "CLSID\\" + c.clsid, win::KEY_ALL_ACCESS, classId.Out()))
    return fail("Could not create AppCLSID registry key", s);
  if (long s = win::RegSetString(classId.Get(), "", c.appClass)) return fail("Could not set AppClass default value", s);
  if (long s = win::RegSetString(classId.Get(), "AppID", c.appId)) return fail("Could not set AppID value", s);
  win::ScopedKey server;
  if (long s = win::RegCreateKeyEx(classId.Get(), "LocalServer32", win::KEY_ALL_ACCESS, server.Out()))
    return fail("Could not create LocalServer32 registry key", s);
  if (long s = win::RegSetString(server.Get(), "", win::GetModuleFileName())) return fail("Could not set LocalServer32 default value", s);
  win::ScopedKey appClass;
  if (long s = win::RegCreateKeyEx(win::HKEY_CLASSES_ROOT, c.appClass, win::KEY_ALL_ACCESS, appClass.Out()))
    return fail("Could not create AppClass registry key", s);
  if (long s = win::RegSetString(appClass.Get(), "", "QUORVANE Container")) return fail("Could not set AppClass default value", s);
  win::ScopedKey appClassId;
  if (long s = win::RegCreateKeyEx(appClass.Get(), "CLSID", win::KEY_ALL_ACCESS, appClassId.Out()))
    return fail("Could not create CLSID registry key", s);
  if (long s = win::RegSetString(appClassId.Get(), "", c.clsid)) return fail("Could not set CLSID default value", s);
  com::HRESULT hr = startComServer();
  if (com::Failed(hr)) return ReportError("COM app could not be initialized", hr);
  hr = releaseComServer();
  if (com::Failed(hr)) return ReportError("COM app could not be released", hr);
  return com::S_OK;
}

com::HRESULT UnregisterContainer() {
  HostConfig& c = Host().config;
  if (!c.found) return com::S_OK;
  win::ScopedKey appIds;
  if (win::RegOpenKeyEx(win::HKEY_CLASSES_ROOT, "AppId", 0, win::KEY_ALL_ACCESS, appIds.Out()) != win::ERROR_SUCCESS)
    return com::S_OK;
  auto remove = [](win::HKEY parent, const std::string& name, const char* message) -> com::HRESULT {
    long s = win::RegDeleteTree(parent, name);
    if (s == win::ERROR_SUCCESS || s == win::ERROR_FILE_NOT_FOUND) return com::S_OK;
    return RegistryFailure(message, s);
  };
  com::HRESULT hr = remove(appIds.Get(), c.appId, "Could not delete AppId registry key");
  if (com::Failed(hr)) return hr;
  win::ScopedKey classIds;
  if (long s = win::RegOpenKeyEx(win::HKEY_CLASSES_ROOT, "CLSID", 0, win::KEY_ALL_ACCESS, classIds.Out()))
    return RegistryFailure("Could not open CLSID registry key", s);
  hr = remove(classIds.Get(), c.clsid, "Could not delete AppCLSID registry key");
  if (com::Failed(hr)) return hr;
  // The program's class name is removed where the machine keeps its classes.
  win::ScopedKey classes;
  if (long s = win::RegOpenKeyEx(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes", 0, win::KEY_ALL_ACCESS, classes.Out()))
    return RegistryFailure("Could not open Classes registry key", s);
  return remove(classes.Get(), c.appClass, "Could not delete AppClass registry key");
}

com::HRESULT ReadApplicationVersion(std::string& version) {
  if (IniExists()) {
    version = win::GetPrivateProfileString("Application", "Version", "", 100, Host().config.iniPath);
    return version.empty() ? com::E_UNEXPECTED : com::S_OK;
  }
  win::ScopedKey key;
  if (win::RegOpenKeyEx(win::HKEY_CLASSES_ROOT, FallbackKeyName(), 0, win::KEY_READ, key.Out()) != win::ERROR_SUCCESS)
    return com::E_UNEXPECTED;
  auto value = win::RegGetString(key.Get(), "Version", 100);
  if (!value) return com::E_UNEXPECTED;
  version = *value;
  return com::S_OK;
}

com::HRESULT WriteApplicationVersion(std::string_view version) {
  if (IniExists())
    return win::WritePrivateProfileString("Application", "Version", version, Host().config.iniPath) ? com::S_OK
                                                                                                      : com::E_UNEXPECTED;
  win::ScopedKey key;
  if (win::RegOpenKeyEx(win::HKEY_CLASSES_ROOT, FallbackKeyName(), 0, win::KEY_WRITE, key.Out()) != win::ERROR_SUCCESS)
    return com::E_UNEXPECTED;
  return win::RegSetString(key.Get(), "Version", version) == win::ERROR_SUCCESS ? com::S_OK : com::E_UNEXPECTED;
}

com::HRESULT WriteProviderServer(std::string_view server) {
  Host().config.server = std::string(server);
  if (IniExists())
    return win::WritePrivateProfileString("Provider", "Server", server, Host().config.iniPath) ? com::S_OK : com::E_FAIL;
  win::ScopedKey key;
  if (win::RegOpenKeyEx(win::HKEY_CLASSES_ROOT, FallbackKeyName() + "\\Provider", 0, win::KEY_WRITE, key.Out()) !=
      win::ERROR_SUCCESS)
    return com::E_FAIL;
  return win::RegSetString(key.Get(), "Server", server) == win::ERROR_SUCCESS ? com::S_OK : com::E_FAIL;
}

std::string ShellWindowClass() { return Host().config.exeName + "QUORVANESHELL"; }

}  // namespace quorvane
