// The object model's own errors with their standard texts, raised by every object of the layer
// under its own source name ("ADODB.Recordset", …).
#pragma once

#include <string>

#include "ado/constants.h"

namespace ado::detail {

// Raises `hr` (one of the adErr… codes of constants.h) with its standard description, and
// `detail` after it when given.
[[noreturn]] void RaiseObjectError(com::HRESULT hr, const char* source, const std::string& detail = {});

}  // namespace ado::detail
