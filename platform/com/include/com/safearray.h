// SafeArray: a multi-dimensional array with lower bounds, as Variants carry them.
// Elements are Variants, or bytes for a byte array (VT_UI1), which blobs and file data use,
// or values of one scalar kind (a typed array: VT_I2, VT_I4, VT_R4, VT_R8, VT_CY, VT_DATE,
// VT_BSTR, VT_BOOL, VT_ERROR), each held as a Variant of that kind and converted on Put; an
// element that does not convert (Null included) fails the Put, as the platform's arrays do.
// A Variant owns its array and copies it with itself, like the language's arrays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "com/variant.h"

namespace com {

struct ArrayBound {
  std::int32_t lower = 0;
  std::uint32_t count = 0;
  std::int32_t upper() const noexcept { return lower + static_cast<std::int32_t>(count) - 1; }
};

class SafeArray {
 public:
  // `elementType` is VT_VARIANT, VT_UI1 or a typed array's kind (DISP_E_BADVARTYPE
  // otherwise); the elements of a typed array start as that kind's zero (an empty text).
  // Bounds are given first dimension first.
  SafeArray(VARTYPE elementType, std::vector<ArrayBound> bounds);
  // A one-dimensional Variant array with lower bound 0 holding `items`.
  static SafeArray FromVector(std::vector<Variant> items, std::int32_t lower = 0);
  // A one-dimensional byte array with lower bound 0.
  static SafeArray FromBytes(std::span<const std::uint8_t> bytes);

  VARTYPE elementType() const noexcept { return elementType_; }
  std::size_t dims() const noexcept { return bounds_.size(); }
  const ArrayBound& bound(std::size_t dim) const { return bounds_.at(dim); }  // 0-based dim
  // LBound/UBound with the language's 1-based dimension number; Subscript out of range (9).
  std::int32_t LBound(std::size_t dim = 1) const;
  std::int32_t UBound(std::size_t dim = 1) const;
  std::size_t size() const noexcept;  // all elements

  // Element at the given subscripts (one per dimension); Subscript out of range (9) outside.
  // For a byte array the element is read as VT_UI1.
  Variant Get(std::span<const std::int32_t> subscripts) const;
  void Put(std::span<const std::int32_t> subscripts, const Variant& value);
  Variant Get(std::initializer_list<std::int32_t> s) const { return Get(std::span(s.begin(), s.size())); }
  void Put(std::initializer_list<std::int32_t> s, const Variant& v) { Put(std::span(s.begin(), s.size()), v); }
  // Whether `vt` can be the element kind of an array.
  static bool IsElementType(VARTYPE vt) noexcept;

  // Variant arrays: direct access by subscripts.
  Variant& At(std::span<const std::int32_t> subscripts);
  Variant& At(std::initializer_list<std::int32_t> s) { return At(std::span(s.begin(), s.size())); }

  // Storage in the language's order: the first subscript varies fastest.
  std::vector<Variant>& items() noexcept { return items_; }
  const std::vector<Variant>& items() const noexcept { return items_; }
  std::vector<std::uint8_t>& bytes() noexcept { return bytes_; }
  const std::vector<std::uint8_t>& bytes() const noexcept { return bytes_; }

  // ReDim Preserve: changes the last dimension's upper bound, keeping the elements.
  void RedimPreserve(std::int32_t newUpper);

 private:
  std::size_t Offset(std::span<const std::int32_t> subscripts) const;

  VARTYPE elementType_;
  std::vector<ArrayBound> bounds_;
  std::vector<Variant> items_;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace com
