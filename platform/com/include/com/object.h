// Objects: IUnknown and IDispatch in this runtime's shape, the smart pointer ComPtr,
// weak references, and Object, the base of every automation class.
//
// Shape of Invoke: arguments come in natural order (first argument first, not reversed),
// and for a property put the value is the last argument. By-reference arguments are
// VT_BYREF|VT_VARIANT Variants; the callee writes through them.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

#include "com/error.h"
#include "com/guid.h"
#include "com/hresult.h"
#include "com/unknown.h"
#include "com/variant.h"

namespace com {

constexpr IID IID_IDispatch = MakeGuid("00020400-0000-0000-C000-000000000046");
constexpr IID IID_IEnumVARIANT = MakeGuid("00020404-0000-0000-C000-000000000046");
constexpr IID IID_ISupportErrorInfo = MakeGuid("DF0B3D60-548F-101B-8E65-08002B2BD119");

using WORD = std::uint16_t;
constexpr WORD DISPATCH_METHOD = 1;
constexpr WORD DISPATCH_PROPERTYGET = 2;
constexpr WORD DISPATCH_PROPERTYPUT = 4;
constexpr WORD DISPATCH_PROPERTYPUTREF = 8;

constexpr DISPID DISPID_VALUE = 0;
constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_PROPERTYPUT = -3;
constexpr DISPID DISPID_NEWENUM = -4;

class IDispatch : public IUnknown {
 public:
  static constexpr const IID& iid = IID_IDispatch;
  // The DISPID of a member name (compared without regard to case); DISP_E_UNKNOWNNAME.
  virtual HRESULT GetIDsOfNames(std::string_view name, DISPID& id) = 0;
  // Calls member `id`. `flags` is a combination of DISPATCH_*; METHOD|PROPERTYGET means
  // either. `result` may be null. On DISP_E_EXCEPTION `excep` (when given) says why.
  virtual HRESULT Invoke(DISPID id, WORD flags, std::span<Variant> args, Variant* result,
                         ExcepInfo* excep) = 0;

 protected:
  ~IDispatch() = default;
};

class IEnumVARIANT : public IUnknown {
 public:
  static constexpr const IID& iid = IID_IEnumVARIANT;
  // Up to `count` next items into `out`; S_FALSE when fewer were left.
  virtual HRESULT Next(std::uint32_t count, Variant* out, std::uint32_t* fetched) = 0;
  virtual HRESULT Skip(std::uint32_t count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumVARIANT** out) = 0;

 protected:
  ~IEnumVARIANT() = default;
};

// Whether a class's members leave error information for their caller (S_OK) or not
// (S_FALSE), interface by interface.
class ISupportErrorInfo : public IUnknown {
 public:
  static constexpr const IID& iid = IID_ISupportErrorInfo;
  virtual HRESULT InterfaceSupportsErrorInfo(const IID& riid) = 0;

 protected:
  ~ISupportErrorInfo() = default;
};

template <class T>
struct InterfaceId {
  static constexpr const IID& value = T::iid;
};
template <>
struct InterfaceId<IUnknown> {
  static constexpr const IID& value = IID_IUnknown;
};

// An owning interface pointer.
template <class T>
class ComPtr {
 public:
  ComPtr() noexcept = default;
  ComPtr(std::nullptr_t) noexcept {}
  // Adds a reference to `p`.
  ComPtr(T* p) noexcept : p_(p) { if (p_) p_->AddRef(); }
  ComPtr(const ComPtr& o) noexcept : ComPtr(o.p_) {}
  ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  ComPtr(const ComPtr<U>& o) noexcept : ComPtr(static_cast<T*>(o.get())) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  ComPtr(ComPtr<U>&& o) noexcept : p_(o.detach()) {}
  ~ComPtr() { if (p_) p_->Release(); }

  ComPtr& operator=(ComPtr o) noexcept { std::swap(p_, o.p_); return *this; }

  // Takes over a reference the caller already holds.
  static ComPtr Adopt(T* p) noexcept { ComPtr r; r.p_ = p; return r; }
  T* detach() noexcept { return std::exchange(p_, nullptr); }
  void reset() noexcept { if (p_) std::exchange(p_, nullptr)->Release(); }

  T* get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  T& operator*() const noexcept { return *p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  // For out parameters: releases what is held and gives the slot.
  T** put() noexcept { reset(); return &p_; }

  // QueryInterface for interface U; null when not offered.
  template <class U>
  ComPtr<U> As() const noexcept {
    U* out = nullptr;
    if (p_ && Succeeded(p_->QueryInterface(InterfaceId<U>::value, reinterpret_cast<void**>(&out))))
      return ComPtr<U>::Adopt(out);
    return {};
  }

  friend bool operator==(const ComPtr& a, const ComPtr& b) noexcept { return a.p_ == b.p_; }
  friend bool operator==(const ComPtr& a, std::nullptr_t) noexcept { return a.p_ == nullptr; }

 private:
  T* p_ = nullptr;
};

class DispatchTable;
class Object;

// The shared part of an object that weak references point at; outlives the object.
class WeakControl {
 public:
  // A new strong reference, or null when the object has gone.
  Object* Lock() noexcept;
  void AddWeak() noexcept { weak_.fetch_add(1, std::memory_order_relaxed); }
  void ReleaseWeak() noexcept;

 private:
  friend class Object;
  explicit WeakControl(Object* o) : object_(o) {}
  std::mutex mutex_;
  Object* object_;
  std::atomic<std::uint32_t> weak_{1};  // one held by the object while it lives
};

// The base of automation classes: reference counting, weak references, and IDispatch
// answered from the class's member table (dispatch.h) and its dynamic-name hooks.
//
// Objects start with no reference; create them with MakeObject<T>(...).
class Object : public IDispatch {
 public:
  HRESULT QueryInterface(const IID& iid, void** out) override;
  std::uint32_t AddRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
  std::uint32_t Release() override;
  HRESULT GetIDsOfNames(std::string_view name, DISPID& id) override;
  HRESULT Invoke(DISPID id, WORD flags, std::span<Variant> args, Variant* result,
                 ExcepInfo* excep) override;

  // The class's member table; the default has no members.
  virtual const DispatchTable& Table() const;
  // The source named in errors raised by this object's members (its ProgID or class name).
  virtual std::string_view ErrorSource() const;

  std::uint32_t RefCount() const noexcept { return refs_.load(std::memory_order_relaxed); }
  WeakControl* Weak();

 protected:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  // Dynamic members: names the table does not know. Give them DISPIDs outside the table's.
  virtual HRESULT ResolveName(std::string_view name, DISPID& id);
  virtual HRESULT InvokeDynamic(DISPID id, WORD flags, std::span<Variant> args, Variant* result,
                                ExcepInfo* excep);
  // Further interfaces the class answers to (beyond IUnknown and IDispatch).
  virtual HRESULT QueryExtra(const IID& iid, void** out);
  // The first reference of an object just made, which no other thread can reach yet: the count
  // goes from 0 to 1 without the locked instruction AddRef takes. A class that makes many
  // objects (a record set's fields) hands its own out this way; the count is the same.
  void CountFirstReference() noexcept { refs_.store(1, std::memory_order_relaxed); }
  // Whether a weak reference was ever taken to the object (its shared part made): an object a
  // class would keep for reuse once nothing holds it must then go, so that no weak reference
  // finds it again.
  bool HasWeakReferences() const noexcept { return weak_.load(std::memory_order_acquire) != nullptr; }

 private:
  friend class WeakControl;
  bool TryAddRef() noexcept;

  std::atomic<std::uint32_t> refs_{0};
  std::atomic<WeakControl*> weak_{nullptr};
};

template <class T, class... Args>
ComPtr<T> MakeObject(Args&&... args) {
  return ComPtr<T>(new T(std::forward<Args>(args)...));
}

// A reference that does not keep its object alive.
template <class T>
class WeakRef {
 public:
  WeakRef() noexcept = default;
  WeakRef(T* p) : control_(p ? static_cast<Object*>(p)->Weak() : nullptr) {
    if (control_) control_->AddWeak();
  }
  WeakRef(const ComPtr<T>& p) : WeakRef(p.get()) {}
  WeakRef(const WeakRef& o) noexcept : control_(o.control_) { if (control_) control_->AddWeak(); }
  WeakRef& operator=(WeakRef o) noexcept { std::swap(control_, o.control_); return *this; }
  ~WeakRef() { if (control_) control_->ReleaseWeak(); }

  // The object, or null when it has been freed.
  ComPtr<T> Lock() const {
    if (!control_) return {};
    Object* o = control_->Lock();
    return ComPtr<T>::Adopt(o ? static_cast<T*>(o) : nullptr);
  }
  bool Expired() const { return !Lock(); }

 private:
  WeakControl* control_ = nullptr;
};

}  // namespace com
