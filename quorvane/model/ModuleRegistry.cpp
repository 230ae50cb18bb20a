// The module registry. Modules call back into the registry from inside the calls it makes,
// so its lock is recursive.
#include "model/ModuleRegistry.h"

#include <algorithm>

#include "state/ErrorReport.h"
#include "state/HostState.h"
#include "base/TraceLogger.h"
#include "com/error.h"
#include "com/registry.h"

namespace quorvane {
namespace {

// Loads user modules, keeps a Module wrapper around them and passes calls on by module name.
// LoadModule turns a class string into an object and enters its wrapper in list_, nameMap_ and
// orderMap_. Initialize later walks orderMap_ once, and modules loaded after that are initialized
// on the spot. Navigate, Execute and Broadcast fetch the module through ModulePtr, which resets
// its context first. A module's name also works as a member of the registry: ResolveName gives it
// an id, and InvokeDynamic answers with the module's services.
constexpr const char* kQvmlProgId = "QVML_1_12.Module";

// The toolbar page is built from the modules' buttons, so it follows a module that came or went.
com::HRESULT UpdateToolbar() {
  // The hook may not be set; then there is no toolbar to rebuild and the call counts as a success.
  auto update = Host().calls.updateToolbar;
  return update ? update() : com::S_OK;
}

// Thrown inside LoadModule to leave its nested steps; the one handler at the end adds the class
// string and reports it.
struct LoadFailure {
  std::string message;
  com::HRESULT hr;
};

}  // namespace

const com::DispatchTable& ModuleRegistry::Table() const {
  static const auto table = com::DispatchTable::Build<ModuleRegistry>("QuorvaneModules")
      .Get("Count", &ModuleRegistry::Count)
      .Method("Add", &ModuleRegistry::Add)
      .Method("Remove", &ModuleRegistry::Remove)
      .Get("Item", &ModuleRegistry::ItemMember, com::DISPID_VALUE)
      .NewEnum(&ModuleRegistry::NewEnum)
      .Method("LoadList", &ModuleRegistry::LoadList)
      .Method("Load", &ModuleRegistry::Load)
      .Method("Navigate", &ModuleRegistry::Navigate)
      .Method("IsModuleLoaded", &ModuleRegistry::IsModuleLoaded)
      .Method("Execute", &ModuleRegistry::Execute)
      .Method("Initialize", &ModuleRegistry::Initialize)
      .Method("TerminateAll", &ModuleRegistry::TerminateAll)
      .Method("Unload", &ModuleRegistry::Unload)
      .Done();
  return table;
}

std::int32_t ModuleRegistry::Count() const {
  std::lock_guard guard(lock_);
  return list_.Count();
}

com::Status ModuleRegistry::Add(com::IDispatch* item) {
  std::lock_guard guard(lock_);
  return list_.AddAs<Module>(item);
}

com::Status ModuleRegistry::Remove(std::int32_t index) {
  std::lock_guard guard(lock_);
  return list_.RemoveAt(index);
}

com::ComPtr<com::IEnumVARIANT> ModuleRegistry::NewEnum() const {
  std::lock_guard guard(lock_);
  return list_.Enumerate();
}

// Returns a borrowed pointer or null. Callers hold lock_ while they look it up, and those that
// need the wrapper for longer take a reference of their own.
Module* ModuleRegistry::Find(std::string_view name) const {
  auto it = nameMap_.find(std::string(name));
  return it == nameMap_.end() ? nullptr : it->second;
}

// Until Initialize has finished, only the module named "provider" can be reached. Any other name
// then gives DISP_E_EXCEPTION with a text, while an unknown name gives a plain E_INVALIDARG.
com::HRESULT ModuleRegistry::Item(std::string_view name, com::ComPtr<Module>& out) {
  if (!initialized_ && !com::EqualsNoCase(name, "provider")) {
    com::SetErrorInfo({com::DISP_E_EXCEPTION, std::string(ErrorSource()),
                       "Invalid call to module. Modules have not been initialized yet."});
    return com::DISP_E_EXCEPTION;
  }
  std::lock_guard guard(lock_);
  Module* m = Find(name);
  if (!m) return com::E_INVALIDARG;
  out = com::ComPtr<Module>(m);
  return com::S_OK;
}

com::ComPtr<com::IDispatch> ModuleRegistry::ItemMember(const std::string& name) {
  com::ComPtr<Module> m;
  com::HRESULT hr = Item(name, m);
  // Item left its text in the error info. It is taken out here and put into the exception, so the
  // caller sees that text and not just a code.
  if (hr == com::DISP_E_EXCEPTION) {
    auto info = com::TakeErrorInfo();
    throw com::ComError(hr, info ? info->source : std::string(ErrorSource()),
                        info ? info->description : std::string());
  }
  if (com::Failed(hr)) throw com::ComError(hr);
  return m;
}

// Gives a module's name a dispatch id on first use and the same id from then on. Only a name that
// Item can reach gets one.
com::HRESULT ModuleRegistry::ResolveName(std::string_view name, com::DISPID& id) {
  com::ComPtr<Module> m;
  if (com::Failed(Item(name, m))) {
    // An unknown name is an ordinary answer here, so the text Item may have left must not stay
    // behind for a later, unrelated error.
    com::ClearErrorInfo();
    return com::DISP_E_UNKNOWNNAME;
  }
  std::lock_guard guard(lock_);
  auto it = dynamicIds_.find(std::string(name));
  if (it == dynamicIds_.end()) {
    // Ids are handed out in the order of dynamicNames_: the third name gets kFirstModuleDispId +
    // 2, and InvokeDynamic subtracts the base to get back to slot 2. Entries must therefore not be
    // removed or reordered.
    com::DISPID next = kFirstModuleDispId + static_cast<com::DISPID>(dynamicNames_.size());
    it = dynamicIds_.emplace(std::string(name), next).first;
    dynamicNames_.emplace_back(name);
  }
  id = it->second;
  return com::S_OK;
}

com::HRESULT ModuleRegistry::InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args,
                                           com::Variant* result, com::ExcepInfo* excep) {
  std::string name;
  {
    // The lock covers only the name lookup and is released before the module is asked for its
    // services.
    std::lock_guard guard(lock_);
    std::size_t slot = static_cast<std::size_t>(id - kFirstModuleDispId);
    if (id < kFirstModuleDispId || slot >= dynamicNames_.size()) return com::DISP_E_MEMBERNOTFOUND;
    name = dynamicNames_[slot];
  }
  try {
    // The module is looked up again by name, as it may have been unloaded since the id was given
    // out; the caller then gets an error through the handler below.
    com::ComPtr<com::IDispatch> services = static_cast<Module*>(ItemMember(name).get())->ServicesMember();
    if (result) *result = com::Variant(services);
    return com::S_OK;
  } catch (...) {
    return com::HandleInvokeException(this, excep);
  }
}

// Creates, wraps and registers one module. On success, module is the new object, or null when a
// module with the same string was loaded before.
com::HRESULT ModuleRegistry::LoadModule(const std::string& moduleString, com::ComPtr<com::IDispatch>& module) {
  module.reset();
  std::lock_guard guard(lock_);
  for (const auto& [name, wrapper] : nameMap_) {
    // Create stored the load string as the ClassId, so this compares the two strings without
    // regard to case.
    if (com::EqualsNoCase(wrapper->ClassId(), moduleString)) return com::S_OK;
  }
  bool qvml = false;
  try {
    com::ClassRegistry& classes = com::ClassRegistry::Instance();
    com::ComPtr<com::IUnknown> object;
    std::string name;
    std::size_t colon = moduleString.find(':');
    // A string that starts with a brace, or has no colon, names a class directly. Testing the
    // brace first means a colon further on does not matter.
    if (moduleString.starts_with('{') || colon == std::string::npos) {
      com::CLSID clsid;
      com::HRESULT hr = classes.CLSIDFromString(moduleString, clsid);
      if (com::Failed(hr)) throw LoadFailure{"Could not get CLSID from module string", hr};
      hr = classes.CreateInstance(com::FormatGuid(clsid), object);
      // A success without an object is treated as a failure too, and gets E_FAIL since hr has no
      // error to pass on.
      if (com::Failed(hr) || !object) throw LoadFailure{"Invalid module CLSID", com::Failed(hr) ? hr : com::E_FAIL};
      auto user = object.As<IQuorvaneUserModule>();
      if (!user) throw LoadFailure{"Module does not implement the IQuorvaneUserModule interface", com::E_NOINTERFACE};
      // A module of this kind tells its own name in Load. It is the key under which the other
      // methods find it.
      hr = user->Load(name);
      if (com::Failed(hr)) throw LoadFailure{"Module Load call failed", hr};
    } else if (colon != std::string::npos && moduleString.compare(0, colon, "QVML") == 0) {
      qvml = true;
      com::CLSID clsid;
      com::HRESULT hr = classes.CLSIDFromProgID(kQvmlProgId, clsid);
      if (com::Failed(hr)) throw LoadFailure{"Could not get CLSID from QVML Module string", hr};
      hr = classes.CreateInstance(com::FormatGuid(clsid), object);
      if (com::Failed(hr) || !object)
        throw LoadFailure{"Invalid QVML Module CLSID", com::Failed(hr) ? hr : com::E_FAIL};
      if (!object.As<IQuorvaneUserModule>())
        throw LoadFailure{"QVML Module does not implement the IQuorvaneUserModule interface", com::E_NOINTERFACE};
      name = moduleString.substr(colon + 1);
    } else {
      throw LoadFailure{"Unrecognized module name. Colons are reserved for special modules", com::E_INVALIDARG};
    }
    auto wrapper = com::MakeObject<Module>();
    if (com::HRESULT hr = wrapper->Create(moduleString, object.get(), name); com::Failed(hr))
      throw LoadFailure{"Failed to create Module", hr};
    list_.Append(com::ComPtr<com::IDispatch>(wrapper.get()));
    // The key is the count after the insert, so the first module gets 1 and the second 2.
    // Initialize relies on keys starting above 0. A name already taken keeps its first wrapper and
    // adds no order entry.
    if (nameMap_.emplace(name, wrapper.get()).second) orderMap_[nameMap_.size()] = wrapper.get();
    module = object.As<com::IDispatch>();
    // Before Initialize has finished, the module only waits in orderMap_ for that pass. Afterwards
    // it is initialized here, and the modules are told that the set has changed.
    if (initialized_) {
      com::HRESULT hr = wrapper->Init().hr;
      if (com::Failed(hr)) throw LoadFailure{qvml ? "Failed init QVML Module" : "Failed init new Module", hr};
      Broadcast("modules-initialized");
    }
    return com::S_OK;
  } catch (const LoadFailure& f) {
    return ReportError(f.message + ", CLSID: " + moduleString, f.hr);
  } catch (const com::ComError& e) {
    return ReportError("General LoadModule error, CLSID: " + moduleString, e.hr());
  }
}

// Loads one module and then rebuilds the toolbar; a failed load leaves the toolbar alone. LoadList
// calls LoadModule directly and so makes no rebuild.
com::WithStatus<com::ComPtr<com::IDispatch>> ModuleRegistry::Load(const std::string& moduleId) {
  com::ComPtr<com::IDispatch> module;
  com::HRESULT hr = LoadModule(moduleId, module);
  if (com::Failed(hr)) return {hr, module};
  return {UpdateToolbar(), module};
}

com::Status ModuleRegistry::LoadList(const std::string& moduleList) {
  std::size_t start = 0;
  for (;;) {
    // Each piece ends at its closing brace: "{A}{B}" gives "{A}" and then "{B}". Text after the
    // last brace is ignored, and an empty list succeeds without loading anything.
    std::size_t close = moduleList.find('}', start);
    if (close == std::string::npos) return com::S_OK;
    std::string piece = moduleList.substr(start, std::min<std::size_t>(close + 1 - start, 199));
    start = close + 1;
    com::ComPtr<com::IDispatch> module;
    com::HRESULT hr = LoadModule(piece, module);
    // The first failure ends the list; modules loaded before it stay loaded.
    if (com::Failed(hr)) return ReportError("Module failed to load", hr);
  }
}

com::Status ModuleRegistry::Navigate(const std::string& host, const std::string& path) {
  std::lock_guard guard(lock_);
  if (list_.Count() == 0)
    return ReportError("Navigate Failed: There are no modules available or they have not been loaded yet", com::E_FAIL);
  Module* m = Find(host);
  // S_FALSE says that no module has this name, which is not the same as a failed call.
  if (!m) return com::S_FALSE;
  com::ComPtr<IQuorvaneUserModule> user;
  com::HRESULT hr = m->ModulePtr(user);
  if (com::Failed(hr)) return hr;
  // Starts as true, so a module that leaves it alone gets S_OK through. One that sets it to false
  // turns the result into S_FALSE.
  bool saveTask = true;
  hr = user->Navigate(path, saveTask);
  if (com::Failed(hr)) return hr;
  return saveTask ? hr : com::S_FALSE;
}

com::Status ModuleRegistry::Execute(const std::string& host, const std::string& path, com::IDispatch* queryString) {
  std::lock_guard guard(lock_);
  if (list_.Count() == 0)
    return ReportError("Execute Failed: There are no modules available or they have not been loaded yet", com::E_FAIL);
  Module* m = Find(host);
  if (!m) return com::S_FALSE;
  com::ComPtr<IQuorvaneUserModule> user;
  com::HRESULT hr = m->ModulePtr(user);
  if (com::Failed(hr)) return hr;
  return user->Execute(path, queryString);
}

// Sends an event name to the modules as an Execute path without a query string. The first failure
// ends the round, so modules after it in nameMap_ order are not told.
com::HRESULT ModuleRegistry::Broadcast(const std::string& eventName) {
  std::lock_guard guard(lock_);
  com::HRESULT last = com::S_OK;
  // A copy, since a module may load or unload others while it handles the event.
  std::vector<com::ComPtr<Module>> modules;
  for (const auto& [name, wrapper] : nameMap_) modules.emplace_back(wrapper);
  for (const auto& wrapper : modules) {
    com::ComPtr<IQuorvaneUserModule> user;
    last = wrapper->ModulePtr(user);
    if (com::Failed(last)) return last;
    last = user->Execute(eventName, nullptr);
    if (com::Failed(last)) return last;
  }
  return last;
}

com::WithStatus<com::Variant> ModuleRegistry::IsModuleLoaded(const std::string& name) {
  // S_FALSE with false means that the question came too early, while S_OK with false means that
  // there is no such module.
  if (!initialized_) return {com::S_FALSE, false};
  std::lock_guard guard(lock_);
  return {com::S_OK, Find(name) != nullptr};
}

com::Status ModuleRegistry::Initialize() {
  std::lock_guard guard(lock_);
  if (initialized_) {
    ReportError("Modules have already been initialized", com::E_UNEXPECTED);
    return com::E_UNEXPECTED;
  }
  // Modules loaded while this pass runs (the add-in loader loads its add-ins from its own
  // Initialize) join the order map behind the current one and are initialised in the same pass.
  std::size_t done = 0;
  // The next entry is searched for anew by key and no iterator is kept, as Initialize may change
  // the map. With keys 1 and 2, if module 1 loads another one, that gets key 3 and its turn comes
  // after 2.
  for (auto it = orderMap_.upper_bound(done); it != orderMap_.end(); it = orderMap_.upper_bound(done)) {
    done = it->first;
    com::ComPtr<Module> wrapper(it->second);
    // A module whose own Initialize fails still gives S_OK here, so the pass goes on; what ends it
    // is a wrapper without a context.
    com::HRESULT hr = wrapper->Init().hr;
    if (com::Failed(hr)) return hr;
  }
  // Set only after the pass, so modules loaded during it are not initialized by LoadModule as
  // well, and before the broadcast, so handlers can already reach other modules through Item.
  initialized_ = true;
  TraceWrite(TRACE_MODULE, "Modules initialized");
  return Broadcast("modules-initialized");
}

com::HRESULT ModuleRegistry::TerminateModule(const std::string& name) {
  // Through Item: before Initialize only the provider can be reached, so only it is terminated.
  com::ComPtr<Module> wrapper;
  com::HRESULT hr = Item(name, wrapper);
  if (com::Failed(hr)) return hr;
  if (!wrapper) return com::E_UNEXPECTED;
  com::ComPtr<IQuorvaneUserModule> user;
  hr = wrapper->ModulePtr(user);
  if (com::Failed(hr)) return hr;
  TraceWrite(TRACE_MODULE, "Terminating module: %s", name.c_str());
  hr = user->Terminate();
  // A failing Terminate is reported but not returned, so Unload still takes the module out.
  if (com::Failed(hr)) ReportError(wrapper->ClassId() + " module failed during Terminate call", hr);
  TraceWrite(TRACE_MODULE, "Terminated module: %s", name.c_str());
  return com::S_OK;
}

com::Status ModuleRegistry::TerminateAll() {
  std::lock_guard guard(lock_);
  std::vector<std::string> names;
  // The names are copied first, because a module may change nameMap_ while it terminates.
  for (const auto& [name, wrapper] : nameMap_) names.push_back(wrapper->Name());
  com::HRESULT last = com::S_OK;
  // Goes through them all even after a failure; the result is that of the last one.
  for (const auto& name : names) last = TerminateModule(name);
  return last;
}

com::Status ModuleRegistry::Unload(const std::string& moduleId) {
  std::lock_guard guard(lock_);
  Module* m = Find(moduleId);
  if (!m) return com::S_FALSE;
  // Keeps the wrapper alive to the end of the call, since m is still compared and passed on after
  // the maps have let go of it.
  com::ComPtr<Module> keep(m);
  // Terminate runs while the module is still registered, as TerminateModule finds it by name. If
  // it cannot be reached, nothing is removed.
  com::HRESULT hr = TerminateModule(moduleId);
  if (com::Failed(hr)) return hr;
  nameMap_.erase(moduleId);
  // The order map is keyed by number, so the wrapper has to be found by its pointer.
  for (auto it = orderMap_.begin(); it != orderMap_.end(); ++it) {
    if (it->second == m) {
      orderMap_.erase(it);
      break;
    }
  }
  list_.RemoveItem(m);
  // Sent after the removal, so only the remaining modules hear of it. Its result is not used, and
  // the toolbar is rebuilt either way.
  Broadcast("modules-initialized");
  return UpdateToolbar();
}

}  // namespace quorvane
