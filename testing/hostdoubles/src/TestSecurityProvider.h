// The security provider double: users and roles model, sign-in state, and rights from the
// script's allowed set; AddUser is reached by name through App.Security.
#pragma once

#include "com/dispatch.h"
#include "quorvane/interfaces.h"

namespace hostdoubles {

class TestSecurityProvider : public com::Object, public quorvane::IQuorvaneSecurityProvider {
 public:
  QUORVANE_UNKNOWN_FROM_OBJECT
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "QuorvaneTest.SecurityProvider"; }

  com::HRESULT SecurityModel(std::int32_t& model) override;
  com::HRESULT Users(com::ComPtr<com::IDispatch>& users) override;
  com::HRESULT CurrentUser(com::ComPtr<com::IDispatch>& user) override;
  com::HRESULT Signin(const com::Variant& password) override;
  com::HRESULT Signout() override;
  com::HRESULT SignedIn(bool& signedIn) override;
  com::HRESULT IsAllowed(const std::string& operationName, bool& allowed) override;

  std::string AddUser(const std::string& name) { return "added " + name; }

 protected:
  com::HRESULT QueryExtra(const com::IID& iid, void** out) override;

 private:
  bool signedIn_ = false;
};

}  // namespace hostdoubles
