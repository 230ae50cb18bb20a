// The memberships' workflow verbs (App.Modules.memberships.Workflow.Memberships): create, edit,
// view, add, activate and delete a membership, and its summary report. A verb checks that its
// action still fits the stored membership, holds the membership's lock where the action needs
// it, and then goes to a memberships page or runs a memberships dialog. An action that is no
// longer valid is told ("Request Is Not Valid") and the pages refreshed; a membership another
// user holds is told by the document and the verb stops there.
#pragma once

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace memberships {

class WorkflowMemberships : public com::Object {
 public:
  void CreateMembership(com::Variant& oMembership, const com::Variant& InDialog);
  void EditMembership(const com::Variant& MembershipId, com::Variant& MembershipSourceType);
  void ViewMembership(const com::Variant& MembershipId);
  void AddMembership(const com::Variant& DonorId, const com::Variant& FromMembershipId);
  // The membership activated and the donor's other active membership (if any) made inactive,
  // both saved in one transaction: either both statuses are stored or neither.
  void ActivateMembership(const com::Variant& MembershipId);
  void DeleteMembership(const com::Variant& MembershipId);
  void ShowSummaryReport(const com::Variant& MembershipId);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "WorkflowMemberships"; }
};

class Workflow : public com::Object {
 public:
  com::Variant Memberships();
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Workflow"; }

 private:
  com::ComPtr<WorkflowMemberships> memberships_;
};

}  // namespace memberships
