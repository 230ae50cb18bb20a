// Members of the host's early-bound module contract answer HRESULTs: an error raised inside
// becomes the failure code with the thread's error information set, so that the host reports
// its text.
#pragma once

#include "com/guarded.h"
#include "com/error.h"

namespace qvml {

using com::Guarded;

}  // namespace qvml
