// The loader's services object: the event bus and the management of installed add-ins. The
// bus delivers "quorvane://<module>/qvml-event" through the host's own routing, one module at a
// time in load order, and keeps the event being delivered as the current one; management
// writes, rewrites and deletes reference files in the modules folder and asks the host to
// load and unload add-in wrappers. Changing what is installed, enabled or loaded needs the
// add-ins right of the signed-in user.
#include "qvml/LoaderFunctions.h"

#include <algorithm>
#include <system_error>

#include "com/enum.h"
#include "com/error.h"
#include "com/guid.h"
#include "com/late.h"
#include "com/strings.h"
#include "files/path.h"
#include "qvml/ContentLoader.h"
#include "qvml/Globals.h"
#include "xml/document.h"
#include "xml/node.h"

namespace qvml {
namespace {

com::Variant App() { return com::Variant(Globals::GetApp()); }

bool Given(const com::Variant& v) { return !v.IsMissing() && !v.IsEmpty() && !v.IsNull(); }

void SetIfGiven(com::Variant& target, com::Variant value) {
  if (!target.IsMissing()) target = std::move(value);
}

std::string PayloadText(const com::Variant& data) {
  if (!data.IsObject()) return data.IsMissing() ? std::string() : data.ToString();
  if (data.IsNothing()) return {};
  return com::Get(data, "Value").ToString();
}

std::string GuidHex() {
  std::string hex;
  for (char c : com::FormatGuid(com::NewGuid())) {
    if (std::isxdigit(static_cast<unsigned char>(c))) hex += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return hex;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The event bus

bool LoaderFunctions::FireEvent(const com::Variant& key, const com::Variant& data, const com::Variant& moduleName) {
  const std::string keyText = key.ToString();
  const bool toOne = Given(moduleName);
  const std::string target = toOne ? moduleName.ToString() : std::string();
  const com::Variant app = App();
  const com::Variant shell = com::Get(app, "Shell");

  if (keyText != "application-execute") {
    std::string trace = "Event Fired: Key=" + keyText + ", Module=" + (toOne ? target : std::string("*"));
    if (keyText == "application-taskmenu-item") trace += ", item=" + PayloadText(data);
    Tracing::TraceLoader(trace);
  }
  const com::Variant page = com::Get(shell, "Page");
  com::Put(page, "AllowUpdates", false);

  if (current_ && com::EqualsNoCase(current_->key, keyText)) {
    try {
      HostShell::ErrorUnexpected("The event '" + keyText + "' is currently being fired. This event cannot be fired.", 1717);
    } catch (...) {
      com::Put(page, "AllowUpdates", true);
      throw;
    }
    com::Put(page, "AllowUpdates", true);
    return false;
  }

  com::ComPtr<Event> previous = current_;
  auto event = com::MakeObject<Event>();
  event->key = com::AsciiLower(keyText);
  if (data.IsObject()) {
    event->data = data.ToDispatch();
  } else if (!data.IsMissing()) {
    auto value = com::MakeObject<Value>();
    value->value = data;
    event->data = value;
  }
  current_ = event;

  bool result = true;
  try {
    if (toOne) {
      com::Call(app, "Execute", "quorvane://" + target + "/qvml-event");
      if (event->cancel) result = false;
    } else {
      // One name lookup for the whole walk: every delivery calls the same member of App.
      const com::DISPID execute = com::DispIdOf(com::DispatchOf(app), "Execute");
      std::string address;
      com::ForEach(com::Get(app, "Modules"), [&](const com::Variant& module) {
        address.assign("quorvane://").append(com::Get(module, "Name").ToString()).append("/qvml-event");
        com::CallId(app, execute, address);
        if (event->cancel) {
          result = false;
          return false;
        }
        return true;
      });
    }
  } catch (const com::ComError&) {
    // A listener that fails ends the delivery at that module; the later modules do not receive
    // the event and the result stands as it was.
  }
  current_ = previous;
  com::Put(page, "AllowUpdates", true);
  return result;
}

com::Variant LoaderFunctions::CurrentEvent() const {
  return current_ ? com::Variant(current_) : com::Variant::Nothing();
}

// ---------------------------------------------------------------------------------------------
// Module management

std::string LoaderFunctions::ModulesFolder() { return com::Get(App(), "ClassDir").ToString() + "/Modules"; }

std::vector<std::string> LoaderFunctions::ReferenceFiles() {
  std::vector<std::string> out;
  const std::string folder = ModulesFolder();
  std::vector<std::string> names;
  try {
    names = Globals::Files().FileNames(folder, "*.module");
  } catch (const com::ComError&) {
    // A folder that cannot be listed holds, for the scan, the list and the look-up by key, no
    // reference file.
    return out;
  }
  for (const std::string& name : names)
    if (name.size() > 7) out.push_back(folder + "/" + name);
  std::sort(out.begin(), out.end());
  return out;
}

bool LoaderFunctions::MayManage() {
  return com::Call(com::Get(App(), "Security"), "IsAllowed", kAddinsOperation).ToBool();
}

// A restricted add-in is put in place by the program's own setup: while anybody is signed in,
// whatever the role, the manager refuses it.
bool LoaderFunctions::SignedIn() { return com::Get(com::Get(App(), "Security"), "SignedIn").ToBool(); }

bool LoaderFunctions::ModuleLoaded(const std::string& key) const {
  return com::Call(com::Get(App(), "Modules"), "IsModuleLoaded", key).ToBool();
}

bool LoaderFunctions::GetModuleInfo(const com::Variant& moduleFile, com::Variant& moduleId, com::Variant& enabled,
                                    com::Variant& moduleUrl, com::Variant& title, com::Variant& description,
                                    com::Variant& publisher, com::Variant& website, com::Variant& restrictedInstall) {
  // The restricted-install text is converted only when its argument is given.
  std::optional<ModuleInfo> info = ReadModuleInfo(moduleFile.ToString(), !restrictedInstall.IsMissing());
  if (!info) return false;
  SetIfGiven(enabled, info->enabled);
  SetIfGiven(moduleUrl, info->url);
  SetIfGiven(title, info->title);
  SetIfGiven(description, info->description);
  SetIfGiven(publisher, info->publisher);
  SetIfGiven(website, info->website);
  SetIfGiven(restrictedInstall, info->restrictedInstall);
  moduleId = info->id;
  return true;
}

bool LoaderFunctions::GetModuleFile(const com::Variant& moduleId, com::Variant& moduleFile) {
  const std::string id = moduleId.ToString();
  for (const std::string& file : ReferenceFiles()) {
    // Only the key is read: a malformed restricted-install flag does not hide the file.
    std::optional<ModuleInfo> info = ReadModuleInfo(file, false);
    if (info && com::EqualsNoCase(info->id, id)) {
      moduleFile = file;
      return true;
    }
  }
  return false;
}

com::ComPtr<ModuleDefs> LoaderFunctions::GetInstalledModules() {
  Tracing::TraceLoader("Getting list of installed modules");
  auto defs = com::MakeObject<ModuleDefs>();
  const std::string folder = ModulesFolder();
  if (!Globals::Files().FolderExists(folder)) return defs;
  Tracing::TraceLoader("Module directory located: " + folder);
  const bool online = HostShell::Online();
  for (const std::string& file : ReferenceFiles()) {
    const std::string name = files::FileName(file);
    std::optional<ModuleInfo> info;
    try {
      info = ReadModuleInfo(file);
    } catch (const com::ComError&) {
    }
    if (!info) {
      Tracing::TraceLoader("Unable to get module info for: " + name + ". Skipped");
      continue;
    }
    com::ComPtr<ModuleDef> def = NewModuleDef(file, *info);
    if (!(def->remote && !online)) {
      com::ComPtr<xml::Document> doc;
      std::string err;
      int loaded = -1;
      try {
        loaded = ContentLoader::LoadXmlFile(def->url, doc, err);
      } catch (const com::ComError& e) {
        // A definition whose server cannot be reached is listed as unavailable: one add-in
        // server that is down must not keep the manager from opening, or that add-in from
        // being turned off.
        Tracing::TraceLoader("Unable to reach module: " + name + " (" + e.description() + ")");
      }
      if (loaded == 0) {
        def->available = true;
        if (auto t = TextAt(*doc, "/qvml/info/title")) def->title = *t;
        if (auto t = TextAt(*doc, "/qvml/info/description")) def->description = *t;
        if (auto t = TextAt(*doc, "/qvml/info/publisher")) def->publisher = *t;
        if (auto t = TextAt(*doc, "/qvml/info/website")) def->website = *t;
        try {
          if (auto t = TextAt(*doc, "/qvml/info/restrictedinstall")) def->restrictedInstall = DefinitionBool(*t);
        } catch (const com::ComError&) {
          def->available = false;  // a definition whose flag is not a Boolean is not usable
        }
      }
    }
    Tracing::TraceLoader("Found module: " + def->title);
    try {
      defs->Add(def, def->key);
    } catch (const com::ComError&) {
      // Two reference files of one key: the first is listed, so the manager still opens.
      Tracing::TraceLoader("Duplicate module key skipped: " + def->key + " (" + name + ")");
    }
  }
  return defs;
}

std::int16_t LoaderFunctions::LoadModule(const com::Variant& moduleId, com::Variant& errStr) {
  const std::string id = moduleId.ToString();
  if (!MayManage()) {
    errStr = "You are not allowed to load a " + displayName_ + ".";
    return 4;
  }
  com::Variant file;
  if (!GetModuleFile(moduleId, file)) {
    errStr = "The specified " + displayName_ + " needs to be installed first.";
    return 1;
  }
  if (ModuleLoaded(id)) {
    errStr = "The " + displayName_ + " you are attempting to load is already loaded.";
    return 2;
  }
  const com::Variant modules = com::Get(App(), "Modules");
  bool added = false;
  try {
    const std::string stem = files::BaseName(file.ToString());
    auto def = com::MakeObject<ModuleDef>();
    def->key = id;
    def->path = ModulesFolder() + "/" + stem + ".module";
    Globals::AddModuleDef(def);
    added = true;
    com::Call(modules, "Load", "QVML:" + id);
    // The wrapper answers success even when it could not read its definition (it traces
    // why); a module that did not initialise is a failed load, not a loaded one.
    if (!Globals::GetModuleDef(id)->initialized)
      com::Raise(3, "Qvml.LoaderFunctions.LoadModule", "The module's definition could not be read.");
  } catch (const com::ComError&) {
    try {
      com::Call(modules, "Unload", id);
    } catch (const com::ComError&) {
      // The host may have nothing to unload when creating the wrapper failed.
    }
    if (added) Globals::RemoveModuleDef(id);
    errStr = "The " + displayName_ + " failed to load.";
    return 3;
  }
  return 0;
}

void LoaderFunctions::UnloadModule(const com::Variant& moduleId) {
  com::Call(com::Get(App(), "Modules"), "Unload", moduleId.ToString());
  Globals::RemoveModuleDef(moduleId.ToString());
}

std::int16_t LoaderFunctions::InstallModule(const com::Variant& moduleFile, com::Variant& moduleId, com::Variant& errStr) {
  const std::string name = displayName_;
  const std::string source = moduleFile.ToString();
  if (!MayManage()) {
    errStr = "The " + name + " could not be installed. You may not have the appropriate persmissions to installit. "
             "Have your administrator try to install the " + name + ".";
    return 6;
  }
  if (ContentLoader::IsRemoteUrl(source) && !HostShell::Online()) {
    errStr = "You need to be online to install a remote " + name + ".";
    return 1;
  }
  com::ComPtr<xml::Document> doc;
  std::string loadErr;
  if (ContentLoader::LoadXmlFile(source, doc, loadErr) != 0) {
    errStr = "The " + name + " could not be installed. More information: " + loadErr;
    return 2;
  }
  com::ComPtr<xml::Node> root = doc->documentElement();
  std::optional<std::string> id = root ? root->Attribute("id") : std::nullopt;
  if (!id) {
    errStr = "The " + name + " is not valid and cannot be installed. More information: An Id was not found.";
    return 3;
  }
  if (!IsSafeId(*id)) {
    errStr = "The " + name + " is not valid and cannot be installed. More information: The Id is not valid.";
    return 3;
  }
  moduleId = *id;
  ModuleInfo info;
  info.id = *id;
  info.url = source;
  info.title = TextAt(*doc, "/qvml/info/title").value_or("");
  info.description = TextAt(*doc, "/qvml/info/description").value_or("");
  info.publisher = TextAt(*doc, "/qvml/info/publisher").value_or("");
  info.website = TextAt(*doc, "/qvml/info/website").value_or("");
  // A flag that is not a Boolean text raises the conversion's error to the caller.
  if (auto t = TextAt(*doc, "/qvml/info/restrictedinstall")) info.restrictedInstall = DefinitionBool(*t);
  // Installed means loaded in the host: a reference file of an add-in that is not loaded is
  // written again beside the first (the listing keeps the first, GetModuleFile finds it).
  if (ModuleLoaded(*id)) {
    errStr = "The " + name + " you are attempting to install is already installed.";
    return 4;
  }
  if (info.restrictedInstall && SignedIn()) {
    errStr = "The " + name + " may not be installed while you are signed in.  Sign out and try again.";
    return 7;
  }
  const std::string folder = ModulesFolder();
  const auto fileSystem = Globals::Files();
  try {
    fileSystem.CreateFolders(folder);
  } catch (const com::ComError&) {
    // a folder still missing is reported just below
  }
  if (!fileSystem.FolderExists(folder)) {
    errStr = "Installation failed trying to create folder '" + folder +
             "'. Maybe you do not have correct permissions. Try to create the folder manually.";
    return 5;
  }
  const std::string file = folder + "/{" + GuidHex() + "}.module";
  const std::string text = ComposeReferenceFile(info);
  try {
    fileSystem.WriteText(file, text);
  } catch (const com::ComError&) {
    try { fileSystem.DeleteIfPresent(file); } catch (const com::ComError&) {}
    errStr = "The " + name + " could not be installed. You may not have the appropriate persmissions to installit. "
             "Have your administrator try to install the " + name + ".";
    return 6;
  }
  return 0;
}

void LoaderFunctions::UninstallModule(const com::Variant& moduleId) {
  const std::string id = moduleId.ToString();
  if (!MayManage()) {
    HostShell::MsgBox("You are not allowed to remove a " + displayName_ + ".");
    return;
  }
  com::Variant file;
  if (!GetModuleFile(moduleId, file)) {
    HostShell::MsgBox("Module is not installed or is invalid: " + id);
    return;
  }
  if (ModuleLoaded(id)) UnloadModule(moduleId);
  Globals::Files().DeleteIfPresent(file.ToString());
}

void LoaderFunctions::EnableModule(const com::Variant& moduleId, com::Variant& enable) {
  const std::string id = moduleId.ToString();
  if (!MayManage()) {
    HostShell::MsgBox("You are not allowed to change a " + displayName_ + ".");
    return;
  }
  com::Variant file;
  if (!GetModuleFile(moduleId, file)) {
    HostShell::MsgBox("Module is not installed or is invalid: " + id);
    return;
  }
  auto doc = com::MakeObject<xml::Document>();
  doc->put_async(false);
  if (!doc->Load(file.ToString()) || !doc->documentElement()) {
    HostShell::MsgBox("Module is not valid: " + file.ToString());
    return;
  }
  doc->documentElement()->SetAttribute("enabled", enable.ToBool() ? "true" : "false");
  doc->Save(files::NativePath(file.ToString()));
}

com::Variant LoaderFunctions::ManageModules(com::Variant& title, com::Variant& heading) {
  const com::Variant dialog = com::Get(HostShell::Shell(), "Dialog");
  const com::Variant clipboard = com::Get(dialog, "ClipBoard");
  com::Put(clipboard, "Value", "title", Given(title) ? title : com::Variant(displayName_ + "s"));
  com::Put(clipboard, "Value", "heading", Given(heading) ? heading : com::Variant("Manage " + displayName_ + "s"));
  com::Call(context_, "LoadDialog", 1, "dialog-manage-modules.htm", "", 550, 468);
  // The dialog empties its clipboard; the store itself has no such member.
  com::Call(dialog, "ClearClipboard");
  return com::Get(dialog, "ReturnValue");
}

const com::DispatchTable& LoaderFunctions::Table() const {
  static const auto table = com::DispatchTable::Build<LoaderFunctions>("LoaderFunctions")
      .Property("ModuleDisplayName", &LoaderFunctions::ModuleDisplayName, &LoaderFunctions::SetModuleDisplayName)
      .Method("ManageModules", &LoaderFunctions::ManageModules)
      .Method("GetInstalledModules", &LoaderFunctions::GetInstalledModules)
      .Method("LoadModule", &LoaderFunctions::LoadModule)
      .Method("UnloadModule", &LoaderFunctions::UnloadModule)
      .Method("InstallModule", &LoaderFunctions::InstallModule)
      .Method("UninstallModule", &LoaderFunctions::UninstallModule)
      .Method("EnableModule", &LoaderFunctions::EnableModule)
      .Method("GetModuleFile", &LoaderFunctions::GetModuleFile)
      .Method("GetModuleInfo", &LoaderFunctions::GetModuleInfo)
      .Method("FireEvent", &LoaderFunctions::FireEvent)
      .Get("CurrentEvent", &LoaderFunctions::CurrentEvent)
      .Done();
  return table;
}

}  // namespace qvml
