// The controllers of the security pages shown as dialogs: renaming a user, resetting a user's
// password, adding a user, typing the area password, and the user's e-mail account. Each hands its inputs to the page
// through the host dialog's clipboard (the module kit's dialog template) and reads what the
// page left there once it returned true; the pages themselves call the user and protection
// operations.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "com/registry.h"
#include "modkit/DialogController.h"

namespace benivo {

// ChangeUserNameDialog and ResetUserPasswordDialog: a page that gets the user's id.
class UserIdDialog : public modkit::CoreDialogController {
 public:
  explicit UserIdDialog(const char* page) : page_(page) {}
  const com::DispatchTable& Table() const override;
  com::Variant UserId() const { return userId_; }
  void SetUserId(const com::Variant& id) { userId_ = id.Deref(); }

 protected:
  void OnHandleInputValues() override;

 private:
  const char* page_;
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
class AddUserDialog : public modkit::CoreDialogController {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Benivo.AddUserDialog"; }
  com::Variant UserId() const { return userId_; }

 protected:
  void OnHandleInputValues() override;
  void OnHandleReturnValue(com::Variant& returnValue) override;

 private:
  com::Variant userId_;
};

// The area password page: shows Title, hands back what the user typed.
class ProtectedPasswordDialog : public modkit::CoreDialogController {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Benivo.ProtectedPasswordDialog"; }
  com::Variant Title() const { return title_; }
  void SetTitle(const com::Variant& title) { title_ = title.Deref(); }

 protected:
  std::optional<std::pair<std::int32_t, std::int32_t>> Size() const override { return {{400, 200}}; }
  void OnHandleInputValues() override;

 private:
  com::Variant title_;
};

// The signed-in user's e-mail account page: a window of its own from a page (Create), or a
// step of an open dialog (Load, as the "configemail" step of the quick mail). The page stores
// the account itself through User.SetEmailPreferences; nothing passes through the clipboard.
class EmailAccountDialog : public modkit::CoreDialogController {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Benivo.EmailAccountDialog"; }

 protected:
  std::optional<std::pair<std::int32_t, std::int32_t>> Size() const override { return {{560, 480}}; }
  void OnHandleInputValues() override;
};

// The creatable security classes under their ProgIDs.
void RegisterSecurityClasses(com::ClassRegistry& registry);

}  // namespace benivo
