// Late-bound calls by member name: the way modules, pages and the host call each other.
// Each helper throws ComError on failure (an object's own error keeps its number, source and
// description), so calling code reads like straight-line script:
//
//   Variant name = com::Get(donor, "Name");
//   com::Put(donor, "Name", "Ada");
//   com::Call(app, "Execute", "quorvane://donors/view?id=5");
//   Variant v; com::Call(obj, "Fill", com::Ref(v));   // by reference
//
// Arguments are built on the stack: calls with number arguments do not allocate, and calls
// without arguments build none.
#pragma once

#include <span>
#include <string_view>
#include <utility>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace com {

// The object of a Variant for a call: raises Object required (424) for a non-object and
// Object variable not set (91) for Nothing.
IDispatch* DispatchOf(const Variant& v);

// The DISPID of `name`; raises Object doesn't support this property or method (438).
DISPID DispIdOf(IDispatch* obj, std::string_view name);
// Whether `obj` answers to `name` (no error for a null object: false).
bool HasMember(IDispatch* obj, std::string_view name) noexcept;
bool HasMember(const Variant& obj, std::string_view name) noexcept;

// Invoke with the error turned into ComError.
Variant InvokeChecked(IDispatch* obj, DISPID id, WORD flags, std::span<Variant> args);
// Called through the caller's table of addresses rather than a linkage stub (`noplt`): every
// late-bound call by name comes through here, from every library.
__attribute__((noplt)) Variant InvokeByName(IDispatch* obj, std::string_view name, WORD flags, std::span<Variant> args);

namespace detail {
inline IDispatch* Target(IDispatch* p) { return p; }
template <class T>
IDispatch* Target(const ComPtr<T>& p) { return p.get(); }
inline IDispatch* Target(const Variant& v) {
  // An object held as IDispatch (every object a call hands back) straight; the rest is checked.
  if (v.vt() == VT_DISPATCH && v.RawUnknown()) return static_cast<IDispatch*>(v.RawUnknown());
  return DispatchOf(v);
}
}  // namespace detail

// Property get (or method call) with optional arguments: obj.Name(args…).
template <class Obj, class... A>
Variant Get(const Obj& obj, std::string_view name, A&&... args) {
  if constexpr (sizeof...(A) == 0) {
    return InvokeByName(detail::Target(obj), name, DISPATCH_PROPERTYGET | DISPATCH_METHOD, {});
  } else {
    Variant argv[sizeof...(A)] = {Variant(std::forward<A>(args))...};
    return InvokeByName(detail::Target(obj), name, DISPATCH_PROPERTYGET | DISPATCH_METHOD,
                        std::span<Variant>(argv, sizeof...(A)));
  }
}
// Method call: obj.Name args…; the result is Empty for a Sub.
// (The same call as Get: a late-bound caller does not say which of the two it means.)
template <class Obj, class... A>
Variant Call(const Obj& obj, std::string_view name, A&&... args) {
  return Get(obj, name, std::forward<A>(args)...);
}
// By a DISPID obtained once with DispIdOf.
template <class Obj, class... A>
Variant CallId(const Obj& obj, DISPID id, A&&... args) {
  Variant argv[sizeof...(A) ? sizeof...(A) : 1] = {Variant(std::forward<A>(args))...};
  return InvokeChecked(detail::Target(obj), id, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                       std::span<Variant>(argv, sizeof...(A)));
}
// Property put: obj.Name(index…) = value (the value is the last argument).
template <class Obj, class... A>
void Put(const Obj& obj, std::string_view name, A&&... indexAndValue) {
  static_assert(sizeof...(A) >= 1, "Put needs a value");
  Variant argv[sizeof...(A)] = {Variant(std::forward<A>(indexAndValue))...};
  InvokeByName(detail::Target(obj), name, DISPATCH_PROPERTYPUT, std::span<Variant>(argv, sizeof...(A)));
}
// Property put by reference: Set obj.Name = value.
template <class Obj, class... A>
void PutRef(const Obj& obj, std::string_view name, A&&... indexAndValue) {
  static_assert(sizeof...(A) >= 1, "PutRef needs a value");
  Variant argv[sizeof...(A)] = {Variant(std::forward<A>(indexAndValue))...};
  InvokeByName(detail::Target(obj), name, DISPATCH_PROPERTYPUTREF, std::span<Variant>(argv, sizeof...(A)));
}

}  // namespace com
