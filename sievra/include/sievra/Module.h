// The smart list module (Sievra.Module): its name "sievra", its toolbar button, the routes of
// its pages, its answers to host events (sign-out, security zones, the favourite-lists
// widget) and its services object. RegisterSievraClasses registers the module's creatable
// classes; the module library's one entry calls it.
#pragma once

#include <string>

#include "modkit/UserModule.h"

namespace com {
class ClassRegistry;
}

namespace sievra {

class Services;

class Module : public modkit::UserModule {
 public:
  Module();
  const com::DispatchTable& Table() const override;

  com::HRESULT Services(com::ComPtr<com::IDispatch>& services) override;
  bool RunNavigate(const std::string& url) override;
  // Only "/qvml-event" is answered; any other command, the theme change among them, does nothing.
  void RunExecute(const std::string& url, com::IDispatch* queryString) override;

  com::ComPtr<sievra::Services> Svc();
  void SetSvc(com::IDispatch* services);

 protected:
  void OnInitialize() override;
  void OnEvent(const std::string& key) override;

 private:
  void HandleWidgetEvent(const std::string& key);
  void AddSecurityZones();

  com::ComPtr<sievra::Services> svc_;
  com::ComPtr<com::IDispatch> button_;
};

// The 38 named batch-update pages, in their order.
extern const char* const kBatchUpdatePages[38];

void RegisterSievraClasses(com::ClassRegistry& registry);

}  // namespace sievra
