// The letter template dialogs (TemplateDialogs.h).
#include "templates/TemplateDialogs.h"

#include "com/guid.h"
#include "modkit/DialogController.h"
#include "templates/LetterFields.h"

namespace donors::templates {

using com::Variant;

namespace {

// A page's answer in the property's storage type, converted as a write of the property converts
// it: a Long, Integer, Double or Boolean the page left unset fails with a type mismatch, as the
// empty text cannot be one, and a Null for a text fails as an invalid use of Null.
std::int32_t Long(const Variant& v) { return v.ToInt32(); }
std::string Text(const Variant& v) { return v.ToString(); }


// Finds a field's type from its member pointer: std::string for templateName, std::int16_t for
// size. This general form has no body, so a template argument that is not a member pointer does
// not compile.
template <auto Field>
struct Access;
template <class C, class T, T C::*Field>
struct Access<Field> {
  using Type = T;
};

// The members' accessors of each controller (the tables reach the fields by name).
template <class C>
class Members : public C {
 public:
  template <auto Field>
  typename Access<Field>::Type Value() const { return this->*Field; }
  // The parameter has the field's own type, so a written value must be converted before the
  // assignment runs. Text such as "many" for a Long therefore fails with the field still holding
  // its old value.
  template <auto Field>
  void SetValue(typename Access<Field>::Type v) { this->*Field = v; }
};

// The page's output `name` as the dialog template gives it: the empty text when the page left
// none.
Variant PageOutput(modkit::CoreDialogTemplate& dialog, const char* name) {
  // The empty text matters to the callers: Long fails on it with a type mismatch, while Text
  // accepts it. A page that leaves out templatename thus sets an empty name, but one that leaves
  // out fkcategory raises an error.
  Variant dlgVarName(name), fallback("");
  return dialog.GetOutputValue(dlgVarName, fallback);
}

}  // namespace

// These expand to the next link of a builder chain and rely on a local alias D, so they work only
// inside a Table function that declares it. PROPERTY registers reading and writing, GET reading
// alone and PUT writing alone.
#define BV_DIALOG_PROPERTY(Name, field) .Property(Name, &D::template Value<&D::field>, &D::template SetValue<&D::field>)
#define BV_DIALOG_GET(Name, field) .Get(Name, &D::template Value<&D::field>)
#define BV_DIALOG_PUT(Name, field) .Put(Name, &D::template SetValue<&D::field>)

// ---- a new template ----

const com::DispatchTable& AddMailingTemplateDialog::Table() const {
  using D = Members<AddMailingTemplateDialog>;
  // Built on the first call and shared by all instances; it holds accessors, not values. Action
  // can only be written: the caller sets it for the page, and the page's answer never changes it.
  static const auto t = com::DispatchTable::Build<D>("AddMailingTemplateDialog")
                            .Inherit(ContactDialog::TextMembers())
                            .Method("Create", &D::Create)
                            .Method("Load", &D::Load)
                            BV_DIALOG_PROPERTY("ContentType", contentType)
                            BV_DIALOG_PROPERTY("TemplateName", templateName)
                            BV_DIALOG_PROPERTY("FKCategory", fkCategory)
                            BV_DIALOG_PUT("Action", action)
                            .Done();
  return t;
}

// Each Input pairs a value with its property name and the lower-case key the page uses.
// OnHandleReturnValue reads the answers under the same keys, so a renamed key has to change in
// both places and in the page.
void AddMailingTemplateDialog::OnHandleInputValues() {
  Input(title_, "Title", "title");
  Input(heading_, "Heading", "heading");
  Input(Variant(contentType), "ContentType", "contenttype");
  Input(Variant(templateName), "TemplateName", "templatename");
  Input(Variant(action), "Action", "action");
  Input(Variant(fkCategory), "FKCategory", "fkcategory");
  template_->SetContentFile("dialog-add-mailing-template.htm");
}

// Fields are assigned one at a time with no undo. If the page answers contenttype 4 and a Null
// templatename, contentType is already 4 when the error leaves, while templateName and fkCategory
// keep their earlier values.
void AddMailingTemplateDialog::OnHandleReturnValue(Variant& returnValue) {
  if (!modkit::IsTrueReturn(returnValue)) return;
  contentType = Long(PageOutput(*template_, "contenttype"));
  templateName = Text(PageOutput(*template_, "templatename"));
  fkCategory = Long(PageOutput(*template_, "fkcategory"));
}

// ---- saving a template ----

const com::DispatchTable& SaveTemplateDialog::Table() const {
  using D = Members<SaveTemplateDialog>;
  // SaveAction can only be read, because the choice belongs to the page: it starts at 0 and
  // changes only when a page is confirmed. ContentType is the reverse, written by the caller and
  // not readable through the table.
  static const auto t = com::DispatchTable::Build<D>("SaveTemplateDialog")
                            .Inherit(ContactDialog::TextMembers())
                            .Method("Create", &D::Create)
                            .Method("Load", &D::Load)
                            BV_DIALOG_PROPERTY("TemplateId", templateId)
                            BV_DIALOG_PROPERTY("TemplateName", templateName)
                            BV_DIALOG_PROPERTY("FKCategory", fkCategory)
                            BV_DIALOG_PUT("ContentType", contentType)
                            BV_DIALOG_GET("SaveAction", saveAction)
                            .Done();
  return t;
}

void SaveTemplateDialog::OnHandleInputValues() {
  Input(title_, "Title", "title");
  Input(heading_, "Heading", "heading");
  Input(Variant(templateId), "TemplateId", "templateid");
  Input(Variant(templateName), "TemplateName", "templatename");
  Input(Variant(fkCategory), "FKCategory", "fkcategory");
  template_->SetContentFile("dialog-save-template.htm");
}

void SaveTemplateDialog::OnHandleReturnValue(Variant& returnValue) {
  if (!modkit::IsTrueReturn(returnValue)) return;
  templateId = Long(PageOutput(*template_, "templateid"));
  fkCategory = Long(PageOutput(*template_, "fkcategory"));
  templateName = Text(PageOutput(*template_, "templatename"));
  // Read last, so a page that leaves it out raises an error after the id, category and name have
  // been replaced. A caller that catches the error must not take those three as unchanged.
  saveAction = Long(PageOutput(*template_, "saveaction"));
}

// ---- a letter's page layout ----

const com::DispatchTable& MailingTempLayoutDialog::Table() const {
  using D = Members<MailingTempLayoutDialog>;
  // The field types decide how writes convert: Size and Orientation are 16-bit integers, the
  // measures are doubles and AllSections is a Boolean, so writing -1 to it reads back as True.
  // Changing a field's type changes what scripts get back.
  static const auto t = com::DispatchTable::Build<D>("MailingTempLayoutDialog")
                            .Inherit(ContactDialog::TextMembers())
                            .Method("Create", &D::Create)
                            .Method("Load", &D::Load)
                            BV_DIALOG_PROPERTY("Size", size)
                            BV_DIALOG_PROPERTY("SizeHeight", sizeHeight)
                            BV_DIALOG_PROPERTY("SizeWidth", sizeWidth)
                            BV_DIALOG_PROPERTY("Orientation", orientation)
                            BV_DIALOG_PROPERTY("MarginTop", marginTop)
                            BV_DIALOG_PROPERTY("MarginBottom", marginBottom)
                            BV_DIALOG_PROPERTY("MarginLeft", marginLeft)
                            BV_DIALOG_PROPERTY("MarginRight", marginRight)
                            BV_DIALOG_PROPERTY("Header", header)
                            BV_DIALOG_PROPERTY("Footer", footer)
                            BV_DIALOG_PROPERTY("AllSections", allSections)
                            .Done();
  return t;
}

// D::Create in the table above finds this member before the inherited one, which is how the larger
// window reaches callers. The other two controllers register the Create they inherit.
Variant MailingTempLayoutDialog::Create() {
  Variant self{com::ComPtr<com::IDispatch>(this)}, recursive(false), none = com::Missing(), h(560), w(550);
  // Height comes before width in this call, so 560 then 550 opens a window 550 wide and 560 high.
  // Swapping them would still compile.
  return template_->Invoke(self, recursive, none, h, w);
}

// All eleven values go out, including those the caller never set, which reach the page as 0 or
// False.
void MailingTempLayoutDialog::OnHandleInputValues() {
  Input(title_, "Title", "title");
  Input(heading_, "Heading", "heading");
  Input(Variant(size), "Size", "size");
  Input(Variant(sizeHeight), "SizeHeight", "sizeheight");
  Input(Variant(sizeWidth), "SizeWidth", "sizewidth");
  Input(Variant(orientation), "Orientation", "orientation");
  Input(Variant(marginTop), "MarginTop", "margintop");
  Input(Variant(marginBottom), "MarginBottom", "marginbottom");
  Input(Variant(marginLeft), "MarginLeft", "marginleft");
  Input(Variant(marginRight), "MarginRight", "marginright");
  Input(Variant(header), "Header", "header");
  Input(Variant(footer), "Footer", "footer");
  Input(Variant(allSections), "AllSections", "allsections");
  template_->SetContentFile("dialog-mailing-template-layout.htm");
}

// A confirmed page has to answer every key, since no field here is text that could take the empty
// fallback. If only footer is missing, the nine fields before it already hold the page's values,
// while footer and allSections keep theirs.
void MailingTempLayoutDialog::OnHandleReturnValue(Variant& returnValue) {
  if (!modkit::IsTrueReturn(returnValue)) return;
  // Converted straight to 16 bits. Going through Long would let the assignment narrow a value such
  // as 40000 without an error.
  size = PageOutput(*template_, "size").ToInt16();
  sizeHeight = PageOutput(*template_, "sizeheight").ToDouble();
  sizeWidth = PageOutput(*template_, "sizewidth").ToDouble();
  orientation = PageOutput(*template_, "orientation").ToInt16();
  marginTop = PageOutput(*template_, "margintop").ToDouble();
  marginBottom = PageOutput(*template_, "marginbottom").ToDouble();
  marginLeft = PageOutput(*template_, "marginleft").ToDouble();
  marginRight = PageOutput(*template_, "marginright").ToDouble();
  header = PageOutput(*template_, "header").ToDouble();
  footer = PageOutput(*template_, "footer").ToDouble();
  allSections = PageOutput(*template_, "allsections").ToBool();
}

#undef BV_DIALOG_PROPERTY
#undef BV_DIALOG_GET
#undef BV_DIALOG_PUT

// Must run before any of these classes is created by its ProgID. LetterFields is registered here
// too, although it is no dialog. The class ids differ only in their last digit, so a class added
// here needs an unused one.
void RegisterTemplateDialogClasses(com::ClassRegistry& registry) {
  registry.RegisterClass<AddMailingTemplateDialog>("Donors.AddMailingTemplateDialog.1",
                                                   com::MakeGuid("4C7E2A19-8B3D-4F60-9D21-7A5B3C1E0F01"));
  registry.RegisterClass<SaveTemplateDialog>("Donors.SaveTemplateDialog.1", com::MakeGuid("4C7E2A19-8B3D-4F60-9D21-7A5B3C1E0F02"));
  registry.RegisterClass<MailingTempLayoutDialog>("Donors.MailingTempLayoutDialog.1",
                                                  com::MakeGuid("4C7E2A19-8B3D-4F60-9D21-7A5B3C1E0F03"));
  registry.RegisterClass<LetterFields>("Donors.LetterFields.1", com::MakeGuid("4C7E2A19-8B3D-4F60-9D21-7A5B3C1E0F04"));
}

}  // namespace donors::templates
