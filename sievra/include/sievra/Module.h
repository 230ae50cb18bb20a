// The smart list module (Sievra.Module): its name "sievra", its toolbar button, the routes of
// its pages, its answers to host events (sign-out, security zones, the favourite-lists
// widget) and its services object. RegisterSievraClasses registers the module's creatable
// classes; the module library's one entry calls it.
#pragma once

#include <string>

#include "quorvane/interfaces.h"
#include "com/dispatch.h"

namespace com {
class ClassRegistry;
}

namespace sievra {

class Services;

class Module : public com::Object, public quorvane::IQuorvaneUserModule {
 public:
  QUORVANE_UNKNOWN_FROM_OBJECT
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Sievra.Module"; }

  com::HRESULT Load(std::string& hostname) override;
  com::HRESULT Initialize(com::IDispatch* application, com::IDispatch* context) override;
  com::HRESULT Terminate() override { return com::S_OK; }
  com::HRESULT Navigate(const std::string& url, bool& saveTask) override;
  com::HRESULT Services(com::ComPtr<com::IDispatch>& services) override;
  com::HRESULT Execute(const std::string& url, com::IDispatch* queryString) override;

  com::ComPtr<sievra::Services> Svc();
  void SetSvc(com::IDispatch* services);

 protected:
  com::HRESULT QueryExtra(const com::IID& iid, void** out) override;

 private:
  void HandleWidgetEvent();
  void AddSecurityZones();

  std::string name_;
  com::ComPtr<sievra::Services> svc_;
  com::Variant button_;
};

// The 38 named batch-update pages, in their order.
extern const char* const kBatchUpdatePages[38];

void RegisterSievraClasses(com::ClassRegistry& registry);

}  // namespace sievra
