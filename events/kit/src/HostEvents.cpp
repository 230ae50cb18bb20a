// The handler objects' table and the add-in's Utils (see kit/HostEvents.h).
#include "kit/HostEvents.h"

#include "procedures/DateTimeUtil.h"

namespace events::kit {

// Publishes the handler object's event method and the add-in's date utility by name for late-bound
// callers. Each class builds its table once, on first use, and its objects share it from then on.
const com::DispatchTable& HandlerObject::Table() const {
  static const auto table =
      com::DispatchTable::Build<HandlerObject>("HandlerObject").Method("EventHandler", &HandlerObject::EventHandler).Done();
  return table;
}

com::Variant Utils::DateTimeUtil() { return Held<benivo::DateTimeUtil>(dateTimeUtil_); }

const com::DispatchTable& Utils::Table() const {
  static const auto table = com::DispatchTable::Build<Utils>("Utils").Get("DateTimeUtil", &Utils::DateTimeUtil).Done();
  return table;
}

}  // namespace events::kit
