// The client's entry (`Server`, the one creatable class, Connect.Server) and a sign-in
// (`Context`): the identity token, the services the account enables, the user's profile and
// the result of the last call. The password travels in the sign-in call only.
#pragma once

#include <memory>
#include <string>

#include "Result.h"
#include "Service.h"
#include "com/dispatch.h"

namespace connect {

class UserProfile : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Connect.UserProfile"; }

  // Loads the profile document; error 1003 when it does not parse.
  void Create(const std::string& xml);
  // The text of "/userprofile/" + Path, "" for a blank path or no such element.
  std::string Item(const std::string& path) const;

 private:
  com::ComPtr<com::IDispatch> document_;
};

class Context : public com::Object {
 public:
  Context();
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Connect.Context"; }

  std::string Username() const { return user_; }
  std::string Endpoint() const { return endpoint_; }
  com::ComPtr<Result> LastResult() const { return state_->LastResult(); }
  bool Authenticated() const { return !state_->identityToken.empty(); }
  com::ComPtr<connect::Services> GetServices();
  com::ComPtr<connect::UserProfile> GetUserProfile();
  void Authenticate(const std::string& username, const std::string& password, const com::Variant& endpoint,
                    const com::Variant& secure);

 private:
  com::ComPtr<Service> AccountsService() const;
  void UpdateServices();
  void UpdateUserProfile();

  std::string user_, endpoint_;
  bool secure_ = false;
  std::shared_ptr<ContextState> state_;
  com::ComPtr<connect::Services> services_;
  com::ComPtr<connect::UserProfile> profile_;
};

class Server : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Connect.Server"; }

  void OnInitialize(com::Variant& application);
  com::Variant NewContext() const;
};

}  // namespace connect
