// SafeArray: bounds, subscripts and storage of the arrays Variants carry. Elements are stored
// with the first subscript varying fastest, so ReDim Preserve of the last dimension is a
// plain resize of the storage.
#include "com/safearray.h"

#include <limits>

#include "com/error.h"

namespace com {
namespace {

// Holds an array's elements in one flat store: raw bytes in bytes_ for VT_UI1, Variants in items_
// for every other type. The constructor and RedimPreserve size that store from the product of the
// bounds, and the two must stay in step. Get, Put and At all go through Offset, which checks the
// subscripts and turns them into an index.
[[noreturn]] void SubscriptOutOfRange() { Raise(9); }

// The value a new element of a typed array holds.
Variant ZeroOf(VARTYPE vt) {
  // Strings and error values are built directly; the other types start as a converted number zero,
  // so that each element carries the array's type.
  if (vt == VT_BSTR) return Variant(std::string());
  if (vt == VT_ERROR) return Variant::Error(S_OK);
  return Variant(std::int16_t{0}).ChangeType(vt);
}

std::size_t ElementCount(const std::vector<ArrayBound>& bounds) {
  // Without this an array with no dimensions would count one element, the empty product.
  if (bounds.empty()) return 0;
  std::size_t n = 1;
  for (const auto& b : bounds) {
    // Tested by division before multiplying, so the product cannot wrap; the zero test guards the
    // division.
    if (b.count != 0 && n > std::numeric_limits<std::size_t>::max() / b.count) Raise(7);
    n *= b.count;
  }
  return n;
}

}  // namespace

SafeArray::SafeArray(VARTYPE elementType, std::vector<ArrayBound> bounds)
    : elementType_(elementType), bounds_(std::move(bounds)) {
  if (!IsElementType(elementType_)) throw ComError(DISP_E_BADVARTYPE);
  // Computed in 64 bits so that the check itself cannot overflow: lower 1 with count 2147483647
  // just fits, lower 2 with the same count does not.
  for (const auto& b : bounds_) {
    // The upper bound must stay representable.
    if (static_cast<std::int64_t>(b.lower) + b.count - 1 > std::numeric_limits<std::int32_t>::max())
      SubscriptOutOfRange();
  }
  const std::size_t n = ElementCount(bounds_);
  if (elementType_ == VT_UI1) bytes_.assign(n, 0);
  else if (elementType_ == VT_VARIANT) items_.resize(n);
  else items_.assign(n, ZeroOf(elementType_));
}

bool SafeArray::IsElementType(VARTYPE vt) noexcept {
  switch (vt) {
    case VT_VARIANT: case VT_UI1: case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_CY:
    case VT_DATE: case VT_BSTR: case VT_BOOL: case VT_ERROR:
      return true;
    default:
      return false;
  }
}

SafeArray SafeArray::FromVector(std::vector<Variant> items, std::int32_t lower) {
  SafeArray a(VT_VARIANT, {});
  // The size must be read before the vector is moved from.
  a.bounds_.push_back({lower, static_cast<std::uint32_t>(items.size())});
  a.items_ = std::move(items);
  return a;
}

SafeArray SafeArray::FromBytes(std::span<const std::uint8_t> bytes) {
  SafeArray a(VT_UI1, {});
  a.bounds_.push_back({0, static_cast<std::uint32_t>(bytes.size())});
  a.bytes_.assign(bytes.begin(), bytes.end());
  return a;
}

std::int32_t SafeArray::LBound(std::size_t dim) const {
  // Dimensions are numbered from 1, so an array without dimensions fails for every dim.
  if (dim < 1 || dim > bounds_.size()) SubscriptOutOfRange();
  return bounds_[dim - 1].lower;
}

std::int32_t SafeArray::UBound(std::size_t dim) const {
  if (dim < 1 || dim > bounds_.size()) SubscriptOutOfRange();
  return bounds_[dim - 1].upper();
}

std::size_t SafeArray::size() const noexcept {
  return elementType_ == VT_UI1 ? bytes_.size() : items_.size();
}

// For bounds 0 To 2 and 1 To 4, subscripts (2, 3) lie 2 and 2 above their lower bounds; the second
// stride is 3, so the offset is 2 + 2 * 3 = 8.
std::size_t SafeArray::Offset(std::span<const std::int32_t> subscripts) const {
  if (subscripts.size() != bounds_.size() || bounds_.empty()) SubscriptOutOfRange();
  std::size_t offset = 0, stride = 1;
  for (std::size_t d = 0; d < bounds_.size(); ++d) {
    const auto& b = bounds_[d];
    // Widened first, as the difference of two 32-bit values may not fit in 32 bits.
    const std::int64_t k = static_cast<std::int64_t>(subscripts[d]) - b.lower;
    if (k < 0 || k >= static_cast<std::int64_t>(b.count)) SubscriptOutOfRange();
    offset += static_cast<std::size_t>(k) * stride;
    stride *= b.count;
  }
  return offset;
}

Variant SafeArray::Get(std::span<const std::int32_t> subscripts) const {
  const std::size_t at = Offset(subscripts);
  if (elementType_ == VT_UI1) return Variant(bytes_[at]);
  return items_[at];
}

void SafeArray::Put(std::span<const std::int32_t> subscripts, const Variant& value) {
  // Subscripts are checked before the value is converted, so a bad subscript is reported first and
  // nothing is stored.
  const std::size_t at = Offset(subscripts);
  if (elementType_ == VT_UI1) bytes_[at] = value.ToByte();
  else if (elementType_ == VT_VARIANT) items_[at] = value.Deref();  // never keep a reference to the caller's variable
  else if (elementType_ == VT_ERROR && value.Deref().vt() != VT_ERROR) RaiseTypeMismatch();
  else items_[at] = value.ChangeType(elementType_);
}

Variant& SafeArray::At(std::span<const std::int32_t> subscripts) {
  // Writing through the reference skips Put's conversion, so only arrays that hold any type allow
  // it. RedimPreserve may move the storage and leave the reference dangling.
  if (elementType_ != VT_VARIANT) RaiseTypeMismatch();
  return items_[Offset(subscripts)];
}

void SafeArray::RedimPreserve(std::int32_t newUpper) {
  if (bounds_.empty()) SubscriptOutOfRange();
  ArrayBound& last = bounds_.back();
  // A new upper bound one below the lower gives count 0, an empty dimension; anything lower is
  // refused.
  const std::int64_t count = static_cast<std::int64_t>(newUpper) - last.lower + 1;
  if (count < 0) SubscriptOutOfRange();
  last.count = static_cast<std::uint32_t>(count);
  // last refers into bounds_, so this already counts the new size. Growing 3 by 4 to 3 by 5 goes
  // from 12 to 15 elements, and the first 12 keep their offsets because no stride depends on the
  // last count.
  const std::size_t n = ElementCount(bounds_);
  if (elementType_ == VT_UI1) bytes_.resize(n, 0);
  else if (elementType_ == VT_VARIANT) items_.resize(n);
  else items_.resize(n, ZeroOf(elementType_));
}

}  // namespace com
