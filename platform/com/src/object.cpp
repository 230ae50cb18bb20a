// Object: reference counting, weak references and IDispatch through the member table.
#include "com/object.h"

#include "com/dispatch.h"

namespace com {

// Returns the object with a reference already added, or null; the caller must release what it
// gets. `Release` clears `object_` under this same mutex before it deletes, so the pointer cannot
// dangle while `TryAddRef` runs.
Object* WeakControl::Lock() noexcept {
  std::lock_guard lock(mutex_);
  if (object_ && object_->TryAddRef()) return object_;
  return nullptr;
}

// The object gives back a weak count of its own in `~Object`, so the control block can outlive the
// object while other weak references remain.
void WeakControl::ReleaseWeak() noexcept {
  if (weak_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

Object::~Object() {
  if (WeakControl* w = weak_.load(std::memory_order_acquire)) w->ReleaseWeak();
}

bool Object::TryAddRef() noexcept {
  std::uint32_t n = refs_.load(std::memory_order_relaxed);
  // A failed exchange reloads `n`, so the zero test runs again on every attempt and a count that
  // has reached zero is not raised again.
  while (n != 0)
    if (refs_.compare_exchange_weak(n, n + 1, std::memory_order_acq_rel)) return true;
  return false;
}

std::uint32_t Object::Release() {
  std::uint32_t n = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (n == 0) {
    // Cut weak references under their lock: a Lock() racing with this sees null, or fails
    // to add a reference to a count of zero.
    if (WeakControl* w = weak_.load(std::memory_order_acquire)) {
      std::lock_guard lock(w->mutex_);
      w->object_ = nullptr;
    }
    delete this;
  }
  return n;
}

WeakControl* Object::Weak() {
  WeakControl* w = weak_.load(std::memory_order_acquire);
  if (w) return w;
  auto* fresh = new WeakControl(this);
  // Two threads may both get here with a fresh block. The exchange lets one win; the loser finds
  // the winner's pointer in `w`, deletes its own block and returns the shared one. No weak count
  // is added for the caller.
  if (weak_.compare_exchange_strong(w, fresh, std::memory_order_acq_rel)) return fresh;
  delete fresh;
  return w;
}

HRESULT Object::QueryInterface(const IID& riid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (riid == IID_IUnknown || riid == IID_IDispatch) {
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  // `*out` is already null here, so an override that refuses the interface need not touch it.
  return QueryExtra(riid, out);
}

HRESULT Object::QueryExtra(const IID&, void**) { return E_NOINTERFACE; }

const DispatchTable& Object::Table() const {
  static const DispatchTable empty;
  return empty;
}

std::string_view Object::ErrorSource() const { return Table().ClassName(); }

HRESULT Object::GetIDsOfNames(std::string_view name, DISPID& id) {
  if (Succeeded(Table().IdOfName(name, id))) return S_OK;
  return ResolveName(name, id);
}

HRESULT Object::Invoke(DISPID id, WORD flags, std::span<Variant> args, Variant* result,
                       ExcepInfo* excep) {
  const DispatchTable& table = Table();
  // The table is asked first, so an id found there does not reach `InvokeDynamic`, just as
  // `GetIDsOfNames` tries the table before `ResolveName`.
  if (const Member* m = table.Find(id)) return table.InvokeMember(this, *m, flags, args, result, excep);
  try {
    return InvokeDynamic(id, flags, args, result, excep);
  } catch (...) {
    return HandleInvokeException(this, excep);
  }
}

HRESULT Object::ResolveName(std::string_view, DISPID&) { return DISP_E_UNKNOWNNAME; }

HRESULT Object::InvokeDynamic(DISPID, WORD, std::span<Variant>, Variant*, ExcepInfo*) {
  return DISP_E_MEMBERNOTFOUND;
}

}  // namespace com
