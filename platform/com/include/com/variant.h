// Variant: the automation value. Every value that crosses a late-bound call is one.
//
// Kinds: Empty, Null, Missing (VT_ERROR holding DISP_E_PARAMNOTFOUND), Boolean (True = -1),
// I1/I2/I4/I8 and unsigned kinds, R4/R8, Currency (int64 x 10,000), Date (OLE day number:
// days since 1899-12-30, time as the fraction), String (UTF-8), Decimal, Error, Dispatch and
// Unknown (possibly Nothing), arrays (SafeArray, owned and deep-copied like the language's
// arrays), and the by-reference form VT_BYREF|VT_VARIANT pointing at the caller's Variant.
//
// Numbers, booleans and dates live inline: building a Variant from them never allocates.
// Conversions follow OLE Automation and throw ComError (see convert.h for the rules).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "com/hresult.h"
#include "com/unknown.h"

namespace com {

class IDispatch;
class SafeArray;
template <class T> class ComPtr;

using VARTYPE = std::uint16_t;
constexpr VARTYPE VT_EMPTY = 0;
constexpr VARTYPE VT_NULL = 1;
constexpr VARTYPE VT_I2 = 2;
constexpr VARTYPE VT_I4 = 3;
constexpr VARTYPE VT_R4 = 4;
constexpr VARTYPE VT_R8 = 5;
constexpr VARTYPE VT_CY = 6;
constexpr VARTYPE VT_DATE = 7;
constexpr VARTYPE VT_BSTR = 8;
constexpr VARTYPE VT_DISPATCH = 9;
constexpr VARTYPE VT_ERROR = 10;
constexpr VARTYPE VT_BOOL = 11;
constexpr VARTYPE VT_VARIANT = 12;
constexpr VARTYPE VT_UNKNOWN = 13;
constexpr VARTYPE VT_DECIMAL = 14;
constexpr VARTYPE VT_I1 = 16;
constexpr VARTYPE VT_UI1 = 17;
constexpr VARTYPE VT_UI2 = 18;
constexpr VARTYPE VT_UI4 = 19;
constexpr VARTYPE VT_I8 = 20;
constexpr VARTYPE VT_UI8 = 21;
constexpr VARTYPE VT_INT = 22;
constexpr VARTYPE VT_UINT = 23;
constexpr VARTYPE VT_ARRAY = 0x2000;
constexpr VARTYPE VT_BYREF = 0x4000;
constexpr VARTYPE VT_TYPEMASK = 0x0FFF;

using VARIANT_BOOL = std::int16_t;
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// Money: a 64-bit integer scaled by 10,000.
struct Currency {
  std::int64_t scaled = 0;
  static constexpr std::int64_t kScale = 10000;
  friend constexpr bool operator==(Currency, Currency) = default;
  friend constexpr auto operator<=>(Currency, Currency) = default;
};

// A point in time as an OLE Automation day number (1.5 = 1899-12-31 12:00).
struct Date {
  double days = 0;
  friend constexpr bool operator==(Date, Date) = default;
};

// 96-bit unsigned mantissa, a power-of-ten scale 0..28 and a sign.
struct Decimal {
  std::uint64_t lo = 0;
  std::uint32_t hi = 0;
  std::uint8_t scale = 0;
  bool negative = false;
  friend constexpr bool operator==(const Decimal&, const Decimal&) = default;
};

class Variant {
 public:
  Variant() noexcept : vt_(VT_EMPTY), i64_(0) {}
  Variant(bool b) noexcept : vt_(VT_BOOL), i64_(b ? VARIANT_TRUE : VARIANT_FALSE) {}
  Variant(std::int8_t v) noexcept : vt_(VT_I1), i64_(v) {}
  Variant(std::uint8_t v) noexcept : vt_(VT_UI1), i64_(v) {}
  Variant(std::int16_t v) noexcept : vt_(VT_I2), i64_(v) {}
  Variant(std::uint16_t v) noexcept : vt_(VT_UI2), i64_(v) {}
  Variant(std::int32_t v) noexcept : vt_(VT_I4), i64_(v) {}
  Variant(std::uint32_t v) noexcept : vt_(VT_UI4), i64_(v) {}
  Variant(long v) noexcept : vt_(VT_I8), i64_(v) {}
  Variant(long long v) noexcept : vt_(VT_I8), i64_(v) {}
  Variant(unsigned long v) noexcept : vt_(VT_UI8), u64_(v) {}
  Variant(unsigned long long v) noexcept : vt_(VT_UI8), u64_(v) {}
  Variant(float v) noexcept : vt_(VT_R4), r8_(v) {}
  Variant(double v) noexcept : vt_(VT_R8), r8_(v) {}
  Variant(Currency c) noexcept : vt_(VT_CY), i64_(c.scaled) {}
  Variant(Date d) noexcept : vt_(VT_DATE), r8_(d.days) {}
  Variant(const Decimal& d) noexcept : vt_(VT_DECIMAL), dec_(d) {}
  Variant(const char* s) : vt_(VT_BSTR), i64_(0), str_(s ? s : "") {}
  Variant(std::string s) noexcept : vt_(VT_BSTR), i64_(0), str_(std::move(s)) {}
  Variant(std::string_view s) : vt_(VT_BSTR), i64_(0), str_(s) {}
  // An object (Nothing when null). Holds one reference.
  Variant(IDispatch* p) noexcept;
  template <class T>
  Variant(const ComPtr<T>& p) noexcept : Variant(static_cast<IDispatch*>(p.get())) {}
  // Takes ownership of an array.
  explicit Variant(SafeArray&& a);

  static Variant Null() noexcept { return Variant(VT_NULL, 0); }
  static Variant Missing() noexcept { return Variant(VT_ERROR, DISP_E_PARAMNOTFOUND); }
  static Variant Error(HRESULT scode) noexcept { return Variant(VT_ERROR, scode); }
  static Variant Nothing() noexcept { return Variant(static_cast<IDispatch*>(nullptr)); }
  static Variant FromUnknown(IUnknown* p) noexcept;
  // An object whose reference the caller hands over (no AddRef); Nothing when null.
  static Variant Adopt(IDispatch* p) noexcept {
    // Inline: a late-bound walk hands out a field object this way for every cell it reads.
    // IDispatch's one base is IUnknown (object.h), so both name the object by the same address.
    Variant v(VT_DISPATCH, 0);
    v.unk_ = reinterpret_cast<IUnknown*>(p);
    return v;
  }
  // VT_BYREF|VT_VARIANT: a callee's writes land in `target`. `target` must outlive the call.
  static Variant ByRef(Variant& target) noexcept;
  static Variant FromCurrencyScaled(std::int64_t scaled) noexcept { return Variant(Currency{scaled}); }
  static Variant FromDate(double days) noexcept { return Variant(Date{days}); }

  Variant(const Variant& o) : vt_(VT_EMPTY), i64_(0) { CopyFrom(o); }
  Variant(Variant&& o) noexcept : vt_(VT_EMPTY), i64_(0) { MoveFrom(o); }
  Variant& operator=(const Variant& o) {
    if (this != &o) { Variant tmp(o); Clear(); MoveFrom(tmp); }
    return *this;
  }
  Variant& operator=(Variant&& o) noexcept {
    if (this != &o) { Clear(); MoveFrom(o); }
    return *this;
  }
  ~Variant() { if (NeedsRelease()) Release(); }

  // Back to Empty, releasing what it held.
  void Clear() noexcept {
    if (NeedsRelease()) Release();
    if (vt_ == VT_BSTR) str_.clear();
    vt_ = VT_EMPTY;
    i64_ = 0;
  }

  VARTYPE vt() const noexcept { return vt_; }
  bool IsEmpty() const noexcept { return Deref().vt_ == VT_EMPTY; }
  bool IsNull() const noexcept { return Deref().vt_ == VT_NULL; }
  bool IsMissing() const noexcept {  // VT_ERROR with DISP_E_PARAMNOTFOUND
    const Variant& d = Deref();
    return d.vt_ == VT_ERROR && static_cast<HRESULT>(d.i64_) == DISP_E_PARAMNOTFOUND;
  }
  bool IsError() const noexcept { return Deref().vt_ == VT_ERROR; }
  bool IsString() const noexcept { return Deref().vt_ == VT_BSTR; }
  bool IsBool() const noexcept { return Deref().vt_ == VT_BOOL; }
  bool IsObject() const noexcept {
    auto t = Deref().vt_;
    return t == VT_DISPATCH || t == VT_UNKNOWN;
  }
  bool IsNothing() const noexcept { return IsObject() && Deref().unk_ == nullptr; }
  bool IsArray() const noexcept { return (Deref().vt_ & VT_ARRAY) != 0; }
  bool IsByRef() const noexcept { return vt_ == (VT_BYREF | VT_VARIANT); }
  // Numeric kinds (integers, reals, currency, decimal); not Boolean, Date or String.
  bool IsNumber() const noexcept;

  // The Variant a by-reference Variant points at; itself otherwise.
  const Variant& Deref() const noexcept { return vt_ == (VT_BYREF | VT_VARIANT) ? *ref_ : *this; }
  Variant& Deref() noexcept { return vt_ == (VT_BYREF | VT_VARIANT) ? *ref_ : *this; }

  // Raw access to the payload of the kind held (after Deref); undefined for other kinds.
  std::int64_t RawInt() const noexcept { return Deref().i64_; }
  std::uint64_t RawUInt() const noexcept { return Deref().u64_; }
  double RawDouble() const noexcept { return Deref().r8_; }
  bool RawBool() const noexcept { return Deref().i64_ != 0; }
  const std::string& RawString() const noexcept { return Deref().str_; }
  std::string& RawString() noexcept { return Deref().str_; }
  HRESULT RawError() const noexcept { return static_cast<HRESULT>(Deref().i64_); }
  Currency RawCurrency() const noexcept { return Currency{Deref().i64_}; }
  Date RawDate() const noexcept { return Date{Deref().r8_}; }
  const Decimal& RawDecimal() const noexcept { return Deref().dec_; }
  IUnknown* RawUnknown() const noexcept { return Deref().unk_; }
  // The object as IDispatch: the pointer held for VT_DISPATCH, a QueryInterface for VT_UNKNOWN
  // (no reference added in either case; null when not an object or it has no IDispatch).
  IDispatch* RawDispatch() const noexcept;
  const SafeArray* RawArray() const noexcept { return Deref().array_; }
  SafeArray* RawArray() noexcept { return Deref().array_; }

  // Conversions (OLE Automation rules, the current regional settings); throw ComError with
  // Type mismatch (13), Overflow (6) or Invalid use of Null (94). A by-reference Variant
  // converts its target; an object converts its default member's value.
  bool ToBool() const {
    const Variant& d = Deref();
    return d.vt_ == VT_BOOL ? d.i64_ != 0 : d.ToBoolSlow();
  }
  std::uint8_t ToByte() const;
  std::int16_t ToInt16() const;
  std::int32_t ToInt32() const {
    const Variant& d = Deref();
    return d.vt_ == VT_I4 ? static_cast<std::int32_t>(d.i64_) : d.ToInt32Slow();
  }
  std::int64_t ToInt64() const;
  float ToSingle() const;
  double ToDouble() const {
    const Variant& d = Deref();
    return d.vt_ == VT_R8 ? d.r8_ : d.ToDoubleSlow();
  }
  Currency ToCurrency() const;
  Date ToDate() const;
  Decimal ToDecimal() const;
  std::string ToString() const&;
  // A temporary's own text is moved out rather than copied (a message may be megabytes); a
  // by-reference Variant's target is never moved from.
  std::string ToString() &&;
  // The object held (a new reference); Nothing gives null. A non-object raises Type mismatch.
  ComPtr<IDispatch> ToDispatch() const;
  // Converted to kind `vt` (a scalar kind, VT_VARIANT for a plain copy of the target).
  Variant ChangeType(VARTYPE vt) const;

  // The text of a value the way the language's Str/print shows it; Null and Empty as "".
  // Unlike ToString this never throws for Null.
  std::string ToDisplayString() const;

  void swap(Variant& o) noexcept;

 private:
  Variant(VARTYPE vt, std::int64_t payload) noexcept : vt_(vt), i64_(payload) {}
  bool NeedsRelease() const noexcept {
    return vt_ == VT_DISPATCH || vt_ == VT_UNKNOWN || (vt_ & VT_ARRAY) != 0;
  }
  // Lets go of what the Variant owns. An object's reference is let go here, inline (a late-bound
  // walk lets go of a field object for every cell it reads); an array is freed out of line.
  // The pointer is cleared before the object is told, as an object let go may reach back here.
  void Release() noexcept {
    if (vt_ == VT_DISPATCH || vt_ == VT_UNKNOWN) {
      if (IUnknown* p = std::exchange(unk_, nullptr)) p->Release();
    } else {
      ReleaseSlow();
    }
  }
  void ReleaseSlow() noexcept;
  void CopyFrom(const Variant& o);
  // The value's payload, in the words it was written in: a value just made is often moved at
  // once, and a load wider than the stores that made it waits for them to reach the cache
  // instead of being forwarded. Only a decimal uses more than the first word.
  void TakePayload(const Variant& o) noexcept {
    if (o.vt_ == VT_DECIMAL) dec_ = o.dec_;
    else i64_ = o.i64_;
  }
  void MoveFrom(Variant& o) noexcept {
    // Precondition: *this is Empty (its text empty too).
    TakePayload(o);
    vt_ = o.vt_;
    if (vt_ == VT_BSTR) {
      // The move takes the text's buffer (or copies a short one) inline, where a swap is a call.
      str_ = std::move(o.str_);
      o.str_.clear();
    }
    o.vt_ = VT_EMPTY;
    o.i64_ = 0;
  }
  bool ToBoolSlow() const;
  std::int32_t ToInt32Slow() const;
  double ToDoubleSlow() const;

  VARTYPE vt_;
  union {
    std::int64_t i64_;
    std::uint64_t u64_;
    double r8_;
    IUnknown* unk_;
    Variant* ref_;
    SafeArray* array_;
    Decimal dec_;
  };
  std::string str_;  // the text of VT_BSTR; always empty for every other kind
};

inline void swap(Variant& a, Variant& b) noexcept { a.swap(b); }

// Whether a flag a script sets is the automation True (-1): a Boolean True or a number equal to
// -1, whatever type carries it. Every other value is False, 1, a text ("True" too), Empty and
// Null included, and none is refused; the flags that switch on only for -1 read theirs here.
inline bool IsAutomationTrue(const Variant& value) {
  return value.IsBool() ? value.RawBool() : value.IsNumber() && value.ToDouble() == -1;
}

// Shorthands for late-bound calls.
inline Variant Missing() noexcept { return Variant::Missing(); }
inline Variant Ref(Variant& v) noexcept { return Variant::ByRef(v); }

}  // namespace com
