// The dialog template: opening a dialog page or a child page, the clipboard values in and out,
// and the host's back and close callbacks with the hand-over of a child page's outcome.
#include "modkit/DialogTemplate.h"

#include <algorithm>

#include "com/error.h"
#include "com/late.h"
#include "procedures/accessors.h"

namespace modkit {

namespace {

constexpr std::int32_t kUiModule = 1;

com::Variant Shell() { return com::Get(benivo::RequireApplication(), "Shell"); }
com::Variant HostDialog() { return com::Get(Shell(), "Dialog"); }
com::Variant ClipBoard() { return com::Get(HostDialog(), "ClipBoard"); }

com::ComPtr<com::IDispatch> ModuleContext() {
  auto context = benivo::modQuorvane::GetModuleContext();
  if (!context) com::Raise(91);
  return context;
}

std::int32_t SizeOr(const com::Variant& size, std::int32_t fallback) {
  return size.Deref().IsMissing() ? fallback : size.Deref().ToInt32();
}

std::string ForwardSlashes(std::string text) {
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

}  // namespace

com::Variant DialogTemplate::Invoke(com::Variant& parent, com::Variant& recursive, com::Variant& cookie,
                                    com::Variant& height, com::Variant& width) {
  // The core's variant shows IsChild: it takes Recursive's truth before anything else, so a
  // size that is no number fails with the flag already set. The plain template converts the
  // sizes first: one that is no number ends the call before the parent or the flag is taken.
  if (setsIsChildFirst_) isChild_ = recursive.Deref().ToBool();
  const std::int32_t h = SizeOr(height, kDefaultHeight);
  const std::int32_t w = SizeOr(width, kDefaultWidth);
  owner_ = parent.Deref().ToDispatch();
  isChild_ = recursive.Deref().ToBool();
  const com::Variant self(static_cast<com::IDispatch*>(this));
  missingInput_ = false;
  const auto refused = [&] {
    if (!(refuseMissingInput_ && missingInput_)) return false;
    owner_.reset();
    return true;
  };
  if (!isChild_) {
    cookie_.Clear();
    com::PutRef(HostDialog(), "Handler", self);
    if (events_) events_->OnHandleInputValues();
    if (refused()) return com::Variant();
    // Returns once the dialog window has closed; the host has called OnDialogClose by then.
    OpenOwnWindow(h, w);
    return AfterOwnWindow();
  }
  // A cookie left out is no restore point's name: naming one with it fails as its text.
  cookie_ = cookie.Deref();
  com::Call(HostDialog(), "SetRestorePoint", cookie_.ToString());
  com::PutRef(HostDialog(), "Handler", self);
  if (events_) events_->OnHandleInputValues();
  if (refused()) return com::Variant(false);
  OpenChildPage();
  return com::Variant(true);
}

void DialogTemplate::OpenOwnWindow(std::int32_t height, std::int32_t width) {
  com::Call(ModuleContext(), "LoadDialog", kUiModule, contentFile_, std::string(), width, height);
}

void DialogTemplate::OpenChildPage() { com::Call(HostDialog(), "GoNext", contentFile_); }

com::Variant DialogTemplate::AfterOwnWindow() {
  // A window that does not wait (WaitForClose off, a progress window) is still open: its page
  // reads its inputs from the clipboard, so nothing is cleared and there is no return value yet.
  if (mayNotWait_ && !com::Get(HostDialog(), "WaitForClose").ToBool()) return {};
  com::Variant result = com::Get(HostDialog(), "ReturnValue");
  com::Call(HostDialog(), "ClearClipboard");
  return result;
}

void DialogTemplate::StoreInput(com::Variant& var, com::Variant& varName, com::Variant& dlgVarName,
                                com::Variant& required, bool byReference) {
  const com::Variant& value = var.Deref();
  // Null asks for nothing, as when the flag is left out.
  const bool isRequired = !required.Deref().IsMissing() && !required.Deref().IsNull() && required.Deref().ToBool();
  const bool absent = byReference ? value.IsNothing() : value.IsEmpty();
  if (isRequired && absent) {
    missingInput_ = true;
    // In the ordinary case the host's report fails and so ends this call.
    com::Call(Shell(), "ErrorUnexpected",
              "The " + varName.Deref().ToString() + " parameter must be specified before creating the dialog",
              kRequiredInputCode);
  }
  const std::string name = dlgVarName.Deref().ToString();
  if (byReference) {
    if (!value.IsObject()) com::RaiseObjectRequired(std::string(ErrorSource()));
    com::PutRef(ClipBoard(), "Value", name, value);
  } else {
    com::Put(ClipBoard(), "Value", name, value);
  }
}

void DialogTemplate::SetInputValue(com::Variant& var, com::Variant& varName, com::Variant& dlgVarName,
                                   com::Variant& required) {
  StoreInput(var, varName, dlgVarName, required, false);
}

void DialogTemplate::SetInputValueByRef(com::Variant& var, com::Variant& varName, com::Variant& dlgVarName,
                                        com::Variant& required) {
  StoreInput(var, varName, dlgVarName, required, true);
}

com::Variant DialogTemplate::GetOutputValue(com::Variant& dlgVarName, com::Variant& defaultValue) {
  com::Variant value = com::Get(ClipBoard(), "Value", dlgVarName.Deref().ToString());
  if (!value.IsEmpty()) return value;
  return defaultValue.Deref().IsMissing() ? com::Variant(std::string()) : defaultValue.Deref();
}

void DialogTemplate::OnDialogBack(std::string& url, bool& handled) {
  // A dialog in its own window goes back as the host would without a handler.
  if (cookie_.IsEmpty()) {
    handled = false;
    return;
  }
  const std::string opener =
      com::Get(com::Get(HostDialog(), "GetRestoreTask", cookie_.ToString()), "Url").ToString();
  if (ForwardSlashes(url) == ForwardSlashes(opener)) {
    // Leaving the child page backwards into the page that opened it closes the child page.
    OnDialogClose(url, handled);
    return;
  }
  handled = false;
}

void DialogTemplate::OnDialogClose(std::string& url, bool& handled) {
  if (!owner_) com::Raise(kAlreadyClosedNumber, "Dialog Template", "Dialog has already been closed");
  com::Variant allowClose(true);
  com::Variant returnValue = com::Get(HostDialog(), "ReturnValue");
  if (events_) events_->OnHandleReturnValue(returnValue);
  if (!cookie_.IsEmpty()) {
    // The opening page comes back with its handler, the template of its owner.
    com::Call(HostDialog(), "Restore", cookie_.ToString());
    com::Variant opener = com::Get(HostDialog(), "Handler");
    com::Variant child(owner_.get());
    com::Call(opener, "DialogChildComplete", com::Ref(child), cookie_, com::Ref(allowClose));
  }
  owner_.reset();
  handled = !allowClose.Deref().ToBool();
}

void DialogTemplate::DialogChildComplete(com::Variant& child, const com::Variant& cookie, com::Variant& allowClose) {
  if (events_) events_->OnDialogChildComplete(child, cookie.Deref(), allowClose);
}

const com::DispatchTable& DialogTemplate::Table() const { return Members(); }

com::DispatchTable DialogTemplate::BuildMembers(bool withIsChild) {
  auto table = com::DispatchTable::Build<DialogTemplate>("DialogTemplate");
  table.Property("ContentFile", &DialogTemplate::ContentFile, &DialogTemplate::SetContentFile);
  // The core's variant has IsChild between ContentFile and Invoke.
  if (withIsChild) table.Property("IsChild", &DialogTemplate::IsChild, &DialogTemplate::SetIsChild);
  return table.Method("Invoke", &DialogTemplate::Invoke)
      .Method("SetInputValue", &DialogTemplate::SetInputValue)
      .Method("SetInputValueByRef", &DialogTemplate::SetInputValueByRef)
      .Method("GetOutputValue", &DialogTemplate::GetOutputValue)
      .Method("OnDialogBack", &DialogTemplate::OnDialogBack)
      .Method("OnDialogClose", &DialogTemplate::OnDialogClose)
      .Method("DialogChildComplete", &DialogTemplate::DialogChildComplete)
      .Done();
}

const com::DispatchTable& DialogTemplate::Members() {
  static const auto table = BuildMembers(false);
  return table;
}

const com::DispatchTable& CoreDialogTemplate::Table() const {
  static const auto table = BuildMembers(true);
  return table;
}

}  // namespace modkit
