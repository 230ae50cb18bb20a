// Application.CreateObject's creation, which other parts of the host use too, and the control
// list of a panel or dialog made through it.
#pragma once

#include <string>

#include "com/dispatch.h"

namespace quorvane {

// Application.CreateObject: a CLSID in braces or a ProgID, created and, when it has one,
// given the application through its OnInitialize member.
com::WithStatus<com::ComPtr<com::IDispatch>> CreateHostObject(const std::string& progId);

// The helper library's control list of a panel or dialog (`owner`): created as above, then
// handed its owner through Init (with `initOptional`, only when the list has an Init). A failure
// of either is returned and no list comes back, so the owner keeps none and tries again on its
// next use: a list that never took its owner would collect the page's controls for nobody.
com::WithStatus<com::ComPtr<com::IDispatch>> CreateControlList(com::IDispatch* owner, bool initOptional);

}  // namespace quorvane
