// A class's table made of a base table's members less some: for a class that answers the
// members a shared base declares but those its kind does not have. Or the same members put in
// the order a kind's interface gives them, for late binders that cache member numbers.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>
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

namespace detail {
inline com::DispatchTable MembersOrdered(std::string_view className, const com::DispatchTable& base,
                                        std::span<const std::string_view> order, bool keepOthers) {
  com::TableAssembler table(className);
  auto add = [&](const com::Member& m) {
    const com::DISPID id = m.id <= 0 ? m.id : com::kAutoDispId;
    for (auto slot : {&com::Member::method, &com::Member::get, &com::Member::put, &com::Member::putref}) {
      const com::Member::Entry& e = m.*slot;
      if (e.thunk) table.Add(m.name, id, slot, e.thunk, &e.fn, sizeof e.fn, static_cast<std::size_t>(e.arity));
    }
  };
  for (std::string_view name : order) {
    auto it = std::find_if(base.members().begin(), base.members().end(),
                           [&](const com::Member& m) { return com::EqualsNoCase(m.name, name); });
    if (it == base.members().end())
      throw std::logic_error(std::string(className) + " has no member " + std::string(name));
    add(*it);
  }
  if (keepOthers)
    for (const com::Member& m : base.members())
      if (std::none_of(order.begin(), order.end(), [&](std::string_view n) { return com::EqualsNoCase(m.name, n); }))
        add(m);
  return table.Finish();
}
}  // namespace detail

// The members named in `order` first, in that order, then the base's others in its order. Every
// member is numbered afresh by its place, but for the default member and the enumerator.
inline com::DispatchTable MembersInOrder(std::string_view className, const com::DispatchTable& base,
                                         std::span<const std::string_view> order) {
  return detail::MembersOrdered(className, base, order, true);
}

// The members named in `order` and no others: for a class whose shared base answers members
// its interface does not have.
inline com::DispatchTable MembersOnlyInOrder(std::string_view className, const com::DispatchTable& base,
                                             std::span<const std::string_view> order) {
  return detail::MembersOrdered(className, base, order, false);
}

// The table of class `C` less some members, the rest in the given order, made once.
template <class C>
const com::DispatchTable& MembersLessInOrderOnce(std::string_view className, const com::DispatchTable& base,
                                                 std::initializer_list<std::string_view> left,
                                                 std::span<const std::string_view> order) {
  static const com::DispatchTable table = MembersInOrder(className, MembersLess(className, base, left), order);
  return table;
}

}  // namespace tandrel
