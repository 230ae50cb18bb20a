// The add-ins' dialog template, the table-driven dialog controller, the kit's two dialogs and
// the non-blocking progress window (see kit/Dialogs.h).
#include "kit/Dialogs.h"

#include <algorithm>

#include "com/error.h"
#include "com/late.h"
#include "kit/Common.h"
#include "modkit/DialogController.h"
#include "modkit/HostLink.h"

namespace events::kit {

namespace {

// Create and Load, the properties that stand before them just below, the others from 6000 on.
constexpr com::DISPID kCreateId = 5000, kLoadId = 5001, kFirstPropertyId = 6000;

// The add-in whose names the kit holds (the events add-in, or another add-in linking the kit).
com::Variant Addin() { return AddinModule(); }
}  // namespace

com::Variant AddinDialog::HostDialog() { return com::Get(com::Get(RequireApplication(), "Shell"), "Dialog"); }

// ---- DialogTemplate ----

DialogTemplate::DialogTemplate(modkit::DialogTemplateEvents* events, bool modulePage)
    : modkit::DialogTemplate(events), modulePage_(modulePage) {
  // A user module's own pages (the memberships module's) run as the module kit's template does:
  // a missing input reported, the page opens all the same, and every window waits.
  if (modulePage_) return;
  refuseMissingInput_ = true;
  SetMayNotWait(true);  // the progress window
}

void DialogTemplate::OpenOwnWindow(std::int32_t height, std::int32_t width) {
  if (modulePage_) return modkit::DialogTemplate::OpenOwnWindow(height, width);
  com::Call(Addin(), "ShowDialog", ContentFile(), com::Missing(), com::Missing(), std::int16_t(height),
            std::int16_t(width));
}

void DialogTemplate::OpenChildPage() {
  if (modulePage_) return modkit::DialogTemplate::OpenChildPage();
  com::Call(Addin(), "LoadDialog", ContentFile());
}

com::Variant DialogTemplate::Invoke(com::Variant& parent, com::Variant& recursive, com::Variant& cookie,
                                    com::Variant& height, com::Variant& width) {
  com::Variant named = cookie.Deref().IsMissing() && !modulePage_ ? com::Variant("default") : cookie.Deref();
  if (modulePage_) return modkit::DialogTemplate::Invoke(parent, recursive, named, height, width);
  // The add-in's window sizes are 16-bit: one beyond them fails as an overflow before the
  // dialog is touched, rather than opening a window of a wrapped size.
  const auto size16 = [](const com::Variant& size) {
    return size.Deref().IsMissing() ? size.Deref() : com::Variant(size.Deref().ToInt16());
  };
  com::Variant h = size16(height), w = size16(width);
  return modkit::DialogTemplate::Invoke(parent, recursive, named, h, w);
}

const com::DispatchTable& DialogTemplate::Table() const {
  // The kit's members, Invoke taken by this template's own in its slot.
  static const auto table = [] {
    const com::DispatchTable& kit = Members();
    const auto slot = [&](std::string_view name) {
      com::DISPID id = 0;
      kit.IdOfName(name, id);
      return id;
    };
    return com::DispatchTable::Build<DialogTemplate>("DialogTemplate")
        .Property("ContentFile", &DialogTemplate::ContentFile, &DialogTemplate::SetContentFile, slot("ContentFile"))
        .Method("Invoke", &DialogTemplate::Invoke, slot("Invoke"))
        .Inherit(kit)
        .Done();
  }();
  return table;
}

// ---- AddinDialog ----

AddinDialog::AddinDialog(const DialogDefinition& definition)
    : definition_(definition), template_(com::MakeObject<DialogTemplate>(this, definition.modulePage)) {
  // An object input holds no object until the caller sets one.
  for (const DialogInput& in : definition_.inputs)
    if (in.byRef) values_[in.property] = com::Variant::Nothing();
  for (const DialogTyped& t : definition_.typed) values_[t.property] = ConvertField(t.type, com::Variant());
  if (definition_.created) definition_.created(*this);
}

AddinDialog::~AddinDialog() { template_->SetEvents(nullptr); }

com::Variant AddinDialog::Create() {
  com::Variant self(static_cast<com::IDispatch*>(this)), recursive(false), cookie("default"),
      height(std::int32_t{definition_.height}), width(std::int32_t{definition_.width});
  return template_->Invoke(self, recursive, cookie, height, width);
}

com::Variant AddinDialog::Load(const com::Variant& Cookie) {
  com::Variant self(static_cast<com::IDispatch*>(this)), recursive(true),
      cookie(Cookie.Deref().IsMissing() ? com::Variant("subdialog") : Cookie.Deref()), missing = com::Missing();
  return template_->Invoke(self, recursive, cookie, missing, missing);
}

com::Variant AddinDialog::Property(const std::string& name) const {
  auto it = values_.find(name);
  return it == values_.end() ? com::Variant() : it->second;
}

void AddinDialog::SetProperty(const std::string& name, const com::Variant& value) {
  for (const DialogObject& o : definition_.objects)
    if (com::EqualsNoCase(o.property, name)) {
      const com::Variant& v = value.Deref();
      if (v.IsObject() && !v.IsNothing() && !o.accepts(v)) com::RaiseTypeMismatch(definition_.className);
    }
  for (const DialogTyped& t : definition_.typed)
    if (com::EqualsNoCase(t.property, name)) {
      values_[name] = ConvertField(t.type, value.Deref());
      return;
    }
  values_[name] = value.Deref();
}

com::Variant AddinDialog::DialogValue(const std::string& name) const {
  com::Variant dlgName(name), none = com::Missing();
  return template_->GetOutputValue(dlgName, none);
}

std::string AddinDialog::ContentId() const {
  if (definition_.content) return definition_.content(*this);
  if (definition_.alternateKey && modkit::IsTrueReturn(Property(definition_.alternateWhen))) return definition_.alternateKey;
  return definition_.key;
}

void AddinDialog::OnHandleInputValues() {
  if (definition_.beforeInputs) definition_.beforeInputs(*this);
  for (const DialogInput& in : definition_.inputs) {
    com::Variant value = Property(in.property), varName(in.name ? in.name : in.property), dlgName(in.dlgVarName), required(in.required);
    // An object never set goes as Nothing, so a required one is told and an optional one handed on.
    if (in.byRef && value.IsEmpty()) value = com::Variant::Nothing();
    if (in.byRef) template_->SetInputValueByRef(value, varName, dlgName, required);
    else template_->SetInputValue(value, varName, dlgName, required);
  }
  template_->SetContentFile(ContentId());
}

void AddinDialog::ReadOutputs() {
  for (const DialogOutput& out : definition_.outputs) {
    com::Variant value = out.asWritten ? com::Call(com::Get(HostDialog(), "ClipBoard"), "Value", std::string(out.dlgVarName))
                                       : DialogValue(out.dlgVarName);
    // Through the template a value the page did not leave reads as "": it stands for the type's
    // zero (0, False, ""). Read as written, only Empty does.
    if (out.conversion && !out.asWritten && value.IsString() && value.RawString().empty()) value = com::Variant();
    SetProperty(out.property, out.conversion ? ConvertField(*out.conversion, value) : value);
  }
}

void AddinDialog::OnHandleReturnValue(com::Variant& returnValue) {
  if (!modkit::IsTrueReturn(returnValue)) return;
  if (definition_.readsOnReturn) ReadOutputs();
  if (definition_.returned) definition_.returned(*this);
}

void AddinDialog::OnDialogChildComplete(com::Variant&, const com::Variant& cookie, com::Variant& allowClose) {
  if (definition_.childComplete) return definition_.childComplete(*this, cookie, allowClose);
  const bool withCookie = !modkit::Text(cookie).empty();
  switch (definition_.child) {
    case ChildPolicy::Close: return;
    case ChildPolicy::StayOpen: allowClose.Deref() = com::Variant(false); return;
    case ChildPolicy::FindThenGoOn: {
      if (!withCookie) return;
      ReadOutputs();
      const std::string next = modkit::Text(Property("NextPage"));
      if (next.empty() || !modkit::IsTrueReturn(com::Get(HostDialog(), "ReturnValue"))) return;
      allowClose.Deref() = com::Variant(false);
      com::Put(HostDialog(), "NextPage", next);
      com::Call(HostDialog(), "GoNext");
      return;
    }
    case ChildPolicy::StateGoNext:
      if (!withCookie || !modkit::IsTrueReturn(com::Get(HostDialog(), "ReturnValue"))) return;
      allowClose.Deref() = com::Variant(false);
      com::Call(HostDialog(), "GoNext");
      return;
  }
}

std::size_t AddinDialog::PropertiesBeforeMethods() const {
  return std::min(definition_.methodsAfter, definition_.properties.size());
}

com::HRESULT AddinDialog::ResolveName(std::string_view name, com::DISPID& id) {
  const auto before = static_cast<com::DISPID>(PropertiesBeforeMethods());
  for (std::size_t i = 0; i < definition_.properties.size(); ++i)
    if (com::EqualsNoCase(definition_.properties[i], name)) {
      const auto at = static_cast<com::DISPID>(i);
      id = at < before ? kCreateId - before + at : kFirstPropertyId + at;
      return com::S_OK;
    }
  return com::DISP_E_UNKNOWNNAME;
}

com::HRESULT AddinDialog::InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args,
                                        com::Variant* result, com::ExcepInfo*) {
  const auto before = static_cast<com::DISPID>(PropertiesBeforeMethods());
  std::size_t index = definition_.properties.size();
  if (id >= kCreateId - before && id < kCreateId) index = static_cast<std::size_t>(id - (kCreateId - before));
  else if (id >= kFirstPropertyId + before) index = static_cast<std::size_t>(id - kFirstPropertyId);
  if (index >= definition_.properties.size()) return com::DISP_E_MEMBERNOTFOUND;
  const std::string name = definition_.properties[index];
  if (flags & (com::DISPATCH_PROPERTYPUT | com::DISPATCH_PROPERTYPUTREF)) {
    if (args.size() != 1) return com::DISP_E_BADPARAMCOUNT;
    for (const char* fixed : definition_.readOnly)
      if (com::EqualsNoCase(fixed, name)) return com::DISP_E_MEMBERNOTFOUND;
    SetProperty(name, args[0]);
    return com::S_OK;
  }
  if (!args.empty()) return com::DISP_E_BADPARAMCOUNT;
  for (const char* hidden : definition_.writeOnly)
    if (com::EqualsNoCase(hidden, name)) return com::DISP_E_MEMBERNOTFOUND;
  if (result) *result = Property(name);
  return com::S_OK;
}

const com::DispatchTable& AddinDialog::Table() const {
  static const auto table = com::DispatchTable::Build<AddinDialog>("AddinDialog")
                                .Method("Create", &AddinDialog::Create, kCreateId)
                                .Method("Load", &AddinDialog::Load, kLoadId)
                                .Done();
  return table;
}

// ---- the kit's dialogs ----

namespace {
constexpr DialogInput kProgressInputs[] = {{"Title", "title"}, {"Heading", "heading"}, {"Description", "description"}};
constexpr const char* kProgressProperties[] = {"Title", "Heading", "Description"};
constexpr DialogInput kPasswordInputs[] = {{"Title", "title"}};
constexpr const char* kPasswordProperties[] = {"Title"};

// Both controllers answer their properties first, then Create and Load.
DialogDefinition PropertiesFirst(DialogDefinition definition) {
  definition.methodsAfter = kMethodsLast;
  return definition;
}
}  // namespace

const DialogDefinition& ProgressBarDialogDefinition() {
  static const DialogDefinition definition =
      PropertiesFirst({"ProgressBarDialog", "progressbar", 200, 435, kProgressInputs, {}, kProgressProperties});
  return definition;
}

const DialogDefinition& ProtectedPasswordDialogDefinition() {
  static const DialogDefinition definition =
      PropertiesFirst({"ProtectedPasswordDialog", "protectedpassword", 200, 400, kPasswordInputs, {}, kPasswordProperties});
  return definition;
}

com::Variant NewKitDialog(const std::string& key) {
  for (const DialogDefinition* definition : {&ProgressBarDialogDefinition(), &ProtectedPasswordDialogDefinition()})
    if (com::EqualsNoCase(key, definition->key)) return com::Variant(com::MakeObject<AddinDialog>(*definition).get());
  return com::Variant::Nothing();
}

// ---- ProgressWindow ----

ProgressWindow::ProgressWindow(const com::Variant& title, const com::Variant& heading, const com::Variant& description) {
  com::Put(AddinDialog::HostDialog(), "WaitForClose", false);
  try {
    auto dialog = com::MakeObject<AddinDialog>(ProgressBarDialogDefinition());
    dialog->SetProperty("Title", title);
    dialog->SetProperty("Heading", heading);
    dialog->SetProperty("Description", description);
    dialog_ = com::Variant(dialog.get());
    dialog->Create();  // returns at once: the window does not wait
  } catch (...) {
    com::Put(AddinDialog::HostDialog(), "WaitForClose", true);
    throw;
  }
}

ProgressWindow::~ProgressWindow() {
  try {
    com::Call(AddinDialog::HostDialog(), "Close");
  } catch (const com::ComError&) {
    // the window is gone already (closed by the user): nothing to close
  }
  try {
    com::Put(AddinDialog::HostDialog(), "WaitForClose", true);
  } catch (const com::ComError&) {
    // no host dialog any more: nothing to set back
  }
}

void ProgressWindow::Report(std::int32_t value, std::int32_t maximum, const std::string& text) {
  const com::Variant app = RequireApplication();
  com::Call(com::Get(com::Get(AddinDialog::HostDialog(), "Document"), "Script"), "SetProgress", value, maximum, text);
  com::Call(com::Get(app, "Shell"), "DoEvents");
}

}  // namespace events::kit
