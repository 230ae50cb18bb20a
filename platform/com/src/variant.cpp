// Variant lifetime (references, arrays, by-reference forms) and the throwing conversions,
// which rest on VariantChangeType (convert.cpp).
#include "com/variant.h"

#include <cstring>
#include <utility>

#include "com/convert.h"
#include "com/object.h"
#include "com/safearray.h"

namespace com {
namespace {

// An object's default member that raised an error left its text as the thread's error
// information; keep it with the failure.
[[noreturn]] void Fail(HRESULT hr) {
  // The pending error text is attached only when its code equals hr; text recorded for a different
  // failure would describe the wrong error, so the exception then carries the code alone.
  if (auto info = TakeErrorInfo(); info && info->hr == hr)
    throw ComError(hr, std::move(info->source), std::move(info->description));
  throw ComError(hr);
}

// Shared path of the throwing conversions: the result is built in a fresh Variant, so the source
// is untouched when the conversion fails and Fail throws.
Variant Converted(const Variant& v, VARTYPE vt) {
  Variant out;
  HRESULT hr = VariantChangeType(out, v, vt);
  if (Failed(hr)) Fail(hr);
  return out;
}

}  // namespace

Variant::Variant(IDispatch* p) noexcept : vt_(VT_DISPATCH), i64_(0) {
  unk_ = p;
  // The Variant owns one reference of its own. A null pointer is allowed and leaves a VT_DISPATCH
  // holding Nothing, which is not the same as Empty.
  if (p) p->AddRef();
}

Variant::Variant(SafeArray&& a) : vt_(VT_ARRAY | VT_EMPTY), i64_(0) {
  // The element type has to be read before the next line moves the array's contents away.
  vt_ = static_cast<VARTYPE>(VT_ARRAY | a.elementType());
  array_ = new SafeArray(std::move(a));
}

Variant Variant::FromUnknown(IUnknown* p) noexcept {
  Variant v;
  v.vt_ = VT_UNKNOWN;
  v.unk_ = p;
  if (p) p->AddRef();
  return v;
}

// Takes no reference and copies nothing, so the target must outlive the result. Storing the
// address of target.Deref() means that a reference made from another reference points at the
// underlying Variant, not at the intermediate one.
Variant Variant::ByRef(Variant& target) noexcept {
  Variant v;
  v.vt_ = VT_BYREF | VT_VARIANT;
  v.ref_ = &target.Deref();
  return v;
}

// Goes by the stored type alone: VT_BOOL, VT_DATE and text such as "12" answer false even where a
// conversion to a number would succeed.
bool Variant::IsNumber() const noexcept {
  switch (Deref().vt_) {
    case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_I4: case VT_UI4: case VT_I8:
    case VT_UI8: case VT_INT: case VT_UINT: case VT_R4: case VT_R8: case VT_CY: case VT_DECIMAL:
      return true;
    default:
      return false;
  }
}

IDispatch* Variant::RawDispatch() const noexcept {
  const Variant& d = Deref();
  if (d.vt_ == VT_DISPATCH) return static_cast<IDispatch*>(d.unk_);
  if (d.vt_ == VT_UNKNOWN && d.unk_) {
    void* out = nullptr;
    // A successful QueryInterface adds a reference, which must be given back because callers of
    // this method do not release what they get.
    if (Succeeded(d.unk_->QueryInterface(IID_IDispatch, &out))) {
      // The Variant's own reference keeps the object alive; hand back a borrowed pointer.
      auto* disp = static_cast<IDispatch*>(out);
      disp->Release();
      return disp;
    }
  }
  return nullptr;
}

void Variant::ReleaseSlow() noexcept {
  if (vt_ == VT_DISPATCH || vt_ == VT_UNKNOWN) {
    // The member is cleared before Release runs, since the object's destructor may execute code
    // that reaches this Variant again; it then finds null instead of a pointer being released.
    if (unk_) std::exchange(unk_, nullptr)->Release();
  } else if (vt_ & VT_ARRAY) {
    delete std::exchange(array_, nullptr);
  }
}

void Variant::CopyFrom(const Variant& o) {
  // Precondition: *this is Empty.
  if (o.vt_ & VT_ARRAY) {
    // Arrays have value semantics, so the copy is deep. The type is set only after the allocation:
    // if that throws, this Variant is still Empty and owns nothing.
    array_ = o.array_ ? new SafeArray(*o.array_) : nullptr;
    vt_ = o.vt_;
    return;
  }
  TakePayload(o);
  vt_ = o.vt_;
  // Both Variants now hold the same object pointer, and each will release it once, so the copy
  // needs its own reference.
  if ((vt_ == VT_DISPATCH || vt_ == VT_UNKNOWN) && unk_) unk_->AddRef();
  if (vt_ == VT_BSTR) str_ = o.str_;
}

// Three moves through a temporary, so ownership changes hands without copying arrays or text.
void Variant::swap(Variant& o) noexcept {
  Variant tmp(std::move(o));
  o = std::move(*this);
  *this = std::move(tmp);
}

bool Variant::ToBoolSlow() const { return Converted(Deref(), VT_BOOL).i64_ != 0; }

std::uint8_t Variant::ToByte() const {
  const Variant& d = Deref();
  if (d.vt_ == VT_UI1) return static_cast<std::uint8_t>(d.i64_);
  return static_cast<std::uint8_t>(Converted(d, VT_UI1).i64_);
}

std::int16_t Variant::ToInt16() const {
  const Variant& d = Deref();
  if (d.vt_ == VT_I2) return static_cast<std::int16_t>(d.i64_);
  return static_cast<std::int16_t>(Converted(d, VT_I2).i64_);
}

std::int32_t Variant::ToInt32Slow() const {
  const Variant& d = Deref();
  // These types keep their value in i64_ and always fit in 32 bits. Anything else goes through
  // Converted, which throws on failure.
  if (d.vt_ == VT_I2 || d.vt_ == VT_UI1) return static_cast<std::int32_t>(d.i64_);
  return static_cast<std::int32_t>(Converted(d, VT_I4).i64_);
}

std::int64_t Variant::ToInt64() const {
  const Variant& d = Deref();
  if (d.vt_ == VT_I8 || d.vt_ == VT_I4 || d.vt_ == VT_I2) return d.i64_;
  return Converted(d, VT_I8).i64_;
}

float Variant::ToSingle() const {
  const Variant& d = Deref();
  // A VT_R4 value is held in the double member, so it is narrowed back to float here.
  if (d.vt_ == VT_R4) return static_cast<float>(d.r8_);
  return static_cast<float>(Converted(d, VT_R4).r8_);
}

double Variant::ToDoubleSlow() const {
  const Variant& d = Deref();
  if (d.vt_ == VT_I4 || d.vt_ == VT_I2) return static_cast<double>(d.i64_);
  return Converted(d, VT_R8).r8_;
}

Currency Variant::ToCurrency() const {
  const Variant& d = Deref();
  if (d.vt_ == VT_CY) return Currency{d.i64_};
  return Currency{Converted(d, VT_CY).i64_};
}

Date Variant::ToDate() const {
  const Variant& d = Deref();
  if (d.vt_ == VT_DATE) return Date{d.r8_};
  return Date{Converted(d, VT_DATE).r8_};
}

Decimal Variant::ToDecimal() const {
  const Variant& d = Deref();
  if (d.vt_ == VT_DECIMAL) return d.dec_;
  return Converted(d, VT_DECIMAL).dec_;
}

std::string Variant::ToString() const& {
  const Variant& d = Deref();
  if (d.vt_ == VT_BSTR) return d.str_;
  Variant out = Converted(d, VT_BSTR);
  return std::move(out.str_);
}

std::string Variant::ToString() && {
  // A by-reference Variant has type VT_BYREF | VT_VARIANT and so takes the copying overload; the
  // text it refers to belongs to another Variant and must not be moved out.
  if (vt_ != VT_BSTR) return std::as_const(*this).ToString();
  std::string out = std::move(str_);
  str_.clear();  // the Variant is left Empty, as a moved-from Variant is
  vt_ = VT_EMPTY;
  i64_ = 0;
  return out;
}

ComPtr<IDispatch> Variant::ToDispatch() const {
  const Variant& d = Deref();
  // A null VT_DISPATCH yields an empty pointer, not an error. Only values that are no object, or
  // objects without IDispatch, reach the type mismatch below.
  if (d.vt_ == VT_DISPATCH) return ComPtr<IDispatch>(static_cast<IDispatch*>(d.unk_));
  if (d.vt_ == VT_UNKNOWN) {
    if (!d.unk_) return {};
    if (IDispatch* p = d.RawDispatch()) return ComPtr<IDispatch>(p);
  }
  RaiseTypeMismatch();
}

Variant Variant::ChangeType(VARTYPE vt) const {
  // VT_VARIANT asks for no conversion, only for the value behind any reference, returned as a
  // copy.
  if (vt == VT_VARIANT) return Deref();
  return Converted(Deref(), vt);
}

std::string Variant::ToDisplayString() const {
  const Variant& d = Deref();
  if (d.vt_ == VT_NULL || d.vt_ == VT_EMPTY) return {};
  if (d.vt_ == VT_BSTR) return d.str_;
  Variant out;
  // Calls VariantChangeType directly and not through Converted, so a failure falls through to the
  // substitutes below instead of throwing. Objects are tried here too: one that converts to text
  // shows that text, and "[object]" is used only when it does not.
  if (Succeeded(VariantChangeType(out, d, VT_BSTR))) return std::move(out.str_);
  if (d.IsObject()) return d.unk_ ? "[object]" : "Nothing";
  if (d.vt_ == VT_ERROR) return "Error " + std::to_string(ErrorNumberFromHResult(d.RawError()));
  return {};
}

}  // namespace com
