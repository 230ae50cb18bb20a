// The SmartEntry dialogs of SmartEntryDialogs.h. Inputs go to the page in the order of the
// controller's members, Title and Heading first; outputs are read only when the page closed
// with True, in the members' order, and an output the page left unset fails its conversion
// (the page must set all).
#include "donors/SmartEntryDialogs.h"

#include "com/error.h"
#include "modkit/DialogController.h"

namespace donors {

// The template gets this dialog as its events object and calls back into it: OnHandleInputValues
// to fill the page and OnHandleReturnValue when the page has closed.
SmartEntryDialog::SmartEntryDialog(const char* page)
    : page_(page), template_(com::MakeObject<modkit::CoreDialogTemplate>(this)) {}

// Cuts the template's pointer back to this dialog. Without it, a template still held elsewhere
// would point to a destroyed object.
SmartEntryDialog::~SmartEntryDialog() { template_->SetEvents(nullptr); }

// The one way into the template for both Create and Load. Height and width are passed as missing,
// so no size is set here.
com::Variant SmartEntryDialog::Invoke(bool child, const com::Variant& cookie) {
  com::Variant self(static_cast<com::IDispatch*>(this)), recursive(child), restorePoint(cookie),
      height = com::Missing(), width = com::Missing();
  return template_->Invoke(self, recursive, restorePoint, height, width);
}

com::Variant SmartEntryDialog::Create() { return Invoke(false, com::Missing()); }

com::Variant SmartEntryDialog::Load(com::Variant& cookie) {
  // The parameter is a reference, so the default cookie is also left in the caller's variant.
  if (cookie.Deref().IsMissing()) cookie = com::Variant("subdialog");
  return Invoke(true, cookie.Deref());
}

// The one name serves as both the variable's name and the dialog's key. Title and Heading do not
// go through here because their two names differ in case.
void SmartEntryDialog::Input(const com::Variant& value, const char* name) {
  com::Variant var(value), varName(name), dlgName(name), required(false);
  template_->SetInputValue(var, varName, dlgName, required);
}

com::Variant SmartEntryDialog::Output(const char* name) {
  com::Variant dlgName(name), fallback("");
  return template_->GetOutputValue(dlgName, fallback);
}

void SmartEntryDialog::OnHandleInputValues() {
  com::Variant title(title_), titleName("Title"), titleKey("title"), heading(heading_), headingName("Heading"),
      headingKey("heading"), required(false);
  template_->SetInputValue(title, titleName, titleKey, required);
  template_->SetInputValue(heading, headingName, headingKey, required);
  // The derived dialog adds its own values here, after the two common ones; the page file is set
  // once all inputs are in.
  Inputs();
  template_->SetContentFile(page_);
}

void SmartEntryDialog::OnHandleReturnValue(com::Variant& returnValue) {
  // With any other return value the members keep what they held before the page was shown, so a
  // caller cannot tell a cancel from them.
  if (modkit::IsTrueReturn(returnValue)) Outputs();
}

// The members common to all the dialogs. Each derived class builds a table under its own name and
// takes these in with Inherit.
const com::DispatchTable& SmartEntryDialog::Members() {
  using D = SmartEntryDialog;
  // Title and Heading are registered for PutRef too, so a script may assign them with Set as well
  // as with a plain assignment.
  static const auto table = com::DispatchTable::Build<D>("SmartEntryDialog")
                                .Property("Title", &D::Title, &D::SetTitle)
                                .PutRef("Title", &D::SetTitle)
                                .Property("Heading", &D::Heading, &D::SetHeading)
                                .PutRef("Heading", &D::SetHeading)
                                .Method("Create", &D::Create)
                                .Method("Load", &D::Load)
                                .Done();
  return table;
}

void SavedSmartEntryDialog::Outputs() {
  // The saved entry's id is stored before the design's id is read; if the second conversion fails,
  // the first member has already changed.
  savedId_ = Output("savedsmartentryid").ToInt32();
  designId_ = Output("smartentryid").ToInt32();
}

const com::DispatchTable& SavedSmartEntryDialog::Table() const {
  using D = SavedSmartEntryDialog;
  static const auto table = com::DispatchTable::Build<D>("SavedSmartEntryDialog")
                                .Inherit(Members())
                                .Property("SavedSmartEntryId", &D::SavedSmartEntryId, &D::SetSavedSmartEntryId)
                                .Property("SmartEntryId", &D::SmartEntryId, &D::SetSmartEntryId)
                                .Done();
  return table;
}

// The keys are the names the page reads, and Outputs reads the same five back, so a renamed key
// must change in both methods and in the page.
void EntrySaveDialog::Inputs() {
  Input(com::Variant(id_), "entrysaveid");
  Input(com::Variant(name_), "entrysavename");
  Input(com::Variant(shared_), "entryshared");
  Input(com::Variant(allowEdit_), "entryallowedit");
  Input(com::Variant(userId_), "entryuserid");
}

void EntrySaveDialog::Outputs() {
  // Each output is stored as it is read: one the page left unset fails its conversion there,
  // after the ones before it were taken.
  id_ = Output("entrysaveid").ToInt32();
  name_ = Output("entrysavename").ToString();
  shared_ = Output("entryshared").ToBool();
  allowEdit_ = Output("entryallowedit").ToBool();
  userId_ = Output("entryuserid").ToInt32();
  // The action comes from the page alone: it is not among the inputs, and the table below gives it
  // no setter.
  saveAction_ = Output("saveaction").ToInt32();
}

// The members shared by the save and the leave dialog, on top of the common ones from Members.
const com::DispatchTable& EntrySaveDialog::EntryMembers() {
  using D = EntrySaveDialog;
  static const auto table = com::DispatchTable::Build<D>("EntrySaveDialog")
                                .Inherit(Members())
                                .Property("EntrySaveId", &D::EntrySaveId, &D::SetEntrySaveId)
                                .Property("EntrySaveName", &D::EntrySaveName, &D::SetEntrySaveName)
                                .Property("EntryShared", &D::EntryShared, &D::SetEntryShared)
                                .Property("EntryAllowEdit", &D::EntryAllowEdit, &D::SetEntryAllowEdit)
                                .Property("EntryUserId", &D::EntryUserId, &D::SetEntryUserId)
                                .Get("SaveAction", &D::SaveAction)
                                .Done();
  return table;
}

void SaveSmartEntryDialog::Inputs() {
  // The base class's inputs go first, which keeps the order of the members. ShowDontSave is sent
  // to the page but not read back.
  EntrySaveDialog::Inputs();
  Input(com::Variant(showDontSave_), "showdontsave");
}

const com::DispatchTable& SaveSmartEntryDialog::Table() const {
  using D = SaveSmartEntryDialog;
  static const auto table = com::DispatchTable::Build<D>("SaveSmartEntryDialog")
                                .Inherit(EntryMembers())
                                .Property("ShowDontSave", &D::ShowDontSave, &D::SetShowDontSave)
                                .Done();
  return table;
}

// This dialog adds no members of its own; the table differs from EntryMembers just in the class
// name.
const com::DispatchTable& LeaveSmartEntryDialog::Table() const {
  static const auto table = com::DispatchTable::Build<LeaveSmartEntryDialog>("LeaveSmartEntryDialog")
                                .Inherit(EntryMembers())
                                .Done();
  return table;
}

}  // namespace donors
