// The security provider double.
#include "TestSecurityProvider.h"

#include "com/error.h"
#include "hostdoubles/hostdoubles.h"

namespace hostdoubles {

const com::DispatchTable& TestSecurityProvider::Table() const {
  // Function-local static, so the table is built on the first call and then shared by every
  // instance.
  static const auto table = com::DispatchTable::Build<TestSecurityProvider>("TestSecurityProvider")
      .Method("AddUser", &TestSecurityProvider::AddUser, 3)
      .Done();
  return table;
}

com::HRESULT TestSecurityProvider::QueryExtra(const com::IID& iid, void** out) {
  QUORVANE_ANSWER_INTERFACE(quorvane::IQuorvaneSecurityProvider, iid, out)
  return com::E_NOINTERFACE;
}

com::HRESULT TestSecurityProvider::SecurityModel(std::int32_t& model) {
  model = quorvane::securityUsersAndRoles;
  return com::S_OK;
}

com::HRESULT TestSecurityProvider::Users(com::ComPtr<com::IDispatch>& users) {
  // Cleared even though the call fails, so the caller is not left holding an earlier object.
  users.reset();
  return com::E_NOTIMPL;
}

com::HRESULT TestSecurityProvider::CurrentUser(com::ComPtr<com::IDispatch>& user) {
  // Succeeds with a null user whatever `signedIn_` says, so a caller has to test the pointer, not
  // just the result.
  user.reset();
  return com::S_OK;
}

com::HRESULT TestSecurityProvider::Signin(const com::Variant& password) {
  // The text goes into the record as given: "abc" yields "security: Signin abc".
  Record(std::string("security: Signin ") + (password.IsMissing() ? "(no password)" : password.ToString()));
  signedIn_ = true;
  return com::S_OK;
}

com::HRESULT TestSecurityProvider::Signout() {
  // A second Signout in a row fails too, since the first one clears the flag.
  if (!signedIn_) {
    com::SetErrorInfo({com::DISP_E_EXCEPTION, std::string(ErrorSource()), "You are not signed in."});
    return com::DISP_E_EXCEPTION;
  }
  signedIn_ = false;
  return com::S_OK;
}

com::HRESULT TestSecurityProvider::SignedIn(bool& signedIn) {
  signedIn = signedIn_;
  return com::S_OK;
}

com::HRESULT TestSecurityProvider::IsAllowed(const std::string& operationName, bool& allowed) {
  // Sign-in state plays no part; a name absent from the set gives false with S_OK, not an error.
  allowed = CurrentScript().allowed.count(operationName) > 0;
  return com::S_OK;
}

}  // namespace hostdoubles
