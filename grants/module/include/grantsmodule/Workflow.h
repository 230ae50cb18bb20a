// The grants' workflow verbs (App.Modules.grants.Workflow.Grants): create, edit, view, add and
// delete a grant, and the four single-grant reports. A verb checks that its action is still valid
// for the grant, holds the grant's lock where the action needs it, and then goes to a grants page,
// runs a grant dialog or opens a report. An action that is no longer valid is told ("Request Is
// Not Valid") and the pages refreshed; a grant another user holds is told by the document and the
// verb goes on (the save and the delete take the lock again).
#pragma once

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace grants::module {

class WorkflowGrants : public com::Object {
 public:
  void CreateGrant(com::Variant& oGrant, const com::Variant& InDialog);
  void EditGrant(const com::Variant& GrantId, com::Variant& GrantSourceType);
  void ViewGrant(const com::Variant& GrantId);
  void AddGrant(const com::Variant& DonorId);
  void DeleteGrant(const com::Variant& GrantId);
  void ShowSummaryReport(const com::Variant& GrantId);
  void ShowGrantTasksReport(const com::Variant& GrantId);
  void ShowGrantNotesReport(const com::Variant& GrantId);
  void ShowGrantDonationHistoryReport(const com::Variant& GrantId);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "WorkflowGrants"; }

 private:
  void ShowReport(const com::Variant& GrantId, const char* title, const char* key, bool single);
};

class Workflow : public com::Object {
 public:
  com::Variant Grants();
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Workflow"; }

 private:
  com::ComPtr<WorkflowGrants> grants_;
};

}  // namespace grants::module
