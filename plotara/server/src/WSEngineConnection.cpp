/*
 * Attaches to a workspace engine that is already running, or starts one, and subscribes an event
 * sink to it. The constructor either ends with engine_ set or throws, so later calls can use the
 * interface without testing it. The destructor ends the subscription with the cookie that Advise
 * returned.
 */
#include "server/WSEngineConnection.h"

#include <iostream>

#include "com/dispatch.h"
#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "win/instance.h"

namespace plotara::server {
namespace {

// The engine's event sink: the chart server attaches no handler to either event.
class EngineEvents : public com::Object {
 public:
  void Notify(const com::Variant&) {}
  void SysNotify(const com::Variant&) {}
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<EngineEvents>("_WSEngineEvents")
        .Method("Notify", &EngineEvents::Notify)
        .Method("SysNotify", &EngineEvents::SysNotify)
        .Done();
    return table;
  }
};

}  // namespace

TWSEngine::TWSEngine() {
  com::ComPtr<com::IUnknown> found;
  // A failed lookup is no error here: it leaves engine_ empty, and so does an object without
  // IDispatch, which leads to the creation below.
  if (win::GetRunningObject(kWorkspaceEngineProgId, found) == com::S_OK && found) {
    engine_ = found.As<com::IDispatch>();
  }
  if (!engine_) {
    com::ComPtr<com::IUnknown> made;
    const com::HRESULT hr = com::ClassRegistry::Instance().CreateInstance(kWorkspaceEngineProgId, made);
    if (com::Failed(hr)) {
      auto info = com::TakeErrorInfo();
      throw com::ComError(hr, kWorkspaceEngineProgId,
                          info && !info->description.empty() ? info->description
                                                             : "The workspace engine APLW.WSEngine cannot be started");
    }
    engine_ = made.As<com::IDispatch>();
  }
  if (!engine_) throw com::ComError(com::E_NOINTERFACE, kWorkspaceEngineProgId, "The workspace engine has no dispatch interface");
  // Advise is optional. An engine that lacks it gets no sink and is still used.
  if (com::HasMember(engine_.get(), "Advise")) {
    com::ComPtr<EngineEvents> sink = com::MakeObject<EngineEvents>();
    eventsCookie_ = com::Call(engine_, "Advise", static_cast<com::IDispatch*>(sink.get())).ToInt32();
  }
}

TWSEngine::~TWSEngine() {
  // A zero cookie means that there is no subscription to end.
  if (eventsCookie_ == 0) return;
  // An exception leaving a destructor would terminate the process, so a ComError is only logged.
  try {
    com::Call(engine_, "Unadvise", eventsCookie_);
  } catch (const com::ComError& e) {
    std::cerr << kWorkspaceEngineProgId << ": ending the event subscription failed: " << e.description() << "\n";
  }
}

}  // namespace plotara::server
