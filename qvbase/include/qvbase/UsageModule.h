// The usage module: the frame, and the usage log written when the host ends it.
#pragma once

#include "qvbase/StandardModule.h"
#include "qvbase/UsageLog.h"

namespace qvbase {

class UsageModule : public StandardModule<UsageServices> {
 public:
  UsageModule() : StandardModule("usage", "QVBASE_1_12.UsageModule", "UsageModule") {}
  com::HRESULT Terminate() override {
    // A host that never initialized the module (started for embedding) has no run to log.
    if (App().IsEmpty()) return com::S_OK;
    return com::Guarded([&] { Ensure().WriteUsageLog(); });
  }
};

}  // namespace qvbase
