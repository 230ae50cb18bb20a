// Members of the host's early-bound module contract answer HRESULTs: an error raised inside
// becomes the failure code with the thread's error information set, so that the host reports
// its text.
#pragma once

#include "com/error.h"

namespace qvml {

template <class F>
com::HRESULT Guarded(F&& f) {
  try {
    f();
    return com::S_OK;
  } catch (const com::ComError& e) {
    com::SetErrorInfo({e.hr(), e.source(), e.description()});
    return e.hr();
  }
}

}  // namespace qvml
