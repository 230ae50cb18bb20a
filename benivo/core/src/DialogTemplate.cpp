// The dialog template's invocation, its clipboard values and the host's back and close calls.
#include "core/DialogTemplate.h"

#include <algorithm>

#include "com/error.h"
#include "com/late.h"
#include "host_access.h"
#include "procedures/accessors.h"

namespace benivo {

using com::Variant;

namespace {

// Runs one page in the host's dialog, either as a root loaded through the core module's context or
// as a child that the open dialog moves on to. Values cross by name on the dialog's ClipBoard, so
// inputs have to be there before the page opens; Invoke gives the owner that moment in
// OnHandleInputValues. On close the owner gets the return value first, then a child restores the
// page it left and reports to the handler found there. An empty cookie_ marks a root, a filled one
// a child, and a set parent_ means the dialog is open.
constexpr std::int32_t kUiModule = 1;

// Lets two spellings of one path compare equal: "app\page.htm" and "app/page.htm" match, though a
// difference in case still counts.
std::string Slashed(std::string text) {
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

// Null counts as given and goes on to the caller's conversion.
bool Given(const Variant& v) { return !v.IsMissing() && !v.IsEmpty(); }

}  // namespace

Variant ShellDialog() { return com::Get(core::Shell(), "Dialog"); }

// Text that does not convert to a Boolean is false rather than an error, and so is a value that is
// no Boolean, number or string.
bool IsTrueReturn(const Variant& value) {
  const Variant& v = value.Deref();
  if (v.IsBool()) return v.RawBool();
  if (v.IsNumber()) return v.ToDouble() != 0;
  if (v.IsString()) {
    try {
      return v.ToBool();
    } catch (const com::ComError&) {
      return false;
    }
  }
  return false;
}

const com::DispatchTable& DialogTemplate::Table() const {
  using T = DialogTemplate;
  // Built once and shared by all instances. OnDialogClose calls DialogChildComplete by this name,
  // so the two must stay the same.
  static const auto table = com::DispatchTable::Build<T>("DialogTemplate")
      .Property("ContentFile", &T::GetContentFile, &T::SetContentFile)
      .Property("IsChild", &T::GetIsChild, &T::SetIsChild)
      .Method("Invoke", &T::Invoke)
      .Method("SetInputValue", &T::SetInputValue)
      .Method("SetInputValueByRef", &T::SetInputValueByRef)
      .Method("GetOutputValue", &T::GetOutputValue)
      .Method("OnDialogBack", &T::OnDialogBack)
      .Method("OnDialogClose", &T::OnDialogClose)
      .Method("DialogChildComplete", &T::DialogChildComplete)
      .Done();
  return table;
}

Variant DialogTemplate::Invoke(const Variant& parent, const Variant& recursive, const Variant& cookie,
                               const Variant& height, const Variant& width) {
  const std::int32_t w = Given(width) ? width.ToInt32() : kDefaultWidth;
  const std::int32_t h = Given(height) ? height.ToInt32() : kDefaultHeight;
  com::IDispatch* parentObject = com::DispatchOf(parent);
  // Raised before any member changes, so a call without a parent leaves the earlier state as it
  // was.
  if (!parentObject) com::Raise(424, std::string(ErrorSource()), "Object required");
  parent_ = com::ComPtr<com::IDispatch>(parentObject);
  isChild_ = !recursive.IsMissing() && recursive.ToBool();
  // Closing the page drops parent_, which may release the owner and with it this template; the
  // extra reference keeps the members valid until Invoke returns.
  com::ComPtr<DialogTemplate> keep(this);
  Variant dialog = ShellDialog();
  const Variant self{com::ComPtr<com::IDispatch>(this)};
  try {
    if (!isChild_) {
      // A template that ran as a child before must not keep its old cookie, or the back and close
      // calls would treat this root as a child.
      cookie_ = Variant();
      com::PutRef(dialog, "Handler", self);
      if (owner_) owner_->OnHandleInputValues();
      auto context = modQuorvane::GetModuleContext();
      if (!context) com::Raise(91, std::string(ErrorSource()), "The core module has no context yet.");
      com::Call(context, "LoadDialog", kUiModule, contentFile_, std::string(), w, h);
      Variant result = com::Get(dialog, "ReturnValue");
      // A root's outputs are gone after this, so the owner reads them with GetOutputValue no later
      // than OnHandleReturnValue.
      com::Call(dialog, "ClearClipboard");
      return result;
    }
    // The cookie is kept as text, so 7 becomes "7"; without one the child still needs a filled
    // value, since that marks it as a child.
    cookie_ = Given(cookie) ? Variant(cookie.ToDisplayString()) : Variant("subdialog");
    // Taken before Handler is replaced, because OnDialogClose restores this point and then expects
    // the parent's handler there.
    com::Call(dialog, "SetRestorePoint", cookie_.ToDisplayString());
    com::PutRef(dialog, "Handler", self);
    if (owner_) owner_->OnHandleInputValues();
    com::Call(dialog, "GoNext", contentFile_);
    // Says only that GoNext went through; the page's own result reaches the owner through
    // OnHandleReturnValue.
    return Variant(true);
  } catch (...) {
    // A dialog that never opened releases its controller (which holds this template).
    parent_.reset();
    throw;
  }
}

void DialogTemplate::SetInputValue(const Variant& var, const std::string& varName, const std::string& dlgVarName,
                                   const Variant& required) {
  const bool mustHave = !required.IsMissing() && !required.IsNull() && required.ToBool();
  const std::string message = "The " + varName + " parameter must be specified before creating the dialog";
  // Only Empty fails the check: a required value of 0 or "" is passed on.
  if (mustHave && var.IsEmpty()) {
    core::ReportUnexpected(message);
    com::Raise(1717, std::string(ErrorSource()), message);
  }
  com::Put(com::Get(ShellDialog(), "ClipBoard"), "Value", dlgVarName, var.Deref());
}

void DialogTemplate::SetInputValueByRef(const Variant& var, const std::string& varName, const std::string& dlgVarName,
                                        const Variant& required) {
  const bool mustHave = !required.IsMissing() && !required.IsNull() && required.ToBool();
  const std::string message = "The " + varName + " parameter must be specified before creating the dialog";
  // Stricter than SetInputValue: a required input must be a real object, so Nothing or a plain
  // number raises 1717.
  if (mustHave && (!var.IsObject() || var.IsNothing())) {
    core::ReportUnexpected(message);
    com::Raise(1717, std::string(ErrorSource()), message);
  }
  // The page works on the caller's own object, not a copy.
  Variant clipboard = com::Get(ShellDialog(), "ClipBoard");
  if (var.IsObject()) com::PutRef(clipboard, "Value", dlgVarName, var.Deref());
  else com::Put(clipboard, "Value", dlgVarName, var.Deref());
}

Variant DialogTemplate::GetOutputValue(const std::string& dlgVarName, const Variant& defaultValue) {
  Variant value = com::Get(com::Get(ShellDialog(), "ClipBoard"), "Value", dlgVarName);
  // The default replaces Empty alone; a stored "" or Null is returned as it is.
  if (value.IsEmpty()) return defaultValue.IsMissing() ? Variant("") : defaultValue.Deref();
  return value;
}

void DialogTemplate::OnDialogBack(Variant& url, Variant& handled) {
  // A root has no restore point to compare with, so the step back is left to the host.
  if (cookie_.IsEmpty()) {
    handled = Variant(false);
    return;
  }
  Variant task = com::Call(ShellDialog(), "GetRestoreTask", cookie_.ToDisplayString());
  const std::string restoreUrl = com::Get(task, "Url").ToDisplayString();
  // Going back onto the page of the restore point leaves the child: it completes.
  if (Slashed(restoreUrl) == Slashed(url.ToDisplayString())) {
    OnDialogClose(url, handled);
    return;
  }
  handled = Variant(false);
}

void DialogTemplate::OnDialogClose(Variant&, Variant& handled) {
  // parent_ doubles as the open flag: a second close finds it released and raises 51.
  if (!parent_) com::Raise(51, std::string(ErrorSource()), "Dialog has already been closed");
  com::ComPtr<DialogTemplate> keep(this);  // releasing the parent may release its owner
  bool allowClose = true;
  Variant dialog = ShellDialog();
  Variant returnValue = com::Get(dialog, "ReturnValue");
  if (owner_) owner_->OnHandleReturnValue(returnValue);
  if (!cookie_.IsEmpty()) {
    // Has to come before Handler is read, since until then Handler is still this template.
    com::Call(dialog, "Restore", cookie_.ToDisplayString());
    Variant parentHandler = com::Get(dialog, "Handler");
    Variant child{parent_};
    Variant allow{true};
    // allow goes in as True and by reference, so a handler that leaves it alone lets the child
    // close.
    com::Call(parentHandler, "DialogChildComplete", com::Ref(child), cookie_, com::Ref(allow));
    allowClose = IsTrueReturn(allow);
  }
  parent_.reset();
  // The sense is reversed: a handler that sets allow to False gives handled True, while a root
  // always ends with False.
  handled = Variant(!allowClose);
}

void DialogTemplate::DialogChildComplete(Variant& child, const Variant& cookie, Variant& allowClose) {
  // An unset allowClose counts as consent, and the owner may still change it.
  bool allow = allowClose.IsEmpty() || allowClose.IsMissing() ? true : IsTrueReturn(allowClose);
  if (owner_) owner_->OnDialogChildComplete(child, cookie, allow);
  allowClose = Variant(allow);
}

}  // namespace benivo
