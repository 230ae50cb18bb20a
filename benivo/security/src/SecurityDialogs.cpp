// The security dialogs' controllers (see SecurityDialogs.h).
#include "security/SecurityDialogs.h"

#include "com/late.h"
#include "host.h"
#include "procedures/accessors.h"

namespace benivo {

using namespace security;

namespace {

constexpr std::int32_t kUiModule = 1;  // the module's own page files

com::Variant HostDialog() { return com::Get(Shell(), "Dialog"); }
com::Variant Clipboard() { return com::Get(HostDialog(), "ClipBoard"); }

std::string CookieOf(const com::Variant& cookie) {
  return cookie.IsMissing() || cookie.IsEmpty() ? std::string("subdialog") : cookie.ToDisplayString();
}

}  // namespace

// ---- DialogPage ----

com::Variant DialogPage::Invoke(std::int32_t height, std::int32_t width) {
  if (onInputValues) onInputValues();
  auto context = modQuorvane::GetModuleContext();
  if (!context) com::Raise(91, kSource, "The module context is not available.");
  com::Call(context, "LoadDialog", kUiModule, contentFile, std::string(), width, height);
  com::Variant returned = com::Get(HostDialog(), "ReturnValue");
  // The outputs are read before the clipboard goes.
  try {
    if (onReturnValue) onReturnValue(returned);
  } catch (...) {
    com::Call(HostDialog(), "ClearClipboard");
    throw;
  }
  com::Call(HostDialog(), "ClearClipboard");
  return returned;
}

com::Variant DialogPage::Load(const std::string& cookie) {
  com::Variant dialog = HostDialog();
  com::Call(dialog, "SetRestorePoint", cookie);
  if (onInputValues) onInputValues();
  com::Call(dialog, "GoNext", contentFile);
  return com::Variant(true);
}

void DialogPage::SetInputValue(const com::Variant& value, const std::string& varName, const std::string& dlgVarName,
                               bool required) {
  if (required && (value.IsEmpty() || value.IsMissing()))
    Unexpected("The " + varName + " parameter must be specified before creating the dialog");
  com::Put(Clipboard(), "Value", dlgVarName, value);
}

com::Variant DialogPage::GetOutputValue(const std::string& dlgVarName, const com::Variant& defaultValue) {
  com::Variant value = com::Get(Clipboard(), "Value", dlgVarName);
  return value.IsEmpty() ? defaultValue : value;
}

// ---- the controllers ----

UserIdDialog::UserIdDialog(const char* page) {
  page_.onInputValues = [this, page] {
    DialogPage::SetInputValue(userId_, "UserId", "userid", false);
    page_.contentFile = page;
  };
}

const com::DispatchTable& UserIdDialog::Table() const {
  static const auto table = com::DispatchTable::Build<UserIdDialog>("UserIdDialog")
      .Property("UserId", &UserIdDialog::UserId, &UserIdDialog::SetUserId)
      .PutRef("UserId", &UserIdDialog::SetUserId)
      .Method("Create", &UserIdDialog::Create)
      .Method("Load", &UserIdDialog::Load)
      .Done();
  return table;
}

com::Variant UserIdDialog::Load(const com::Variant& cookie) { return page_.Load(CookieOf(cookie)); }

AddUserDialog::AddUserDialog() {
  page_.onInputValues = [this] { page_.contentFile = "dialog-user-add.htm"; };
  page_.onReturnValue = [this](const com::Variant& returned) {
    if (!returned.IsEmpty() && !returned.IsNull() && returned.ToBool())
      userId_ = DialogPage::GetOutputValue("userid", userId_);
  };
}

const com::DispatchTable& AddUserDialog::Table() const {
  static const auto table = com::DispatchTable::Build<AddUserDialog>("AddUserDialog")
      .Method("Create", &AddUserDialog::Create)
      .Method("Load", &AddUserDialog::Load)
      .Get("UserId", &AddUserDialog::UserId)
      .Done();
  return table;
}

com::Variant AddUserDialog::Load(const com::Variant& cookie) { return page_.Load(CookieOf(cookie)); }

ProtectedPasswordDialog::ProtectedPasswordDialog() {
  page_.onInputValues = [this] {
    DialogPage::SetInputValue(title_, "Title", "title", false);
    page_.contentFile = "dialog-protected-password.htm";
  };
}

const com::DispatchTable& ProtectedPasswordDialog::Table() const {
  static const auto table = com::DispatchTable::Build<ProtectedPasswordDialog>("ProtectedPasswordDialog")
      .Property("Title", &ProtectedPasswordDialog::Title, &ProtectedPasswordDialog::SetTitle)
      .PutRef("Title", &ProtectedPasswordDialog::SetTitle)
      .Method("Create", &ProtectedPasswordDialog::Create)
      .Method("Load", &ProtectedPasswordDialog::Load)
      .Done();
  return table;
}

com::Variant ProtectedPasswordDialog::Load(const com::Variant& cookie) { return page_.Load(CookieOf(cookie)); }

void RegisterSecurityClasses(com::ClassRegistry& registry) {
  registry.RegisterClass<ChangeUserNameDialog>("Benivo.ChangeUserNameDialog",
                                               com::MakeGuid("3B9E5A40-2C71-4F0B-9D6A-5E1C7B2A8E01"));
  registry.RegisterClass<ResetUserPasswordDialog>("Benivo.ResetUserPasswordDialog",
                                                  com::MakeGuid("3B9E5A40-2C71-4F0B-9D6A-5E1C7B2A8E02"));
  registry.RegisterClass<AddUserDialog>("Benivo.AddUserDialog", com::MakeGuid("3B9E5A40-2C71-4F0B-9D6A-5E1C7B2A8E03"));
  registry.RegisterClass<ProtectedPasswordDialog>("Benivo.ProtectedPasswordDialog",
                                                  com::MakeGuid("3B9E5A40-2C71-4F0B-9D6A-5E1C7B2A8E04"));
}

}  // namespace benivo
