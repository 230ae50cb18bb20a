// The notice that forwards a host event (eventIdentityChanged, eventThemeChanged ...) to the
// provider, after the host's own setting provider has followed a change of identity.
#pragma once

#include <cstdint>

#include "com/hresult.h"

namespace quorvane {

com::HRESULT NotifyProviderEvent(std::int32_t providerEvent);

}  // namespace quorvane
