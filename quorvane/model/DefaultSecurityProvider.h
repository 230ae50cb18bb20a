// The host's own security provider, used when the application provider names none: one
// anonymous user (Id 1, empty names) who is always signed in. Its rights check answers True
// with E_NOTIMPL: there is no check to make.
#pragma once

#include "base/HostItems.h"
#include "com/dispatch.h"
#include "quorvane/interfaces.h"

namespace quorvane {

// Serves an application that has no accounts of its own: the provider object holds one user object
// and a collection to go with it. Callers reach both through the provider as plain IDispatch
// pointers, and the collection gives out its items by index, by id or by enumeration. The sign-in
// calls succeed at once and change nothing, since there is no session to keep.
class User : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Quorvane.User"; }
  std::string Name() const { return {}; }
  std::int32_t Id() const { return 1; }
  std::string SigninName() const { return {}; }
};

// A thin collection over items_: counting, removal and enumeration go straight through to it, so
// index rules and status codes are those of HostItems.
class Users : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Quorvane.Users"; }
  std::int32_t Count() const { return items_.Count(); }
  com::Status Add(const com::Variant& item);
  com::Status Remove(std::int32_t index) { return items_.RemoveAt(index); }
  com::WithStatus<com::ComPtr<com::IDispatch>> Item(std::int32_t index) const;
  com::ComPtr<com::IEnumVARIANT> NewEnum() const { return items_.Enumerate(); }
  com::WithStatus<com::ComPtr<com::IDispatch>> FromId(std::int32_t id) const;

 private:
  HostItems items_;
};

class DefaultSecurityProvider : public com::Object, public IQuorvaneSecurityProvider {
 public:
  DefaultSecurityProvider();
  QUORVANE_UNKNOWN_FROM_OBJECT
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Quorvane.SecurityProvider"; }

  com::HRESULT SecurityModel(std::int32_t& model) override;
  com::HRESULT Users(com::ComPtr<com::IDispatch>& users) override;
  com::HRESULT CurrentUser(com::ComPtr<com::IDispatch>& user) override;
  // The password is not looked at, as the one user has no account to check it against.
  com::HRESULT Signin(const com::Variant& password) override { return com::S_OK; }
  com::HRESULT Signout() override { return com::S_OK; }
  com::HRESULT SignedIn(bool& signedIn) override;
  com::HRESULT IsAllowed(const std::string& operationName, bool& allowed) override;

 protected:
  com::HRESULT QueryExtra(const com::IID& iid, void** out) override;

 private:
  // The qualified name is needed: inside this class, plain Users means the method above.
  com::ComPtr<quorvane::Users> users_;
  com::ComPtr<User> current_;
};

}  // namespace quorvane
