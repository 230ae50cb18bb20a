// Member tables: how an automation class declares its members once, and how Invoke reaches
// them with arguments converted from the C++ signature.
//
//   const com::DispatchTable& Action::Table() const {
//     static const auto table = com::DispatchTable::Build<Action>("QuorvaneAction")
//         .Get("Data", &Action::Data)
//         .Property("Description", &Action::Description, &Action::SetDescription)
//         .Method("Item", &Action::Item, com::DISPID_VALUE)   // the default member
//         .NewEnum(&Action::NewEnum)                          // _NewEnum, DISPID -4
//         .Done();
//     return table;
//   }
//
// Names are matched without regard to case. Members without a given DISPID are numbered
// 1, 2, … in declaration order (skipping numbers given explicitly), so numbers stay at or
// below the table's size and a class's dynamic names can use numbers above them.
//
// Parameter types a member may take (in any order and number):
//   const Variant& / Variant     any value; an omitted argument arrives as Missing
//   Variant&                     by reference: writes reach the caller's variable
//   bool, std::uint8_t, std::int16_t, std::int32_t, std::int64_t, float, double,
//   Currency, Date, std::string, const std::string&, ComPtr<IDispatch>, IDispatch*
//                                converted with the automation rules (Type mismatch,
//                                Overflow); an omitted argument is "Argument not optional"
//   std::optional<T> of those    absent when omitted or Missing
//   T& of those                  by reference: converted in, written back after the call
//   const ParamArray&            last only: every argument from its place on, any number
// Return types: void, Variant, any scalar above, ComPtr<T>, Status (an HRESULT that Invoke
// answers, S_FALSE included), WithStatus<T> (a value and an HRESULT).
// A member that throws ComError makes Invoke answer DISP_E_EXCEPTION with exception info.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "com/object.h"

namespace com {

// A member result that is an HRESULT for Invoke to answer (S_FALSE is a regular answer).
struct Status {
  HRESULT hr = S_OK;
  constexpr Status() = default;
  constexpr Status(HRESULT h) : hr(h) {}
};
template <class T>
struct WithStatus {
  HRESULT hr = S_OK;
  T value{};
};

constexpr DISPID kAutoDispId = 0x7FFFFFFF;

// A parameter array: the arguments from the parameter's place to the end of the call, as many
// as the caller gives (none included), each seen through a by-reference Variant. An omitted
// argument among them is Missing. It takes the last place of a member's parameters.
class ParamArray {
 public:
  ParamArray() = default;
  explicit ParamArray(std::span<Variant> args) noexcept : args_(args) {}
  std::size_t size() const noexcept { return args_.size(); }
  bool empty() const noexcept { return args_.empty(); }
  const Variant& operator[](std::size_t i) const noexcept { return args_[i].Deref(); }

 private:
  std::span<Variant> args_;
};

namespace detail {

using Thunk = HRESULT (*)(Object* self, const void* fn, std::span<Variant> args, Variant* result);

struct FnStorage {
  alignas(void*) unsigned char bytes[2 * sizeof(void*)] = {};
};

// ---- argument holders: one per parameter, constructed in place from (args, index) ----

struct ArgSource {
  std::span<Variant> args;
  std::size_t index;
  // The argument's value (through a by-reference Variant), or null when omitted or Missing.
  const Variant* Present() const noexcept {
    if (index >= args.size()) return nullptr;
    const Variant& v = args[index].Deref();
    return v.IsMissing() ? nullptr : &v;
  }
  // The Variant a by-reference argument points at, or null.
  Variant* RefTarget() const noexcept {
    return index < args.size() && args[index].IsByRef() ? &args[index].Deref() : nullptr;
  }
};

const Variant& MissingValue() noexcept;
[[noreturn]] void ThrowParamNotOptional();

// Non-template conversions, one per supported scalar type.
inline void ConvertArg(const Variant& v, bool& out) { out = v.ToBool(); }
void ConvertArg(const Variant& v, std::uint8_t& out);
void ConvertArg(const Variant& v, std::int16_t& out);
inline void ConvertArg(const Variant& v, std::int32_t& out) { out = v.ToInt32(); }
void ConvertArg(const Variant& v, std::int64_t& out);
void ConvertArg(const Variant& v, float& out);
inline void ConvertArg(const Variant& v, double& out) { out = v.ToDouble(); }
void ConvertArg(const Variant& v, Currency& out);
void ConvertArg(const Variant& v, Date& out);
void ConvertArg(const Variant& v, std::string& out);
void ConvertArg(const Variant& v, ComPtr<IDispatch>& out);

template <class P>
struct ArgHolder;  // P: the parameter type as declared

template <>
struct ArgHolder<const Variant&> {
  const Variant* v;
  explicit ArgHolder(ArgSource s)
      : v(s.index < s.args.size() ? &s.args[s.index].Deref() : &MissingValue()) {}
  const Variant& get() { return *v; }
  void WriteBack() {}
};
template <>
struct ArgHolder<Variant> : ArgHolder<const Variant&> {
  using ArgHolder<const Variant&>::ArgHolder;
};
template <>
struct ArgHolder<Variant&> {
  Variant local;
  Variant* v;
  explicit ArgHolder(ArgSource s)
      : local(Variant::Missing()),
        v(s.index < s.args.size() ? &s.args[s.index].Deref() : &local) {}
  Variant& get() { return *v; }
  void WriteBack() {}
};
template <>
struct ArgHolder<const std::string&> {
  std::string local;
  const std::string* v;
  explicit ArgHolder(ArgSource s) : v(&local) {
    const Variant* p = s.Present();
    if (!p) ThrowParamNotOptional();
    if (p->IsString()) v = &p->RawString();
    else ConvertArg(*p, local);
  }
  const std::string& get() { return *v; }
  void WriteBack() {}
};
template <>
struct ArgHolder<IDispatch*> {
  ComPtr<IDispatch> local;
  explicit ArgHolder(ArgSource s) {
    const Variant* p = s.Present();
    if (!p) ThrowParamNotOptional();
    ConvertArg(*p, local);
  }
  IDispatch* get() { return local.get(); }
  void WriteBack() {}
};
template <>
struct ArgHolder<const ParamArray&> {
  ParamArray rest;
  explicit ArgHolder(ArgSource s)
      : rest(s.index < s.args.size() ? s.args.subspan(s.index) : std::span<Variant>{}) {}
  const ParamArray& get() { return rest; }
  void WriteBack() {}
};
template <>
struct ArgHolder<ParamArray> : ArgHolder<const ParamArray&> {
  using ArgHolder<const ParamArray&>::ArgHolder;
};
template <class T>
struct ArgHolder {  // scalars by value
  static_assert(!std::is_reference_v<T>, "unsupported by-reference parameter type");
  T local{};
  explicit ArgHolder(ArgSource s) {
    const Variant* p = s.Present();
    if (!p) ThrowParamNotOptional();
    ConvertArg(*p, local);
  }
  T get() { return std::move(local); }
  void WriteBack() {}
};
template <class T>
struct ArgHolder<const T&> : ArgHolder<T> {
  using ArgHolder<T>::ArgHolder;
  const T& get() { return this->local; }
};
template <class T>
struct ArgHolder<std::optional<T>> {
  std::optional<T> local;
  explicit ArgHolder(ArgSource s) {
    if (const Variant* p = s.Present()) ConvertArg(*p, local.emplace());
  }
  std::optional<T> get() { return std::move(local); }
  void WriteBack() {}
};
template <class T>
struct ArgHolder<const std::optional<T>&> : ArgHolder<std::optional<T>> {
  using ArgHolder<std::optional<T>>::ArgHolder;
  const std::optional<T>& get() { return this->local; }
};
template <class T>
struct ArgHolder<T&> {  // typed by-reference: in, then written back to the caller's Variant
  T local{};
  Variant* target;
  explicit ArgHolder(ArgSource s) : target(s.RefTarget()) {
    if (const Variant* p = s.Present()) ConvertArg(*p, local);
  }
  T& get() { return local; }
  void WriteBack() { if (target) *target = Variant(local); }
};

// ---- results ----

inline HRESULT SetResult(Variant* result, Variant&& v) {
  if (result) *result = std::move(v);
  return S_OK;
}
inline HRESULT SetResult(Variant*, Status s) { return s.hr; }
template <class T>
HRESULT SetResult(Variant* result, ComPtr<T>&& p) {
  if (result) {
    // The member's reference goes to the result: no AddRef and Release around the hand-over.
    if constexpr (std::is_base_of_v<IDispatch, T>) *result = Variant::Adopt(static_cast<IDispatch*>(p.detach()));
    else *result = Variant::FromUnknown(p.get());
  }
  return S_OK;
}
template <class T>
HRESULT SetResult(Variant* result, T&& v) {
  if (result) *result = Variant(std::forward<T>(v));
  return S_OK;
}

// Declared after the others so that it can hand its value to any of them.
template <class T>
HRESULT SetResult(Variant* result, WithStatus<T>&& s) {
  SetResult(result, std::move(s.value));
  return s.hr;
}

// ---- member-function traits ----

template <class R, class... P>
struct Sig {};

template <class F>
struct FnTraits;
template <class B, class R, class... P>
struct FnTraits<R (B::*)(P...)> {
  template <class C> using As = R (C::*)(P...);
  using Signature = Sig<R, P...>;
  static constexpr std::size_t arity = sizeof...(P);
};
template <class B, class R, class... P>
struct FnTraits<R (B::*)(P...) const> {
  template <class C> using As = R (C::*)(P...) const;
  using Signature = Sig<R, P...>;
  static constexpr std::size_t arity = sizeof...(P);
};
template <class B, class R, class... P>
struct FnTraits<R (B::*)(P...) noexcept> {
  template <class C> using As = R (C::*)(P...) noexcept;
  using Signature = Sig<R, P...>;
  static constexpr std::size_t arity = sizeof...(P);
};
template <class B, class R, class... P>
struct FnTraits<R (B::*)(P...) const noexcept> {
  template <class C> using As = R (C::*)(P...) const noexcept;
  using Signature = Sig<R, P...>;
  static constexpr std::size_t arity = sizeof...(P);
};

template <class... P>
constexpr bool kEndsWithParamArray = [] {
  if constexpr (sizeof...(P) == 0) return false;
  else return std::is_same_v<std::remove_cvref_t<std::tuple_element_t<sizeof...(P) - 1, std::tuple<P...>>>,
                             ParamArray>;
}();
template <class... P>
constexpr std::size_t kParamArrays = (std::size_t{0} + ... + std::is_same_v<std::remove_cvref_t<P>, ParamArray>);

// Converts the arguments, calls, sets the result and writes by-reference arguments back.
// A failure while converting is answered as its plain HRESULT (DISP_E_TYPEMISMATCH, …);
// a failure of the member itself propagates to InvokeMember.
template <class C, class F, class R, class... P, std::size_t... I>
HRESULT CallMember(C* self, F fn, std::span<Variant> args, Variant* result, Sig<R, P...>,
                   std::index_sequence<I...>) {
  static_assert(kParamArrays<P...> == (kEndsWithParamArray<P...> ? 1 : 0),
                "a ParamArray takes the last parameter, once");
  if constexpr (!kEndsWithParamArray<P...>)
    if (args.size() > sizeof...(P)) return DISP_E_BADPARAMCOUNT;
  bool converted = false;
  try {
    std::tuple<ArgHolder<P>...> h(ArgSource{args, I}...);
    converted = true;
    HRESULT hr = S_OK;
    if constexpr (std::is_void_v<R>) (self->*fn)(std::get<I>(h).get()...);
    else hr = SetResult(result, (self->*fn)(std::get<I>(h).get()...));
    (std::get<I>(h).WriteBack(), ...);
    return hr;
  } catch (const ComError& e) {
    if (!converted) return e.hr();
    throw;
  }
}

template <class C, class F>
HRESULT ThunkFor(Object* self, const void* stored, std::span<Variant> args, Variant* result) {
  F fn;
  std::memcpy(static_cast<void*>(&fn), stored, sizeof fn);
  return CallMember(static_cast<C*>(self), fn, args, result, typename FnTraits<F>::Signature{},
                    std::make_index_sequence<FnTraits<F>::arity>{});
}

}  // namespace detail

// One named member: its DISPID and up to four entry points.
struct Member {
  std::string name;
  DISPID id = kAutoDispId;
  struct Entry {
    detail::Thunk thunk = nullptr;
    detail::FnStorage fn;
    std::int16_t arity = 0;
  };
  Entry method, get, put, putref;
};

class DispatchTable {
 public:
  template <class C>
  class Builder;
  template <class C>
  static Builder<C> Build(std::string_view className);

  DispatchTable() = default;

  const std::string& ClassName() const noexcept { return className_; }
  std::size_t size() const noexcept { return members_.size(); }
  const std::vector<Member>& members() const noexcept { return members_; }

  const Member* Find(DISPID id) const noexcept;
  // S_OK with the DISPID, or DISP_E_UNKNOWNNAME.
  HRESULT IdOfName(std::string_view name, DISPID& id) const noexcept;
  // Calls `m` on `self`, turning exceptions into HRESULTs and exception info.
  HRESULT InvokeMember(Object* self, const Member& m, WORD flags, std::span<Variant> args,
                       Variant* result, ExcepInfo* excep) const;

 private:
  friend class TableAssembler;
  std::string className_;
  std::vector<Member> members_;             // declaration order
  std::vector<std::pair<DISPID, std::uint32_t>> byId_;  // sorted by DISPID
  std::vector<std::int32_t> direct_;  // member index by DISPID for 0..size; -1 none
  std::vector<std::int32_t> nameSlots_;     // open addressing over lower-cased names; -1 free
};

// Collects members; non-template so that each class's table costs little code.
class TableAssembler {
 public:
  explicit TableAssembler(std::string_view className);
  void Add(std::string_view name, DISPID id, Member::Entry Member::*slot, detail::Thunk thunk,
           const void* fn, std::size_t fnSize, std::size_t arity);
  void Inherit(const DispatchTable& base);
  DispatchTable Finish();

 private:
  DispatchTable table_;
};

template <class C>
class DispatchTable::Builder {
 public:
  explicit Builder(std::string_view className) : a_(className) {}

  // A method; with DISPID_VALUE it is the default member.
  template <class F>
  Builder& Method(std::string_view name, F fn, DISPID id = kAutoDispId) {
    return Add(name, id, &Member::method, fn);
  }
  template <class F>
  Builder& Get(std::string_view name, F fn, DISPID id = kAutoDispId) {
    return Add(name, id, &Member::get, fn);
  }
  template <class F>
  Builder& Put(std::string_view name, F fn, DISPID id = kAutoDispId) {
    return Add(name, id, &Member::put, fn);
  }
  template <class F>
  Builder& PutRef(std::string_view name, F fn, DISPID id = kAutoDispId) {
    return Add(name, id, &Member::putref, fn);
  }
  template <class G, class S>
  Builder& Property(std::string_view name, G getter, S setter, DISPID id = kAutoDispId) {
    Get(name, getter, id);
    return Put(name, setter, id);
  }
  // `_NewEnum` (DISPID -4): a member returning ComPtr<IEnumVARIANT>.
  template <class F>
  Builder& NewEnum(F fn) {
    return Add("_NewEnum", DISPID_NEWENUM, &Member::get, fn);
  }
  // The members of a base class's table (before or after this class's own).
  Builder& Inherit(const DispatchTable& base) {
    a_.Inherit(base);
    return *this;
  }
  DispatchTable Done() { return a_.Finish(); }

 private:
  template <class F>
  Builder& Add(std::string_view name, DISPID id, Member::Entry Member::*slot, F fn) {
    using Own = typename detail::FnTraits<F>::template As<C>;
    Own own = fn;
    static_assert(sizeof(Own) <= sizeof(detail::FnStorage), "member pointer too large");
    a_.Add(name, id, slot, &detail::ThunkFor<C, Own>, &own, sizeof own,
           detail::FnTraits<F>::arity);
    return *this;
  }
  TableAssembler a_;
};

template <class C>
DispatchTable::Builder<C> DispatchTable::Build(std::string_view className) {
  static_assert(std::is_base_of_v<Object, C>, "a dispatch table belongs to a com::Object class");
  return Builder<C>(className);
}

// Whether a script's plain `obj.Name` must call member `id` rather than read it: a method, or
// a property that takes arguments. A name outside the table is described by the object's
// DynamicMemberKinds (com/dynamic_members.h), if it has one. False for objects without a table.
bool IsCalledMember(IDispatch* target, DISPID id);
bool IsCalledMember(const Member& m) noexcept;
// Whether member `id` is a property that takes arguments (and no method): a script may call it
// with them, or read its value through it without any (`rs.Fields.Count` beside `rs.Fields("x")`).
// False for names outside the table and for objects without one.
bool IsParameterizedProperty(IDispatch* target, DISPID id);

// Fills `excep` (and the thread's error information) for the exception being handled, and
// gives the HRESULT Invoke answers. Call only inside a catch block.
HRESULT HandleInvokeException(Object* self, ExcepInfo* excep) noexcept;

}  // namespace com
