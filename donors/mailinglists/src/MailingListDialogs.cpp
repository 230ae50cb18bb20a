// The mailing lists' dialog controllers (see MailingListDialogs.h).
#include "mailinglists/MailingListDialogs.h"

#include "ContactHost.h"
#include "com/late.h"
#include "modkit/DialogController.h"
#include "mailinglists/MailingDialogs.h"

namespace donors::mailinglists {

using com::Variant;
using Type = DialogValue::Type;

namespace {

// A dialog of its own in a window of the given size.
Variant OpenSized(com::IDispatch& controller, modkit::CoreDialogTemplate& dialog, std::int32_t height, std::int32_t width) {
  // Passes no cookie and is not a child dialog. Height comes before width, both here and in
  // Invoke: 200, 600 is a low, wide window.
  Variant self{com::ComPtr<com::IDispatch>(&controller)}, recursive(false), none = com::Missing(), h(height), w(width);
  return dialog.Invoke(self, recursive, none, h, w);
}

// The members' accessors, one per field (the table's classes reach the fields by name).
class ListMembers : public EditMailingListDialog {
 public:
  Variant GetName() const { return name; }
  // Here and in the other variant setters Deref stores the value itself; a by-reference argument
  // kept as it is would go on following the caller's variable. No conversion is made, so the field
  // keeps the type it was given.
  void SetName(const Variant& v) { name = v.Deref(); }
  Variant GetDescription() const { return description; }
  void SetDescription(const Variant& v) { description = v.Deref(); }
  Variant GetListType() const { return listType; }
  void SetListType(const Variant& v) { listType = v.Deref(); }
  Variant GetFavorite() const { return favorite; }
  void SetFavorite(const Variant& v) { favorite = v.Deref(); }
  std::int32_t GetFKtemplate() const { return fkTemplate; }
  void SetFKtemplate(std::int32_t v) { fkTemplate = v; }
  Variant GetAction() const { return action; }
  void SetAction(const Variant& v) { action = v.Deref(); }
  Variant GetKey() const { return key; }
  void SetKey(const Variant& v) { key = v.Deref(); }
  Variant GetMessage() const { return message; }
  void SetMessage(const Variant& v) { message = v.Deref(); }
};

class SelectMembers : public SelectListDialog {
 public:
  std::int32_t GetListId() const { return listId; }
  std::int32_t GetListType() const { return listType; }
  void SetListType(std::int32_t v) { listType = v; }
  Variant GetListContentType() const { return listContentType; }
  // The storage type depends on the dialog: given "3", the one for a donor's lists stores the
  // number 3 and the one-list dialog the text "3". OnHandleReturnValue reads the output as text to
  // agree with the latter.
  void SetListContentType(const Variant& v) { listContentType = Converted(v, several_ ? Type::Long : Type::Text); }
  Variant GetListName() const { return listName; }
  void SetListName(const Variant& v) { listName = Converted(v, Type::Text); }
  void SetDonorId(std::int32_t v) { donorId = v; }
};

class ConversionMembers : public MailingConversionDialog {
 public:
  std::string GetMailingContentType() const { return mailingContentType; }
  void SetMailingContentType(const std::string& v) { mailingContentType = v; }
  std::string GetSmartListType() const { return smartListType; }
  void SetSmartListType(const std::string& v) { smartListType = v; }
};

class FieldItemMembers : public EditFieldItemDialog {
 public:
  Variant GetAction() const { return action; }
  void SetAction(const Variant& v) { action = v.Deref(); }
  std::string GetValue() const { return value; }
  void SetValue(const std::string& v) { value = v; }
  std::string GetDescription() const { return description; }
  void SetDescription(const std::string& v) { description = v; }
  bool GetVisible() const { return visible; }
  void SetVisible(bool v) { visible = v; }
  Variant GetFieldItems() const { return fieldItems; }
  // Registered for assignment by reference only, since the value is the caller's collection and
  // not a copy of it.
  void SetFieldItems(const Variant& v) { fieldItems = v.Deref(); }
  std::int32_t GetEditId() const { return editId; }
  void SetEditId(std::int32_t v) { editId = v; }
};

// For fields held as std::string: an empty or null output becomes the empty text instead of going
// through a conversion.
std::string TextOf(const Variant& v) { return v.IsEmpty() || v.IsNull() ? std::string() : v.ToDisplayString(); }

// The page's output `name` in a property's storage type; one the page did not set comes back
// as the empty text, which no number takes.
Variant PageOutput(modkit::CoreDialogTemplate& dialog, const char* name, Type type) {
  Variant dlgVarName{std::string(name)}, fallback{std::string()};
  return Converted(dialog.GetOutputValue(dlgVarName, fallback), type);
}

}  // namespace

// ---- a mailing list ----

const com::DispatchTable& EditMailingListDialog::Table() const {
  using D = ListMembers;
  // Built once and shared by all objects of the class. Title and heading come from the inherited
  // text members, so they are not listed again here.
  static const auto t = com::DispatchTable::Build<D>("EditMailingListDialog")
                            .Inherit(ContactDialog::TextMembers())
                            .Property("Name", &D::GetName, &D::SetName)
                            .Property("Description", &D::GetDescription, &D::SetDescription)
                            .Property("ListType", &D::GetListType, &D::SetListType)
                            .Property("Favorite", &D::GetFavorite, &D::SetFavorite)
                            .Property("FKtemplate", &D::GetFKtemplate, &D::SetFKtemplate)
                            .Property("Action", &D::GetAction, &D::SetAction)
                            .Property("Key", &D::GetKey, &D::SetKey)
                            .Property("message", &D::GetMessage, &D::SetMessage)
                            .Method("Create", &D::Create)
                            .Method("Load", &D::Load)
                            .Done();
  return t;
}

// Offers each field to the page under a lower-case name and sets the page last. A new field needs
// its line here, and one in OnHandleReturnValue too if the page may change it.
void EditMailingListDialog::OnHandleInputValues() {
  Input(title_, "Title", "title");
  Input(heading_, "Heading", "heading");
  Input(name, "Name", "name");
  Input(description, "Description", "description");
  Input(favorite, "Favorite", "favorite");
  Input(listType, "ListType", "listtype");
  // fkTemplate is a plain number and is wrapped for the call; the neighbouring fields are variants
  // already.
  Input(Variant(fkTemplate), "FKtemplate", "fktemplate");
  // The final true marks the action as required; it is the one value of this dialog that is.
  Input(action, "Action", "action", true);
  Input(key, "Key", "key");
  Input(message, "message", "message");
  template_->SetContentFile("dialog-mailinglist.htm");
}

// Takes back what the user can edit. Action, key and message go to the page but are not read
// again, so they keep the caller's values, and a return that is not true changes nothing.
void EditMailingListDialog::OnHandleReturnValue(Variant& returnValue) {
  if (!modkit::IsTrueReturn(returnValue)) return;
  name = Clipped("name");
  description = Clipped("description");
  listType = Clipped("listtype");
  favorite = Clipped("favorite");
  // The member is a 32-bit number, so the page's output is converted here, while the four fields
  // above keep what Clipped returns.
  fkTemplate = Clipped("fktemplate").ToInt32();
  // Runs once all five fields are stored, so code that gets its turn during DoEvents sees the
  // finished result.
  contact::DoEvents();
}

// ---- one list, or a donor's lists ----

const com::DispatchTable& SelectListDialog::Table() const {
  using D = SelectMembers;
  // The donor's lists also take the donor (write only); the one-list dialog has no donor.
  auto build = [](bool several) {
    // Both dialogs share one set of accessors; the class name and the DonorId member are all that
    // differ between their tables.
    auto b = com::DispatchTable::Build<D>(several ? "SelectListsDialog" : "SelectListDialog");
    b.Inherit(ContactDialog::TextMembers())
        .Method("Create", &D::Create)
        .Method("Load", &D::Load)
        .Get("ListId", &D::GetListId)
        .Property("ListType", &D::GetListType, &D::SetListType)
        .Property("ListContentType", &D::GetListContentType, &D::SetListContentType)
        .Property("ListName", &D::GetListName, &D::SetListName);
    // Put without a getter makes DonorId write-only: a caller can set the donor but not read it
    // back.
    if (several) b.Put("DonorId", &D::SetDonorId);
    return b.Done();
  };
  // Both tables are built at the first call, whichever dialog makes it; several_ then picks one,
  // so it must be set before the table is asked for.
  static const auto one = build(false), lists = build(true);
  return several_ ? lists : one;
}

// The dialog for a donor's lists opens in the way of the base class. The one-list dialog asks for
// a window 460 high and 600 wide.
Variant SelectListDialog::Create() { return several_ ? ContactDialog::Create() : OpenSized(*this, Template(), 460, 600); }

void SelectListDialog::OnHandleInputValues() {
  Input(title_, "Title", "title");
  Input(heading_, "Heading", "heading");
  Input(Variant(listType), "ListType", "listtype");
  Input(listContentType, "ListContentType", "listcontenttype");
  Input(listName, "ListName", "listname");
  // The donor is passed only to the page for several lists, matching the table, where the one-list
  // dialog has no DonorId.
  if (several_) Input(Variant(donorId), "DonorId", "donorid");
  template_->SetContentFile(several_ ? "dialog-select-lists.htm" : "dialog-select-list.htm");
}

void SelectListDialog::OnHandleReturnValue(Variant& returnValue) {
  // The dialog for a donor's lists reads nothing back even when it returns true, so its properties
  // stay as the caller set them. The outputs below belong to the one-list dialog.
  if (several_ || !modkit::IsTrueReturn(returnValue)) return;
  // The output is first converted to the property's type, then unwrapped into the plain member:
  // "17" from the page ends as 17. An unset number is not quietly read as 0 by PageOutput; its
  // empty text goes to the conversion.
  listId = PageOutput(Template(), "listid", Type::Long).ToInt32();
  listType = PageOutput(Template(), "listtype", Type::Long).ToInt32();
  // several_ is false at this point, so text is the type SetListContentType would store as well.
  listContentType = PageOutput(Template(), "listcontenttype", Type::Text);
  listName = PageOutput(Template(), "listname", Type::Text);
}

// ---- one entry of a pick list ----

Variant EditFieldItemDialog::Create() { return OpenSized(*this, Template(), 200, 600); }

const com::DispatchTable& EditFieldItemDialog::Table() const {
  using D = FieldItemMembers;
  // The letter categories' dialog is a class of its own with the same members.
  auto build = [](const char* className) {
    // The accessors are the same for both names, so a member added here appears in both dialogs.
    return com::DispatchTable::Build<D>(className)
        .Inherit(ContactDialog::TextMembers())
        .Property("Action", &D::GetAction, &D::SetAction)
        .Property("Value", &D::GetValue, &D::SetValue)
        .Property("Description", &D::GetDescription, &D::SetDescription)
        .Property("Visible", &D::GetVisible, &D::SetVisible)
        .Get("FieldItems", &D::GetFieldItems)
        .PutRef("FieldItems", &D::SetFieldItems)
        .Property("EditId", &D::GetEditId, &D::SetEditId)
        .Method("Create", &D::Create)
        .Method("Load", &D::Load)
        .Done();
  };
  // The two tables are kept apart because each carries its own class name; both are made at the
  // first call, and letterCategory_ chooses between them.
  static const auto fieldItem = build("EditFieldItemDialog"), letterCategory = build("EditLetterCategoryDialog");
  return letterCategory_ ? letterCategory : fieldItem;
}

// The same values go to either page, whichever class the object stands for; only the content file
// at the end differs.
void EditFieldItemDialog::OnHandleInputValues() {
  Input(title_, "Title", "title");
  Input(heading_, "Heading", "heading");
  Input(Variant(value), "Value", "value");
  Input(Variant(description), "Description", "description");
  Input(Variant(visible), "Visible", "visible");
  Input(action, "Action", "action");
  // By reference, so the page sees the caller's own collection. It is not fetched on return, and
  // neither are the action and the edit id.
  InputByRef(fieldItems, "FieldItems", "fielditems");
  Input(Variant(editId), "EditId", "editid");
  template_->SetContentFile(letterCategory_ ? "dialog-edit-letter-category.htm" : "dialog-edit-fielditem.htm");
}

// Only value, description and visible come back, and only on a true return; otherwise the entry
// stays as it was before the dialog.
void EditFieldItemDialog::OnHandleReturnValue(Variant& returnValue) {
  if (!modkit::IsTrueReturn(returnValue)) return;
  // value and description are plain strings, which cannot hold null, so a field left blank on the
  // page has to be turned into empty text first.
  value = TextOf(Clipped("value"));
  description = TextOf(Clipped("description"));
  visible = Clipped("visible").ToBool();
}

// ---- the content type of a converted smart list ----

const com::DispatchTable& MailingConversionDialog::Table() const {
  using D = ConversionMembers;
  // Both properties can be read and written by the caller, though the page gives back only the
  // content type.
  static const auto t = com::DispatchTable::Build<D>("MailingConversionDialog")
                            .Inherit(ContactDialog::TextMembers())
                            .Method("Create", &D::Create)
                            .Method("Load", &D::Load)
                            .Property("MailingContentType", &D::GetMailingContentType, &D::SetMailingContentType)
                            .Property("SmartListType", &D::GetSmartListType, &D::SetSmartListType)
                            .Done();
  return t;
}

// The smart list's type is sent along for the page to use, and the current content type with it,
// so a value set beforehand reaches the page.
void MailingConversionDialog::OnHandleInputValues() {
  Input(title_, "Title", "title");
  Input(heading_, "Heading", "heading");
  Input(Variant(smartListType), "SmartListType", "smartlisttype");
  Input(Variant(mailingContentType), "MailingContentType", "mailingcontenttype");
  template_->SetContentFile("dialog-mailing-conversion.htm");
}

void MailingConversionDialog::OnHandleReturnValue(Variant& returnValue) {
  // On any other return the content type set by the caller stands. Since the property is text, an
  // output the page left unset makes it empty.
  if (modkit::IsTrueReturn(returnValue)) mailingContentType = PageOutput(Template(), "mailingcontenttype", Type::Text).ToString();
}

}  // namespace donors::mailinglists
