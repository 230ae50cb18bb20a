// The donation services object, with its managers by class name, and the workflow verbs of the
// donation pages.
#include "donationsmodule/DonationServices.h"

#include "com/error.h"
#include "com/registry.h"
#include "ledger/Host.h"
#include "procedures/accessors.h"

namespace donations::module {

namespace {

// Both texts are literals, so the pointers ProgId returns need no freeing and stay valid.
struct ManagerName {
  const char* member;
  const char* progId;
};
// The rows must stand in the order of the Manager values, because ProgId and GetManager use the
// value as the index; two swapped rows would create the wrong class under a name. The array's size
// is fixed by kManagers, so a surplus row does not compile, but a forgotten one leaves null
// pointers.
constexpr ManagerName kManagerNames[DonationServices::kManagers] = {
    {"AttributeManage", "Donations.AttributeManage"},
    {"Accounting", "Donations.AccountingManage"},
    {"QBManage", "Donations.QBManage"},
    {"Donations", "Donations.DonationManage"},
    {"Dialogs", "Donations.Dialogs"},
};

}  // namespace

// The index is not checked, so the argument must be a real manager and not the count kManagers.
const char* DonationServices::ProgId(Manager which) { return kManagerNames[which].progId; }

// The application goes to the accessors of benivo::modQuorvane and not into this object, so code
// that has no reference to the services can reach it there. SetModuleContext does the same with
// the context.
void DonationServices::OnInitialize(const com::Variant& app) {
  benivo::modQuorvane::SetApplication(com::ComPtr<com::IDispatch>(app.Deref().RawDispatch()));
}

void DonationServices::SetModuleContext(const com::Variant& context) {
  benivo::modQuorvane::SetModuleContext(com::ComPtr<com::IDispatch>(context.Deref().RawDispatch()));
}

// A manager is created at its first request and kept, so later callers share one instance and
// whatever state it holds. The reference into managers_ is needed for that: with a copy, the new
// object would be lost on return and made again at each call.
com::Variant DonationServices::GetManager(Manager which) {
  auto& held = managers_[which];
  // The creation's own error reaches the caller: a manager that is not installed is 429.
  if (!held) held = com::CreateObject(kManagerNames[which].progId);
  return com::Variant(held.get());
}

// The table is built once and serves every instance, since it holds member functions and no
// object. The names are what late-bound callers ask for, so renaming one breaks them without a
// compile error.
const com::DispatchTable& DonationServices::Table() const {
  static const auto table = com::DispatchTable::Build<DonationServices>("_DonationServices")
                                .Method("OnInitialize", &DonationServices::OnInitialize)
                                .Method("SetModuleContext", &DonationServices::SetModuleContext)
                                .Get("AttributeManage", &DonationServices::Mgr<AttributeManage>)
                                .Get("Accounting", &DonationServices::Mgr<Accounting>)
                                .Get("QBManage", &DonationServices::Mgr<QBManage>)
                                .Get("Donations", &DonationServices::Mgr<Donations>)
                                .Get("Dialogs", &DonationServices::Mgr<Dialogs>)
                                .Done();
  return table;
}

// The action is set into the middle of the sentence, so it must be a verb phrase without a full
// stop: "add a donation" gives "you are not authorized to add a donation." The message box appears
// only on refusal; with the right granted the method is silent.
bool WorkflowDonation::IsEditAllowed(const std::string& action) {
  if (host::IsAllowed("donations/edit")) return true;
  host::MsgBox("Based on your current security settings, you are not authorized to " + action +
                   ".  Contact your Benivo database administrator",
               "Not Authorized");
  return false;
}

// The verbs do no more than the check; every one asks the edit right, the delete verb too.
void WorkflowDonation::AddDonation(const com::Variant&) { IsEditAllowed("add a donation"); }
void WorkflowDonation::EditDonation(const com::Variant&) { IsEditAllowed("edit a donation"); }
void WorkflowDonation::DeleteDonation(const com::Variant&) { IsEditAllowed("delete a donation"); }

const com::DispatchTable& WorkflowDonation::Table() const {
  static const auto table = com::DispatchTable::Build<WorkflowDonation>("_WorkflowDonation")
                                .Method("AddDonation", &WorkflowDonation::AddDonation)
                                .Method("EditDonation", &WorkflowDonation::EditDonation)
                                .Method("DeleteDonation", &WorkflowDonation::DeleteDonation)
                                .Done();
  return table;
}

// The verbs object is made at the first read and kept in donation_, so repeated reads give the
// same one. The cast hands the variant the dispatch interface, through which late-bound callers
// use it.
com::Variant Workflow::Donation() {
  if (!donation_) donation_ = com::MakeObject<WorkflowDonation>();
  return com::Variant(static_cast<com::IDispatch*>(donation_.get()));
}

const com::DispatchTable& Workflow::Table() const {
  static const auto table =
      com::DispatchTable::Build<Workflow>("_Workflow").Get("Donation", &Workflow::Donation).Done();
  return table;
}

}  // namespace donations::module
