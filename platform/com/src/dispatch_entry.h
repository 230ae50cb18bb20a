// Which entry point of a member a call reaches: shared by Invoke's own path and the late-bound
// helpers' direct calls of members they have seen.
#pragma once

#include "com/dispatch.h"

namespace com::detail {

// The entry point of `m` that a call with `flags` reaches, or null: a put by reference falls
// back to a plain put and the other way round (scripts do not always say which they mean), a
// method call to a property get and the other way round.
inline const Member::Entry* EntryFor(const Member& m, WORD flags) noexcept {
  const Member::Entry* e = nullptr;
  if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
    bool byRef = (flags & DISPATCH_PROPERTYPUTREF) != 0;
    e = byRef ? (m.putref.thunk ? &m.putref : &m.put) : (m.put.thunk ? &m.put : &m.putref);
  } else if (flags & DISPATCH_METHOD) {
    e = m.method.thunk ? &m.method : &m.get;
  } else if (flags & DISPATCH_PROPERTYGET) {
    e = m.get.thunk ? &m.get : &m.method;
  }
  return e && e->thunk ? e : nullptr;
}

}  // namespace com::detail
