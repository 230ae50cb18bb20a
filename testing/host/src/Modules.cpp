// The module registry of the host double: module names resolve to dynamic members.
#include "host/Modules.h"

#include "com/error.h"

namespace hostdouble {

// Turns registered names into members of the registry: ResolveName maps a name to an id by its
// position, and InvokeDynamic maps the id back to the object. Registering a known name again, in
// whatever case, replaces the object in place, so ids already handed out still fit. Load only
// records the request and does not affect IsModuleLoaded.
void Modules::Register(const std::string& name, com::ComPtr<com::IDispatch> services) {
  for (auto& [n, s] : modules_)
    if (com::EqualsNoCase(n, name)) { s = std::move(services); return; }
  modules_.emplace_back(name, std::move(services));
}

bool Modules::IsModuleLoaded(const std::string& moduleId) const {
  for (const auto& m : modules_)
    if (com::EqualsNoCase(m.first, moduleId)) return true;
  return false;
}

void Modules::Load(const std::string& moduleId) {
  // Recorded before the refusal check, so a load that fails is listed too.
  loaded.push_back(moduleId);
  if (!refused.empty() && com::EqualsNoCase(moduleId, refused))
    com::Raise(429, "QuorvaneModules", "Could not get CLSID from module string, CLSID: " + moduleId);
}

com::HRESULT Modules::ResolveName(std::string_view name, com::DISPID& id) {
  for (std::size_t i = 0; i < modules_.size(); ++i)
    if (com::EqualsNoCase(modules_[i].first, name)) {
      // The second registered module has index 1 and so gets id 1001.
      id = kFirstModuleId + static_cast<com::DISPID>(i);
      return com::S_OK;
    }
  return com::DISP_E_UNKNOWNNAME;
}

com::HRESULT Modules::InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args,
                                    com::Variant* result, com::ExcepInfo*) {
  auto index = static_cast<std::size_t>(id - kFirstModuleId);
  // With two modules, id 1001 gives index 1 and is served, while 1002 gives index 2 and is
  // rejected.
  if (id < kFirstModuleId || index >= modules_.size()) return com::DISP_E_MEMBERNOTFOUND;
  // Flags are a bit mask, so a combined call-or-read request passes as long as it has no
  // arguments.
  if (!(flags & com::DISPATCH_PROPERTYGET) || !args.empty()) return com::DISP_E_MEMBERNOTFOUND;
  if (result) *result = com::Variant(modules_[index].second.get());
  return com::S_OK;
}

const com::DispatchTable& Modules::Table() const {
  static const auto table = com::DispatchTable::Build<Modules>("QuorvaneModules")
                                .Method("IsModuleLoaded", &Modules::IsModuleLoaded)
                                .Method("Load", &Modules::Load)
                                .Done();
  return table;
}

}  // namespace hostdouble
