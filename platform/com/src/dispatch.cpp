// Member tables: name and DISPID lookup, invocation, and the argument conversions that the
// generated thunks call.
#include "com/dispatch.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "com/dynamic_members.h"
#include "com/same_bytes.h"
#include "com/strings.h"
#include "dispatch_entry.h"

namespace com {
namespace {

// FNV-1a over the bytes with ASCII capitals lowered, so names that AsciiEqualsNoCase calls equal
// start their search at the same slot.
std::uint32_t HashNoCase(std::string_view s) noexcept {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
    h = (h ^ c) * 16777619u;
  }
  return h;
}

bool AsciiEqualsNoCase(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x == y) continue;
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

bool IsPut(WORD flags) { return (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0; }

}  // namespace

// ---- lookup ----

const Member* DispatchTable::Find(DISPID id) const noexcept {
  if (id >= 0 && static_cast<std::size_t>(id) < direct_.size()) {
    // Finish enters each id of this range, so a negative entry is a final no and needs no search.
    // Negative ids and large ones fall through to the sorted list.
    std::int32_t i = direct_[static_cast<std::size_t>(id)];
    return i < 0 ? nullptr : &members_[static_cast<std::size_t>(i)];
  }
  auto it = std::lower_bound(byId_.begin(), byId_.end(), id,
                             [](const auto& e, DISPID v) { return e.first < v; });
  if (it == byId_.end() || it->first != id) return nullptr;
  return &members_[it->second];
}

namespace {

// The names a thread looked up last, by table, length and first letter: late-bound code asks
// the same few names of the same few classes over and over (a walk of a record set asks
// "Fields" and "Value" for every cell). A hit is checked against the member's own spelling,
// so a name written in another case, or a slot taken over by another name, takes the search.
struct RecentName {
  const DispatchTable* table = nullptr;
  std::uint32_t member = 0;
};
// Must stay a power of two, because RecentSlot masks with this number less one.
constexpr std::size_t kRecentNames = 64;
// One cache for each thread, so lookups read and write it without a lock.
thread_local RecentName recentNames[kRecentNames];

std::size_t RecentSlot(const DispatchTable* table, std::string_view name) noexcept {
  // The lowest address bits vary little between tables and would add nothing to the spread.
  auto t = reinterpret_cast<std::uintptr_t>(table) >> 4;
  unsigned char first = name.empty() ? 0 : static_cast<unsigned char>(name[0]);
  unsigned char last = name.empty() ? 0 : static_cast<unsigned char>(name.back());
  return (t * 31 + name.size() * 7 + first * 3 + last) & (kRecentNames - 1);
}

}  // namespace

HRESULT DispatchTable::IdOfName(std::string_view name, DISPID& id) const noexcept {
  // Finish makes at least eight slots, so none at all means there is no index; the mask below
  // would then come from 0 - 1.
  if (nameSlots_.empty()) return DISP_E_UNKNOWNNAME;
  RecentName& recent = recentNames[RecentSlot(this, name)];
  if (recent.table == this && recent.member < members_.size()) {
    const std::string& known = members_[recent.member].name;
    if (SameBytes(known, name)) {
      id = members_[recent.member].id;
      return S_OK;
    }
  }
  std::size_t mask = nameSlots_.size() - 1;
  // Probes slot after slot from the hash. The loop ends because Finish leaves at least half of the
  // slots empty.
  for (std::size_t i = HashNoCase(name) & mask;; i = (i + 1) & mask) {
    std::int32_t slot = nameSlots_[i];
    if (slot < 0) return DISP_E_UNKNOWNNAME;
    const Member& m = members_[static_cast<std::size_t>(slot)];
    // The plain ASCII comparison settles nearly everything; the fuller one runs only for a name
    // that starts with a non-ASCII byte.
    if (AsciiEqualsNoCase(m.name, name) || (!name.empty() && static_cast<unsigned char>(name[0]) >= 0x80 &&
                                            EqualsNoCase(m.name, name))) {
      id = m.id;
      // Only hits are remembered, as a position in `members_` and not as a pointer.
      recent = RecentName{this, static_cast<std::uint32_t>(slot)};
      return S_OK;
    }
  }
}

// ---- invocation ----

HRESULT DispatchTable::InvokeMember(Object* self, const Member& m, WORD flags,
                                    std::span<Variant> args, Variant* result,
                                    ExcepInfo* excep) const {
  const Member::Entry* e = detail::EntryFor(m, flags);
  if (!e) return DISP_E_MEMBERNOTFOUND;
  // A property put has no value to hand back, so the thunk is given no place for one.
  if (IsPut(flags)) result = nullptr;

  try {
    // obj.Items(3) where Items takes no argument: the arguments go to the default member of
    // what Items returns, the way the language evaluates it.
    if (!IsPut(flags) && e->arity == 0 && !args.empty()) {
      // Must outlive the Invoke below, since `obj` is a plain pointer taken from it.
      Variant inner;
      HRESULT hr = e->thunk(self, &e->fn, {}, &inner);
      if (Failed(hr)) return hr;
      IDispatch* obj = inner.RawDispatch();
      // What came back is no object, so there is nothing that could take the arguments.
      if (!obj) return DISP_E_BADPARAMCOUNT;
      return obj->Invoke(DISPID_VALUE, DISPATCH_PROPERTYGET | DISPATCH_METHOD, args, result, excep);
    }
    return e->thunk(self, &e->fn, args, result);
  } catch (...) {
    return HandleInvokeException(self, excep);
  }
}

bool IsCalledMember(const Member& m) noexcept {
  // A getter decides the matter alone, even if the member has a method too: it counts as called
  // only if it takes arguments.
  if (m.get.thunk) return m.get.arity > 0;
  return m.method.thunk != nullptr;
}

bool IsCalledMember(IDispatch* target, DISPID id) {
  auto* object = dynamic_cast<Object*>(target);
  // A target that is not one of our Objects has no table to ask, and the answer is no.
  if (!object) return false;
  if (const Member* m = object->Table().Find(id)) return IsCalledMember(*m);
  // Not in the table: a dynamic member, which only the object itself can describe.
  auto* kinds = dynamic_cast<DynamicMemberKinds*>(object);
  return kinds && kinds->IsCalledDynamic(id);
}

bool IsParameterizedProperty(IDispatch* target, DISPID id) {
  auto* object = dynamic_cast<Object*>(target);
  const Member* m = object ? object->Table().Find(id) : nullptr;
  // Stricter than IsCalledMember: a member that also has a method does not count.
  return m && m->get.thunk && m->get.arity > 0 && !m->method.thunk;
}

// Call it only inside a catch block, as InvokeMember does: the bare `throw` raises the current
// exception again to sort it by type, and with none active it would end the program.
HRESULT HandleInvokeException(Object* self, ExcepInfo* excep) noexcept {
  try {
    throw;
  } catch (const ComError& err) {
    ExcepInfo info = err.ToExcepInfo();
    // The object's own name fills in for a missing source, unless the error asks to keep it as it
    // is.
    if (info.source.empty() && self && !err.keeps_source()) info.source = std::string(self->ErrorSource());
    // Has to come before the move below, which empties `info`.
    SetErrorInfo(ErrorInfo{info.scode, info.source, info.description});
    if (excep) *excep = std::move(info);
    // The error's own code travels in `scode`; the caller sees only that an exception took place.
    return DISP_E_EXCEPTION;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (const std::exception& ex) {
    ExcepInfo info;
    info.scode = E_FAIL;
    info.source = self ? std::string(self->ErrorSource()) : std::string();
    info.description = ex.what();
    SetErrorInfo(ErrorInfo{info.scode, info.source, info.description});
    if (excep) *excep = std::move(info);
    return DISP_E_EXCEPTION;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

// ---- building ----

TableAssembler::TableAssembler(std::string_view className) { table_.className_ = className; }

// `slot` picks which entry of the member to fill, so a getter and a setter added under one name,
// in any case, share one Member and one DISPID.
void TableAssembler::Add(std::string_view name, DISPID id, Member::Entry Member::*slot,
                         detail::Thunk thunk, const void* fn, std::size_t fnSize,
                         std::size_t arity) {
  auto it = std::find_if(table_.members_.begin(), table_.members_.end(),
                         [&](const Member& m) { return EqualsNoCase(m.name, name); });
  if (it == table_.members_.end()) {
    table_.members_.push_back(Member{std::string(name), id, {}, {}, {}, {}});
    it = table_.members_.end() - 1;
  } else if (id != kAutoDispId) {
    // A later explicit DISPID replaces the earlier one; an automatic one leaves it alone.
    it->id = id;
  }
  Member::Entry& e = (*it).*slot;
  e.thunk = thunk;
  // The callable is kept as raw bytes and handed to the thunk as `&e->fn`; `fnSize` must not
  // exceed the room in `bytes`.
  std::memcpy(e.fn.bytes, fn, fnSize);
  e.arity = static_cast<std::int16_t>(arity);
}

// The table's own members win as a whole: if a name is already there, nothing of the base member
// is merged in. Inherited members keep the DISPIDs they have.
void TableAssembler::Inherit(const DispatchTable& base) {
  for (const Member& m : base.members_) {
    auto it = std::find_if(table_.members_.begin(), table_.members_.end(),
                           [&](const Member& own) { return EqualsNoCase(own.name, m.name); });
    if (it == table_.members_.end()) table_.members_.push_back(m);
  }
}

DispatchTable TableAssembler::Finish() {
  DispatchTable& t = table_;
  // Number the members that have no DISPID of their own, skipping the numbers taken.
  std::vector<DISPID> taken;
  for (const Member& m : t.members_)
    if (m.id != kAutoDispId) taken.push_back(m.id);
  std::sort(taken.begin(), taken.end());
  // Automatic numbers start at 1 and leave 0 to the default member. With 0 and 2 taken, the next
  // two members get 1 and 3.
  DISPID next = 1;
  for (Member& m : t.members_) {
    if (m.id != kAutoDispId) continue;
    while (std::binary_search(taken.begin(), taken.end(), next)) ++next;
    m.id = next++;
  }
  t.byId_.clear();
  // All the indexes built here hold positions in `members_`, so its order must not change
  // afterwards.
  for (std::uint32_t i = 0; i < t.members_.size(); ++i) t.byId_.emplace_back(t.members_[i].id, i);
  std::sort(t.byId_.begin(), t.byId_.end());
  // The numbered members (1…N, and the default member 0) are found without a search.
  t.direct_.assign(t.members_.size() + 1, -1);
  for (const auto& [id, index] : t.byId_)
    if (id >= 0 && static_cast<std::size_t>(id) < t.direct_.size())
      t.direct_[static_cast<std::size_t>(id)] = static_cast<std::int32_t>(index);

  // A power of two, so that a mask can stand for the remainder, and at least twice the members:
  // five of them get 16 slots.
  std::size_t slots = 8;
  while (slots < t.members_.size() * 2) slots *= 2;
  t.nameSlots_.assign(slots, -1);
  for (std::uint32_t i = 0; i < t.members_.size(); ++i) {
    // The same hash and the same steps as in IdOfName, or names would not be found again.
    std::size_t j = HashNoCase(t.members_[i].name) & (slots - 1);
    while (t.nameSlots_[j] >= 0) j = (j + 1) & (slots - 1);
    t.nameSlots_[j] = static_cast<std::int32_t>(i);
  }
  // Moves the table out, so an assembler can be finished only once.
  return std::move(table_);
}

// ---- argument conversion ----

namespace detail {

const Variant& MissingValue() noexcept {
  // Made on first use and kept to the end of the program, so the reference stays valid for
  // callers.
  static const Variant missing = Variant::Missing();
  return missing;
}

void ThrowParamNotOptional() { throw ComError(DISP_E_PARAMNOTOPTIONAL); }

void ConvertArg(const Variant& v, std::uint8_t& out) { out = v.ToByte(); }
void ConvertArg(const Variant& v, std::int16_t& out) { out = v.ToInt16(); }
void ConvertArg(const Variant& v, std::int64_t& out) { out = v.ToInt64(); }
void ConvertArg(const Variant& v, float& out) { out = v.ToSingle(); }
void ConvertArg(const Variant& v, Currency& out) { out = v.ToCurrency(); }
void ConvertArg(const Variant& v, Date& out) { out = v.ToDate(); }
void ConvertArg(const Variant& v, std::string& out) { out = v.ToString(); }
void ConvertArg(const Variant& v, ComPtr<IDispatch>& out) {
  if (v.IsEmpty()) {  // an Empty object argument reads as Nothing
    out.reset();
    return;
  }
  out = v.ToDispatch();
}

}  // namespace detail
}  // namespace com
