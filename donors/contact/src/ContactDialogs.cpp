// The contact dialog controllers: their inputs, outputs, pages, rights and child pages (see
// ContactDialogs.h).
#include "contact/ContactDialogs.h"

#include "ContactHost.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "contact/Relationships.h"
#include "modkit/DialogController.h"
#include "procedures/ListItems.h"
#include "procedures/text.h"

namespace donors::contact {

using com::Variant;

// ---- the shared part ----

ContactDialog::ContactDialog() : template_(com::MakeObject<modkit::CoreDialogTemplate>(this)) {}
// The template was given a bare pointer to this controller for its events. Clearing it keeps a
// template that someone else still holds from calling into a destroyed object.
ContactDialog::~ContactDialog() { template_->SetEvents(nullptr); }

// Opens the dialog on its own. The right is checked before the template is touched, so a refusal
// answers False with no page opened; a controller that names no right skips the check.
Variant ContactDialog::Create() {
  if (auto right = NeededRight(); right && !CheckRight(right->key, right->what, right->title)) return Variant(false);
  Variant self{com::ComPtr<com::IDispatch>(this)}, recursive(false), none = com::Missing(), h = com::Missing(),
      w = com::Missing();
  return template_->Invoke(self, recursive, none, h, w);
}

// Opens the dialog as a child of one already open: the same right check as Create, but with the
// recursive flag set and a restore point name, which the parent later gets back as the cookie of
// OnDialogChildComplete.
Variant ContactDialog::Load(const Variant& cookie) {
  if (auto right = NeededRight(); right && !CheckRight(right->key, right->what, right->title)) return Variant(false);
  Variant self{com::ComPtr<com::IDispatch>(this)}, recursive(true), h = com::Missing(), w = com::Missing();
  // Only a cookie left out is "subdialog"; one passed is the restore point's name as given.
  Variant name = cookie.IsMissing() || cookie.Deref().IsMissing() ? Variant("subdialog") : cookie.Deref();
  return template_->Invoke(self, recursive, name, h, w);
}

// The template gets local copies, so nothing it does to its arguments reaches the controller's own
// fields. The two names are passed separately because their spelling may differ, as with "DonorId"
// and "donorid".
void ContactDialog::Input(const Variant& value, const char* varName, const char* dlgVarName, bool required) {
  Variant var(value), name(varName), dlgName(dlgVarName), isRequired(required);
  template_->SetInputValue(var, name, dlgName, isRequired);
}

// For objects that the page must share with the caller, such as a household or a registration.
// Inputs passed this way are never marked required.
void ContactDialog::InputByRef(const Variant& value, const char* varName, const char* dlgVarName) {
  Variant var(value), name(varName), dlgName(dlgVarName), isRequired(false);
  // A value the caller never set (Empty) goes as it is; an object goes by reference.
  if (!var.IsObject()) return template_->SetInputValue(var, name, dlgName, isRequired);
  template_->SetInputValueByRef(var, name, dlgName, isRequired);
}

// Looked up afresh at each call and not kept, so the clipboard and navigation calls go to the
// dialog the shell names at that moment.
Variant ContactDialog::HostDialog() { return com::Get(com::Get(App(), "Shell"), "Dialog"); }

// The clipboard carries values between controller and pages by name. An object has to be put by
// reference: in COM a plain property put of an object may be taken as an assignment of its default
// value.
void ContactDialog::Clip(const char* name, const Variant& value) {
  Variant clip = com::Get(HostDialog(), "ClipBoard");
  if (value.IsObject())
    com::PutRef(clip, "Value", std::string(name), value);
  else
    com::Put(clip, "Value", std::string(name), value);
}

bool ContactDialog::IsCookie(const Variant& cookie, const char* name) {
  // A child page's cookie is the restore point's name as the page gave it, compared letter for
  // letter: another spelling is a cookie this controller does not know.
  const Variant& c = cookie.Deref();
  // A cookie that is missing or not a string simply answers False, with no conversion tried, so
  // "AddRelatedDonor" does not match "addrelateddonor" and neither does a number.
  return c.IsString() && c.RawString() == name;
}

// The counterpart of Clip: reads back what a page, or this controller, left under the name. The
// result is whatever type was stored, so callers that need a number or a role convert or check it
// themselves.
Variant ContactDialog::Clipped(const char* name) {
  return com::Get(com::Get(HostDialog(), "ClipBoard"), "Value", std::string(name));
}

// The base layer that the other tables inherit. Title and Heading are registered for both kinds of
// assignment, so script may write them with or without Set.
const com::DispatchTable& ContactDialog::TextMembers() {
  using D = ContactDialog;
  static const auto t = com::DispatchTable::Build<D>("ContactDialog")
                            .Property("Title", &D::GetTitle, &D::SetTitle)
                            .PutRef("Title", &D::SetTitle)
                            .Property("Heading", &D::GetHeading, &D::SetHeading)
                            .PutRef("Heading", &D::SetHeading)
                            .Done();
  return t;
}

// ---- copy contact information ----

namespace {
// File names are appended directly, so the trailing separator must stay: the result is
// ..\contact\dialog-getdonor1.htm.
constexpr const char* kCopyPageFolder = "..\\contact\\";
// Adds accessors and no data, to give the member table functions over the dialog's fields. The
// table calls them on the object itself, so the object must be created as this class and not as
// its base; NewContactDialog does so.
class CopyMembers : public CopyContactInfoDialog {
 public:
  bool GetShow() const { return showRelatedDonors; }
  void SetShow(const Variant& v) { showRelatedDonors = v.ToBool(); }
  std::string GetPage() const { return copyContactInfoPage; }
  void SetPage(const Variant& v) { copyContactInfoPage = v.ToDisplayString(); }
  Variant GetToDonor() const { return toDonor; }
  // Deref stores the value itself instead of a reference to the caller's variable, which may be
  // gone by the time the dialog opens. The other Variant setters of these dialogs do the same.
  void SetToDonor(const Variant& v) { toDonor = v.Deref(); }
};
}  // namespace

const com::DispatchTable& CopyContactInfoDialog::Table() const {
  using D = CopyMembers;
  static const auto t = com::DispatchTable::Build<D>("CopyContactInfoDialog")
                            .Inherit(ContactDialog::TextMembers())
                            .Method("Create", &D::Create)
                            .Method("Load", &D::Load)
                            .Property("ShowRelatedDonors", &D::GetShow, &D::SetShow)
                            .Property("CopyContactInfoPage", &D::GetPage, &D::SetPage)
                            .Get("ToDonor", &D::GetToDonor)
                            .PutRef("ToDonor", &D::SetToDonor)
                            .Done();
  return t;
}

// Fills the template when it asks for the page's inputs and then chooses the first page. The donor
// goes by reference, so the page works on the caller's object and not on a copy.
void CopyContactInfoDialog::OnHandleInputValues() {
  Input(title_, "Title", "title");
  Input(heading_, "Heading", "heading");
  Input(Variant(showRelatedDonors), "showrelateddonors", "showrelateddonors");
  Input(Variant(copyContactInfoPage), "copycontactinfopage", "copycontactinfopage");
  InputByRef(toDonor, "todonor", "todonor");
  // The two pages are installed in a folder of their own beside the module's, since the
  // find-donor dialog's pages in the module's folder have the same names.
  if (showRelatedDonors) {
    template_->SetContentFile(kCopyPageFolder + std::string("dialog-getdonor2.htm"));
    // The related-donors page is complete here; the search settings below belong to the other page
    // and are left untouched.
    return;
  }
  // These settings travel by clipboard, not as inputs. They are written at each opening, the False
  // ones too, so the search page does not depend on what an earlier dialog left under the same
  // names.
  Clip("search-type", Variant(0));
  Clip("allow-advanced", Variant(true));
  Clip("force-advanced", Variant(false));
  Clip("allow-new", Variant(false));
  Clip("show-all", Variant(true));
  template_->SetContentFile(kCopyPageFolder + std::string("dialog-getdonor1.htm"));
}

// ---- relationships ----

namespace {
// Most setters keep the value in the type the caller gave; ActionGroup alone is turned into text
// at once.
class AddRelationshipMembers : public AddRelationshipDialog {
 public:
  Variant GetDonorId() const { return donorId; }
  void SetDonorId(const Variant& v) { donorId = v.Deref(); }
  Variant GetDonorProfile() const { return donorProfile; }
  void SetDonorProfile(const Variant& v) { donorProfile = v.Deref(); }
  Variant GetRelList() const { return relList; }
  void SetRelList(const Variant& v) { relList = v.Deref(); }
  Variant GetRelDonorId() const { return relDonorId; }
  void SetRelDonorId(const Variant& v) { relDonorId = v.Deref(); }
  std::string GetActionGroup() const { return actionGroup; }
  void SetActionGroup(const Variant& v) { actionGroup = v.ToDisplayString(); }
};
class EditRelationshipMembers : public EditRelationshipDialog {
 public:
  Variant GetRelList() const { return relList; }
  void SetRelList(const Variant& v) { relList = v.Deref(); }
  Variant GetRelId() const { return relId; }
  void SetRelId(const Variant& v) { relId = v.Deref(); }
  Variant GetTrueIndex() const { return trueIndex; }
  void SetTrueIndex(const Variant& v) { trueIndex = v.Deref(); }
};
}  // namespace

// RelationshipList is a second, read-only name for RelList. After the dialog is accepted, both
// return the list taken back from the clipboard.
const com::DispatchTable& AddRelationshipDialog::Table() const {
  using D = AddRelationshipMembers;
  static const auto t = com::DispatchTable::Build<D>("AddRelationshipDialog")
                            .Inherit(ContactDialog::TextMembers())
                            .Property("DonorId", &D::GetDonorId, &D::SetDonorId)
                            .PutRef("DonorId", &D::SetDonorId)
                            .Property("DonorProfile", &D::GetDonorProfile, &D::SetDonorProfile)
                            .PutRef("DonorProfile", &D::SetDonorProfile)
                            .Property("RelList", &D::GetRelList, &D::SetRelList)
                            .PutRef("RelList", &D::SetRelList)
                            .Property("RelDonorId", &D::GetRelDonorId, &D::SetRelDonorId)
                            .PutRef("RelDonorId", &D::SetRelDonorId)
                            .Property("ActionGroup", &D::GetActionGroup, &D::SetActionGroup)
                            .Method("Create", &D::Create)
                            .Method("Load", &D::Load)
                            .Get("RelationshipList", &D::GetRelList)
                            .Done();
  return t;
}

// The related donor is not a required input, as it is usually still unknown at this point:
// OnDialogChildComplete fills it in once a donor has been picked. The list goes by clipboard
// because it comes back the same way.
void AddRelationshipDialog::OnHandleInputValues() {
  Input(title_, "title", "title");
  Input(heading_, "heading", "heading");
  Input(donorId, "DonorId", "donorid", true);
  Input(donorProfile, "DonorProfile", "donorprofile", true);
  Input(relDonorId, "RelDonorId", "reldonorid");
  Input(Variant(actionGroup), "ActionGroup", "actiongroup", true);
  // The details page serves both adding and editing a relationship; this value tells it which, and
  // EditRelationshipDialog passes "edit" in its place.
  Input(Variant("add"), "action", "action", true);
  Clip("RelList", relList);
  template_->SetContentFile("dialog-add-relationship1.htm");
}

// A return value that is not true leaves the field as it was before the dialog. On acceptance
// DoEvents comes before the clipboard is read, so that pending events are handled before the list
// is taken.
void AddRelationshipDialog::OnHandleReturnValue(Variant& returnValue) {
  if (!modkit::IsTrueReturn(returnValue)) return;
  DoEvents();
  relList = Clipped("RelList");
}

// Runs when the donor picker opened from the first page closes. An accepted pick moves on to the
// details page, a cancelled one goes back to the first page. Another cookie is left alone,
// allowClose included, so the default handling applies to it.
void AddRelationshipDialog::OnDialogChildComplete(Variant& child, const Variant& cookie, Variant& allowClose) {
  if (!IsCookie(cookie, "addrelateddonor")) return;
  Variant dialog = HostDialog();
  if (modkit::IsTrueReturn(com::Get(dialog, "ReturnValue"))) {
    // The picked donor is put on the clipboard for the details page and then read back into the
    // field, so both hold the same value: picking donor 42 leaves 42 in each.
    Clip("RelDonorId", com::Get(child, "DonorId"));
    relDonorId = Clipped("RelDonorId");
    // The details page is reached by GoNext and not by a fresh opening, so what it shows is laid
    // on the clipboard first; these lines must stay ahead of the call.
    Clip("title", title_);
    Clip("heading", heading_);
    Clip("donorId", donorId);
    com::Call(dialog, "GoNext", "dialog-relationship-details.htm");
  } else {
    com::Call(dialog, "GoNext", "dialog-add-relationship1.htm");
  }
  // Applies to both outcomes: closing the picker must not close the dialog beneath it, which has
  // just been sent to another page.
  allowClose = Variant(false);
}

// Offers the same RelationshipList alias as the adding dialog, so callers can read the resulting
// list from either in the same way.
const com::DispatchTable& EditRelationshipDialog::Table() const {
  using D = EditRelationshipMembers;
  static const auto t = com::DispatchTable::Build<D>("EditRelationshipDialog")
                            .Inherit(ContactDialog::TextMembers())
                            .Property("RelList", &D::GetRelList, &D::SetRelList)
                            .PutRef("RelList", &D::SetRelList)
                            .Property("RelId", &D::GetRelId, &D::SetRelId)
                            .PutRef("RelId", &D::SetRelId)
                            .Property("TrueIndex", &D::GetTrueIndex, &D::SetTrueIndex)
                            .PutRef("TrueIndex", &D::SetTrueIndex)
                            .Method("Create", &D::Create)
                            .Method("Load", &D::Load)
                            .Get("RelationshipList", &D::GetRelList)
                            .Done();
  return t;
}

// Opens straight on the details page, as both donors of an existing relationship are known. RelId
// and TrueIndex are both required, while the list itself goes by clipboard.
void EditRelationshipDialog::OnHandleInputValues() {
  Input(title_, "title", "title");
  Input(heading_, "heading", "heading");
  Input(relId, "RelId", "relid", true);
  Input(trueIndex, "TrueIndex", "trueindex", true);
  Input(Variant("edit"), "action", "action", true);
  Clip("RelList", relList);
  template_->SetContentFile("dialog-relationship-details.htm");
}

// Takes the edited list back as AddRelationshipDialog does, with the same order of DoEvents and
// read. RelId and TrueIndex are not read back.
void EditRelationshipDialog::OnHandleReturnValue(Variant& returnValue) {
  if (!modkit::IsTrueReturn(returnValue)) return;
  DoEvents();
  relList = Clipped("RelList");
}

// ---- household members ----

namespace {
class AddMemberMembers : public AddHouseholdMemberDialog {
 public:
// Writes a getter and setter pair over a Variant field of the base class: BV_FIELD(Household,
// household) gives GetHousehold and SetHousehold. The value is stored dereferenced and otherwise
// unconverted. The macro is also used by RoleMembers further down and is undefined after it, so a
// class that needs it must stand before that point.
#define BV_FIELD(Name, field)                                  \
  Variant Get##Name() const { return field; }                  \
  void Set##Name(const Variant& v) { field = v.Deref(); }
  BV_FIELD(Household, household)
  BV_FIELD(MemberName, memberName)
  BV_FIELD(MemberRoleId, memberRoleId)
  BV_FIELD(CopyAddress, copyAddress)
  BV_FIELD(CopyEmail, copyEmail)
  BV_FIELD(CopyPhone, copyPhone)
  BV_FIELD(EditHousehold, editHousehold)
};
// Has just the name and the role: the household and the copy choices matter when a member is
// added, not when one is edited.
class EditMemberMembers : public EditHouseholdMemberDialog {
 public:
  BV_FIELD(MemberName, memberName)
  BV_FIELD(MemberRoleId, memberRoleId)
};
}  // namespace

// Each field can be assigned with or without Set. After an accepted dialog the role and the three
// copy choices read here are the user's, not those the caller put in.
const com::DispatchTable& AddHouseholdMemberDialog::Table() const {
  using D = AddMemberMembers;
  static const auto t = com::DispatchTable::Build<D>("AddHouseholdMemberDialog")
                            .Inherit(ContactDialog::TextMembers())
                            .Property("Household", &D::GetHousehold, &D::SetHousehold)
                            .PutRef("Household", &D::SetHousehold)
                            .Property("MemberName", &D::GetMemberName, &D::SetMemberName)
                            .PutRef("MemberName", &D::SetMemberName)
                            .Property("MemberRoleId", &D::GetMemberRoleId, &D::SetMemberRoleId)
                            .PutRef("MemberRoleId", &D::SetMemberRoleId)
                            .Property("CopyAddress", &D::GetCopyAddress, &D::SetCopyAddress)
                            .PutRef("CopyAddress", &D::SetCopyAddress)
                            .Property("CopyEmail", &D::GetCopyEmail, &D::SetCopyEmail)
                            .PutRef("CopyEmail", &D::SetCopyEmail)
                            .Property("CopyPhone", &D::GetCopyPhone, &D::SetCopyPhone)
                            .PutRef("CopyPhone", &D::SetCopyPhone)
                            .Property("EditHousehold", &D::GetEditHousehold, &D::SetEditHousehold)
                            .PutRef("EditHousehold", &D::SetEditHousehold)
                            .Method("Create", &D::Create)
                            .Method("Load", &D::Load)
                            .Done();
  return t;
}

// The household alone goes by reference, as an object the page shares with the caller; the name,
// the role and the copy choices are handed over as values.
void AddHouseholdMemberDialog::OnHandleInputValues() {
  Input(title_, "title", "title");
  Input(heading_, "heading", "heading");
  InputByRef(household, "household", "household");
  Input(memberName, "membername", "membername");
  Input(memberRoleId, "memberroleid", "memberroleid");
  Input(copyAddress, "copyaddress", "copyaddress");
  Input(copyPhone, "copyphone", "copyphone");
  Input(copyEmail, "copyemail", "copyemail");
  Input(editHousehold, "edithousehold", "edithousehold");
  // Adding and editing a member share one page, so this value is what sets them apart there; the
  // editing dialog sends "edit".
  Input(Variant("add"), "action", "action", true);
  template_->SetContentFile("dialog-householdmember-details.htm");
}

// Copies the user's choices into the fields the caller reads afterwards. The member's name and the
// household are not taken back. If the dialog was not accepted, the caller still finds its own
// starting values.
void AddHouseholdMemberDialog::OnHandleReturnValue(Variant& returnValue) {
  if (!modkit::IsTrueReturn(returnValue)) return;
  memberRoleId = Clipped("MemberRoleId");
  copyAddress = Clipped("copyaddress");
  copyPhone = Clipped("copyphone");
  copyEmail = Clipped("copyemail");
  // Runs after the values are safely in the fields, unlike in the relationship dialogs, which let
  // events run before they read the clipboard.
  DoEvents();
}

const com::DispatchTable& EditHouseholdMemberDialog::Table() const {
  using D = EditMemberMembers;
  static const auto t = com::DispatchTable::Build<D>("EditHouseholdMemberDialog")
                            .Inherit(ContactDialog::TextMembers())
                            .Property("MemberName", &D::GetMemberName, &D::SetMemberName)
                            .PutRef("MemberName", &D::SetMemberName)
                            .Property("MemberRoleId", &D::GetMemberRoleId, &D::SetMemberRoleId)
                            .PutRef("MemberRoleId", &D::SetMemberRoleId)
                            .Method("Create", &D::Create)
                            .Method("Load", &D::Load)
                            .Done();
  return t;
}

// The same details page as for adding, but without the household and the copy choices, since the
// member already exists.
void EditHouseholdMemberDialog::OnHandleInputValues() {
  Input(title_, "title", "title");
  Input(heading_, "heading", "heading");
  Input(memberName, "membername", "membername");
  Input(memberRoleId, "memberroleid", "memberroleid");
  Input(Variant("edit"), "action", "action", true);
  template_->SetContentFile("dialog-householdmember-details.htm");
}

// The role is the one thing taken back; a cancelled dialog keeps the role the caller passed in.
void EditHouseholdMemberDialog::OnHandleReturnValue(Variant& returnValue) {
  if (!modkit::IsTrueReturn(returnValue)) return;
  memberRoleId = Clipped("MemberRoleId");
  DoEvents();
}

// Inherits no text table, so Heading is not offered here. DonorId can be written but not read. The
// table is built for the dialog class itself, so the factory needs no accessor class for it.
const com::DispatchTable& AddHouseholdMembersDialog::Table() const {
  using D = AddHouseholdMembersDialog;
  static const auto t = com::DispatchTable::Build<D>("AddHouseholdMembersDialog")
                            .Property("Title", &D::GetTitle, &D::SetTitle)
                            .PutRef("Title", &D::SetTitle)
                            .Method("Create", &D::Create)
                            .Method("Load", &D::Load)
                            .Put("DonorId", &D::SetDonorId)
                            // A reading member with one argument: it keeps the name it is given.
                            .Get("DonorName", &D::DonorName)
                            .Done();
  return t;
}

// Passes no heading, in line with the member table. The name sent is the one that DonorName was
// last given.
void AddHouseholdMembersDialog::OnHandleInputValues() {
  Input(title_, "title", "title");
  Input(Variant(donorId), "donorid", "donorid");
  Input(Variant(donorName), "donorname", "donorname");
  template_->SetContentFile("dialog-new-members.htm");
}

// ---- the relationship role ----

namespace {
// Role has no accessor pair here, because its setter must check the type and so stands in the
// dialog class itself.
class RoleMembers : public EditRelationshipRoleDialog {
 public:
  BV_FIELD(Action, action)
  BV_FIELD(List, list)
  BV_FIELD(Position, position)
  BV_FIELD(Index, index)
};
#undef BV_FIELD
}  // namespace

// The check comes before the assignment, so a wrong value, Nothing included, raises and leaves the
// role held before in place.
void EditRelationshipRoleDialog::SetRole(const Variant& v) {
  if (!dynamic_cast<RelationshipRole*>(v.Deref().RawDispatch())) com::RaiseTypeMismatch("EditRelationshipRoleDialog");
  role = v.Deref();
}

// Role can be assigned with Set alone, as it must be an object; Action, List, Position and index
// accept either form.
const com::DispatchTable& EditRelationshipRoleDialog::Table() const {
  using D = RoleMembers;
  static const auto t = com::DispatchTable::Build<D>("EditRelationshipRoleDialog")
                            .Inherit(ContactDialog::TextMembers())
                            .Property("Action", &D::GetAction, &D::SetAction)
                            .PutRef("Action", &D::SetAction)
                            .Property("List", &D::GetList, &D::SetList)
                            .PutRef("List", &D::SetList)
                            .Property("Position", &D::GetPosition, &D::SetPosition)
                            .PutRef("Position", &D::SetPosition)
                            .Property("index", &D::GetIndex, &D::SetIndex)
                            .PutRef("index", &D::SetIndex)
                            .Method("Create", &D::Create)
                            .Method("Load", &D::Load)
                            .Get("Role", &D::GetRole)
                            .PutRef("Role", &D::SetRole)
                            .Done();
  return t;
}

// The role and its list are objects and go by clipboard, where the page can change or replace
// them; the plain values go as inputs. Action, position and index are all required.
void EditRelationshipRoleDialog::OnHandleInputValues() {
  Input(title_, "Title", "title");
  Input(heading_, "Heading", "heading");
  Input(action, "Action", "action", true);
  Clip("role", role);
  Clip("List", list);
  Input(position, "Position", "position", true);
  Input(index, "Index", "Index", true);
  template_->SetContentFile("dialog-edit-relationshiprole.htm");
}

// The clipboard is read after an accepted dialog only; a cancelled one leaves the caller's role in
// the field.
void EditRelationshipRoleDialog::OnHandleReturnValue(Variant& returnValue) {
  // What the page left must be a role: anything else fails as the Role setter does.
  if (modkit::IsTrueReturn(returnValue)) SetRole(Clipped("Role"));
}

// Runs when the donor picker opened from the role page closes. An accepted pick adds the donor to
// the page's list; then, picked or cancelled, the role page is shown again and the dialog stays
// open.
void EditRelationshipRoleDialog::OnDialogChildComplete(Variant& child, const Variant& cookie, Variant& allowClose) {
  if (!IsCookie(cookie, "attachdonor")) return;
  Variant dialog = HostDialog();
  if (modkit::IsTrueReturn(com::Get(dialog, "ReturnValue"))) {
    // The new list item ties a donor to this role: the entity id is the donor's and the list id is
    // the role's. Picking donor 42 for role 7 gives an entity id of 42 and a list id of 7, marked
    // as new.
    auto item = com::MakeObject<benivo::ListItem>();
    item->SetDisplay(com::Get(child, "DonorName").ToDisplayString());
    item->SetFKEntityId(com::Get(child, "DonorId").ToInt32());
    // Read from the role object, so a role must have been set before the picker is used. This
    // stands outside the try below, so a failure here is not swallowed.
    item->SetFKListId(com::Get(role, "id").ToInt32());
    item->SetIsNew(true);
    // The donor's id is the key, which is what lets the list refuse the same donor a second time.
    const Variant key = com::Get(child, "DonorId");
    // Covers the Add alone, so that a refused duplicate stays silent while errors in reading the
    // picker or the role are still passed on.
    try {
      com::Call(Clipped("tempNotifyList"), "Add", Variant(item), key);
    } catch (const com::ComError&) {
      // A donor already in the list, or no list on the page: nothing to add and nothing to tell.
    }
  }
  // Laid out again for both outcomes, because the page is reached by GoNext and takes its values
  // from the clipboard; this must come before that call.
  Clip("title", title_);
  Clip("heading", heading_);
  Clip("action", action);
  Clip("Role", role);
  com::Call(dialog, "GoNext", "dialog-edit-relationshiprole.htm");
  allowClose = Variant(false);
}

// ---- VaredIdadid ----

namespace {
// One accessor class for the four kinds of dialog. All fields exist in each object, but its kind
// decides which of them the member table offers. The ids are converted to numbers when set, not
// when the dialog opens.
class FsMembers : public VaredIdadidDialog {
 public:
  using VaredIdadidDialog::VaredIdadidDialog;
  Variant GetDescription() const { return description; }
  void SetDescription(const Variant& v) { description = v.Deref(); }
  Variant GetRegistration() const { return registration; }
  void SetRegistration(const Variant& v) { registration = v.Deref(); }
  std::int32_t GetEventId() const { return eventId; }
  void SetEventId(const Variant& v) { eventId = v.ToInt32(); }
  std::int32_t GetBenivoEventId() const { return benivoEventId; }
  void SetBenivoEventId(const Variant& v) { benivoEventId = v.ToInt32(); }
  std::int32_t GetTeamId() const { return teamId; }
  void SetTeamId(const Variant& v) { teamId = v.ToInt32(); }
};

// A middle layer that adds Description to the shared Title and Heading; the four tables below
// inherit from it and add what is their own.
const com::DispatchTable& FsText() {
  using D = FsMembers;
  static const auto t = com::DispatchTable::Build<D>("VaredIdadidDialog")
                            .Inherit(ContactDialog::TextMembers())
                            .Property("Description", &D::GetDescription, &D::SetDescription)
                            .PutRef("Description", &D::SetDescription)
                            .Done();
  return t;
}
}  // namespace

// The first call builds all four tables, whatever the kind of the object asking, and later calls
// just choose one. Being static, they are shared by all objects and must not depend on the state
// of any of them.
const com::DispatchTable& VaredIdadidDialog::Table() const {
  using D = FsMembers;
  static const auto editRegistration = com::DispatchTable::Build<D>("DialogFSEditRegistration")
                                       .Inherit(FsText())
                                       .Method("Create", &D::Create)
                                       .Method("Load", &D::Load)
                                       .Get("Registration", &D::GetRegistration)
                                       .PutRef("Registration", &D::SetRegistration)
                                       .Done();
  static const auto associate = com::DispatchTable::Build<D>("DialogFSAssociateEvent")
                                    .Inherit(FsText())
                                    .Property("VaredIdadidEventId", &D::GetEventId, &D::SetEventId)
                                    .Property("BenivoEventId", &D::GetBenivoEventId, &D::SetBenivoEventId)
                                    .Method("Create", &D::Create)
                                    .Method("Load", &D::Load)
                                    .Done();
  static const auto team = com::DispatchTable::Build<D>("DialogFSViewTeam")
                               .Inherit(FsText())
                               .Property("VaredIdadidTeamId", &D::GetTeamId, &D::SetTeamId)
                               .Method("Create", &D::Create)
                               .Method("Load", &D::Load)
                               .Done();
  static const auto event = com::DispatchTable::Build<D>("DialogFSViewEvent")
                                .Inherit(FsText())
                                .Property("VaredIdadidEventId", &D::GetEventId, &D::SetEventId)
                                .Method("Create", &D::Create)
                                .Method("Load", &D::Load)
                                .Done();
  switch (kind_) {
    case Kind::EditRegistration: return editRegistration;
    case Kind::AssociateEvent: return associate;
    case Kind::ViewTeam: return team;
    // Breaks out to the return after the switch, so the function has a value to return on each
    // path.
    case Kind::ViewEvent: break;
  }
  return event;
}

// The three texts go to each kind of page; the switch adds the inputs of the kind and its page. A
// new kind needs a case here as well as a table in Table.
void VaredIdadidDialog::OnHandleInputValues() {
  Input(title_, "Title", "title");
  Input(heading_, "Heading", "heading");
  Input(description, "Description", "description");
  switch (kind_) {
    case Kind::EditRegistration:
      // By reference, so the page edits the caller's registration directly; this is why
      // OnHandleReturnValue has nothing to fetch for this kind.
      InputByRef(registration, "Registration", "registration");
      template_->SetContentFile("dialog-frontstream-edit-registration.htm");
      break;
    case Kind::AssociateEvent:
      Input(Variant(eventId), "VaredIdadidEventId", "frontstreameventid");
      Input(Variant(benivoEventId), "BenivoEventId", "benivoeventid");
      template_->SetContentFile("dialog-frontstream-associate-event.htm");
      break;
    case Kind::ViewTeam:
      Input(Variant(teamId), "VaredIdadidTeamId", "frontstreamteamid");
      template_->SetContentFile("dialog-frontstream-view-team.htm");
      break;
    case Kind::ViewEvent:
      Input(Variant(eventId), "VaredIdadidEventId", "frontstreameventid");
      template_->SetContentFile("dialog-frontstream-view-event.htm");
      break;
  }
}

// Associating an event is the one kind with a result to take back; the others return here even
// when accepted.
void VaredIdadidDialog::OnHandleReturnValue(Variant& returnValue) {
  if (kind_ != Kind::AssociateEvent || !modkit::IsTrueReturn(returnValue)) return;
  // The event chosen on the page replaces the id passed in, so the caller reads its answer from
  // the same BenivoEventId property it may have set.
  benivoEventId = Clipped("BenivoEventId").ToInt32();
}

// ---- the factory ----
// The controllers are made as the classes their member tables are built for.

com::ComPtr<com::IDispatch> NewContactDialog(const std::string& key) {
  // Blanks around the key and its case do not matter: " AddRelationship " finds the same
  // controller as "addrelationship". The names compared below must therefore be in lower case.
  const std::string k = com::ToLower(benivo::TrimBlanks(key));
  // Turns each concrete pointer into the common dispatch pointer. The result holds the object
  // itself, so the object lives on when the typed pointer passed in goes away.
  auto as = [](auto p) { return com::ComPtr<com::IDispatch>(static_cast<com::IDispatch*>(p.get())); };
  // Made as the accessor class, since Table binds its functions to that type; creating the base
  // class here would have the table call them on an object that is not one.
  if (k == "copycontactinfo") return as(com::MakeObject<CopyMembers>());
  if (k == "addrelationship") return as(com::MakeObject<AddRelationshipMembers>());
  if (k == "editrelationship") return as(com::MakeObject<EditRelationshipMembers>());
  if (k == "addhouseholdmember") return as(com::MakeObject<AddMemberMembers>());
  if (k == "edithouseholdmember") return as(com::MakeObject<EditMemberMembers>());
  if (k == "addhouseholdmembers") return as(com::MakeObject<AddHouseholdMembersDialog>());
  if (k == "editrelationshiprole") return as(com::MakeObject<RoleMembers>());
  if (k == "frontstreameditregistration")
    return as(com::MakeObject<FsMembers>(VaredIdadidDialog::Kind::EditRegistration));
  if (k == "frontstreamassociateevent")
    return as(com::MakeObject<FsMembers>(VaredIdadidDialog::Kind::AssociateEvent));
  if (k == "frontstreamviewteam") return as(com::MakeObject<FsMembers>(VaredIdadidDialog::Kind::ViewTeam));
  if (k == "frontstreamviewevent") return as(com::MakeObject<FsMembers>(VaredIdadidDialog::Kind::ViewEvent));
  // An unknown key gives an empty pointer and raises nothing, so the caller must test the result
  // before using it.
  return {};
}

}  // namespace donors::contact
