// The member names a class's table answers, and a set of names written as one text.
#pragma once

#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "com/dispatch.h"
#include "testing/slot_order.h"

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

using testing_support::ExpectSlotOrder;

// The number of parameters a method of the table takes; -1 when it has no such method.
inline int ParameterCount(const com::DispatchTable& table, std::string_view name) {
  for (const auto& m : table.members())
    if (m.name == name) return m.method.thunk ? m.method.arity : -1;
  return -1;
}

// How many parameters a transaction collection's `Add`, date queries and one-account query take.
struct CollectionForms {
  const char* list;
  com::ComPtr<com::Object> object;
  int add, dateMacro, dateSpan, singleAccount;
};
inline void ExpectParameterCounts(const std::vector<CollectionForms>& forms) {
  for (const auto& f : forms) {
    SCOPED_TRACE(f.list);
    const auto& table = f.object->Table();
    EXPECT_EQ(ParameterCount(table, "Add"), f.add);
    EXPECT_EQ(ParameterCount(table, "GetByDateMacro"), f.dateMacro);
    EXPECT_EQ(ParameterCount(table, "GetByDateSpan"), f.dateSpan);
    EXPECT_EQ(ParameterCount(table, "GetBySingleAccount"), f.singleAccount);
  }
}

// The table holds the names of `order` in that order and no other member.
inline void ExpectOnlySlotOrder(const com::DispatchTable& table, const std::string& order) {
  ExpectSlotOrder(table, order);
  EXPECT_EQ(NamesOf(table), NameSet(order)) << table.ClassName();
}

}  // namespace tandrel::testing
