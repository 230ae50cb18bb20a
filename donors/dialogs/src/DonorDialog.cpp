// The controllers' shared part: showing the page through the template, the right some
// controllers check first, publishing inputs and reading results.
#include "dialogs/DonorDialog.h"

#include "DialogHost.h"
#include "com/error.h"
#include "com/late.h"

namespace donors {

using com::Variant;

DonorDialog::DonorDialog() : template_(com::MakeObject<modkit::CoreDialogTemplate>(this)) {}

// The template outlives a controller only while a caller still holds it; it must not call
// back into a controller that has gone.
DonorDialog::~DonorDialog() { template_->SetEvents(nullptr); }

bool DonorDialog::Allowed() const {
  const Refusal* refusal = RightRequired();
  if (!refusal || dialoghost::IsAllowed(refusal->right)) return true;
  dialoghost::MsgBox(refusal->text, refusal->title);
  return false;
}

Variant DonorDialog::Invoke(bool child, const Variant& cookie) {
  const auto [width, height] = Size();
  Variant self{com::ComPtr<com::IDispatch>(this)}, recursive(child), name(cookie), h(height), w(width);
  return template_->Invoke(self, recursive, name, h, w);
}

Variant DonorDialog::Create() {
  if (!Allowed()) return Variant(false);
  return Invoke(false, Variant::Missing());
}

Variant DonorDialog::Load(const Variant& cookie) {
  if (!Allowed()) return Variant(false);
  // A step without a cookie still needs a restore point to come back to.
  const Variant name = cookie.IsMissing() || cookie.IsEmpty() ? Variant(std::string()) : cookie.Deref();
  BeforeLoad(name);
  return Invoke(true, name);
}

void DonorDialog::InputValue(const Variant& value, const char* varName, const char* key, bool required) {
  Variant var(value.Deref()), name(varName), dlgName(key), isRequired(required);
  template_->SetInputValue(var, name, dlgName, isRequired);
}

void DonorDialog::Input(std::size_t i, const char* varName, const char* key, bool required) {
  InputValue(props_[i], varName, key, required);
}

void DonorDialog::InputByRef(const Variant& value, const char* varName, const char* key, bool required) {
  // An object input the caller never set is stored as it is rather than failing the page.
  if (!value.IsObject()) {
    InputValue(value, varName, key, required);
    return;
  }
  Variant var(value.Deref()), name(varName), dlgName(key), isRequired(required);
  template_->SetInputValueByRef(var, name, dlgName, isRequired);
}

Variant DonorDialog::Direct(const char* key) const { return dialoghost::Read(key); }

Variant DonorDialog::WithDefault(const char* key) {
  Variant name(key), fallback{std::string()};
  return template_->GetOutputValue(name, fallback);
}

bool IsTrueReturn(const Variant& value) {
  const Variant& v = value.Deref();
  if (v.IsBool()) return v.RawBool();
  if (v.IsNumber()) return v.ToDouble() == -1.0;
  return false;
}

void FailDialog(const std::string& message) {
  com::Call(dialoghost::Shell(), "ErrorUnexpected", message, DonorDialog::kErrorCode);
  com::Raise(DonorDialog::kErrorCode, "DonorsModule", message);
}

}  // namespace donors
