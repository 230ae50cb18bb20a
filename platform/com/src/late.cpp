// Late-bound call helpers: name lookup and Invoke with failures turned into ComError.
#include "com/late.h"

#include "com/call_site.h"

#include <algorithm>
#include <atomic>

#include <cstring>
#include <typeinfo>

#include "com/one_table.h"
#include "com/same_bytes.h"
#include "com/strings.h"
#include "dispatch_entry.h"

namespace com {

IDispatch* DispatchOf(const Variant& v) {
  // An object held as IDispatch (every object a call hands back) needs no further look.
  if (v.vt() == VT_DISPATCH && v.RawUnknown()) return static_cast<IDispatch*>(v.RawUnknown());
  if (!v.IsObject()) RaiseObjectRequired();
  IDispatch* p = v.RawDispatch();
  if (!p) {
    if (v.IsNothing()) Raise(91);
    Raise(438);
  }
  return p;
}

DISPID DispIdOf(IDispatch* obj, std::string_view name) {
  if (!obj) Raise(91);
  DISPID id = DISPID_UNKNOWN;
  HRESULT hr = obj->GetIDsOfNames(name, id);
  if (Failed(hr)) {
    if (hr == DISP_E_UNKNOWNNAME || hr == DISP_E_MEMBERNOTFOUND)
      Raise(438, {}, "Object doesn't support this property or method: '" + std::string(name) + "'");
    throw ComError(hr);
  }
  return id;
}

bool HasMember(IDispatch* obj, std::string_view name) noexcept {
  if (!obj) return false;
  DISPID id = DISPID_UNKNOWN;
  return Succeeded(obj->GetIDsOfNames(name, id));
}

bool HasMember(const Variant& obj, std::string_view name) noexcept {
  return obj.IsObject() && HasMember(obj.RawDispatch(), name);
}

Variant InvokeChecked(IDispatch* obj, DISPID id, WORD flags, std::span<Variant> args) {
  if (!obj) Raise(91);
  Variant result;
  ExcepInfo excep;
  HRESULT hr = obj->Invoke(id, flags, args, &result, &excep);
  if (Failed(hr)) ThrowInvokeFailure(hr, excep);
  return result;
}

namespace {

// The members a thread called by name last, by class and spelling: late-bound code calls the same
// few names of the same few classes over and over (a walk of a record set asks "Fields" and
// "Value" of every cell). A hit goes straight to the member in the class's table, without the
// name lookup and the DISPID search of Invoke. Only names a class answers from its member table
// are kept (a class that answers names of its own, overriding GetIDsOfNames or Invoke, keeps its
// table empty of them), and only spellings short enough to be kept whole here.
// A class is told by its virtual table (the object's first word: one load, where its type
// information is a second one behind it), and each name is kept with the kind of call it was
// asked for and that kind's entry point, so that a hit needs no choosing.
struct KnownName {
  const void* vtable = nullptr;
  const Member* member = nullptr;
  const Member::Entry* entry = nullptr;  // the member's entry point for `flags`; null: none
  const DispatchTable* table = nullptr;
  WORD flags = 0;
  bool forAll = false;  // the table is the class's one table for all its objects
  std::uint8_t size = 0;
  char text[28] = {};   // the entry fills a cache line
};

// The tables declared the one table of their class, in the order declared.
constexpr std::size_t kOneTables = 32;
std::atomic<const DispatchTable*> oneTables[kOneTables];
std::atomic<std::size_t> oneTableCount{0};

bool IsOneTableForAll(const DispatchTable* table) noexcept {
  const std::size_t n = std::min(oneTableCount.load(std::memory_order_acquire), kOneTables);
  for (std::size_t i = 0; i < n; ++i)
    if (oneTables[i].load(std::memory_order_acquire) == table) return true;
  return false;
}
constexpr std::size_t kKnownNames = 64;
thread_local KnownName knownNames[kKnownNames] __attribute__((tls_model("initial-exec")));

const void* VtableOf(const IDispatch* obj) noexcept {
  const void* vtable;
  std::memcpy(&vtable, obj, sizeof vtable);
  return vtable;
}

std::size_t KnownSlot(const void* vtable, std::string_view name, WORD flags) noexcept {
  auto t = reinterpret_cast<std::uintptr_t>(vtable) >> 4;
  auto first = static_cast<unsigned char>(name[0]), last = static_cast<unsigned char>(name.back());
  return (t * 31 + name.size() * 7 + first * 5 + last + flags * 13) & (kKnownNames - 1);
}

// A member's entry point called directly, as Invoke would: a failure of the member becomes
// ComError the way InvokeChecked turns the exception info into one, without building the
// exception info on the way in.
inline Variant CallEntry(Object* object, const Member::Entry& e, WORD flags, std::span<Variant> args) {
  Variant result;
  HRESULT hr;
  try {
    hr = e.thunk(object, &e.fn, args, (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) ? nullptr : &result);
  } catch (...) {
    ExcepInfo excep;
    hr = HandleInvokeException(object, &excep);
    ThrowInvokeFailure(hr, excep);
  }
  if (Failed(hr)) ThrowInvokeFailure(hr, ExcepInfo{});
  return result;
}

// The default member of the classes a thread passed arguments on to last (obj.Fields("x")),
// as the known names keep theirs.
struct KnownDefault {
  const std::type_info* type = nullptr;
  const Member* member = nullptr;
  const DispatchTable* table = nullptr;
};
constexpr std::size_t kKnownDefaults = 16;
thread_local KnownDefault knownDefaults[kKnownDefaults] __attribute__((tls_model("initial-exec")));

// obj.Items(3) where Items takes no argument, as Invoke evaluates it (the arguments go to the
// default member of what Items returns), without Invoke's lookups on either object: the member
// `e` of `object` is called, and the default member of its result straight when that class was
// seen to answer it from its table.
__attribute__((noinline)) Variant CallThroughDefault(Object* object, const Member::Entry& e, std::span<Variant> args) {
  constexpr WORD kGet = DISPATCH_PROPERTYGET | DISPATCH_METHOD;
  const Variant inner = CallEntry(object, e, kGet, {});
  IDispatch* target = inner.RawDispatch();
  if (!target) ThrowInvokeFailure(DISP_E_BADPARAMCOUNT, ExcepInfo{});
  const std::type_info* type = &typeid(*target);
  KnownDefault& known =
      knownDefaults[(reinterpret_cast<std::uintptr_t>(type) >> 4) & (kKnownDefaults - 1)];
  if (known.type == type) {
    auto* owner = static_cast<Object*>(target);
    if (&owner->Table() == known.table) {
      const Member::Entry* value = detail::EntryFor(*known.member, kGet);
      if (value && value->arity != 0) return CallEntry(owner, *value, kGet, args);
    }
  } else if (auto* owner = dynamic_cast<Object*>(target)) {
    const DispatchTable& table = owner->Table();
    if (const Member* m = table.Find(DISPID_VALUE)) known = {type, m, &table};
  }
  return InvokeChecked(target, DISPID_VALUE, kGet, args);
}

// A name not known yet (or a spelling too long to keep): the lookup, remembered when the member
// is one of the class's table.
__attribute__((noinline)) Variant InvokeUnknownName(IDispatch* obj, std::string_view name, WORD flags,
                                                    std::span<Variant> args, KnownName* known) {
  DISPID id = DispIdOf(obj, name);
  if (!known) return InvokeChecked(obj, id, flags, args);
  if (auto* object = dynamic_cast<Object*>(obj)) {
    const DispatchTable& table = object->Table();
    const Member* m = table.Find(id);
    if (m && EqualsNoCase(m->name, name)) {
      known->vtable = VtableOf(obj);
      known->member = m;
      known->entry = detail::EntryFor(*m, flags);
      known->table = &table;
      known->forAll = IsOneTableForAll(&table);
      known->flags = flags;
      known->size = static_cast<std::uint8_t>(name.size());
      std::memcpy(known->text, name.data(), name.size());
    }
  }
  return InvokeChecked(obj, id, flags, args);
}

}  // namespace

void OneTableForAll(const DispatchTable& table) noexcept {
  // A slot is taken before it is filled: a lookup in between finds the table not declared yet.
  const std::size_t i = oneTableCount.fetch_add(1, std::memory_order_acq_rel);
  if (i < kOneTables) oneTables[i].store(&table, std::memory_order_release);
}

Variant InvokeByName(IDispatch* obj, std::string_view name, WORD flags, std::span<Variant> args) {
  if (!obj) Raise(91);
  if (name.empty() || name.size() > sizeof(KnownName::text)) return InvokeUnknownName(obj, name, flags, args, nullptr);
  const void* vtable = VtableOf(obj);
  KnownName& known = knownNames[KnownSlot(vtable, name, flags)];
  if (known.vtable == vtable && known.flags == flags && SameBytes(std::string_view(known.text, known.size), name)) {
    // The class was seen to be an Object; its table is asked again, since a class may give each
    // of its objects a table of its own, unless the class declared its one table for all.
    auto* object = static_cast<Object*>(obj);
    if (known.forAll || &object->Table() == known.table) {
      // Straight to the entry point, unless the call passes arguments on to the default member
      // of what a member without parameters returns (obj.Items(3)): Invoke's own path does that.
      const Member::Entry* e = known.entry;
      bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
      if (e && (put || e->arity != 0 || args.empty())) return CallEntry(object, *e, flags, args);
      if (e) return CallThroughDefault(object, *e, args);
      return InvokeChecked(obj, known.member->id, flags, args);
    }
  }
  return InvokeUnknownName(obj, name, flags, args, &known);
}

// ---- Call sites (call_site.h) ----

namespace detail {
void ThrowEntryException(Object* object) {
  ExcepInfo excep;
  const HRESULT hr = HandleInvokeException(object, &excep);
  ThrowInvokeFailure(hr, excep);
}
void ThrowEntryFailure(HRESULT hr) { ThrowInvokeFailure(hr, ExcepInfo{}); }
}  // namespace detail

Variant CallSite::CallAndKeep(IDispatch* obj, std::span<Variant> args) const {
  Variant result = InvokeByName(obj, name_, kFlags, args);
  // The member is kept under the rule of the thread's known names: a member of the class's own
  // table under the name the object answers, with an entry point for the call. A site finds its
  // member anew a few times at most (a site that meets many classes goes by name for the rest).
  if (finds_.load(std::memory_order_relaxed) >= kFinds) return result;
  auto* object = dynamic_cast<Object*>(obj);
  DISPID id = DISPID_UNKNOWN;
  if (!object || Failed(obj->GetIDsOfNames(name_, id))) return result;
  const DispatchTable& table = object->Table();
  const Member* m = table.Find(id);
  if (!m || !EqualsNoCase(m->name, name_)) return result;
  const Member::Entry* entry = detail::EntryFor(*m, kFlags);
  if (!entry) return result;
  const void* vtable = detail::ClassOf(obj);
  if (const detail::SiteMember* kept = kept_.load(std::memory_order_acquire); kept && kept->vtable == vtable && kept->table == &table)
    return result;
  const std::uint8_t slot = finds_.fetch_add(1, std::memory_order_relaxed);
  if (slot >= kFinds) return result;
  // The one it replaces stays until the site goes: another thread may be reading it.
  auto* found = new detail::SiteMember{vtable, &table, entry, IsOneTableForAll(&table), entry->arity != 0};
  made_[slot].store(found, std::memory_order_relaxed);
  kept_.store(found, std::memory_order_release);
  return result;
}

CallSite::~CallSite() {
  // A call after the site's end (another static object's, as the program ends) goes by name.
  finds_.store(kFinds, std::memory_order_relaxed);
  kept_.store(nullptr, std::memory_order_release);
  for (auto& m : made_) delete m.exchange(nullptr, std::memory_order_relaxed);
}

}  // namespace com
