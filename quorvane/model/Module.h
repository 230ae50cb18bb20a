// QuorvaneModule: the registry's wrapper of one user module, owning the module's interface
// and its context, and initializing the module once.
#pragma once

#include <string>

#include "com/dispatch.h"
#include "quorvane/interfaces.h"

namespace quorvane {

class Module : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Quorvane.Module"; }

  com::HRESULT Create(const std::string& classId, com::IUnknown* module, const std::string& name);
  // Resets the context, then hands out the module.
  com::HRESULT ModulePtr(com::ComPtr<IQuorvaneUserModule>& out);
  // Automation forms of Create and ModulePtr; the module travels as a plain object.
  com::Status CreateMember(const std::string& classId, const com::Variant& modPtr, const std::string& name);
  com::WithStatus<com::ComPtr<IQuorvaneUserModule>> ModulePtrMember();
  com::ComPtr<com::IDispatch> ServicesMember();
  com::Status Init();

  std::string Name() const { return name_; }
  std::string ClassId() const { return classId_; }
  bool initialized() const noexcept { return initialized_; }
  IQuorvaneUserModule* module() const noexcept { return module_.get(); }

 private:
  std::string classId_, name_;
  com::ComPtr<IQuorvaneUserModule> module_;
  com::ComPtr<com::IDispatch> context_;  // windows/ModuleContext, made through Host().calls
  bool initialized_ = false;
};

}  // namespace quorvane
