// The controllers of the security pages shown as dialogs: renaming a user, resetting a user's
// password, adding a user, and typing the area password. Each hands its inputs to the page
// through the host dialog's clipboard and reads what the page left there once it returned
// true; the pages themselves call the user and protection operations.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/registry.h"

namespace benivo {

// One HTML page driven as a dialog: opened modally (Invoke), or moved to inside the dialog
// that is already open, with a restore point named by a cookie (Load). Inputs and outputs pass
// through App.Shell.Dialog.ClipBoard under lower-case names.
class DialogPage {
 public:
  std::string contentFile;
  std::function<void()> onInputValues;
  std::function<void(const com::Variant&)> onReturnValue;

  // Modal: opens the page from the module's own files and answers the dialog's return value,
  // after the controller has read its outputs and the clipboard is cleared.
  com::Variant Invoke(std::int32_t height, std::int32_t width);
  // Inside the open dialog: a restore point named `cookie`, then the page; true.
  com::Variant Load(const std::string& cookie);
  // Stores `value` under `dlgVarName`; with `required`, an empty value is refused first.
  static void SetInputValue(const com::Variant& value, const std::string& varName, const std::string& dlgVarName,
                            bool required = false);
  static com::Variant GetOutputValue(const std::string& dlgVarName, const com::Variant& defaultValue = com::Variant());
};

// ChangeUserNameDialog and ResetUserPasswordDialog: a page that gets the user's id.
class UserIdDialog : public com::Object {
 public:
  explicit UserIdDialog(const char* page);
  const com::DispatchTable& Table() const override;
  com::Variant UserId() const { return userId_; }
  void SetUserId(const com::Variant& id) { userId_ = id; }
  com::Variant Create() { return page_.Invoke(468, 550); }
  com::Variant Load(const com::Variant& cookie);

 private:
  DialogPage page_;
  com::Variant userId_;
};

class ChangeUserNameDialog : public UserIdDialog {
 public:
  ChangeUserNameDialog() : UserIdDialog("dialog-user-change-name.htm") {}
  std::string_view ErrorSource() const override { return "Benivo.ChangeUserNameDialog"; }
};

class ResetUserPasswordDialog : public UserIdDialog {
 public:
  ResetUserPasswordDialog() : UserIdDialog("dialog-user-reset-password.htm") {}
  std::string_view ErrorSource() const override { return "Benivo.ResetUserPasswordDialog"; }
};

// The page adds the user and leaves its id under "userid".
class AddUserDialog : public com::Object {
 public:
  AddUserDialog();
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Benivo.AddUserDialog"; }
  com::Variant Create() { return page_.Invoke(468, 550); }
  com::Variant Load(const com::Variant& cookie);
  com::Variant UserId() const { return userId_; }

 private:
  DialogPage page_;
  com::Variant userId_;
};

// The area password page: shows Title, hands back what the user typed.
class ProtectedPasswordDialog : public com::Object {
 public:
  ProtectedPasswordDialog();
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Benivo.ProtectedPasswordDialog"; }
  com::Variant Title() const { return title_; }
  void SetTitle(const com::Variant& title) { title_ = title; }
  com::Variant Create() { return page_.Invoke(200, 400); }
  com::Variant Load(const com::Variant& cookie);

 private:
  DialogPage page_;
  com::Variant title_;
};

// The creatable security classes under their ProgIDs.
void RegisterSecurityClasses(com::ClassRegistry& registry);

}  // namespace benivo
