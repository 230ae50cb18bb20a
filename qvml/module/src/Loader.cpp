// The loader module. Its start scans the modules folder: every reference file that names an
// enabled add-in the host does not have yet is registered and loaded as "QVML:<key>"; an
// add-in the host fails to create ends the scan with the host's error.
#include "qvml/Loader.h"

#include <string>
#include <vector>

#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "files/path.h"
#include "qvml/ContentLoader.h"
#include "qvml/Globals.h"
#include "Guarded.h"

namespace qvml {

LoaderFunctions& Loader::Functions() {
  if (!functions_) functions_ = com::MakeObject<LoaderFunctions>();
  return *functions_;
}

const com::DispatchTable& Loader::Table() const {
  static const auto table = com::DispatchTable::Build<Loader>("Loader").Done();
  return table;
}

com::HRESULT Loader::Navigate(const std::string&, bool& saveTask) {
  saveTask = false;
  return com::S_OK;
}

com::HRESULT Loader::Services(com::ComPtr<com::IDispatch>& services) {
  services = &Functions();
  return com::S_OK;
}

com::HRESULT Loader::Initialize(com::IDispatch* application, com::IDispatch* context) {
  return Guarded([&] {
    Globals::SetApp(application);
    Start(context);
  });
}

void Loader::Start(com::IDispatch* context) {
  LoaderFunctions& functions = Functions();
  functions.SetContext(context);
  Tracing::TraceLoader("Module loader is initializing");
  if (context) {
    com::Put(context, "UIKey", "qvml");
    com::Put(context, "UIDebugMode", false);
    com::Put(context, "UIDebugFolder", "");
    com::Put(context, "UIResLibrary", "qvml.dll");
  }
  functions.SetModuleDisplayName("Module");
  Globals::ClearModuleDefs();

  const std::string folder = LoaderFunctions::ModulesFolder();
  if (!Globals::Files().FolderExists(folder)) return;
  Tracing::TraceLoader("Module directory located: " + folder);
  // A folder that cannot be listed loads no add-in, as one without reference files: the start
  // goes on without them.
  const std::vector<std::string> references = LoaderFunctions::ReferenceFiles();
  const com::Variant modules = com::Get(Globals::GetApp(), "Modules");
  for (const std::string& file : references) {
    const std::string entry = files::FileName(file);
    std::optional<ModuleInfo> info;
    try {
      info = ReadModuleInfo(file, false);
    } catch (const com::ComError&) {
    }
    if (!info) {
      Tracing::TraceLoader("Found module (INVALID): (" + entry + ") DISABLED");
      continue;
    }
    com::ComPtr<ModuleDef> def = NewModuleDef(file, *info);
    bool loaded = false;
    if (def->enabled && !com::Call(modules, "IsModuleLoaded", def->key).ToBool() && !Globals::HasModuleDef(def->key)) {
      Globals::AddModuleDef(def);
      try {
        com::Call(modules, "Load", "QVML:" + def->key);
      } catch (const com::ComError&) {
        // The host's failure ends the scan and the loader's start: the host reports it and goes
        // on with its next module. The entry goes, so a later load of the add-in can add it again.
        Globals::RemoveModuleDef(def->key);
        throw;
      }
      loaded = true;
    }
    Tracing::TraceLoader(std::string(loaded ? "Found module (ENABLED): " : "Found module (DISABLED): ") + def->key +
                         " (" + entry + ")");
  }
}

com::HRESULT Loader::Execute(const std::string& url, com::IDispatch*) {
  return Guarded([&] {
    // Every bus event reaches the loader too: answer it first, without further work.
    if (com::EqualsNoCase(url, "/qvml-event")) {
      Event* event = Functions().Current();
      if (event && event->key == "security-zones-load") RegisterSecurityZone();
      return;
    }
    const std::string command = com::AsciiLower(url);
    const com::Variant app(Globals::GetApp());
    if (!app.ToDispatch()) return;
    const com::Variant none = com::Variant::Missing();
    auto fire = [&](const char* key, const com::Variant& data) { Functions().FireEvent(key, data, none); };
    if (command == "pageload" || command == "pageinit" || command == "pageupdate") {
      if (com::Get(com::Get(app, "Security"), "SignedIn").ToBool()) fire(("application-" + command).c_str(), none);
    } else if (command == "modules-initialized" || command == "contexthelp" || command == "toolbar" ||
               command == "taskmenu") {
      fire(("application-" + command).c_str(), none);
    } else if (command == "taskmenu-item") {
      const com::Variant item = com::Get(com::Get(com::Get(app, "Shell"), "Taskmenu"), "CurrentItem");
      std::string text = com::Get(item, "Id").ToString();
      if (text.empty()) text = com::Get(item, "Title").ToString();
      fire("application-taskmenu-item", com::Variant(text));
    }
  });
}

// The add-ins right: only administrators may ever install, enable, load or remove add-ins.
// The loader is the first module the event reaches, so a failure here is traced and must not
// end the delivery for the modules after it.
void Loader::RegisterSecurityZone() {
  try {
    const com::Variant zones = com::Get(com::Get(Globals::GetApp(), "Security"), "Zones");
    const com::Variant zone = com::Call(zones, "Add", "System", "system", 90);
    com::Call(com::Get(zone, "Operations"), "Add", "Install and manage add-ins", "addins", 4, true);
  } catch (const com::ComError& e) {
    Tracing::TraceLoader("The add-ins operation could not be registered: " + e.description());
  }
}

}  // namespace qvml
