// The actions module's entry ("Actions.Module", module name "actions"): its routes (the
// overview, calendar, tasks and history pages, and the edit dialog of one action), its
// windows ("Current Action", "Notifications"), the start page's widget events and the reminder
// check of the host's timer. Everything else is the services object's (App.Modules.Actions).
#pragma once

#include <string>

#include "actions/Service.h"
#include "modkit/UserModule.h"

namespace actions {

class Module : public modkit::UserModuleWith<Service> {
 public:
  Module();

  bool RunNavigate(const std::string& url) override;

 protected:
  void OnReferencesStored() override;
  void OnInitialize() override;
  void OnCommand(const std::string& url, com::IDispatch* queryString) override;
  void OnEvent(const std::string& key) override;
};

void RegisterActionsClasses(com::ClassRegistry& registry);

}  // namespace actions
