// TWSEngine: the chart object's connection to a workspace engine. It takes the engine the
// running-object table offers under "APLW.WSEngine" or, when none runs, starts a new one by
// that ProgID, subscribes to the engine's events (Notify, SysNotify: heard and ignored) where
// the engine offers them, and holds the first reference until it ends, when it unsubscribes.
#pragma once

#include "com/object.h"

namespace plotara::server {

inline constexpr const char* kWorkspaceEngineProgId = "APLW.WSEngine";

class TWSEngine {
 public:
  // Throws ComError when no engine can be found or started.
  TWSEngine();
  ~TWSEngine();
  TWSEngine(const TWSEngine&) = delete;
  TWSEngine& operator=(const TWSEngine&) = delete;

  // The engine's dispatch interface (its IWSEngine), valid in the creating thread.
  const com::ComPtr<com::IDispatch>& DefaultInterface() const { return engine_; }

 private:
  com::ComPtr<com::IDispatch> engine_;
  std::int32_t eventsCookie_ = 0;
};

}  // namespace plotara::server
