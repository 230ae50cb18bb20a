// The member names a class's table answers, and a set of names written as one text.
#pragma once

#include <set>
#include <sstream>
#include <string>

#include "com/dispatch.h"

namespace tandrel::testing {

inline std::set<std::string> NamesOf(const com::DispatchTable& table) {
  std::set<std::string> names;
  for (const auto& m : table.members()) names.insert(m.name);
  return names;
}
inline std::set<std::string> NameSet(const std::string& blankSeparated) {
  std::set<std::string> names;
  std::istringstream in(blankSeparated);
  for (std::string name; in >> name;) names.insert(name);
  return names;
}

}  // namespace tandrel::testing
