// QuorvaneModules, the module registry: creates user modules from module strings (a CLSID,
// a ProgID, or "QVML:<name>"), names them, initializes them in load order, routes navigation
// and commands to them by name, broadcasts events to them in name order, and terminates
// them at shutdown. A module's services object is reachable as a member named after the
// module (App.Modules.<name>), with a dispatch id above 100.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/HostItems.h"
#include "model/Module.h"
#include "com/dispatch.h"
#include "com/strings.h"

namespace quorvane {

class ModuleRegistry : public com::Object {
 public:
  static constexpr com::DISPID kFirstModuleDispId = 101;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Quorvane.Modules"; }

  // Automation members.
  std::int32_t Count() const;
  com::Status Add(com::IDispatch* item);
  com::Status Remove(std::int32_t index);
  com::ComPtr<com::IDispatch> ItemMember(const std::string& name);
  com::ComPtr<com::IEnumVARIANT> NewEnum() const;
  com::Status LoadList(const std::string& moduleList);
  com::WithStatus<com::ComPtr<com::IDispatch>> Load(const std::string& moduleId);
  com::Status Navigate(const std::string& host, const std::string& path);
  com::WithStatus<com::Variant> IsModuleLoaded(const std::string& name);
  com::Status Execute(const std::string& host, const std::string& path, com::IDispatch* queryString);
  com::Status Initialize();
  com::Status TerminateAll();
  com::Status Unload(const std::string& moduleId);

  // Host-internal.
  com::HRESULT LoadModule(const std::string& moduleString, com::ComPtr<com::IDispatch>& module);
  com::HRESULT Broadcast(const std::string& eventName);
  // The wrapper of a name, with Item's rule that only "provider" is reachable before
  // Initialize (DISP_E_EXCEPTION with error information); E_INVALIDARG when unknown.
  com::HRESULT Item(std::string_view name, com::ComPtr<Module>& out);
  bool IsInitialized() const { return initialized_; }

 protected:
  com::HRESULT ResolveName(std::string_view name, com::DISPID& id) override;
  com::HRESULT InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args,
                             com::Variant* result, com::ExcepInfo* excep) override;

 private:
  Module* Find(std::string_view name) const;
  // Looked up through Item, so before Initialize only "provider" is found.
  com::HRESULT TerminateModule(const std::string& name);

  mutable std::recursive_mutex lock_;
  HostItems list_;
  std::map<std::string, Module*, com::NoCaseLess> nameMap_;
  std::map<std::size_t, Module*> orderMap_;
  bool initialized_ = false;
  // Late-bound module names keep their dispatch id for the registry's life.
  std::map<std::string, com::DISPID, com::NoCaseLess> dynamicIds_;
  std::vector<std::string> dynamicNames_;
};

}  // namespace quorvane
