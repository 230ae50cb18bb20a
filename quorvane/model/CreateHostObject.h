// Application.CreateObject's creation, which other parts of the host use too.
#pragma once

#include <string>

#include "com/dispatch.h"

namespace quorvane {

// Application.CreateObject: a CLSID in braces or a ProgID, created and, when it has one,
// given the application through its OnInitialize member.
com::WithStatus<com::ComPtr<com::IDispatch>> CreateHostObject(const std::string& progId);

}  // namespace quorvane
