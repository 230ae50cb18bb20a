// The controller base: showing its page through its template, and the inputs and outputs.
#include "modkit/DialogController.h"

#include "com/error.h"

namespace modkit {

using com::Variant;

DialogController::DialogController(TemplateVariant variant)
    : template_(variant == TemplateVariant::WithIsChild ? com::ComPtr<DialogTemplate>(com::MakeObject<CoreDialogTemplate>(this))
                                                       : com::MakeObject<DialogTemplate>(this)) {}
// The template may outlive the controller (the host still holds it as the dialog's handler).
DialogController::~DialogController() { template_->SetEvents(nullptr); }

Variant DialogController::Invoke(bool child, const Variant& cookie, const Variant& height, const Variant& width) {
  Variant self{com::ComPtr<com::IDispatch>(this)}, recursive(child), restorePoint(cookie), h(height), w(width);
  return template_->Invoke(self, recursive, restorePoint, h, w);
}

Variant DialogController::Create() {
  if (auto size = Size()) return Invoke(false, com::Missing(), Variant(size->second), Variant(size->first));
  return Invoke(false, com::Missing(), com::Missing(), com::Missing());
}

Variant DialogController::Load(const Variant& cookie) {
  const Variant& given = cookie.Deref();
  // An explicit Empty (a page's undefined) also takes the default: the template marks a page in
  // a window of its own by an Empty cookie, so a child page shown under one could never be
  // restored to its opener when it closes.
  const Variant name = given.IsMissing() || given.IsEmpty() ? Variant("subdialog") : given;
  return Invoke(true, name, com::Missing(), com::Missing());
}

Variant DialogController::Output(const char* dlgVarName) {
  Variant name(dlgVarName), fallback("");
  return template_->GetOutputValue(name, fallback);
}

void DialogController::Input(const Variant& value, const char* varName, const char* dlgVarName, bool required) {
  Variant var(value), name(varName), dlgName(dlgVarName), isRequired(required);
  template_->SetInputValue(var, name, dlgName, isRequired);
}

void DialogController::InputByRef(const Variant& value, const char* varName, const char* dlgVarName, bool required) {
  Variant var(value), name(varName), dlgName(dlgVarName), isRequired(required);
  template_->SetInputValueByRef(var, name, dlgName, isRequired);
}

bool IsTrueReturn(const Variant& value) {
  // A return value equals True when it is the Boolean true or the number True stands for (-1);
  // another number, a text or nothing is not True.
  const Variant& v = value.Deref();
  if (v.IsBool()) return v.RawBool();
  return v.IsNumber() && v.ToDouble() == -1;
}

}  // namespace modkit
