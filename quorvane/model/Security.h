// QuorvaneSecurity, App.Security: each member forwards to the security provider, and names it
// does not know pass through to the provider's own members.
#pragma once

#include "model/ProviderPassThrough.h"

namespace quorvane {

class Security : public ProviderPassThrough {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Quorvane.Security"; }

  com::WithStatus<com::Variant> SecurityModel() const;
  com::WithStatus<com::ComPtr<com::IDispatch>> Users() const;
  com::WithStatus<com::ComPtr<com::IDispatch>> CurrentUser() const;
  com::Status Signin(const com::Variant& password);
  com::Status Signout();
  com::WithStatus<com::Variant> SignedIn() const;
  com::WithStatus<com::Variant> IsAllowed(const std::string& operationName) const;

 protected:
  com::IDispatch* Target() const override;
};

}  // namespace quorvane
