// The module wrapper. A module whose Initialize fails is reported and stays uninitialized;
// the program goes on.
#include "model/Module.h"

#include "state/ErrorReport.h"
#include "state/HostState.h"
#include "base/TraceLogger.h"
#include "com/error.h"

namespace quorvane {

// Wraps one user module together with the context it works in. Create stores both, Init hands the
// context to the module's Initialize, and ModulePtr gives the module out for calls after resetting
// that context. The members for automation translate arguments and results around the same
// methods.
const com::DispatchTable& Module::Table() const {
  static const auto table = com::DispatchTable::Build<Module>("QuorvaneModule")
      .Get("Name", &Module::Name)
      .Get("ClassId", &Module::ClassId)
      .Method("Create", &Module::CreateMember)
      .Get("ModulePtr", &Module::ModulePtrMember)
      .Get("Services", &Module::ServicesMember)
      .Method("Init", &Module::Init)
      .Done();
  return table;
}

com::HRESULT Module::Create(const std::string& classId, com::IUnknown* module, const std::string& name) {
  TraceWrite(TRACE_MODULE, "Creating module: %s", name.c_str());
  classId_ = classId;
  name_ = name;
  if (!module) return com::E_POINTER;
  module_ = com::ComPtr<com::IUnknown>(module).As<IQuorvaneUserModule>();
  if (!module_) return com::E_NOINTERFACE;
  // Made last, once module_ is known to have the right interface. Init takes a context as the sign
  // that Create went through.
  context_ = Host().calls.makeModuleContext(name);
  TraceWrite(TRACE_MODULE, "Created module: %s", name.c_str());
  return com::S_OK;
}

// A reset that fails hands out nothing, so a caller does not run the module with a context left
// from an earlier call.
com::HRESULT Module::ModulePtr(com::ComPtr<IQuorvaneUserModule>& out) {
  if (context_) {
    com::HRESULT hr = Host().calls.resetModuleContext(context_.get());
    if (com::Failed(hr)) return hr;
  }
  if (!module_) return com::E_UNEXPECTED;
  out = module_;
  return com::S_OK;
}

com::Status Module::CreateMember(const std::string& classId, const com::Variant& modPtr, const std::string& name) {
  // A value that is not an object becomes a null pointer, which Create answers with E_POINTER.
  return Create(classId, modPtr.IsObject() ? modPtr.RawUnknown() : nullptr, name);
}

com::WithStatus<com::ComPtr<IQuorvaneUserModule>> Module::ModulePtrMember() {
  com::ComPtr<IQuorvaneUserModule> out;
  com::HRESULT hr = ModulePtr(out);
  return {hr, out};
}

com::ComPtr<com::IDispatch> Module::ServicesMember() {
  com::ComPtr<com::IDispatch> services;
  // Three cases end in the same exception: no module, a failing call, and a success that gave no
  // object.
  if (!module_ || com::Failed(module_->Services(services)) || !services) {
    throw com::ComError(com::DISP_E_EXCEPTION, std::string(ErrorSource()),
                        "This services for this module are not available.");
  }
  return services;
}

com::Status Module::Init() {
  TraceWrite(TRACE_MODULE, "Initializing module: %s", name_.c_str());
  if (!context_) return com::E_UNEXPECTED;
  // S_FALSE still counts as success, so asking twice does no harm and Initialize is not run again.
  if (initialized_) return com::S_FALSE;
  com::HRESULT hr = module_->Initialize(Host().application.get(), context_.get());
  if (com::Failed(hr)) {
    std::string text = "The module '" + name_ + "' failed to initialize. The program will try to continue.";
    ShowConfigurationError(text);
    // S_OK lets the registry go on to its next module. initialized_ stays false, so a later Init
    // would try again.
    return com::S_OK;
  }
  initialized_ = true;
  TraceWrite(TRACE_MODULE, "Initialized module: %s", name_.c_str());
  return hr;
}

}  // namespace quorvane
