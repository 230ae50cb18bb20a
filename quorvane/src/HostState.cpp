// The one HostState of the process.
#include "HostState.h"

#include "HostShell.h"
#include "ModuleRegistry.h"
#include "com/strings.h"

namespace quorvane {
namespace {
// Holds the process's single HostState, built on the first call to Host(). ResetHost replaces the
// object, so references obtained earlier must not be kept across it.
std::unique_ptr<HostState> gHost;
}

HostState::HostState() = default;
HostState::~HostState() = default;

void HostState::Clear() {
  initialized = false;
  releasing = true;
  shell.reset();
  utils.reset();
  tasks.reset();
  queryString.reset();
  application.reset();
  windows.reset();
  modules.reset();
  security.reset();
  document.reset();
  session.reset();
  securityDispatch.reset();
  securityProvider.reset();
  documentDispatch.reset();
  documentProvider.reset();
  provider.reset();
}

HostState& Host() {
  if (!gHost) gHost = std::make_unique<HostState>();
  return *gHost;
}

void ResetHost() {
  // Clear runs while gHost still points at the old state, so destructors that call Host() reach
  // that one.
  if (gHost) gHost->Clear();
  gHost = std::make_unique<HostState>();
}

bool IsEmbeddingCommandLine() { return com::EqualsNoCase(Host().commandLine, "-embedding"); }

}  // namespace quorvane
