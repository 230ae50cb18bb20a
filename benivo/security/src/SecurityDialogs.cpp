// The security dialogs' controllers (see SecurityDialogs.h).
#include "security/SecurityDialogs.h"

namespace benivo {

// ---- the controllers ----

void UserIdDialog::OnHandleInputValues() {
  // The id set through the UserId property goes to the page under the key "userid". The page file
  // comes from the member page_ and not from a literal as in the dialogs below, so page_ has to be
  // set before this handler runs.
  Input(userId_, "UserId", "userid");
  template_->SetContentFile(page_);
}

// The table is a function-local static: it is built on the first call and then shared by all
// instances, so it may hold member pointers but no state of one dialog.
const com::DispatchTable& UserIdDialog::Table() const {
  // UserId is bound for a plain assignment and for a Set assignment, both to the same setter, so
  // script may use either form.
  static const auto table = com::DispatchTable::Build<UserIdDialog>("UserIdDialog")
      .Property("UserId", &UserIdDialog::UserId, &UserIdDialog::SetUserId)
      .PutRef("UserId", &UserIdDialog::SetUserId)
      .Method("Create", &UserIdDialog::Create)
      .Method("Load", &UserIdDialog::Load)
      .Done();
  return table;
}

void AddUserDialog::OnHandleInputValues() { template_->SetContentFile("dialog-user-add.htm"); }

void AddUserDialog::OnHandleReturnValue(com::Variant& returnValue) {
  // A return value that is not true leaves userId_ as it was, so the caller has to look at the
  // dialog's result before it uses UserId.
  if (!modkit::IsTrueReturn(returnValue)) return;
  // Whatever the page left, nothing included: an earlier id must not pass for the new user's.
  com::Variant name("userid"), nothing;
  userId_ = template_->GetOutputValue(name, nothing);
}

// UserId has a getter but no setter here, because the value comes back from the page in
// OnHandleReturnValue.
const com::DispatchTable& AddUserDialog::Table() const {
  static const auto table = com::DispatchTable::Build<AddUserDialog>("AddUserDialog")
      .Method("Create", &AddUserDialog::Create)
      .Method("Load", &AddUserDialog::Load)
      .Get("UserId", &AddUserDialog::UserId)
      .Done();
  return table;
}

void ProtectedPasswordDialog::OnHandleInputValues() {
  Input(title_, "Title", "title");
  template_->SetContentFile("dialog-protected-password.htm");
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

// Named from the program's page folder, so that a page of any module opens it.
void EmailAccountDialog::OnHandleInputValues() { template_->SetContentFile("../provider/dialog-email-account.htm"); }

const com::DispatchTable& EmailAccountDialog::Table() const {
  static const auto table = com::DispatchTable::Build<EmailAccountDialog>("EmailAccountDialog")
      .Method("Create", &EmailAccountDialog::Create)
      .Method("Load", &EmailAccountDialog::Load)
      .Done();
  return table;
}

// Ties each ProgID to its class and its GUID. Callers that create a dialog by either one depend on
// these values staying the same, and a further class needs a GUID of its own: the ones here differ
// just in their last digit, 1 to 5.
void RegisterSecurityClasses(com::ClassRegistry& registry) {
  registry.RegisterClass<ChangeUserNameDialog>("Benivo.ChangeUserNameDialog",
                                               com::MakeGuid("3B9E5A40-2C71-4F0B-9D6A-5E1C7B2A8E01"));
  registry.RegisterClass<ResetUserPasswordDialog>("Benivo.ResetUserPasswordDialog",
                                                  com::MakeGuid("3B9E5A40-2C71-4F0B-9D6A-5E1C7B2A8E02"));
  registry.RegisterClass<AddUserDialog>("Benivo.AddUserDialog", com::MakeGuid("3B9E5A40-2C71-4F0B-9D6A-5E1C7B2A8E03"));
  registry.RegisterClass<ProtectedPasswordDialog>("Benivo.ProtectedPasswordDialog",
                                                  com::MakeGuid("3B9E5A40-2C71-4F0B-9D6A-5E1C7B2A8E04"));
  registry.RegisterClass<EmailAccountDialog>("Benivo.EmailAccountDialog",
                                             com::MakeGuid("3B9E5A40-2C71-4F0B-9D6A-5E1C7B2A8E05"));
}

}  // namespace benivo
