// The security object of the host double: a signed-in flag, a security model and scripted
// rights (operation keys that are allowed, or every key).
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/strings.h"

namespace hostdouble {

class Security : public com::Object {
 public:
  bool signedIn = false;
  bool hasSession = false;
  std::int32_t securityModel = 0;
  bool allowAll = false;
  std::set<std::string, com::NoCaseLess> allowed;
  std::set<std::string, com::NoCaseLess> asked;  // every key IsAllowed was asked about

  bool SignedIn() const { return signedIn; }
  bool HasSession() const { return hasSession; }
  std::int32_t SecurityModel() const { return securityModel; }
  bool IsAllowed(const std::string& key);
  const com::DispatchTable& Table() const override;
};

}  // namespace hostdouble
