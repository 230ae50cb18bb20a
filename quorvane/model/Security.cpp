// The security object's forwarding members.
#include "model/Security.h"

#include "state/HostState.h"

namespace quorvane {
namespace {
IQuorvaneSecurityProvider* Provider() { return Host().securityProvider.get(); }
}

const com::DispatchTable& Security::Table() const {
  static const auto table = com::DispatchTable::Build<Security>("QuorvaneSecurity")
      .Get("SecurityModel", &Security::SecurityModel, 1)
      .Get("Users", &Security::Users, 2)
      .Get("CurrentUser", &Security::CurrentUser, 3)
      .Method("Signin", &Security::Signin, 4)
      .Method("Signout", &Security::Signout, 5)
      .Get("SignedIn", &Security::SignedIn, 6)
      .Method("IsAllowed", &Security::IsAllowed, 7)
      .Done();
  return table;
}

com::IDispatch* Security::Target() const { return Host().securityDispatch.get(); }

com::WithStatus<com::Variant> Security::SecurityModel() const {
  if (!Provider()) return {com::E_UNEXPECTED, 0};
  std::int32_t model = 0;
  com::HRESULT hr = Pass(Provider()->SecurityModel(model));
  return {hr, model};
}

com::WithStatus<com::ComPtr<com::IDispatch>> Security::Users() const {
  if (!Provider()) return {com::E_UNEXPECTED, {}};
  com::ComPtr<com::IDispatch> users;
  com::HRESULT hr = Pass(Provider()->Users(users));
  return {hr, users};
}

com::WithStatus<com::ComPtr<com::IDispatch>> Security::CurrentUser() const {
  if (!Provider()) return {com::E_UNEXPECTED, {}};
  com::ComPtr<com::IDispatch> user;
  com::HRESULT hr = Pass(Provider()->CurrentUser(user));
  return {hr, user};
}

com::Status Security::Signin(const com::Variant& password) {
  if (!Provider()) return com::E_UNEXPECTED;
  return Pass(Provider()->Signin(password));
}

com::Status Security::Signout() {
  if (!Provider()) return com::E_UNEXPECTED;
  return Pass(Provider()->Signout());
}

com::WithStatus<com::Variant> Security::SignedIn() const {
  if (!Provider()) return {com::E_UNEXPECTED, false};
  bool signedIn = false;
  com::HRESULT hr = Pass(Provider()->SignedIn(signedIn));
  return {hr, signedIn};
}

com::WithStatus<com::Variant> Security::IsAllowed(const std::string& operationName) const {
  if (!Provider()) return {com::E_UNEXPECTED, false};
  bool allowed = false;
  com::HRESULT hr = Pass(Provider()->IsAllowed(operationName, allowed));
  return {hr, allowed};
}

}  // namespace quorvane
