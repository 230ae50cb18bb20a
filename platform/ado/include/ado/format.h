// The automation Format of a value with a pattern ("yyyy-mm-dd hh:nn:ss", "dddd, mmmm d",
// "#,##0.00", named formats such as "Short Date"), as the Jet function family and the
// language's Format share it: Sunday the first day of the week, the week of 1 January the
// first week of the year.
#pragma once

#include <string>
#include <string_view>

#include "com/variant.h"

namespace ado {

std::string Format(const com::Variant& value, std::string_view pattern);

}  // namespace ado
