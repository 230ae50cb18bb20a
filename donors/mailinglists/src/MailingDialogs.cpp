// The value-carrying mailing dialogs (see MailingDialogs.h).
#include "mailinglists/MailingDialogs.h"

#include <map>
#include <mutex>
#include <utility>

#include <cstdio>

#include "ContactHost.h"
#include "com/error.h"
#include "dialogs/DonorDialog.h"
#include "com/guid.h"
#include "com/late.h"
#include "modkit/DialogController.h"
#include "com/strings.h"

namespace donors::mailinglists {

using com::Variant;
using T = DialogValue::Type;
using A = DialogValue::Access;
using R = DialogValue::Role;

// One row describes one dialog class. The rows' addresses serve as keys in Table and are held by
// the class factories, so the vector must not change once built. A row's place also goes into its
// class identifier: add new dialogs at the end, because one put in the middle would shift the
// identifiers of all that follow.
const std::vector<DialogDescription>& MailingDialogDescriptions() {
  static const std::vector<DialogDescription> all = {
      {"MailingTemplateDialog", "mailingtemplate", "dialog-mailing-template.htm", 550, 468, false, true, false,
       {{"TemplateText", "template-text", T::Variant, true, false, A::ReadWrite, R::Plain, true, true}}},
      {"MailingLabelDialog", "mailinglabels", "dialog-mailing-labels.htm", 550, 468, false, true, false, {}},
      {"MailingLabelOptDialog", "mailinglabeloptions", "dialog-mailing-label-options.htm", 650, 560, true, false, false, {}},
      {"SelectTemplateDialog", "selecttemplate", "mailing-dialog-select-template.htm", 550, 468, true, false, true,
       {{"TemplateId", "templateid", T::Long},
        {"ContentType", "contenttype", T::Long, true, false, A::WriteOnly}}},
      {"MailingEnvelopeDialog", "mailingenvelopes", "dialog-mailing-envelopes.htm", 375, 435, true, false, true,
       {{"EnvelopeId", "envelopeid", T::Long}, {"IncludeReturnAddress", "includereturnaddress", T::Boolean}}},
      {"MailingEnvelopeOptDialog", "mailingenvelopeoptions", "dialog-mailing-envelope-options.htm", 650, 560, true, false,
       false, {{"IncludeReturnAddress", nullptr, T::Boolean, false, false}}},
      {"EmailInfoDialog", "emailinfo", "dialog-email-info.htm", 550, 468, true, false, true,
       {{"FromAddress", "fromaddress", T::Text, true, true, A::ReadOnly},
        {"ToAddress", "toaddress", T::Text, true, true, A::ReadOnly},
        {"Subject", "subject", T::Text},
        {"ShowTo", "showTo", T::Boolean, true, false, A::WriteOnly}}},
      {"MailingSaveDialog", "savemailing", "dialog-save-mailing.htm", 450, 340, true, false, false,
       {{"Tray", "tray", T::Text, true, false, A::ReadWrite, R::Plain, false, true}}},
      // The e-mail service's dialogs: the objects they show go by reference, and the page
      // changes them for the caller.
      {"EmailServiceFieldsDialog", "emailservicefields", "dialog-emailservice-custom-fields.htm", 550, 468, true, false,
       false,
       {{"CustomFields", "customfields", T::Variant, true, false, A::ReadWrite, R::ByRef},
        {"Startpage", nullptr, T::Variant, false, false, A::ReadWrite, R::StartPage}}},
      {"EmailServiceListsDialog", "emailservicelists", "dialog-emailservice-lists.htm", 550, 468, true, false, false,
       {{"Lists", "lists", T::Variant, true, false, A::ReadWrite, R::ByRef}}},
      {"EmailServiceBounceDialog", "emailservicebounces", "dialog-emailservice-bounces.htm", 550, 468, true, false, false,
       {{"Campaign", "campaign", T::Variant, true, false, A::ReadWrite, R::ByRef}}},
      // The mailing work's dialogs.
      {"MailingPrintDialog", "printmailing", "dialog-print-mailing.htm", 450, 275, true, false, false,
       {{"Tray", "tray", T::Text, true, false}}},
      {"CustomizeRecipientsDialog", "customizemailingrecipients", "dialog-customize-mailing-recipients.htm", 550, 468,
       true, false, false, {{"MailingContentType", "mailingcontenttype", T::Text, true, false}}},
      {"MailingFieldDialog", "mailingfieldchoose", "dialog-mailing-field-choose.htm", 700, 500, true, false, true,
       {{"Action", "action", T::Variant, true, false},
        {"FieldId", "fieldid", T::Variant},
        {"ContentType", "contenttype", T::Variant, true, false},
        {"ListId", "listid", T::Variant, true, false},
        {"FieldName", "fieldname", T::Variant, false, true},
        {"Startpage", nullptr, T::Variant, false, false, A::ReadWrite, R::StartPage}},
       {{"", "dialog-mailing-field-choose.htm"},
        {"calculated", "dialog-mailing-field-calculated.htm"},
        {"conditional", "dialog-mailing-field-conditional.htm"}}},
      {"MailingTableDialog", "mailingtablecustomize", "dialog-mailing-table-customize.htm", 550, 410, true, false, true,
       {{"Action", "action", T::Variant, true, false},
        {"FieldId", "fieldid", T::Variant},
        {"TableId", "tableid", T::Variant, true, false},
        {"FieldName", "fieldname", T::Variant, false, true}}},
      // The sender's name and address are the caller's own; the page keeps its settings itself.
      {"ConfigureEmailOptions", "configureemailoptions", "../donor/dialog-configure-email-options.htm", 550, 468, true,
       false, true,
       {{"FromName", nullptr, T::Variant, false, false}, {"FromId", nullptr, T::Variant, false, false}},
       {}, true},
      {"QuickMailDialog", "quickmail", "dialog-donor-quickmail.htm", 550, 468, true, false, false,
       {{"MailType", "mailtype", T::Long, true, false},
        {"DonorId", "donorid", T::Long, true, false},
        {"ListId", "listid", T::Long, true, false}},
       {}, false, "configemail"},
  };
  return all;
}

namespace {

using Builder = com::DispatchTable::Builder<MailingValuesDialog>;

template <std::size_t I, class S>
void AddMember(Builder& b, const DialogValue& v, S setter) {
  using D = MailingValuesDialog;
  switch (v.access) {
    case A::ReadOnly: b.Get(v.property, &D::template Prop<I>); break;
    case A::WriteOnly: b.Put(v.property, setter); break;
    case A::ReadWrite: b.Property(v.property, &D::template Prop<I>, setter); break;
  }
}

template <std::size_t I>
void AddValue(Builder& b, const DialogValue& v) {
  using D = MailingValuesDialog;
  // The setter is picked by storage type, so what a caller assigns is converted on the way in and
  // the property keeps its declared type.
  switch (v.type) {
    case T::Variant:
      AddMember<I>(b, v, &D::template SetVariant<I>);
      // A variant may hold an object, so it also takes assignment by reference; the plain put
      // alone would not serve a caller that sets an object.
      if (v.access != A::ReadOnly) b.PutRef(v.property, &D::template SetVariant<I>);
      break;
    case T::Long: AddMember<I>(b, v, &D::template SetLong<I>); break;
    case T::Integer: AddMember<I>(b, v, &D::template SetInteger<I>); break;
    case T::Double: AddMember<I>(b, v, &D::template SetDouble<I>); break;
    case T::Boolean: AddMember<I>(b, v, &D::template SetBoolean<I>); break;
    case T::Text: AddMember<I>(b, v, &D::template SetText<I>); break;
  }
}

// The values that are public fields, or the others.
template <std::size_t... I>
void AddValues(Builder& b, const std::vector<DialogValue>& values, bool fields, std::index_sequence<I...>) {
  ((I < values.size() && values[I].field == fields ? AddValue<I>(b, values[I]) : void()), ...);
}

// What a value starts as: 0, False or the empty text of its type; a variant starts empty.
Variant Initial(T type) {
  switch (type) {
    case T::Variant: return Variant();
    case T::Long: return Variant(std::int32_t{0});
    case T::Integer: return Variant(std::int16_t{0});
    case T::Double: return Variant(0.0);
    case T::Boolean: return Variant(false);
    case T::Text: return Variant(std::string());
  }
  return Variant();
}

}  // namespace

// Follows a by-reference variant first, so that what is stored is the value itself and not a link
// to the caller's variable. The result then has the type asked for: the text "12" as T::Long
// becomes the number 12.
Variant Converted(const Variant& given, T type) {
  const Variant& v = given.Deref();
  switch (type) {
    case T::Variant: return v;
    case T::Long: return Variant(v.ToInt32());
    case T::Integer: return Variant(v.ToInt16());
    case T::Double: return Variant(v.ToDouble());
    case T::Boolean: return Variant(v.ToBool());
    case T::Text: return Variant(v.ToString());
  }
  return v;
}

MailingValuesDialog::MailingValuesDialog(const DialogDescription* description) : description_(description) {
  // values_ has room for kMaxValues, and AddValues makes members for no more than that. The input
  // and return handlers run over the whole description, so a description must stay within
  // kMaxValues.
  for (std::size_t i = 0; i < description_->values.size() && i < kMaxValues; ++i)
    values_[i] = Initial(description_->values[i].type);
  // Dialogs of this kind get their page here, once; for the others OnHandleInputValues sets it
  // after the inputs are read, as a start page may replace it.
  if (description_->pageAtCreation) template_->SetContentFile(description_->page);
}

Variant MailingValuesDialog::Show(bool child, const Variant& cookie) {
  Variant self{com::ComPtr<com::IDispatch>(this)}, recursive(child), name(cookie);
  // The default size is the dialog template's own.
  const bool standard = description_->width == 550 && description_->height == 468;
  // A size of 550 by 468 is passed as two missing arguments. Any other is passed in full, height
  // before width, the reverse of the description's order: a row with 650, 560 gives h = 560 and w
  // = 650.
  Variant h = standard ? com::Missing() : Variant(description_->height), w = standard ? com::Missing() : Variant(description_->width);
  return template_->Invoke(self, recursive, name, h, w);
}

// Opens the dialog on its own, without a cookie, and hands back what the template's Invoke
// returned. Load differs in both: it opens a child under a name and answers True whatever Show
// returned.
Variant MailingValuesDialog::Create() { return Show(false, com::Missing()); }

Variant MailingValuesDialog::Load(const Variant& cookie) {
  // Only a cookie left out is "subdialog"; one passed is the restore point as given.
  const Variant name = cookie.IsMissing() || cookie.Deref().IsMissing() ? Variant(std::string("subdialog")) : cookie.Deref();
  Show(true, name);
  return Variant(true);
}

// Runs when the dialog takes over the caller's values: title and heading first if the dialog has
// them, then the described values in order, and the page last.
void MailingValuesDialog::OnHandleInputValues() {
  if (description_->pageAtCreation && description_->values.empty()) return;  // no input handler
  if (description_->titled) {
    Input(title_, "Title", "title");
    Input(heading_, "Heading", "heading");
  }
  std::string page = description_->page;
  for (std::size_t i = 0; i < description_->values.size(); ++i) {
    const DialogValue& v = description_->values[i];
    // A start page is not an input of the page but chooses which page is shown. With named pages
    // "calculated" gives dialog-mailing-field-calculated.htm, and an unset value counts as "" and
    // gives dialog-mailing-field-choose.htm. Without named pages the value is itself a page name,
    // and an unset one leaves the description's page in place.
    if (v.role == R::StartPage) {
      const std::string given = values_[i].IsEmpty() || values_[i].IsNull() ? std::string() : values_[i].ToDisplayString();
      if (!description_->startPages.empty()) page = NamedStartPage(*description_, given);
      else if (!given.empty()) page = PlainPage(given);
    }
    // Values without a page name, such as the start pages, and values that only come back, such as
    // the FieldName of MailingFieldDialog, are not taken in.
    if (!v.in || !v.name) continue;
    // By-reference values are marked as input only: the page works on the caller's own object, so
    // OnHandleReturnValue has nothing to fetch for them.
    if (v.role == R::ByRef) InputByRef(values_[i], v.property, v.name);
    else Input(values_[i], v.property, v.name, v.required);
  }
  // Has to follow the loop, because the start page may stand anywhere among the values; in
  // MailingFieldDialog it is the last.
  if (!description_->pageAtCreation) template_->SetContentFile(page);
}

// The name must match exactly, upper and lower case included. One that is not listed gives the
// empty text, not the description's default page; the default is reached through the "" entry.
std::string NamedStartPage(const DialogDescription& description, const std::string& given) {
  for (const auto& [name, page] : description.startPages)
    if (given == name) return page;
  return {};
}

// Raises an error for a name IsModulePageName does not accept, so the content file is not set and
// the dialog does not go on with another page in its place.
std::string PlainPage(const std::string& page) {
  if (!IsModulePageName(page)) com::Raise(1717, "DonorsModule", "The page \"" + page + "\" is not a page of this module.");
  return page;
}

// Copies the page's outputs back into the values, and does so only when the dialog returned true.
// After a cancel the properties still hold what they held before.
void MailingValuesDialog::OnHandleReturnValue(Variant& returnValue) {
  if (!description_->returnHandler || !modkit::IsTrueReturn(returnValue)) return;
  for (std::size_t i = 0; i < description_->values.size(); ++i) {
    const DialogValue& v = description_->values[i];
    // Input-only values keep what the caller gave, even if the page has an output of the same
    // name.
    if (!v.out || !v.name) continue;
    Variant name{std::string(v.name)}, none{std::string()};
    const Variant given = template_->GetOutputValue(name, none);
    // Outputs are brought to the declared type, so a caller reads the same type after the dialog
    // as before it. One the page did not set arrives as the empty text given as fallback: a Text
    // value then becomes empty, while a Long has to convert it.
    values_[i] = Converted(given, v.type);
  }
  // Comes after the loop, so anything that runs during DoEvents finds the new values in place.
  if (description_->eventsOnConfirm) contact::DoEvents();
}

// Brings the user back to this dialog's page after a child opened from it is done. In
// QuickMailDialog a child that ends with the cookie "configemail" sends the host to
// dialog-donor-quickmail.htm; for any other cookie allowClose stays as it came.
void MailingValuesDialog::OnDialogChildComplete(Variant&, const Variant& cookie, Variant& allowClose) {
  if (!description_->returnCookie || cookie.Deref().ToDisplayString() != description_->returnCookie) return;
  com::Call(HostDialog(), "GoNext", std::string(description_->page));
  // Without this the host could close on the child's completion instead of showing the page just
  // asked for.
  allowClose = Variant(false);
}

// One C++ class stands for all the described dialogs, so the member table depends on the
// description and not on the class. Each is built on first use and kept. The lock covers both
// search and insertion; the reference returned stays good after it is released, because a map does
// not move its entries when others are added.
const com::DispatchTable& MailingValuesDialog::Table() const {
  static std::mutex mutex;
  static std::map<const DialogDescription*, com::DispatchTable> tables;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = tables.find(description_);
  if (it != tables.end()) return it->second;
  Builder b = com::DispatchTable::Build<MailingValuesDialog>(description_->className);
  if (description_->titled) b.Inherit(ContactDialog::TextMembers());
  // The two AddValues calls split the values by their field flag, so each is registered exactly
  // once: the public fields before the methods, the others after them.
  AddValues(b, description_->values, true, std::make_index_sequence<kMaxValues>());
  b.Method("Create", &MailingValuesDialog::Create);
  b.Method("Load", &MailingValuesDialog::Load);
  AddValues(b, description_->values, false, std::make_index_sequence<kMaxValues>());
  return tables.emplace(description_, b.Done()).first->second;
}

void RegisterMailingDialogs(com::ClassRegistry& registry) {
  // Class identifiers 9B4D2E61-5C3A-4F18-A7E2-6D1C0B8F4A2n, n the description's place.
  const auto& all = MailingDialogDescriptions();
  for (std::size_t i = 0; i < all.size(); ++i) {
    const DialogDescription* d = &all[i];
    char clsid[40];
    // Two hexadecimal digits counted from 20: the first row ends in 20, the eleventh in 2A and the
    // seventeenth in 30. Two digits suffice up to FF.
    std::snprintf(clsid, sizeof clsid, "{9B4D2E61-5C3A-4F18-A7E2-6D1C0B8F4A%02zX}", 0x20 + i);
    // The factory keeps the pointer d and uses it whenever an object is made, long after this
    // function has returned; that works because the descriptions are static.
    registry.Register(std::string("Donors.") + d->className + ".1", *com::ParseGuid(clsid), [d] {
      return com::ComPtr<com::IUnknown>(static_cast<com::IDispatch*>(com::MakeObject<MailingValuesDialog>(d).get()));
    });
  }
}

}  // namespace donors::mailinglists
