// Members of an early-bound contract answer HRESULTs: Guarded runs a member's body and turns a
// raised ComError into the failure code, with the thread's error information set so that the
// caller can report its text.
#pragma once

#include "com/error.h"

namespace com {

template <class F>
HRESULT Guarded(F&& fn) {
  try {
    fn();
    return S_OK;
  } catch (const ComError& e) {
    SetErrorInfo({e.hr(), e.source(), e.description()});
    return e.hr();
  }
}

}  // namespace com
