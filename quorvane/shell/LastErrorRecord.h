// The host's own record of an error on the last-error object (Shell.LastError).
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"

namespace quorvane {

// What the shell and the page handler record on the last-error object. These are the host's
// own calls: scripts see only the object's automation members.
class LastErrorRecord {
 public:
  virtual ~LastErrorRecord() = default;
  // Stores the message, line and URL, then the hash; a failed hash is an automation error.
  virtual com::Status Set(const std::string& message, std::int32_t line, const std::string& url) = 0;
  virtual void SetCode(std::int32_t code, std::int32_t type) = 0;
};

}  // namespace quorvane
