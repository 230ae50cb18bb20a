// The member names an automation object's table answers, in slot order, a member with a get and
// a put named once: what the interface tests compare with the members an interface lists.
#pragma once

#include <string>
#include <vector>

#include "com/dispatch.h"

namespace testing_support {

inline std::vector<std::string> MemberNames(const com::DispatchTable& table) {
  std::vector<std::string> out;
  for (const auto& m : table.members())
    if (out.empty() || out.back() != m.name) out.push_back(m.name);
  return out;
}

inline std::vector<std::string> MemberNames(const com::Object& object) { return MemberNames(object.Table()); }

}  // namespace testing_support
