// The reports module's entry ("BenivoReports.Module", module name "reports"): the "Reports"
// toolbar button, the routes of the overview, category, show and export pages, and the start
// page's "Favorite Reports" widget. Everything else is the services object's (App.Modules.Reports).
#pragma once

#include <string>

#include "modkit/UserModule.h"
#include "reports/Services.h"

namespace com {
class ClassRegistry;
}

namespace reports {

class Module : public modkit::UserModuleWith<reports::Services> {
 public:
  Module();

  bool RunNavigate(const std::string& url) override;
  // The module's own interface has no members: pages and modules reach its services.
  const com::DispatchTable& Table() const override;

 protected:
  void OnInitialize() override;
  void OnEvent(const std::string& key) override;
};

void RegisterReportsClasses(com::ClassRegistry& registry);

}  // namespace reports
