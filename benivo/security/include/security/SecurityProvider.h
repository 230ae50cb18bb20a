// The core's security provider, the one object behind App.Security: signing in to and out of
// the open database under its security model (none, protection, users, users and roles), the
// users and the current user, the security model and user administration, the session's area
// protection, the zones the modules declare and the rights check every module and page asks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "com/collection.h"
#include "com/dispatch.h"
#include "quorvane/interfaces.h"
#include "security/Protection.h"
#include "security/User.h"
#include "security/modSecurityHelper.h"

namespace benivo {

class DocumentProvider;

// The provider module's flag that its shell before sign-in is set up: a sign-out (of a database
// not just created) clears it between clearing the history and leaving for the signed-out page,
// so that the next pre-sign-in sets the shell up again. One hook, replaced by the next.
void SetPreSigninShellReset(std::function<void()> reset);

class SecurityProvider : public com::Object, public quorvane::IQuorvaneSecurityProvider {
 public:
  explicit SecurityProvider(DocumentProvider* document) : document_(document) {}
  QUORVANE_UNKNOWN_FROM_OBJECT
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Benivo.SecurityProvider"; }

  // IQuorvaneSecurityProvider
  com::HRESULT SecurityModel(std::int32_t& model) override;
  com::HRESULT Users(com::ComPtr<com::IDispatch>& users) override;
  com::HRESULT CurrentUser(com::ComPtr<com::IDispatch>& user) override;
  com::HRESULT Signin(const com::Variant& password) override;
  com::HRESULT Signout() override;
  com::HRESULT SignedIn(bool& signedIn) override;
  com::HRESULT IsAllowed(const std::string& operationName, bool& allowed) override;

  // ---- the same members, typed and late-bound ----
  std::int32_t GetSecurityModel();
  // The model the document's database stores, read without signing in: the pre-sign-in routing
  // asks it so that a database whose accounts need a password goes straight to the sign-in page.
  // The store is closed again unless a session holds it.
  std::int32_t DatabaseSecurityModel();
  // The session's users as last read (the sign-in reads them).
  com::ComPtr<benivo::Users> GetUsers();
  // `Users` for pages and modules: during a session read again from the database, so that a
  // user another program added, renamed or deleted is seen as the database has it; the objects
  // of users already known (the current user's among them) stay the same objects.
  com::ComPtr<benivo::Users> ReadUsers();
  com::ComPtr<User> GetCurrentUser() const { return currentUser_; }
  // Refusals are reported through the shell: before the user is identified as a user error
  // (code 100) that fails the call, afterwards in the "Cannot Sign In" box, the call then
  // returning with nobody signed in.
  void SignIn(const com::Variant& password);
  void SignOut();
  bool GetSignedIn() const { return static_cast<bool>(currentUser_); }
  bool GetIsAllowed(const std::string& operationName);

  // ---- the class's own members ----
  void SigninToNewDatabase(const std::string& path);
  com::Variant SetSecurityModel(std::int32_t model, const com::Variant& newPw, const com::Variant& confirmedPw,
                                const com::Variant& hint);
  com::ComPtr<benivo::Protection> GetProtection();
  com::ComPtr<User> AddUser(const com::Variant& name);
  com::ComPtr<User> AddUserWithPassword(const com::Variant& name, const com::Variant& newPw,
                                        const com::Variant& confirmedPw);
  void DeleteUser(const com::Variant& userId);
  com::Variant GetZones();
  void RefreshAllowedTasks();

  // ---- for the core ----
  // True when a user is signed in or a sign-in is under way.
  bool HasSession() const { return GetSignedIn() || signingIn_; }
  // "Access denied" (1717) without a session.
  void AssertSession() const;
  bool SigningIn() const { return signingIn_; }
  // The model kept for the session (0 after sign-out), whatever the document.
  std::int32_t SessionModel() const { return model_; }
  // The session's protection object, or null.
  com::ComPtr<benivo::Protection> SessionProtection() const { return protection_; }
  DocumentProvider& Document() const { return *document_; }

 protected:
  com::HRESULT QueryExtra(const com::IID& iid, void** out) override;

 private:
  void InternalSignin(const com::Variant& password);
  // Identifies the user, loads the users and the rights; failures end in the user-phase handler.
  void SigninUserPhase(const com::Variant& password);
  // The user row for the identity's name, with its password checked; 0 when the person
  // abandoned the sign-in.
  std::int32_t IdentifyUser(const com::Variant& password, const com::ComPtr<com::IDispatch>& recordLock);
  // Reads the undeleted users into the session's collection, keeping the known users' objects.
  void LoadUsers();
  // Whether the document is a new database opened before its first sign-in.
  bool OpenedAsNew() const;
  [[noreturn]] void ShowSigninUserError(const std::string& message) const;
  // Adds the user, gives it `role` and stores `newPw` (activating the user) in one transaction.
  com::ComPtr<User> AddUserWith(const com::Variant& name, std::int32_t role, const std::string& newPw,
                                const std::string& confirmedPw);

  DocumentProvider* document_;  // owned by the application provider, which outlives this
  com::ComPtr<User> currentUser_;
  com::ComPtr<benivo::Users> users_;
  std::int32_t model_ = 0;
  bool signingIn_ = false;
  com::ComPtr<benivo::Protection> protection_;
  com::ComPtr<com::Collection> allowedTasks_;
};

}  // namespace benivo
