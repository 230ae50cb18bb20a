// Snapshot enumerators and the For Each walk over a late-bound collection.
// Collections (collection.cpp) and any class with a _NewEnum hand out SnapshotEnum; ForEach
// and Items (enum.h) are how C++ code walks whatever a page or module passes in.
#include "com/enum.h"

#include <algorithm>

#include "com/safearray.h"

namespace com {
namespace {

// Walks collections by handing out enumerators over a fixed vector of Variants and by draining an
// enumerator back into a vector. EnumeratorOf picks the source: an array is copied into a
// snapshot, an object is asked for its DISPID_NEWENUM member, and an object without IDispatch may
// be the enumerator itself. Items calls EnumeratorOf and pulls batches through Next. A clone
// shares the const vector with its origin, so only the position is its own.
class SnapshotEnum final : public Object, public IEnumVARIANT {
 public:
  SnapshotEnum(std::shared_ptr<const std::vector<Variant>> items, std::size_t pos)
      : items_(std::move(items)), pos_(pos) {}

  // One reference count and one identity for both interfaces.
  HRESULT QueryInterface(const IID& which, void** out) override { return Object::QueryInterface(which, out); }
  std::uint32_t AddRef() override { return Object::AddRef(); }
  std::uint32_t Release() override { return Object::Release(); }

  HRESULT Next(std::uint32_t count, Variant* out, std::uint32_t* fetched) override {
    if (fetched) *fetched = 0;
    if (count == 0) return S_OK;
    if (!out) return E_POINTER;
    const std::vector<Variant>& items = *items_;
    // The invariant on pos_ keeps this subtraction from wrapping. With 5 items, pos_ at 3 and a
    // count of 4, n is 2: two items are copied, pos_ becomes 5 and the short batch is reported as
    // S_FALSE.
    std::size_t n = std::min<std::size_t>(count, items.size() - pos_);
    for (std::size_t i = 0; i < n; ++i) out[i] = items[pos_ + i];
    pos_ += n;
    if (fetched) *fetched = static_cast<std::uint32_t>(n);
    return n == count ? S_OK : S_FALSE;
  }

  HRESULT Skip(std::uint32_t count) override {
    std::size_t left = items_->size() - pos_;
    // Compared with what is left, not added first, so pos_ can neither overflow nor pass the end.
    // With 3 items left, Skip(3) is S_OK, while Skip(4) stops at the end with S_FALSE.
    if (count > left) {
      pos_ = items_->size();
      return S_FALSE;
    }
    pos_ += count;
    return S_OK;
  }

  HRESULT Reset() override {
    pos_ = 0;
    return S_OK;
  }

  HRESULT Clone(IEnumVARIANT** out) override {
    if (!out) return E_POINTER;
    *out = Create(items_, pos_).detach();
    return S_OK;
  }

  static ComPtr<IEnumVARIANT> Create(std::shared_ptr<const std::vector<Variant>> items, std::size_t pos) {
    return ComPtr<IEnumVARIANT>(static_cast<IEnumVARIANT*>(new SnapshotEnum(std::move(items), pos)));
  }

 protected:
  // The cast matters: with two base classes, the pointer stored in the void* has to be that of the
  // IEnumVARIANT base the caller will read it as.
  HRESULT QueryExtra(const IID& which, void** out) override {
    if (which != IID_IEnumVARIANT) return E_NOINTERFACE;
    *out = static_cast<IEnumVARIANT*>(this);
    AddRef();
    return S_OK;
  }

 private:
  std::shared_ptr<const std::vector<Variant>> items_;
  std::size_t pos_;  // invariant: pos_ <= items_->size()
};

ComPtr<IEnumVARIANT> ArrayEnum(const SafeArray& a) {
  std::vector<Variant> items;
  if (a.elementType() == VT_UI1) {
    items.reserve(a.bytes().size());
    for (std::uint8_t b : a.bytes()) items.emplace_back(b);
  } else {
    items = a.items();
  }
  return MakeSnapshotEnum(std::move(items));
}

[[noreturn]] void RaiseNotACollection() { Raise(451, {}, "Object not a collection"); }

}  // namespace

ComPtr<IEnumVARIANT> MakeSnapshotEnum(std::vector<Variant> items) {
  return SnapshotEnum::Create(std::make_shared<const std::vector<Variant>>(std::move(items)), 0);
}

ComPtr<IEnumVARIANT> MakeSnapshotEnum(std::shared_ptr<const std::vector<Variant>> items) {
  // A null list becomes an empty one, because Next and Skip dereference items_ without a test.
  if (!items) items = std::make_shared<const std::vector<Variant>>();
  return SnapshotEnum::Create(std::move(items), 0);
}

ComPtr<IEnumVARIANT> EnumeratorOf(const Variant& collection) {
  if (collection.IsArray()) {
    if (const SafeArray* a = collection.RawArray()) return ArrayEnum(*a);
    return MakeSnapshotEnum(std::vector<Variant>{});
  }
  if (!collection.IsObject()) RaiseNotACollection();
  IDispatch* obj = collection.RawDispatch();
  if (!obj) {
    if (collection.IsNothing()) Raise(91);
    // An object without IDispatch may still be an enumerator itself.
    if (auto e = ComPtr<IUnknown>(collection.RawUnknown()).As<IEnumVARIANT>()) return e;
    RaiseNotACollection();
  }
  Variant result;
  ExcepInfo excep;
  // Both flags are passed, so the member may be written as a property or as a method.
  HRESULT hr = obj->Invoke(DISPID_NEWENUM, DISPATCH_PROPERTYGET | DISPATCH_METHOD, {}, &result, &excep);
  // Just a missing member means "not a collection"; another failure keeps its own error.
  if (hr == DISP_E_MEMBERNOTFOUND || hr == DISP_E_UNKNOWNNAME) RaiseNotACollection();
  if (Failed(hr)) ThrowInvokeFailure(hr, excep);
  if (!result.IsObject() || result.IsNothing()) RaiseNotACollection();
  auto e = ComPtr<IUnknown>(result.RawUnknown()).As<IEnumVARIANT>();
  if (!e) RaiseNotACollection();
  return e;
}

std::vector<Variant> Items(const Variant& collection) {
  std::vector<Variant> out;
  ComPtr<IEnumVARIANT> e = EnumeratorOf(collection);
  constexpr std::uint32_t kBatch = 32;
  Variant batch[kBatch];
  for (;;) {
    std::uint32_t fetched = 0;
    HRESULT hr = e->Next(kBatch, batch, &fetched);
    Check(hr);
    for (std::uint32_t i = 0; i < fetched; ++i) out.push_back(std::move(batch[i]));
    // A short batch ends the walk after its items were kept: 40 items come as 32 with S_OK, then 8
    // with S_FALSE. The test for zero stops an enumerator that answers S_OK without delivering
    // anything.
    if (hr != S_OK || fetched == 0) break;
  }
  return out;
}

}  // namespace com
