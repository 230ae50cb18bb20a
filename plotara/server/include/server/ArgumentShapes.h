// The two value rules every member of the chart server uses on its way to the workspace:
// argument cleaning (no object, Empty or nested reference ever reaches the workspace) and the
// array coercion (a value as a one-dimensional array of one element kind).
#pragma once

#include "com/safearray.h"
#include "com/variant.h"

namespace plotara::server {

// Arrays of one to three dimensions are copied with each element cleaned (any other number
// of dimensions gives Null); Null, I2, I4, R4, R8, CY, DATE, BSTR, ERROR, BOOL and UI1
// scalars stay; every other scalar becomes Null. A by-reference value is judged by what it
// refers to. Throws when a Null cannot be put back into a typed array.
com::Variant CleanArgument(const com::Variant& value);

// `value` as a one-dimensional array of `elementType` with the bounds of its first dimension
// (a scalar: bounds 0 to 0). An element that does not convert becomes Null, which only a
// VT_VARIANT array can hold; an array of two or more dimensions with elements fails.
com::Variant CoerceArray(const com::Variant& value, com::VARTYPE elementType);

// A VARIANT read as a 32-bit whole number: I4 as it is, I2 and UI1 widened, R4, R8 and CY
// rounded half to even, anything else by the standard conversion.
std::int32_t WholeNumber(const com::Variant& value);

}  // namespace plotara::server
