// Services: the memberships module's services object (App.Modules.memberships): its workflow
// verbs, managers, dialog factory and membership details-page model,
// each made on first read and kept, so every caller shares one; and what its pages ask of the
// module beyond them (a level's expiry for a start date, today's date, donors' names).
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
  // The expiry of a membership at `LevelId` that starts on `StartDate`: Empty for a lifetime
  // level or a level that no longer exists.
  com::Variant GetExpireDate(const com::Variant& StartDate, const com::Variant& LevelId);
  com::Variant Today();
  // The display names of the donors `Ids` ("3,8"; parts that are no numbers are left out) in one
  // query, keyed by id text; a donor without a row is not in it.
  com::Variant DonorNames(const com::Variant& Ids);
  // Each program (hidden ones too) with its active and pending memberships, their dues, the dues
  // paid on them and what the gifts tied to them received: items with Name, Active, Pending,
  // Dues, DuesPaid and Received, in the programs' order; two grouped queries.
  com::Variant ProgramFigures();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Memberships.Services"; }

 private:
  com::Variant workflow_, memberships_, programs_, levels_, lists_, dialogs_, detailsPage_;
};

}  // namespace memberships
