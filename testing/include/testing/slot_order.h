// The slot order of a class's member table, as a late binder that caches member numbers sees it.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "com/dispatch.h"
#include "com/late.h"

namespace testing_support {

// The table starts with the blank-separated names of `order`, in that order, numbered 1, 2, …
// by their place (the default member and the enumerator keep their own numbers).
inline void ExpectSlotOrder(const com::DispatchTable& table, const std::string& order) {
  std::istringstream in(order);
  std::vector<std::string> expected;
  for (std::string name; in >> name;) expected.push_back(name);
  ASSERT_GE(table.members().size(), expected.size()) << table.ClassName();
  std::vector<std::string> names;
  com::DISPID next = 1;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const com::Member& m = table.members()[i];
    names.push_back(m.name);
    if (m.id <= 0) continue;
    EXPECT_EQ(m.id, next) << table.ClassName() << "." << m.name;
    next = m.id + 1;
  }
  EXPECT_EQ(names, expected) << table.ClassName();
}

// The table has exactly the members of `order`, in that order (ExpectSlotOrder, and no others).
inline void ExpectOnlyMembers(const com::DispatchTable& table, const std::string& order) {
  ExpectSlotOrder(table, order);
  std::istringstream in(order);
  std::size_t count = 0;
  for (std::string name; in >> name;) ++count;
  EXPECT_EQ(table.members().size(), count) << table.ClassName() << " has members beyond the list";
}

// The object's members, late-bound names included, are numbered rising in the order of `names`.
inline void ExpectNumberedInOrder(com::IDispatch* object, const std::vector<const char*>& names) {
  com::DISPID last = -1;
  for (const char* name : names) {
    const com::DISPID id = com::DispIdOf(object, name);
    EXPECT_GT(id, last) << name;
    last = id;
  }
}

}  // namespace testing_support
