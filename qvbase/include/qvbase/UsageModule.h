// The usage module: the frame, and the usage log written when the host ends it.
#pragma once

#include "qvbase/StandardModule.h"
#include "qvbase/UsageLog.h"

namespace qvbase {

class UsageModule : public StandardModule<UsageServices> {
 public:
  UsageModule() : StandardModule("usage", "QVBASE_1_12.UsageModule", "UsageModule") {}
  // Every host call's failure comes back to the host, that of a module never initialized
  // (no application to read) too.
  com::HRESULT Terminate() override {
    return com::Guarded([&] { Ensure().WriteUsageLog(); });
  }
};

}  // namespace qvbase
