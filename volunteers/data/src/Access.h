// The kit's managers' procedures (kit/ManagerAccess.h) under the volunteers add-in's name: its
// raised errors come from "Volunteers".
#pragma once

#include "kit/ManagerAccess.h"

namespace volunteers::detail {

using namespace events::kit::access;

[[noreturn]] inline void StopReported(std::int32_t number, const std::string& description) {
  events::kit::access::StopReported("Volunteers", number, description);
}
[[noreturn]] inline void RefuseAction(const std::string& message) {
  events::kit::access::RefuseAction("Volunteers", message);
}

}  // namespace volunteers::detail
