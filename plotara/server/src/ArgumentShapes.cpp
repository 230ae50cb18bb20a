#include "server/ArgumentShapes.h"

#include <cmath>

#include "com/convert.h"
#include "com/error.h"

namespace plotara::server {
namespace {

using com::Variant;

bool KeptScalar(com::VARTYPE vt) {
  switch (vt) {
    case com::VT_NULL: case com::VT_I2: case com::VT_I4: case com::VT_R4: case com::VT_R8:
    case com::VT_CY: case com::VT_DATE: case com::VT_BSTR: case com::VT_ERROR: case com::VT_BOOL:
    case com::VT_UI1:
      return true;
    default:
      return false;
  }
}

}  // namespace

Variant CleanArgument(const Variant& value) {
  const Variant& d = value.Deref();
  if (!d.IsArray()) return KeptScalar(d.vt()) ? d : Variant::Null();
  const com::SafeArray* a = d.RawArray();
  if (!a || a->dims() < 1 || a->dims() > 3) return Variant::Null();
  // Only a VARIANT array can hold what cleaning changes; typed and byte arrays hold kept
  // scalars already.
  if (a->elementType() != com::VT_VARIANT) return d;
  Variant copy = d;
  // Every element is cleaned, a kept one too: an element that refers to a value becomes a
  // copy of that value, so the workspace meets no reference.
  for (Variant& item : copy.RawArray()->items()) item = CleanArgument(item);
  return copy;
}

Variant CoerceArray(const Variant& value, com::VARTYPE elementType) {
  auto convert = [elementType](const Variant& element) -> Variant {
    if (elementType == com::VT_VARIANT) return element.Deref();
    Variant out;
    if (com::Failed(com::VariantChangeType(out, element, elementType))) return Variant::Null();
    return out;
  };
  const Variant& d = value.Deref();
  if (!d.IsArray()) {
    com::SafeArray out(elementType, {{0, 1}});
    out.Put({0}, convert(d));
    return Variant(std::move(out));
  }
  const com::SafeArray& in = *d.RawArray();
  const com::ArrayBound first = in.dims() ? in.bound(0) : com::ArrayBound{0, 0};
  com::SafeArray out(elementType, {first});
  for (std::int32_t i = first.lower; i < first.lower + static_cast<std::int32_t>(first.count); ++i) {
    const std::int32_t at[] = {i};
    out.Put(at, convert(in.Get(at)));  // two or more dimensions fail here, at the first read
  }
  return Variant(std::move(out));
}

std::int32_t WholeNumber(const Variant& value) {
  const Variant& d = value.Deref();
  switch (d.vt()) {
    case com::VT_I4: return static_cast<std::int32_t>(d.RawInt());
    case com::VT_I2: return static_cast<std::int16_t>(d.RawInt());
    case com::VT_UI1: return static_cast<std::uint8_t>(d.RawInt());
    case com::VT_R4: case com::VT_R8: case com::VT_CY: {
      const double x = d.vt() == com::VT_CY ? static_cast<double>(d.RawCurrency().scaled) / com::Currency::kScale
                                            : d.RawDouble();
      const double r = std::nearbyint(x);  // the default rounding mode: half to even
      if (!(r >= -2147483648.0 && r <= 2147483647.0)) com::RaiseOverflow();
      return static_cast<std::int32_t>(r);
    }
    default:
      return d.ToInt32();
  }
}

}  // namespace plotara::server
