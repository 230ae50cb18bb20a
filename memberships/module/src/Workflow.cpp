// The memberships' workflow verbs (see mshipsmodule/Workflow.h).
#include "mshipsmodule/Workflow.h"

#include "com/late.h"
#include "kit/DataAccess.h"
#include "kit/ManagerAccess.h"
#include "memberships/Membership.h"
#include "memberships/MembershipsManage.h"
#include "modkit/HostLink.h"
#include "mshipsmodule/Dialogs.h"
#include "mshipsmodule/MshipsModule.h"
#include "net/url.h"

namespace memberships {

using com::Variant;

namespace {

Variant Module() { return com::Get(modkit::Modules(), "memberships"); }
Variant Manage() { return com::Get(Module(), "MembershipsManage"); }
Variant NewDialog(const Variant& factory, const char* key) {
  Variant k(key);
  return com::Call(factory, "NewDialog", com::Ref(k));
}
Variant Dialog(const char* key) { return NewDialog(com::Get(Module(), "Dialogs"), key); }

bool Given(const Variant& v) {
  const Variant& d = v.Deref();
  return !d.IsMissing() && !d.IsEmpty() && !d.IsNull();
}
std::int32_t IdOf(const Variant& v) { return Given(v) ? v.Deref().ToInt32() : 0; }

// The membership's lock for a verb that writes or deletes under it: another user's lock is told
// by the document first, and when its report returns rather than stopping the verb ends there all
// the same (1000), since going on would write over the other user's work.
Variant HeldLock(std::int32_t id) {
  return events::kit::HeldLock("membership", id, "WorkflowMemberships", "The membership is locked by another user.");
}

bool StillValid(std::int32_t id, std::int32_t action, bool quietWhenBlank) {
  return events::kit::RequestStillValid(Manage(), "IsValidMembershipAction", id, action, quietWhenBlank);
}

}  // namespace

void WorkflowMemberships::CreateMembership(Variant& oMembership, const Variant& InDialog) {
  std::string suffix;
  if (oMembership.Deref().IsObject() && !oMembership.Deref().IsNothing()) {
    com::PutRef(com::Get(modkit::App(), "Session"), "Value", "membership", oMembership.Deref());
    suffix = "&persist=membership";
  }
  const std::string url = "quorvane://memberships/membership-fulledit?action=new" + suffix;
  if (Given(InDialog) && InDialog.Deref().ToBool())
    com::Call(com::Get(modkit::Shell(), "Dialog"), "Close", url);
  else
    com::Call(modkit::Shell(), "Navigate", url);
}

void WorkflowMemberships::EditMembership(const Variant& MembershipId, Variant& MembershipSourceType) {
  const std::string suffix =
      Given(MembershipSourceType) ? "&actiontype=" + net::PercentEncode(MembershipSourceType.Deref().ToDisplayString()) : "";
  const std::int32_t id = IdOf(MembershipId);
  {
    // The lock covers the check; the verb only opens a page, so it does not look at it: another
    // user working on the membership is told by the document, whose report stops the verb there.
    const Variant lock = events::kit::GetLock("membership", id);
    if (!StillValid(id, actionEdit, true)) return;
  }
  com::Call(modkit::Shell(), "Navigate",
            "quorvane://memberships/membership-fulledit?id=" + std::to_string(id) + "&action=edit" + suffix);
}

void WorkflowMemberships::ViewMembership(const Variant& MembershipId) {
  const std::int32_t id = IdOf(MembershipId);
  if (!StillValid(id, actionView, false)) return;
  com::Call(modkit::Shell(), "Navigate", "quorvane://memberships/membership-details?id=" + std::to_string(id), true);
}

void WorkflowMemberships::AddMembership(const Variant& DonorId, const Variant& FromMembershipId) {
  std::int32_t donor = IdOf(DonorId);
  if (donor == 0) {
    const Variant finder = com::Call(com::Get(com::Get(modkit::Modules(), "donor"), "Dialogs"), "NewDialog", "getdonor");
    com::Put(finder, "Title", "Find a Donor for the Membership");
    com::Put(finder, "Heading", "Find a Donor for the Membership");
    for (const char* f : {"AllowNew", "AllowAdvanced", "ShowAll"}) com::Put(finder, f, true);
    com::Put(finder, "SearchString", "");
    if (!modkit::IsTrue(com::Call(finder, "Create"))) return;
    donor = com::Get(finder, "DonorId").ToInt32();
  }
  // The verb's own factory, not the services object's.
  auto factory = com::MakeObject<Dialogs>();
  const Variant dialog = NewDialog(Variant(factory.get()), "addmembership");
  com::Put(dialog, "Title", "Add a Membership");
  com::Put(dialog, "Heading", "Name this Membership");
  com::Put(dialog, "Description", "Please name your membership and select a level and add benefits.");
  const Variant membership = com::Call(Manage(), "GetNewMembership", donor);
  com::PutRef(dialog, "MembershipInfo", membership);
  if (const std::int32_t from = IdOf(FromMembershipId); from > 0) {
    com::Put(membership, "MembershipType", 2);
    com::Put(membership, "FromMembershipId", from);
  }
  if (modkit::IsTrue(com::Call(dialog, "Create"))) events::kit::RefreshPages();
}

void WorkflowMemberships::ActivateMembership(const Variant& MembershipId) {
  const std::int32_t id = IdOf(MembershipId);
  const Variant manage = Manage();
  const Variant activating = com::Call(manage, "GetMembership", id);
  const Variant all = com::Call(manage, "GetMemberships", com::Get(activating, "FKDonorId").ToInt32());
  // The donor's active membership that the activated one replaces: never the activated one
  // itself, which would otherwise be saved active and then inactive at once.
  Variant deactivating = Variant::Nothing();
  const std::int32_t n = com::Get(all, "Count").ToInt32();
  for (std::int32_t i = 1; i <= n; ++i) {
    const Variant m = com::Call(all, "Item", i);
    if (com::Get(m, "StatusType").ToInt32() == 1 && com::Get(m, "Id").ToInt32() != id) {
      deactivating = m;
      break;
    }
  }
  const Variant dialog = Dialog("activatemembership");
  com::PutRef(dialog, "ActivatingMembership", activating);
  const Variant lock = HeldLock(id);
  Variant otherLock;
  if (!deactivating.IsNothing()) {
    otherLock = HeldLock(com::Get(deactivating, "Id").ToInt32());
    com::PutRef(dialog, "DeactivatingMembership", deactivating);
  }
  if (!modkit::IsTrue(com::Call(dialog, "Create"))) return;
  events::kit::RefreshPages();
  auto saver = com::MakeObject<MembershipsManage>();
  // Both statuses or neither: a refused second save takes the first back. The pages are
  // refreshed after the saves either way.
  [&] {
    events::kit::access::Unit unit;
    com::Put(activating, "FKMembershipStatus", com::Get(dialog, "ActiveStatusId"));
    if (!saver->UpdateMembership(activating, Variant(true), Variant(false))) return;
    if (!deactivating.IsNothing()) {
      com::Put(deactivating, "FKMembershipStatus", com::Get(dialog, "InactiveStatusId"));
      // A page that wrote no date gives no date (never the membership's earlier one): the save's
      // check then asks for one.
      const Variant date = com::Get(dialog, "InactiveDate");
      com::Put(deactivating, "InactiveDate", modkit::Text(date).empty() ? Variant(com::Date{0}) : date);
      if (!saver->UpdateMembership(deactivating, Variant(true), Variant(false))) return;
    }
    unit.Commit();
  }();
  events::kit::RefreshPages();
}

void WorkflowMemberships::DeleteMembership(const Variant& MembershipId) {
  const std::int32_t id = IdOf(MembershipId);
  const Variant lock = HeldLock(id);  // held while the delete dialog is open
  if (!StillValid(id, actionDelete, true)) return;
  const Variant dialog = Dialog("deletemembership");
  com::Put(dialog, "MembershipId", id);
  if (modkit::IsTrue(com::Call(dialog, "Create"))) events::kit::RefreshPages();
}

void WorkflowMemberships::ShowSummaryReport(const Variant& MembershipId) {
  Variant id = Given(MembershipId) ? MembershipId.Deref() : Variant(std::int32_t{0});
  if (IdOf(id) == 0) {
    const Variant finder = Dialog("findmembership");
    com::Put(finder, "Title", "Show Membership Summary");
    if (!modkit::IsTrue(com::Call(finder, "Create"))) return;
    id = com::Get(finder, "MembershipId");
  }
  com::Put(com::Get(modkit::App(), "Session"), "Value", "membership-summary-single", "true");
  Variant reportKey("membership-summary"), path(ModuleDataFolder()),
      source(id), type("none");
  const Variant url = com::Call(com::Get(modkit::Sdk(), "Reports"), "GetReportTaskString", com::Ref(reportKey), com::Ref(path),
                                com::Ref(source), com::Ref(type));
  com::Call(modkit::Shell(), "Navigate", url);
}

const com::DispatchTable& WorkflowMemberships::Table() const {
  using W = WorkflowMemberships;
  static const auto t = com::DispatchTable::Build<W>("WorkflowMemberships")
                            .Method("CreateMembership", &W::CreateMembership)
                            .Method("EditMembership", &W::EditMembership)
                            .Method("ViewMembership", &W::ViewMembership)
                            .Method("AddMembership", &W::AddMembership)
                            .Method("ActivateMembership", &W::ActivateMembership)
                            .Method("DeleteMembership", &W::DeleteMembership)
                            .Method("ShowSummaryReport", &W::ShowSummaryReport)
                            .Done();
  return t;
}

Variant Workflow::Memberships() {
  if (!memberships_) memberships_ = com::MakeObject<WorkflowMemberships>();
  return Variant(memberships_.get());
}

const com::DispatchTable& Workflow::Table() const {
  static const auto t = com::DispatchTable::Build<Workflow>("Workflow").Get("Memberships", &Workflow::Memberships).Done();
  return t;
}

}  // namespace memberships
