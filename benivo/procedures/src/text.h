// Small text helpers the procedures share (internal): the language's Trim, which removes
// blanks only, and the test "equals the empty text" that Empty passes as well.
#pragma once

#include <string>
#include <string_view>

#include "com/variant.h"
#include "procedures/text.h"

namespace benivo::detail {

using benivo::TrimBlanks;

inline bool IsEmptyText(const com::Variant& v) { return v.IsEmpty() || (v.IsString() && v.RawString().empty()); }

}  // namespace benivo::detail
