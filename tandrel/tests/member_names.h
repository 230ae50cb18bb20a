// The member names a class's table answers, and a set of names written as one text.
#pragma once

#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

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
// The names of a table of rows whose second text marks, per class in order, the classes that
// have the member ('x') and those that do not ('-').
inline std::set<std::string> Column(const std::vector<std::pair<const char*, const char*>>& rows,
                                    std::size_t which) {
  std::set<std::string> names;
  for (const auto& [name, marks] : rows)
    if (marks[which] == 'x') names.insert(name);
  return names;
}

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

}  // namespace tandrel::testing
