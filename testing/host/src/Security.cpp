// Scripted rights of the host double.
#include "host/Security.h"

#include "com/error.h"

namespace hostdouble {

// Answers rights questions from what a test has set up, and notes each key before deciding, so
// refused keys are noted as well. The allowAll flag wins over the set of allowed keys, and both
// sets ignore case. Users are looked up by id in a plain list.
bool Security::IsAllowed(const std::string& key) {
  asked.insert(key);
  return allowAll || allowed.count(key) != 0;
}

const com::DispatchTable& User::Table() const {
  static const auto table = com::DispatchTable::Build<User>("QuorvaneUser")
                                .Get("id", &User::Id)
                                .Get("Name", &User::Name)
                                .Get("Role", &User::Role)
                                .Get("LastSignin", &User::LastSignin)
                                .Done();
  return table;
}

com::ComPtr<User> UserList::FromId(std::int32_t id) const {
  // The first match wins if two users share an id. Raise does not return, which is why nothing
  // follows it.
  for (const auto& u : users)
    if (u->userId == id) return u;
  com::Raise(5, "QuorvaneUsers", "Invalid procedure call or argument");
}

const com::DispatchTable& UserList::Table() const {
  static const auto table = com::DispatchTable::Build<UserList>("QuorvaneUsers").Method("FromId", &UserList::FromId).Done();
  return table;
}

const com::DispatchTable& Security::Table() const {
  // Signout clears only the signed-in flag, so CurrentUser and HasSession keep answering as before
  // until the test changes them.
  static const auto table = com::DispatchTable::Build<Security>("QuorvaneSecurity")
                                .Get("SignedIn", &Security::SignedIn)
                                .Get("HasSession", &Security::HasSession)
                                .Get("CurrentUser", &Security::CurrentUser)
                                .Get("Users", &Security::Users)
                                .Get("SecurityModel", &Security::SecurityModel)
                                .Method("IsAllowed", &Security::IsAllowed)
                                .Method("Signout", &Security::Signout)
                                .Done();
  return table;
}

}  // namespace hostdouble
