// Scripted rights of the host double.
#include "host/Security.h"

namespace hostdouble {

bool Security::IsAllowed(const std::string& key) {
  asked.insert(key);
  return allowAll || allowed.count(key) != 0;
}

const com::DispatchTable& Security::Table() const {
  static const auto table = com::DispatchTable::Build<Security>("QuorvaneSecurity")
                                .Get("SignedIn", &Security::SignedIn)
                                .Get("HasSession", &Security::HasSession)
                                .Get("SecurityModel", &Security::SecurityModel)
                                .Method("IsAllowed", &Security::IsAllowed)
                                .Done();
  return table;
}

}  // namespace hostdouble
