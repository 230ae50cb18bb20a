// The memberships module's entry ("MshipsModule.Module", module name "memberships"): its
// toolbar button, its route table, and the host events it answers (the start page's three
// widgets, the security zones, the memberships section of a donor's page). Everything else is the services object's
// (App.Modules.memberships).
#pragma once

#include <string>

#include "modkit/UserModule.h"
#include "mshipsmodule/Services.h"

namespace com {
class ClassRegistry;
}

namespace memberships {

class Module : public modkit::UserModuleWith<Services> {
 public:
  Module();
  bool RunNavigate(const std::string& url) override;

 protected:
  void OnInitialize() override;
  void OnEvent(const std::string& key) override;
};

// The route's pages: title bar, panel, navigation bar ("" for none) and whether the task is kept.
struct MshipsRoute {
  const char* path;
  const char* titlebar;
  const char* panel;
  const char* navbar;
  bool saveTask;
};
std::span<const MshipsRoute> MshipsRoutes();

// The memberships section of a donor's page: the member-since and renewal dates, the active
// count and each membership with its state and a link to its page (values escaped).
void AddDonorMembershipsSection();
// On "security-zones-load": the zone "memberships" and the module's settings operations.
void LoadSecurityZones();

void RegisterMshipsClasses(com::ClassRegistry& registry);

}  // namespace memberships
