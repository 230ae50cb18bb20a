/*
 * Exposes a chart workspace as the COM class APLW.WSEngine. Calls arrive by name through the
 * dispatch table and are passed to workspace_, and clients that have advised a sink are told of
 * commands and expressions that succeeded.
 */
#include "workspace/WSEngine.h"

#include "com/error.h"
#include "com/guid.h"
#include "com/registry.h"

namespace plotara::workspace {
namespace {

constexpr com::CLSID kClsidWSEngine = com::MakeGuid("8B0E5C2D-6A1F-4E37-9D48-2F7C1A9B3E60");

}  // namespace

const com::DispatchTable& WSEngine::Table() const {
  // Built on the first call and shared by all engines; a method missing here cannot be called by
  // name through this table.
  static const auto table = com::DispatchTable::Build<WSEngine>("IWSEngine")
      .Method("SysCommand", &WSEngine::SysCommand)
      .Method("Exec", &WSEngine::Exec)
      .Method("Call", &WSEngine::Call)
      .Method("Call0", &WSEngine::Call0)
      .Method("Call1", &WSEngine::Call1)
      .Method("Advise", &WSEngine::Advise)
      .Method("Unadvise", &WSEngine::Unadvise)
      .Done();
  return table;
}

void WSEngine::SysCommand(const std::string& command) {
  workspace_.SysCommand(command);
  // Fired after the workspace has released its lock, so a sink may call back into the engine. A
  // command that throws sends no event.
  events_.Fire("SysNotify", com::Variant(command));
}

com::Variant WSEngine::Exec(const std::string& expression) {
  com::Variant v = workspace_.Exec(expression);
  // The result is held in v until the sinks have been told.
  events_.Fire("Notify", com::Variant(expression));
  return v;
}

com::Variant WSEngine::Call(const std::string& name, const com::Variant& right, const com::Variant& left) {
  return workspace_.Call(name, right, left);
}

com::Variant WSEngine::Call0(const std::string& name) { return workspace_.Call0(name); }

com::Variant WSEngine::Call1(const std::string& name, const com::Variant& argument) {
  return workspace_.Call1(name, argument);
}

std::int32_t WSEngine::Advise(com::IDispatch* sink) {
  std::uint32_t cookie = 0;
  com::Check(events_.Advise(sink, cookie));
  return static_cast<std::int32_t>(cookie);
}

void WSEngine::Unadvise(std::int32_t cookie) { com::Check(events_.Unadvise(static_cast<std::uint32_t>(cookie))); }

void RegisterWorkspaceClasses(com::ClassRegistry& registry) {
  registry.RegisterClass<WSEngine>("APLW.WSEngine", kClsidWSEngine);
}

}  // namespace plotara::workspace

BV_EXPORT_CLASSES(plotara::workspace::RegisterWorkspaceClasses)
