// The grant dialogs' controllers (see grantsmodule/GrantDialogs.h).
#include "grantsmodule/GrantDialogs.h"

#include "com/error.h"
#include "com/late.h"
#include "grantsdata/Grant.h"
#include "mailinglists/FieldItems.h"
#include "modkit/HostLink.h"

namespace grants::module {

using com::Variant;

namespace {
// The page's answer under `key` as the dialog's clipboard holds it, Empty when nothing is there.
Variant Clip(const char* key) { return com::Call(com::Get(com::Get(modkit::Shell(), "Dialog"), "ClipBoard"), "Value", key); }

// An object property typed to one class: Nothing clears it, and any other value that is not a T
// (another object or a plain value) is a type mismatch.
template <class T>
Variant OnlyA(const Variant& v, const char* source) {
  // A by-reference variant is followed first, so the tests below and the stored result concern the
  // value itself.
  const Variant& d = v.Deref();
  // Nothing leaves here because it would otherwise have to pass the class test below, which only a
  // live T does.
  if (d.IsNothing()) return Variant::Nothing();
  // The object test comes first, so a plain value such as a number is refused before its dispatch
  // pointer is asked for. The cast looks at the real C++ class, so a class derived from T passes
  // too. Raising here means the caller's assignment never happens and the property keeps its
  // former value.
  if (!d.IsObject() || !dynamic_cast<T*>(d.RawDispatch())) com::RaiseTypeMismatch(source);
  return d;
}
}  // namespace

// Shared by the dialogs that show all three texts. It writes the key "description", so a dialog
// that uses that key for something else has to hand over its title and heading itself.
void GrantDialog::TitleInputs() {
  Input(texts_[kTitle], "Title", "title");
  Input(texts_[kHeading], "Heading", "heading");
  Input(texts_[kDescription], "Description", "description");
}

// Returns the builder unfinished: each dialog's Table appends its own entries and closes it with
// Done. The template is defined in this source file, so only tables built here can use it.
template <class D>
com::DispatchTable::Builder<D> GrantDialog::Titled(const char* name) {
  auto table = com::DispatchTable::Build<D>(name);
  // Each text is registered for plain and for reference assignment with the same setter, so a
  // script may use either form and the same field is filled.
  table.Property("Title", &D::template GetText<kTitle>, &D::template SetText<kTitle>)
      .PutRef("Title", &D::template SetText<kTitle>)
      .Property("Heading", &D::template GetText<kHeading>, &D::template SetText<kHeading>)
      .PutRef("Heading", &D::template SetText<kHeading>)
      .Property("Description", &D::template GetText<kDescription>, &D::template SetText<kDescription>)
      .PutRef("Description", &D::template SetText<kDescription>)
      .Method("Create", &D::Create)
      .Method("Load", &D::Load);
  return table;
}

void AddGrantDialog::SetGrantInfo(const Variant& v) { grant_ = OnlyA<cGrant>(v, "AddGrantDialog"); }

// The grant goes over by reference and the last argument marks it as required. The field starts as
// Nothing, so the opener has to set GrantInfo before Create or Load.
void AddGrantDialog::OnHandleInputValues() {
  TitleInputs();
  InputByRef(grant_, "GrantInfo", "GrantInfo", true);
  template_->SetContentFile("dialog-new-grant1.htm");
}

// The table is built on the first call and shared by every instance, so it may hold member
// pointers but no state of one dialog. GrantInfo has no plain put: a script has to assign it as an
// object reference.
const com::DispatchTable& AddGrantDialog::Table() const {
  using D = AddGrantDialog;
  static const auto t =
      Titled<D>("AddGrantDialog").Get("GrantInfo", &D::GetGrantInfo).PutRef("GrantInfo", &D::SetGrantInfo).Done();
  return t;
}

// An id that was never set goes to the page as the number 0, not as Empty. Nothing is read back
// after the close, so GrantId stays what the opener set.
void DeleteGrantDialog::OnHandleInputValues() {
  TitleInputs();
  Input(Variant(grantId_), "GrantId", "grantid", true);
  template_->SetContentFile("dialog-delete-grant.htm");
}

const com::DispatchTable& DeleteGrantDialog::Table() const {
  using D = DeleteGrantDialog;
  static const auto t = Titled<D>("DeleteGrantDialog").Property("GrantId", &D::GetGrantId, &D::SetGrantId).Done();
  return t;
}

void SelectGrantDialog::OnHandleInputValues() {
  TitleInputs();
  Input(Variant(donorId_), "DonorId", "donorid", true);
  // The path climbs out of the current folder and back into "grants", so it also resolves from a
  // sibling of that folder, unlike the bare page names of the other dialogs.
  template_->SetContentFile("../grants/dialog-select-grant.htm");
}

void SelectGrantDialog::OnHandleReturnValue(Variant& returnValue) {
  // On any other return GrantId keeps what it held: 0 on a new controller, or the earlier pick
  // when the controller is used again.
  if (!modkit::IsTrueReturn(returnValue)) return;
  // Unwritten, the id is 0; anything else converts or raises (an empty text included).
  const Variant id = Clip("grantid");
  grantId_ = id.IsEmpty() ? 0 : id.ToInt32();
}

// The select page stays open after any child page (a grant added from within it).
void SelectGrantDialog::OnDialogChildComplete(Variant&, const Variant&, Variant& allowClose) { allowClose = Variant(false); }

// GrantId is registered for reading only, since it is the dialog's result; a script can set just
// the donor.
const com::DispatchTable& SelectGrantDialog::Table() const {
  using D = SelectGrantDialog;
  static const auto t = Titled<D>("SelectGrantDialog")
                            .Property("DonorId", &D::GetDonorId, &D::SetDonorId)
                            .Get("GrantId", &D::GetGrantId)
                            .Done();
  return t;
}

void FindGrantDialog::OnHandleInputValues() {
  TitleInputs();
  Input(navigateUrl_, "NavigateUrl", "navigateurl");
  Input(nextPage_, "nextpage", "nextpage");
  template_->SetContentFile("dialog-grant-find.htm");
}

// The answer is stored without conversion: a text "12" stays text here, where SelectGrantDialog
// would make it the number 12, and an unwritten key leaves Empty. Callers have to allow for each
// of these.
void FindGrantDialog::OnHandleReturnValue(Variant& returnValue) {
  if (modkit::IsTrueReturn(returnValue)) grantId_ = Clip("grantid");
}

void FindGrantDialog::OnDialogChildComplete(Variant&, const Variant& cookie, Variant& allowClose) {
  const Variant& c = cookie.Deref();
  // The cookie serves only as a sign that the child's answer matters; its text is not compared.
  // Without a non-empty text, GrantId and allowClose are left as they came.
  if (!c.IsString() || c.ToString().empty()) return;
  // Read before the return value is looked at, so a child closed with a cookie replaces GrantId
  // even when it did not return True.
  grantId_ = Clip("grantid");
  const Variant dialog = com::Get(modkit::Shell(), "Dialog");
  const bool next = nextPage_.IsString() && !nextPage_.ToString().empty();
  if (next && modkit::IsTrueReturn(com::Get(dialog, "ReturnValue"))) {
    // The close is refused because the same dialog is about to show another page. NextPage has to
    // be put before GoNext, which takes no argument. With no next page set, or a return other than
    // True, allowClose is left alone.
    allowClose = Variant(false);
    com::Put(dialog, "NextPage", nextPage_.ToString());
    com::Call(dialog, "GoNext");
  }
}

const com::DispatchTable& FindGrantDialog::Table() const {
  using D = FindGrantDialog;
  static const auto t = Titled<D>("FindGrantDialog")
                            .Property("NavigateUrl", &D::GetNavigateUrl, &D::SetNavigateUrl)
                            .PutRef("NavigateUrl", &D::SetNavigateUrl)
                            .Property("NextPage", &D::GetNextPage, &D::SetNextPage)
                            .PutRef("NextPage", &D::SetNextPage)
                            .Get("GrantId", &D::GetGrantId)
                            .Done();
  return t;
}

// Only title and heading are handed over, so TitleInputs, which adds a description, is not used.
void CustomizeGrantDetailDialog::OnHandleInputValues() {
  Input(GetText<kTitle>(), "Title", "title");
  Input(GetText<kHeading>(), "Heading", "heading");
  InputByRef(settings_, "Settings", "settings");
  template_->SetContentFile("dialog-customize-grant-details.htm");
}

const com::DispatchTable& CustomizeGrantDetailDialog::Table() const {
  using D = CustomizeGrantDetailDialog;
  // Built without Titled, which would also offer a Description that this dialog never hands to its
  // page.
  static const auto t = com::DispatchTable::Build<D>("CustomizeGrantDetailDialog")
                            .Property("Title", &D::template GetText<kTitle>, &D::template SetText<kTitle>)
                            .PutRef("Title", &D::template SetText<kTitle>)
                            .Property("Heading", &D::template GetText<kHeading>, &D::template SetText<kHeading>)
                            .PutRef("Heading", &D::template SetText<kHeading>)
                            .Get("Settings", &D::GetSettings)
                            .PutRef("Settings", &D::SetSettings)
                            .Method("Create", &D::Create)
                            .Method("Load", &D::Load)
                            .Done();
  return t;
}

void EditGrantStatusDialog::SetFieldItems(const Variant& v) {
  fieldItems_ = OnlyA<donors::mailinglists::cFieldItems>(v, "EditGrantStatusDialog");
}

// Here "description" carries the status entry's own description, which is why TitleInputs is not
// called: it would write the dialog's text under the same key.
void EditGrantStatusDialog::OnHandleInputValues() {
  Input(GetText<kTitle>(), "Title", "title");
  Input(GetText<kHeading>(), "Heading", "heading");
  Input(Variant(value_), "Value", "value");
  Input(Variant(description_), "Description", "description");
  Input(Variant(visible_), "Visible", "visible");
  Input(Variant(statusType_), "StatusType", "statustype");
  Input(Variant(protected_), "Protected", "protected");
  Input(action_, "Action", "action");
  InputByRef(fieldItems_, "FieldItems", "fielditems");
  Input(Variant(editId_), "EditId", "editid");
  template_->SetContentFile("dialog-edit-grant-status.htm");
}

void EditGrantStatusDialog::OnHandleReturnValue(Variant& returnValue) {
  if (!modkit::IsTrueReturn(returnValue)) return;
  // A key the page did not write reads as Empty: empty text, False or 0. Anything else is
  // converted, and a value that does not convert (an empty text for the flag or the type) raises.
  const Variant value = Clip("value"), description = Clip("description"), visible = Clip("visible"),
                type = Clip("statustype");
  // The four answers replace the opener's values rather than falling back on them: a dialog opened
  // with Visible True ends with False if the page wrote no "visible". They are converted in order,
  // so a flag that raises does so after Value and Description have changed. Action, Protected,
  // EditId and FieldItems are not read back.
  value_ = value.IsEmpty() ? std::string() : value.ToDisplayString();
  description_ = description.IsEmpty() ? std::string() : description.ToDisplayString();
  visible_ = !visible.IsEmpty() && visible.ToBool();
  statusType_ = type.IsEmpty() ? 0 : type.ToInt32();
}

const com::DispatchTable& EditGrantStatusDialog::Table() const {
  using D = EditGrantStatusDialog;
  // Titled is not used because it would bind Description to the dialog text; here the name has to
  // reach the entry's description.
  static const auto t = com::DispatchTable::Build<D>("EditGrantStatusDialog")
                            .Property("Title", &D::template GetText<kTitle>, &D::template SetText<kTitle>)
                            .PutRef("Title", &D::template SetText<kTitle>)
                            .Property("Heading", &D::template GetText<kHeading>, &D::template SetText<kHeading>)
                            .PutRef("Heading", &D::template SetText<kHeading>)
                            .Property("Action", &D::GetAction, &D::SetAction)
                            .PutRef("Action", &D::SetAction)
                            .Property("Value", &D::GetValue, &D::SetValue)
                            .Property("Description", &D::GetDescriptionText, &D::SetDescriptionText)
                            .Property("Visible", &D::GetVisible, &D::SetVisible)
                            .Property("StatusType", &D::GetStatusType, &D::SetStatusType)
                            .Property("Protected", &D::GetProtected, &D::SetProtected)
                            .Get("FieldItems", &D::GetFieldItems)
                            .PutRef("FieldItems", &D::SetFieldItems)
                            .Property("EditId", &D::GetEditId, &D::SetEditId)
                            .Method("Create", &D::Create)
                            .Method("Load", &D::Load)
                            .Done();
  return t;
}

}  // namespace grants::module
