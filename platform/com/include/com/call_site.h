// A late-bound call written in one place that keeps, where it is written, the member its name
// reached: a walk that reads every cell late-bound calls the same two names of the same two
// classes a million times, and each call by name pays the thread's name lookup (a hash of the
// class and the spelling, the spelling compared) before it reaches the member.
//
//   static const com::CallSite item("Item"), value("Value");
//   for (std::int32_t c = 0; c < count; ++c) use(value(item(fields, c)));
//
// A site is a static object (its name a text that lives as long as it does). Its call is the
// call com::Get makes (DISPATCH_PROPERTYGET | DISPATCH_METHOD) with the same result, errors and
// references. The member is kept for the class it was found on (told by its virtual table),
// and used only when the object before the call is of that class and answers with the table it
// was found in (asked again unless the class declared one table for all its objects,
// `one_table.h`), when the member's entry point takes the call straight; any other call goes by
// name (`InvokeByName`), as do a class's names it answers itself (not kept: see late.h). The kept
// member is one immutable record behind an atomic pointer, so sites serve every thread; a site
// that meets another class finds its member again, a few times, after which it keeps the last.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <utility>

#include "com/late.h"

namespace com {

class CallSite;

namespace detail {

// What a site's name reached on one class.
struct SiteMember {
  const void* vtable;            // the class
  const DispatchTable* table;    // the table the member was found in
  const Member::Entry* entry;    // its entry point for the site's call
  bool forAll;                   // the class declared `table` its one table for all its objects
  bool straight;                 // the entry takes any arguments (a member with parameters)
};

// The thrown forms of a member's failure, as the late-bound helpers throw them (out of line).
[[noreturn]] void ThrowEntryException(Object* object);
[[noreturn]] void ThrowEntryFailure(HRESULT hr);

// The object's class: the first word of the object, its virtual table.
inline const void* ClassOf(const IDispatch* obj) noexcept {
  const void* vtable;
  std::memcpy(&vtable, obj, sizeof vtable);
  return vtable;
}

}  // namespace detail

class CallSite {
 public:
  explicit constexpr CallSite(std::string_view name) noexcept : name_(name) {}
  ~CallSite();
  CallSite(const CallSite&) = delete;
  CallSite& operator=(const CallSite&) = delete;

  std::string_view name() const noexcept { return name_; }

  // obj.Name(args…), as com::Get(obj, name, args…).
  template <class Obj, class... A>
  Variant operator()(const Obj& obj, A&&... args) const {
    if constexpr (sizeof...(A) == 0) {
      return Call(detail::Target(obj), {});
    } else {
      Variant argv[sizeof...(A)] = {Variant(std::forward<A>(args))...};
      return Call(detail::Target(obj), std::span<Variant>(argv, sizeof...(A)));
    }
  }

 private:
  static constexpr WORD kFlags = DISPATCH_PROPERTYGET | DISPATCH_METHOD;

  Variant Call(IDispatch* obj, std::span<Variant> args) const {
    const detail::SiteMember* m = kept_.load(std::memory_order_acquire);
    if (m && obj && m->vtable == detail::ClassOf(obj) && (m->straight || args.empty())) [[likely]] {
      auto* object = static_cast<Object*>(obj);
      if (m->forAll || &object->Table() == m->table) return CallEntry(object, *m->entry, args);
    }
    return CallAndKeep(obj, args);
  }

  // The member's entry point called as Invoke would call it; a failure thrown as the late-bound
  // helpers throw it.
  static Variant CallEntry(Object* object, const Member::Entry& e, std::span<Variant> args) {
    Variant result;
    HRESULT hr;
    try {
      hr = e.thunk(object, &e.fn, args, &result);
    } catch (...) {
      detail::ThrowEntryException(object);
    }
    if (Failed(hr)) [[unlikely]]
      detail::ThrowEntryFailure(hr);
    return result;
  }

  // The call by name, and the member it reached kept for the object's class (late.cpp).
  Variant CallAndKeep(IDispatch* obj, std::span<Variant> args) const;

  static constexpr std::uint8_t kFinds = 4;  // the members a site finds and keeps at most

  std::string_view name_;
  mutable std::atomic<const detail::SiteMember*> kept_{nullptr};
  mutable std::atomic<std::uint8_t> finds_{0};  // the members found so far
  mutable std::atomic<const detail::SiteMember*> made_[kFinds] = {};  // each of them, let go with the site
};

}  // namespace com
