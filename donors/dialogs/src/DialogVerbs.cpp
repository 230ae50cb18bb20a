// The facade's named verbs. Each stores its inputs on the shared clipboard in its page's
// order (objects the page edits in place by reference), opens its page modally, reads back
// what it reads, empties the clipboard and answers the page's return value. The finders and
// the mailing verb drive a controller instead.
#include "modkit/UserModule.h"

#include "DialogHost.h"
#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "dialogs/Controllers.h"
#include "dialogs/Dialogs.h"

namespace donors {

using com::Variant;
using dialoghost::AsBoolean;
using dialoghost::ClearClipboard;
using dialoghost::OpenPage;
using dialoghost::Read;
using dialoghost::ReturnValue;
using dialoghost::Store;
using dialoghost::StoreRef;

namespace {

using Size = std::pair<Variant, Variant>;
// Width first, then height, in the order OpenPage hands them to LoadDialog.
Size Sized(std::int32_t width, std::int32_t height) { return {Variant(width), Variant(height)}; }

// Clears the clipboard, then answers the return value as a Boolean. A page that set no answer
// (Empty) gives False; Null or text with no Boolean reading fails the verb with the conversion's
// error after the clear, so no entry of the closed page is left for the next dialog. (Only the
// test before a read-back takes Null as False.)
bool ClosedAsBoolean() {
  ClearClipboard();
  const Variant answer = ReturnValue();
  return !answer.Deref().IsEmpty() && answer.Deref().ToBool();
}
// For verbs that answer a Variant: the page's value goes back unconverted, so Empty or Null
// reaches the caller where ClosedAsBoolean would answer False or fail.
Variant ClosedAsIs() {
  ClearClipboard();
  return ReturnValue();
}

// Tests only for an argument left out of the call. Empty and Null count as given, so TextOr
// converts them and does not use the fallback.
bool Given(const Variant& v) { return !v.IsMissing(); }
std::string TextOr(const Variant& v, const char* fallback) { return Given(v) ? v.ToString() : std::string(fallback); }

// The add and edit verbs for addresses, e-mail addresses, groups and donor fields open the same
// page; this word under "action" tells the page which of the two is meant.
const char* const kAdd = "add";
const char* const kEdit = "edit";

}  // namespace

// A page a caller names must be one of this module's own pages: a plain file name, never a
// path out of the module's folder or another scheme.
bool IsModulePageName(const std::string& page) { return modkit::IsModulePageFile(page); }

// ---- contact information ----

bool Dialogs::AddAddress(std::int16_t donorType, Variant& addresses, const Variant& phones, Variant& donorObject) {
  // The collections and the donor go in by reference, so the page works on the caller's own
  // objects and the verb has nothing to read back but the answer.
  StoreRef("phones", phones);
  StoreRef("addresses", addresses);
  Store("type", Variant(donorType));
  Store("action", Variant(kAdd));
  StoreRef("DonorObject", donorObject);
  OpenPage("dialog-edit-address1.htm", "Add Address", Sized(600, 425));
  return ClosedAsBoolean();
}

namespace {
// Adding a phone number or an e-mail address: the collection, the donor, "add" and the type.
bool AddContactItem(const char* collectionName, const Variant& collection, const Variant& donorObject,
                    std::int16_t donorType, const char* page, const char* title) {
  StoreRef(collectionName, collection);
  StoreRef("DonorObject", donorObject);
  Store("action", Variant(kAdd));
  Store("type", Variant(donorType));
  OpenPage(page, title, Sized(600, 230));
  return ClosedAsBoolean();
}
}  // namespace

// Differs from AddEmail only in the collection's clipboard name, the page and the title; the order
// of the stores is shared in AddContactItem.
bool Dialogs::AddPhone(std::int16_t donorType, Variant& phones, Variant& donorObject) {
  return AddContactItem("phones", phones, donorObject, donorType, "dialog-edit-phone1.htm", "Add Phone Number");
}

bool Dialogs::AddEmail(std::int16_t donorType, Variant& emails, Variant& donorObject) {
  return AddContactItem("emailaddresses", emails, donorObject, donorType, "dialog-edit-email1.htm",
                        "Add Email Address");
}

// Opens the page of AddAddress. The id names the entry to edit, and no donor type is stored,
// unlike in the add verb.
bool Dialogs::EditAddress(const Variant& addressId, Variant& addresses, const Variant& phones, Variant& donorObject) {
  Store("AddressId", addressId);
  StoreRef("Addresses", addresses);
  StoreRef("Phones", phones);
  StoreRef("DonorObject", donorObject);
  Store("action", Variant(kEdit));
  OpenPage("dialog-edit-address1.htm", "Edit Address", Sized(600, 425));
  return ClosedAsBoolean();
}

// The edit verbs of phones and e-mail addresses keep the add verbs' titles; the phone page
// they open is the one spelt with a capital P.
bool Dialogs::EditPhone(const Variant& phoneId, Variant& phones, Variant& donorObject) {
  StoreRef("Phones", phones);
  StoreRef("DonorObject", donorObject);
  Store("action", Variant(kEdit));
  Store("PhoneId", phoneId);
  OpenPage("dialog-edit-Phone1.htm", "Add Phone Number", Sized(600, 230));
  return ClosedAsBoolean();
}

// The only one of the three contact edit verbs that also passes the donor type, and it stores it
// as received, without converting it to the small integer the add verbs use.
bool Dialogs::EditEmail(const Variant& emailId, const Variant& donorType, Variant& emailAddresses,
                        Variant& donorObject) {
  StoreRef("EmailAddresses", emailAddresses);
  StoreRef("DonorObject", donorObject);
  Store("action", Variant(kEdit));
  Store("EmailId", emailId);
  Store("type", donorType);
  OpenPage("dialog-edit-email1.htm", "Add Email Address", Sized(600, 230));
  return ClosedAsBoolean();
}

// Without a size the host chooses the window's dimensions. The two results change only when the
// page was confirmed; otherwise the caller's variables keep their values.
bool Dialogs::GetSpouseInfo(Variant& name, Variant& id) {
  OpenPage("dialog-find-spouse1.htm", "Find a Spouse");
  // The read-back must come before ClosedAsBoolean, which empties the clipboard.
  if (AsBoolean(ReturnValue())) {
    name = Read("findName");
    id = Read("findId");
  }
  return ClosedAsBoolean();
}

// Uses the find-donor controller itself instead of a page. Its properties are set through its
// member table, as an outside caller would set them, and the result is read from its DonorId
// property, not from the clipboard.
bool Dialogs::GetAssociatedIndividual(Variant& id) {
  auto finder = com::MakeObject<GetDonorDialog>();
  Variant dialog(finder);
  com::Put(dialog, "Title", std::string("Add A Contact"));
  com::Put(dialog, "Heading", std::string("Select the donor"));
  com::Put(dialog, "Description",
           std::string("Enter a partial or full donor's name to find an existing donor. "
                       "If you know the donor you want does not exist, click the link below to add a new donor."));
  com::Put(dialog, "AllowNew", true);
  com::Put(dialog, "AllowAdvanced", true);
  // On any answer but True, id is left untouched.
  if (!IsTrueReturn(com::Call(dialog, "Create"))) return false;
  id = com::Get(dialog, "DonorId");
  return true;
}

// ---- other verbs ----

bool Dialogs::GetFilename(const Variant& title, const Variant& heading, const Variant& description,
                          const Variant& defaultFilename, Variant& filename, Variant& file) {
  // The title is used only as the window's caption and is not stored for the page.
  Store("heading", heading);
  Store("description", description);
  Store("defaultfilename", defaultFilename);
  OpenPage("dialog-get-filename.htm", title.ToString(), Sized(500, 375));
  // Read back whatever the answer: the page leaves the name it settled on either way.
  filename = Read("filename");
  // Both reads must stay ahead of ClosedAsBoolean, or the clear would leave nothing to read.
  file = Read("file");
  return ClosedAsBoolean();
}

// The caller's title goes to the page, while the window's caption is fixed. The settings object
// goes in by reference, so the page's changes land in it and nothing is read back.
bool Dialogs::CustomizeDonorSummary(Variant& settings, const Variant& donorType, const Variant& donorName,
                                    const std::string& title) {
  Store("title", Variant(title));
  Store("DonorType", donorType);
  Store("DonorName", donorName);
  StoreRef("settings", settings);
  OpenPage("dialog-donor-customize.htm", "Customize", Sized(550, 468));
  return ClosedAsBoolean();
}

// Only the list's id and type are passed; which donors join it is left to the page, and the verb
// answers just whether it was confirmed.
bool Dialogs::DonorsToMailingList(const Variant& listId, const Variant& listType, const std::string& title) {
  Store("title", Variant(title));
  Store("ListId", listId);
  Store("ListType", listType);
  OpenPage("dialog-add-donorto-mailinglist.htm", "Add Donors To Mailing List", Sized(550, 468));
  return ClosedAsBoolean();
}

// Opens the page that the follow-up kind of AddActionDialog uses, but hands it a donor and a type
// and no prepared action.
bool Dialogs::Followup(std::int32_t donorType, const Variant& donorId, const Variant& title) {
  Store("title", title);
  Store("donorid", donorId);
  Store("type", Variant(donorType));
  OpenPage("dialog-followup.htm", "Task", Sized(600, 300));
  return ClosedAsBoolean();
}

bool Dialogs::CheckUpMoreInfo(const std::string& testId, const Variant& testXml, const Variant& checkXml,
                              const Variant& title) {
  // An omitted title is stored as empty text, so the page finds a string under that name and not a
  // missing argument.
  Store("title", Variant(TextOr(title, "")));
  StoreRef("resXML", testXml);
  StoreRef("checkXML", checkXml);
  Store("testId", Variant(testId));
  OpenPage("dialog-database-checkup-moreinfo.htm", "More Info", Sized(500, 400));
  return ClosedAsBoolean();
}

// ---- groups and donor fields ----

namespace {
// Shared by the four verbs for groups and donor fields below, whose windows have one size.
constexpr std::int32_t kListWidth = 600, kListHeight = 200;

// On confirmation the page's answers go back into the caller's variables.
bool ReadBackWhenConfirmed(Variant& name, Variant* desc, Variant& visible) {
  if (AsBoolean(ReturnValue())) {
    name = Read("name");
    if (desc) *desc = Read("description");
    visible = Read("visible");
  }
  return ClosedAsBoolean();
}
}  // namespace

// name, desc and visible are results only: their incoming values are not stored, so the page is
// given none of them.
bool Dialogs::AddDonorGroup(Variant& name, Variant& desc, Variant& visible, Variant& list, const Variant& listType,
                            const Variant& position, const Variant& isProtected, const Variant& showVisible) {
  Store("action", Variant(kAdd));
  // The visibility option is on unless the caller passes a value that reads as False.
  Store("showvisible", Variant(Given(showVisible) ? showVisible.ToBool() : true));
  StoreRef("list", list);
  Store("listtype", listType);
  // A new group has no index in the list yet; -1 takes the place where EditDonorGroup stores the
  // real one.
  Store("index", Variant(std::int16_t{-1}));
  Store("position", position);
  Store("protected", isProtected);
  OpenPage("dialog-donorgroup.htm", "Add Group", Sized(kListWidth, kListHeight));
  return ReadBackWhenConfirmed(name, &desc, visible);
}

// Here name, desc and visible work both ways: their current values are stored for the page to
// start from, and on confirmation the page's values replace them.
bool Dialogs::EditDonorGroup(Variant& name, Variant& desc, Variant& visible, Variant& list, const Variant& listType,
                             const Variant& index, const Variant& position) {
  Store("action", Variant(kEdit));
  StoreRef("list", list);
  Store("listtype", listType);
  Store("index", index);
  Store("position", position);
  Store("name", name);
  Store("description", desc);
  Store("visible", visible);
  // Fixed to False here, while AddDonorGroup passes on its caller's value.
  Store("protected", Variant(false));
  OpenPage("dialog-donorgroup.htm", "Edit Group", Sized(kListWidth, kListHeight));
  return ReadBackWhenConfirmed(name, &desc, visible);
}

// title is the label of the kind of field. It is stored for the page and also completes the
// caption: "Region" gives "Add Region".
bool Dialogs::AddDonorField(Variant& name, Variant& visible, const Variant& title, const Variant& table, Variant& list,
                            const Variant& position) {
  Store("fieldname", title);
  Store("fieldtable", table);
  StoreRef("list", list);
  Store("index", Variant(std::int16_t{-1}));
  Store("position", position);
  Store("action", Variant(kAdd));
  OpenPage("dialog-donorfield.htm", "Add " + title.ToString(), Sized(kListWidth, kListHeight));
  // Null because this page returns a name and a visibility but no description.
  return ReadBackWhenConfirmed(name, nullptr, visible);
}

// The counterpart of AddDonorField on the same page: the real index replaces -1, and the present
// name and visibility are stored so that the page can show them.
bool Dialogs::EditDonorField(Variant& name, Variant& visible, const Variant& title, const Variant& table,
                             Variant& list, const Variant& index, const Variant& position) {
  Store("fieldname", title);
  Store("fieldtable", table);
  StoreRef("list", list);
  Store("index", index);
  Store("position", position);
  Store("action", Variant(kEdit));
  Store("name", name);
  Store("visible", visible);
  OpenPage("dialog-donorfield.htm", "Edit " + title.ToString(), Sized(kListWidth, kListHeight));
  return ReadBackWhenConfirmed(name, nullptr, visible);
}

// ---- prompts and personal lists ----

Variant Dialogs::PromptForChanges(const Variant& message, const Variant& title, const Variant& height) {
  // Each omitted argument gets its own default, so a caller may pass just a message and keep the
  // standard caption and height.
  const std::string text = TextOr(message, "Do you want to save your changes?");
  const std::string caption = TextOr(title, "Save Changes");
  // The width is fixed at 330 and only the height can be chosen, for instance to make room for a
  // longer message.
  const Variant tall = Given(height) ? height.Deref() : Variant(std::int32_t{120});
  Store("message", Variant(text));
  Store("title", Variant(caption));
  OpenPage("dialog-prompt-for-changes.htm", caption, Size{Variant(std::int32_t{330}), tall});
  // Only its own two names are emptied: the prompt may open over another dialog's entries.
  Store("message", Variant());
  // ClosedAsIs is not used here, because its clear would also remove the entries of a dialog that
  // lies under the prompt.
  Store("title", Variant());
  Variant answer = ReturnValue();
  // A prompt that closed without setting an answer gives 2, so callers never receive Empty; any
  // other answer goes back unchanged.
  return answer.IsEmpty() ? Variant(std::int32_t{2}) : answer;
}

namespace {
// Serves both the delete and the rename verb, which differ in their pages and caption. Without a
// list id the first page opens and nothing is stored; with one, the id is stored and the second
// page opens.
Variant PersonalListDialog(const Variant& listId, const char* firstPage, const char* secondPage, const char* title) {
  if (!Given(listId)) {
    OpenPage(firstPage, title);
  } else {
    // An Empty or Null id also comes this way, as only an omitted argument counts as not given.
    Store("ListId", listId);
    OpenPage(secondPage, title);
  }
  ClearClipboard();
  Variant answer = ReturnValue();
  // Updates the current document only when the answer is True, since a cancelled dialog changed no
  // list; the answer itself goes back as it came.
  if (IsTrueReturn(answer)) com::Call(com::Get(dialoghost::App(), "Document"), "ForceUpdate");
  return answer;
}
}  // namespace

// Only the presence and value of listId matter; the variable is not written to.
Variant Dialogs::DeletePersonalList(Variant& listId) {
  return PersonalListDialog(listId, "list-dialog-delete-personal.htm", "list-dialog-delete-personal2.htm",
                            "Delete a SmartList");
}

Variant Dialogs::RenamePersonalList(Variant& listId) {
  return PersonalListDialog(listId, "list-dialog-rename-personal.htm", "list-dialog-rename-personal2.htm",
                            "Rename a SmartList");
}

// ---- finding and adding donors ----

Variant Dialogs::FindDonor(Variant& text, Variant& field, Variant& forceAdvanced) {
  // The controller is made through the facade's own NewDialog by its key, and is then used only
  // through its automation members.
  Variant key("getdonor");
  Variant dialog = NewDialog(key);
  com::Put(dialog, "Title", std::string("Find a Donor"));
  com::Put(dialog, "AllowNew", true);
  com::Put(dialog, "AllowAdvanced", true);
  // An omitted argument is not passed on, so the controller keeps its own default for that
  // property.
  if (Given(text)) com::Put(dialog, "SearchString", text.Deref());
  if (Given(field)) com::Put(dialog, "SearchField", field.Deref());
  if (Given(forceAdvanced)) com::Put(dialog, "ForceAdvanced", forceAdvanced.Deref());
  // Navigation happens only after a confirmed choice. For a picked donor 42 the address below ends
  // in "id=42".
  if (!IsTrueReturn(com::Call(dialog, "Create"))) return Variant(false);
  com::Call(dialoghost::Shell(), "Navigate",
            "quorvane://donor/details-donor?id=" + com::Get(dialog, "DonorId").ToDisplayString());
  return Variant(true);
}

Variant Dialogs::AddDonor() {
  // Cleared before opening as well as after, so that no entry of an earlier dialog reaches the
  // first page.
  ClearClipboard();
  OpenPage("dialog-new1.htm", "Add a Donor");
  return ClosedAsIs();
}

Variant Dialogs::AddIndividual() {
  OpenPage("dialog-new-ind1.htm", "Add an Individual");
  return ClosedAsIs();
}

Variant Dialogs::AddOrganization() {
  OpenPage("dialog-new-org1.htm", "Add an Organization");
  return ClosedAsIs();
}

// fromWhere is stored by value under "context", so the page cannot change the caller's variable
// through it.
Variant Dialogs::SubmitIssue(Variant& fromWhere) {
  Store("context", fromWhere.Deref());
  OpenPage("dialog-submit-feature1.htm", "Contact Benivo", Sized(550, 468));
  return ClosedAsIs();
}

// Opens the standard settings page unless the caller names another one. The settings object goes
// in by reference and is edited in place; the page hint is a plain value.
Variant Dialogs::CustomizeSettings(Variant& settings, Variant& title, Variant& pageHint, const Variant& customPage) {
  std::string page = "dialog-settings-customize.htm";
  // Both an omitted and an Empty page name mean the standard page.
  if (Given(customPage) && !customPage.IsEmpty()) {
    page = customPage.ToString();
    // Checked before the first store, so a refused name leaves the clipboard as it was and opens
    // nothing. A name like "my-settings.htm" passes, while one with a slash or a scheme does not.
    if (!IsModulePageName(page))
      com::Raise(DonorDialog::kErrorCode, std::string(ErrorSource()),
                 "The settings page \"" + page + "\" is not a page of the donors module.");
  }
  StoreRef("settings", settings);
  Store("page-hint", pageHint.Deref());
  OpenPage(page, TextOr(title, "Customize Settings"), Sized(550, 350));
  return ClosedAsIs();
}

Variant Dialogs::CustomizeListFavorites(const Variant& listName, Variant& contentType) {
  Store("listname", listName);
  // Stored only when given, so an omitted type creates no entry for the page to read.
  if (Given(contentType)) Store("contenttype", contentType.Deref());
  OpenPage("dialog-customize-listfavorites.htm", "Manage Favorite Sievra", Sized(530, 280));
  return ClosedAsIs();
}

// ---- mailings for one donor ----

// A manager of its own for this one start: the started mailing lives in the session, not in
// the manager, so both go when the call ends.
Variant Dialogs::StartMailingForDonor(Variant& donorId, Variant&) {
  // Created by its ProgID and called late-bound, so this code needs no header of the mailing
  // class. The Variant holds the reference and releases it when the verb returns.
  Variant manager(com::CreateObject("Donors.MailingManage"));
  com::Call(manager, "StartMailingProcess", std::int32_t{1}, std::int32_t{3}, donorId.Deref());
  // The verb has no result of its own: the answer is Empty, and a failed start reaches the caller
  // as an error.
  return Variant();
}

void Dialogs::AddDonorToMailing(const Variant& donorId) {
  Variant key("selectlists");
  Variant dialog = NewDialog(key);
  // The donor is handed to the list-selecting controller, which does the rest. The verb answers
  // nothing, so a caller cannot tell a cancelled dialog from a confirmed one.
  com::Put(dialog, "Title", std::string("Add to Mailing List"));
  com::Put(dialog, "Heading", std::string("ADD TO MAILING LIST"));
  com::Put(dialog, "DonorId", donorId.Deref());
  com::Call(dialog, "Create");
}

// ---- the member table, in slot order ----

const com::DispatchTable& Dialogs::Table() const {
  using D = Dialogs;
  // Built once, on first use, and shared by all instances. The quoted names are the ones
  // late-bound callers use, so changing one breaks those callers even though this code still
  // compiles; "CheckUp_MoreInfo" is the one that differs from its C++ method's name.
  static const auto table = com::DispatchTable::Build<D>("Dialogs")
      .Method("NewDialog", &D::NewDialog)
      .Method("AddAddress", &D::AddAddress)
      .Method("AddPhone", &D::AddPhone)
      .Method("AddEmail", &D::AddEmail)
      .Method("EditAddress", &D::EditAddress)
      .Method("EditPhone", &D::EditPhone)
      .Method("EditEmail", &D::EditEmail)
      .Method("GetSpouseInfo", &D::GetSpouseInfo)
      .Method("GetAssociatedIndividual", &D::GetAssociatedIndividual)
      .Method("GetFilename", &D::GetFilename)
      .Method("CustomizeDonorSummary", &D::CustomizeDonorSummary)
      .Method("DonorsToMailingList", &D::DonorsToMailingList)
      .Method("Followup", &D::Followup)
      .Method("CheckUp_MoreInfo", &D::CheckUpMoreInfo)
      .Method("AddDonorGroup", &D::AddDonorGroup)
      .Method("EditDonorGroup", &D::EditDonorGroup)
      .Method("AddDonorField", &D::AddDonorField)
      .Method("EditDonorField", &D::EditDonorField)
      .Method("PromptForChanges", &D::PromptForChanges)
      .Method("DeletePersonalList", &D::DeletePersonalList)
      .Method("RenamePersonalList", &D::RenamePersonalList)
      .Method("FindDonor", &D::FindDonor)
      .Method("AddDonor", &D::AddDonor)
      .Method("AddIndividual", &D::AddIndividual)
      .Method("AddOrganization", &D::AddOrganization)
      .Method("SubmitIssue", &D::SubmitIssue)
      .Method("CustomizeSettings", &D::CustomizeSettings)
      .Method("CustomizeListFavorites", &D::CustomizeListFavorites)
      .Method("StartMailingForDonor", &D::StartMailingForDonor)
      .Method("AddDonorToMailing", &D::AddDonorToMailing)
      .Done();
  return table;
}

}  // namespace donors
