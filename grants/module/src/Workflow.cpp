// The grants' workflow verbs (see grantsmodule/Workflow.h).
#include "grantsmodule/Workflow.h"

#include "com/late.h"
#include "com/strings.h"
#include "grantsdata/Grant.h"
#include "grantsmodule/Services.h"
#include "kit/DataAccess.h"
#include "modkit/HostLink.h"
#include "net/url.h"
#include "procedures/text.h"

namespace grants::module {

using com::Variant;

namespace {

// Carries out the grant verbs by sending the shell to a page or by running dialogs. Edit, view and
// delete turn their argument into an id and have the grants manager check it before going on.
// Adding a grant and the reports open a finder when no id is given, and stop if it is not
// confirmed. What a page address does not carry goes through the session, which is therefore set
// before navigating.
Variant Grants() { return com::Get(modkit::Modules(), "grants"); }
Variant Manage() { return com::Get(Grants(), "GrantsManage"); }

// An omitted, empty or null argument counts as not given, also when it arrives by reference. A
// zero does count as given.
bool Given(const Variant& v) {
  const Variant& d = v.Deref();
  return !d.IsMissing() && !d.IsEmpty() && !d.IsNull();
}
// Zero stands for "no record", so a blank argument and an explicit 0 take the same path: AddGrant
// and ShowReport open their finder for both.
std::int32_t IdOf(const Variant& v) { return Given(v) ? v.Deref().ToInt32() : 0; }

// The manager's check is passed by name, with the action to test. Edit and delete ask for quiet on
// a blank id, view does not.
bool StillValid(std::int32_t id, std::int32_t action, bool quietWhenBlank) {
  return kit::RequestStillValid(Manage(), "IsValidGrantAction", id, action, quietWhenBlank);
}

}  // namespace

void WorkflowGrants::CreateGrant(Variant& oGrant, const Variant& InDialog) {
  std::string suffix;
  // An address holds only text, so a grant object is left in the session and "&persist=grant" is
  // added to the address. Without an object the address ends at "action=new" and the session is
  // left alone.
  if (oGrant.Deref().IsObject() && !oGrant.Deref().IsNothing()) {
    com::PutRef(com::Get(modkit::App(), "Session"), "Value", "grant", oGrant.Deref());
    suffix = "&persist=grant";
  }
  const std::string url = "quorvane://grants/grant-fulledit?action=new" + suffix;
  // From within a dialog the address is handed to the dialog's Close instead of being navigated to
  // here.
  if (Given(InDialog) && InDialog.Deref().ToBool())
    com::Call(com::Get(modkit::Shell(), "Dialog"), "Close", url);
  else
    com::Call(modkit::Shell(), "Navigate", url);
}

void WorkflowGrants::EditGrant(const Variant& GrantId, Variant& GrantSourceType) {
  // Encoding keeps the value from splitting the query: "A&B" becomes "&actiontype=A%26B". Without
  // a source type nothing is added.
  const std::string suffix = Given(GrantSourceType) ? "&actiontype=" + net::PercentEncode(GrantSourceType.Deref().ToDisplayString()) : "";
  const std::int32_t id = IdOf(GrantId);
  {
    // The lock covers the check only: a grant another user holds is told by the document, and
    // the edit page still opens (the save takes the lock again).
    const Variant lock = kit::GetLock("grant", id);
    if (!StillValid(id, Edit, true)) return;
  }
  com::Call(modkit::Shell(), "Navigate", "quorvane://grants/grant-fulledit?id=" + std::to_string(id) + "&action=edit" + suffix);
}

void WorkflowGrants::ViewGrant(const Variant& GrantId) {
  const std::int32_t id = IdOf(GrantId);
  // Viewing takes no lock, unlike edit and delete. A blank id goes into the check as 0.
  if (!StillValid(id, view, false)) return;
  com::Call(modkit::Shell(), "Navigate", "quorvane://grants/grant-details?id=" + std::to_string(id), true);
}

void WorkflowGrants::AddGrant(const Variant& DonorId) {
  std::int32_t donor = IdOf(DonorId);
  if (donor == 0) {
    const Variant finder = com::Call(com::Get(com::Get(modkit::Modules(), "donor"), "Dialogs"), "NewDialog", "getdonor");
    com::Put(finder, "Title", "Find a Donor for the Grant");
    com::Put(finder, "Heading", "Find a Donor for the Grant");
    for (const char* f : {"AllowNew", "AllowAdvanced", "ShowAll"}) com::Put(finder, f, true);
    com::Put(finder, "SearchString", "");
    // Cancelling the finder ends the verb before a new grant is asked for; DonorId is read only
    // after a confirmed search.
    if (!modkit::IsTrue(com::Call(finder, "Create"))) return;
    donor = com::Get(finder, "DonorId").ToInt32();
  }
  // The add dialog comes from a dialog factory of the verb's own.
  Variant key("addgrant");
  const Variant dialog = com::Call(Variant(com::MakeObject<Dialogs>().get()), "NewDialog", com::Ref(key));
  com::Put(dialog, "Title", "Add a Grant");
  com::Put(dialog, "Heading", "Name this Grant");
  com::Put(dialog, "Description", "Please name your grant and optionally provide a description.");
  // The new grant is made for the chosen donor and must be on the dialog before Create runs. Pages
  // are refreshed only when Create reports true.
  com::PutRef(dialog, "GrantInfo", com::Call(Manage(), "GetNewGrant", donor));
  if (modkit::IsTrue(com::Call(dialog, "Create"))) kit::RefreshPages();
}

void WorkflowGrants::DeleteGrant(const Variant& GrantId) {
  const std::int32_t id = IdOf(GrantId);
  // Held while the delete dialog is open; one another user holds is told by the document, and
  // when its report returns the verb ends there all the same (1000), rather than open a delete
  // of the other user's grant.
  const Variant lock = kit::HeldLock("grant", id, "WorkflowGrants", "The grant is locked by another user.");
  // Returning here also releases the lock; otherwise it lasts to the end of the function, past the
  // dialog and the refresh.
  if (!StillValid(id, Delete, true)) return;
  Variant key("deletegrant");
  const Variant dialog = com::Call(com::Get(Grants(), "Dialogs"), "NewDialog", com::Ref(key));
  com::Put(dialog, "GrantId", id);
  if (modkit::IsTrue(com::Call(dialog, "Create"))) kit::RefreshPages();
}

// The title is used only on the finder, while the key names the report to run.
void WorkflowGrants::ShowReport(const Variant& GrantId, const char* title, const char* key, bool single) {
  Variant id = Given(GrantId) ? GrantId.Deref() : Variant(std::int32_t{0});
  if (IdOf(id) == 0) {
    Variant finderKey("findgrant");
    const Variant finder = com::Call(com::Get(Grants(), "Dialogs"), "NewDialog", com::Ref(finderKey));
    com::Put(finder, "Title", title);
    if (!modkit::IsTrue(com::Call(finder, "Create"))) return;
    id = com::Get(finder, "GrantId");
  }
  // Only the summary report sets this, and it must be in the session before the navigation below.
  if (single) com::Put(com::Get(modkit::App(), "Session"), "Value", "grant-summary-single", "true");
  // These arguments are passed by reference, so each needs a named variable. The grant's id goes
  // in as the report's source, and the folder is the one written over the path marker when the
  // reports are loaded.
  Variant reportKey(key), path(GrantsFolder()),
      source(id), type("none");
  const Variant url = com::Call(com::Get(modkit::Sdk(), "Reports"), "GetReportTaskString", com::Ref(reportKey),
                                com::Ref(path), com::Ref(source), com::Ref(type));
  com::Call(modkit::Shell(), "Navigate", url);
}

// The keys used by these four verbs are also those of the chooser's rows for a single grant.
void WorkflowGrants::ShowSummaryReport(const Variant& GrantId) { ShowReport(GrantId, "Show Grant Summary", "grant-summary", true); }
void WorkflowGrants::ShowGrantTasksReport(const Variant& GrantId) { ShowReport(GrantId, "Show Grant Tasks", "grant-tasks", false); }
void WorkflowGrants::ShowGrantNotesReport(const Variant& GrantId) { ShowReport(GrantId, "Show Grant Notes", "grant-notes", false); }
void WorkflowGrants::ShowGrantDonationHistoryReport(const Variant& GrantId) {
  ShowReport(GrantId, "Show Grant Donation History", "grant-donation-history", false);
}

const com::DispatchTable& WorkflowGrants::Table() const {
  using W = WorkflowGrants;
  static const auto t = com::DispatchTable::Build<W>("WorkflowGrants")
                            .Method("CreateGrant", &W::CreateGrant)
                            .Method("EditGrant", &W::EditGrant)
                            .Method("ViewGrant", &W::ViewGrant)
                            .Method("AddGrant", &W::AddGrant)
                            .Method("DeleteGrant", &W::DeleteGrant)
                            .Method("ShowSummaryReport", &W::ShowSummaryReport)
                            .Method("ShowGrantTasksReport", &W::ShowGrantTasksReport)
                            .Method("ShowGrantNotesReport", &W::ShowGrantNotesReport)
                            .Method("ShowGrantDonationHistoryReport", &W::ShowGrantDonationHistoryReport)
                            .Done();
  return t;
}

// Created on the first read and kept, so later reads give the same verbs object.
Variant Workflow::Grants() {
  if (!grants_) grants_ = com::MakeObject<WorkflowGrants>();
  return Variant(grants_.get());
}

const com::DispatchTable& Workflow::Table() const {
  static const auto t = com::DispatchTable::Build<Workflow>("Workflow").Get("Grants", &Workflow::Grants).Done();
  return t;
}

}  // namespace grants::module
