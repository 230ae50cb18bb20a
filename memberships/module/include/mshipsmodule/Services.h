// Services: the memberships module's services object (App.Modules.memberships): its workflow
// verbs, managers, dialog factory and membership details-page model,
// each made on first read and kept, so every caller shares one.
#pragma once

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace memberships {

class Services : public com::Object {
 public:
  com::Variant Workflow();
  com::Variant MembershipsManage();
  com::Variant ProgramManage();
  com::Variant LevelManage();
  com::Variant ListManage();
  com::Variant Dialogs();
  com::Variant MembershipDetailsPage();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Memberships.Services"; }

 private:
  com::Variant workflow_, memberships_, programs_, levels_, lists_, dialogs_, detailsPage_;
};

}  // namespace memberships
