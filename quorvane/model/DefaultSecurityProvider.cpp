// The default security provider and its user collection.
#include "model/DefaultSecurityProvider.h"

#include "com/error.h"
#include "com/late.h"

namespace quorvane {

// Supplies the security used when no real user management is present: one built-in user who is
// always signed in, and a security model of none. The provider creates that user and its
// collection together, and hands both out through the early-bound security contract. Scripts then
// work with the user and the collection late-bound, by the member names in their dispatch tables.
const com::DispatchTable& User::Table() const {
  static const auto table = com::DispatchTable::Build<User>("QuorvaneUser")
      .Get("Name", &User::Name, com::DISPID_VALUE)
      .Get("Id", &User::Id, 3)
      .Get("SigninName", &User::SigninName, 4)
      .Done();
  return table;
}

const com::DispatchTable& Users::Table() const {
  // DISPID_VALUE makes Item the default member, and DISPID_NEWENUM is what a script's For Each
  // asks for.
  static const auto table = com::DispatchTable::Build<Users>("QuorvaneUsers")
      .Get("Count", &Users::Count, 1)
      .Method("Add", &Users::Add, 2)
      .Method("Remove", &Users::Remove, 3)
      .Get("Item", &Users::Item, com::DISPID_VALUE)
      .Get("NewEnum", &Users::NewEnum, com::DISPID_NEWENUM)
      .Method("FromId", &Users::FromId, 4)
      .Done();
  return table;
}

// Any object with IDispatch is accepted, not just a User; FromId has to allow for that.
com::Status Users::Add(const com::Variant& item) {
  com::IDispatch* d = item.RawDispatch();
  if (!d) return com::E_UNEXPECTED;
  items_.Append(com::ComPtr<com::IDispatch>(d));
  return com::S_OK;
}

com::WithStatus<com::ComPtr<com::IDispatch>> Users::Item(std::int32_t index) const {
  // The range check comes first, so an index outside the collection answers E_INVALIDARG and At is
  // not reached.
  if (!items_.InRange(index)) return {com::E_INVALIDARG, {}};
  return {com::S_OK, com::ComPtr<com::IDispatch>(items_.At(index))};
}

// Searches in order and stops at the first match or the first item that is not a User. With user
// 1, a foreign object and user 2, asking for 1 succeeds but asking for 2 gives E_UNEXPECTED.
com::WithStatus<com::ComPtr<com::IDispatch>> Users::FromId(std::int32_t id) const {
  for (const auto& item : items_.items()) {
    const auto* user = dynamic_cast<const User*>(item.get());
    if (!user) return {com::E_UNEXPECTED, {}};  // an item that is no user
    if (user->Id() == id) return {com::S_OK, item};
  }
  return {com::E_INVALIDARG, {}};
}

// The collection holds the same User object that is current, not a second one. The class name
// needs its namespace because the member function Users hides it here.
DefaultSecurityProvider::DefaultSecurityProvider()
    : users_(com::MakeObject<quorvane::Users>()), current_(com::MakeObject<User>()) {
  users_->Add(com::Variant(current_));
}

const com::DispatchTable& DefaultSecurityProvider::Table() const {
  // The table has no members: the provider's work is reached through IQuorvaneSecurityProvider,
  // which QueryExtra answers.
  static const auto table =
      com::DispatchTable::Build<DefaultSecurityProvider>("QuorvaneSecurityProvider").Done();
  return table;
}

com::HRESULT DefaultSecurityProvider::QueryExtra(const com::IID& iid, void** out) {
  QUORVANE_ANSWER_INTERFACE(IQuorvaneSecurityProvider, iid, out)
  return com::E_NOINTERFACE;
}

com::HRESULT DefaultSecurityProvider::SecurityModel(std::int32_t& model) {
  model = securityNone;
  return com::S_OK;
}

com::HRESULT DefaultSecurityProvider::Users(com::ComPtr<com::IDispatch>& users) {
  users = com::ComPtr<com::IDispatch>(users_.get());
  return com::S_OK;
}

com::HRESULT DefaultSecurityProvider::CurrentUser(com::ComPtr<com::IDispatch>& user) {
  if (!current_) {
    // The text travels in the thread's error information, since the HRESULT alone cannot carry it.
    com::SetErrorInfo({com::DISP_E_EXCEPTION, std::string(ErrorSource()), "A current user has not been set yet"});
    return com::DISP_E_EXCEPTION;
  }
  user = com::ComPtr<com::IDispatch>(current_.get());
  return com::S_OK;
}

com::HRESULT DefaultSecurityProvider::SignedIn(bool& signedIn) {
  signedIn = true;
  return com::S_OK;
}

// Without the application's security every operation is allowed; the answer says so, and the
// result tells the caller that no rights check stands behind it.
com::HRESULT DefaultSecurityProvider::IsAllowed(const std::string&, bool& allowed) {
  // E_NOTIMPL is a failure code, so a caller has to read allowed as well as the result.
  allowed = true;
  return com::E_NOTIMPL;
}

}  // namespace quorvane
