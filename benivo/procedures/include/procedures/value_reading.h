// How the program reads two kinds of loosely typed value the language leaves to the caller: an
// optional flag argument (CreateSortArray, AddToDeleted, blnCompareNumeric, …) and the number a
// text begins with (the language's Val, which the numeric rebuilding sorts compare by).
#pragma once

#include <string_view>

#include "com/variant.h"

namespace benivo {

// The flag of an optional argument: `omitted` when the caller left it out (Missing); otherwise
// what the language's If makes of it, so an explicit Empty is False and so is Null. Any other
// value converts to a Boolean (a text that does not raises the type mismatch).
bool OptionalFlag(const com::Variant& v, bool omitted);

// The number a text begins with, after leading blanks, tabs and line ends: a sign, digits, a
// "." and decimals, and an exponent ("1E3" is 1000; "2E" is 2); 0 when it begins with none.
double LeadingNumber(std::string_view text);

}  // namespace benivo
