// The workspace engine the chart server drives, "APLW.WSEngine": SysCommand, Exec, Call,
// Call0 and Call1 over a charting workspace of its own. Each engine object is one
// connection with its own chart state, so two chart objects never draw into each other's
// chart; a connection's calls are serialised. Sinks on `Events()` hear SysNotify(command)
// after each system command and Notify(expression) after each evaluation; a client that has
// only the engine's dispatch interface subscribes with `Advise(sink)` (a cookie) and ends the
// subscription with `Unadvise(cookie)`.
#pragma once

#include <string>

#include "com/connection.h"
#include "com/dispatch.h"
#include "com/object.h"
#include "workspace/ChartWorkspace.h"

namespace com { class ClassRegistry; }

namespace plotara::workspace {

class WSEngine : public com::Object {
 public:
  void SysCommand(const std::string& command);
  com::Variant Exec(const std::string& expression);
  com::Variant Call(const std::string& name, const com::Variant& right, const com::Variant& left);
  com::Variant Call0(const std::string& name);
  com::Variant Call1(const std::string& name, const com::Variant& argument);
  std::int32_t Advise(com::IDispatch* sink);
  void Unadvise(std::int32_t cookie);

  ChartWorkspace& workspace() { return workspace_; }
  com::ConnectionPoint& Events() { return events_; }
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "APLW.WSEngine"; }

 private:
  ChartWorkspace workspace_;
  com::ConnectionPoint events_;
};

// Registers APLW.WSEngine.
void RegisterWorkspaceClasses(com::ClassRegistry& registry);

}  // namespace plotara::workspace
