// The module registry of the host double: services objects registered by module name answer
// as members of the registry (App.Modules.<name>), and Load records the ProgIDs asked for.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/strings.h"

namespace hostdouble {

class Modules : public com::Object {
 public:
  void Register(const std::string& name, com::ComPtr<com::IDispatch> services);

  std::vector<std::string> loaded;  // ProgIDs passed to Load, in order
  std::string refused;              // a ProgID Load fails on, as the host does for a class it lacks

  bool IsModuleLoaded(const std::string& moduleId) const;
  void Load(const std::string& moduleId);
  const com::DispatchTable& Table() const override;

 protected:
  com::HRESULT ResolveName(std::string_view name, com::DISPID& id) override;
  com::HRESULT InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args,
                             com::Variant* result, com::ExcepInfo* excep) override;

 private:
  static constexpr com::DISPID kFirstModuleId = 1000;
  std::vector<std::pair<std::string, com::ComPtr<com::IDispatch>>> modules_;
};

}  // namespace hostdouble
