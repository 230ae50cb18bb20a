// The security object of the host double: a signed-in flag, a security model and scripted
// rights (operation keys that are allowed, or every key).
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/strings.h"

namespace hostdouble {

// The signed-in user as App.Security.CurrentUser answers it.
class User : public com::Object {
 public:
  std::int32_t userId = 0;
  std::string name;
  std::int32_t role = 1;  // 4 is the administrator
  com::Variant lastSignin;  // Empty until the user first signs in
  std::int32_t Id() const { return userId; }
  std::string Name() const { return name; }
  std::int32_t Role() const { return role; }
  com::Variant LastSignin() const { return lastSignin; }
  const com::DispatchTable& Table() const override;
};

// App.Security.Users: the users a test lists, found by id.
class UserList : public com::Object {
 public:
  std::vector<com::ComPtr<User>> users;
  // The user with `id`; raises "Invalid procedure call" (5) for an id nobody has.
  com::ComPtr<User> FromId(std::int32_t id) const;
  const com::DispatchTable& Table() const override;
};

class Security : public com::Object {
 public:
  bool signedIn = false;
  bool hasSession = false;
  std::int32_t securityModel = 0;
  bool allowAll = false;
  std::set<std::string, com::NoCaseLess> allowed;
  std::set<std::string, com::NoCaseLess> asked;  // every key IsAllowed was asked about

  // The current user; null answers Nothing, as before anyone signs in.
  com::ComPtr<User> currentUser;
  com::ComPtr<UserList> users = com::MakeObject<UserList>();
  com::ComPtr<UserList> Users() const { return users; }
  bool SignedIn() const { return signedIn; }
  com::ComPtr<User> CurrentUser() const { return currentUser; }
  bool HasSession() const { return hasSession; }
  std::int32_t SecurityModel() const { return securityModel; }
  bool IsAllowed(const std::string& key);
  // Signs the user out; counted.
  int signouts = 0;
  void Signout() {
    ++signouts;
    signedIn = false;
  }
  const com::DispatchTable& Table() const override;
};

}  // namespace hostdouble
