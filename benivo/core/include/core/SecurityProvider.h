// The core's security provider, as far as a database without security (model 0) needs it:
// signing in opens the document's data store and makes the database's user current with every
// right. Databases with protection, users or roles are refused with a message until their
// sign-in is built on this same path.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "quorvane/interfaces.h"

namespace benivo {

class DocumentProvider;

// The signed-in user as pages and modules read it (App.Security.CurrentUser).
class CoreUser : public com::Object {
 public:
  CoreUser(std::int32_t id, std::string name, std::int32_t role) : id_(id), name_(std::move(name)), role_(role) {}
  std::int32_t id() const { return id_; }
  std::string Name() const { return name_; }
  std::int32_t Role() const { return role_; }
  const com::DispatchTable& Table() const override;

 private:
  std::int32_t id_;
  std::string name_;
  std::int32_t role_;
};

class SecurityProvider : public com::Object, public quorvane::IQuorvaneSecurityProvider {
 public:
  explicit SecurityProvider(DocumentProvider* document) : document_(document) {}
  QUORVANE_UNKNOWN_FROM_OBJECT
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Benivo.SecurityProvider"; }

  com::HRESULT SecurityModel(std::int32_t& model) override;
  com::HRESULT Users(com::ComPtr<com::IDispatch>& users) override;
  com::HRESULT CurrentUser(com::ComPtr<com::IDispatch>& user) override;
  com::HRESULT Signin(const com::Variant& password) override;
  com::HRESULT Signout() override;
  com::HRESULT SignedIn(bool& signedIn) override;
  com::HRESULT IsAllowed(const std::string& operationName, bool& allowed) override;

  // Late-bound faces of the same members, and whether a sign-in is done or under way.
  std::int32_t GetSecurityModel();
  com::ComPtr<com::IDispatch> GetCurrentUser() const { return user_; }
  void SignIn(const com::Variant& password);
  void SignOut();
  bool GetSignedIn() const { return signedIn_; }
  bool GetIsAllowed(const std::string& operationName) const;
  bool HasSession() const { return signedIn_ || signingIn_; }

 protected:
  com::HRESULT QueryExtra(const com::IID& iid, void** out) override;

 private:
  DocumentProvider* document_;  // owned by the application provider, which outlives this
  com::ComPtr<com::IDispatch> user_;
  bool signedIn_ = false, signingIn_ = false;
};

}  // namespace benivo
