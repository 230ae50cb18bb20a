// Module context members.
#include "ModuleContext.h"

namespace quorvane {

// Builds the late-bound member table once, on first use, and shares it between module contexts.
const com::DispatchTable& ModuleContext::Table() const {
  static const auto table = com::DispatchTable::Build<ModuleContext>("QuorvaneModuleContext")
      .Property("UIKey", &ModuleContext::UIKey, &ModuleContext::SetUIKey)
      .Done();
  return table;
}

}  // namespace quorvane
