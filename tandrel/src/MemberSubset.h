// A class's table made of a base table's members less some: for a class that answers the
// members a shared base declares but those its kind does not have.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "com/dispatch.h"
#include "com/strings.h"

namespace tandrel {

inline com::DispatchTable MembersLess(std::string_view className, const com::DispatchTable& base,
                                      std::initializer_list<std::string_view> left) {
  com::TableAssembler table(className);
  for (const com::Member& m : base.members()) {
    if (std::any_of(left.begin(), left.end(), [&](std::string_view n) { return com::EqualsNoCase(m.name, n); }))
      continue;
    for (auto slot : {&com::Member::method, &com::Member::get, &com::Member::put, &com::Member::putref}) {
      const com::Member::Entry& e = m.*slot;
      if (e.thunk) table.Add(m.name, m.id, slot, e.thunk, &e.fn, sizeof e.fn, static_cast<std::size_t>(e.arity));
    }
  }
  return table.Finish();
}

// The table of class `C`, made once.
template <class C>
const com::DispatchTable& MembersLessOnce(std::string_view className, const com::DispatchTable& base,
                                          std::initializer_list<std::string_view> left) {
  static const com::DispatchTable table = MembersLess(className, base, left);
  return table;
}

}  // namespace tandrel
